/*
 * Runs the device-under-test editor as a modal dialog around five tabbed pages. Run() notes the
 * start page, and OnInitDialog() builds the pages and selects it. While the dialog is open it
 * carries values between pages that do not know each other: winding names from the Labels page to
 * the two pages before it, and their unsaved entries back to the Labels captions. OK validates the
 * pages, stores them and broadcasts the change, in that order.
 */
#include "editors/dut/DutDlg.h"

#include <memory>

#include "editors/dut/DutDlgP1.h"
#include "editors/dut/DutDlgP2.h"
#include "editors/dut/DutDlgP3.h"
#include "editors/dut/DutDlgP4.h"
#include "editors/dut/DutDlgP5.h"
#include "editors/dut/DutIds.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "testrecord/DataGlobals.h"

namespace {

// The definition's pages were stored.
constexpr uintptr_t kDutPagesStored = 2;

}  // namespace

CDutDlg::CDutDlg(ui::WindowSystem& system) : ui::Dialog(system, kDialogId), m_system(system) {
    Bind(dut_ids::kTab, m_tabCtrl);
    Bind(dut_ids::kOk, m_btnOk);
    Bind(dut_ids::kCancel, m_btnCancel);
    m_pages.ForwardMessagesOf(*this);
    m_pages.OnPageShown([this](int index) { OnPageShown(index); });
    // Ends with 0, which is not IDOK, so Run() returns false as after a Cancel.
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        EndDialog(0);
        return intptr_t{0};
    });
}

CDutDlg::~CDutDlg() = default;

bool CDutDlg::Run(int startPage) {
    // Set before RunModal(), because OnInitDialog() reads it while the dialog opens.
    m_nStartPage = startPage;
    return RunModal() == IDOK;
}

bool CDutDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(kDialogId, *this);
    // The order of the Add calls gives the tab indices and must match the Page enum: OnPageShown()
    // compares its index with PAGE_LABELS, and callers pass start pages as the same numbers.
    m_pages.Add(*this, std::make_unique<CDutDlgP1>(m_system));
    m_pP2 = m_pages.Add(*this, std::make_unique<CDutDlgP2>(m_system, *this));
    m_pP3 = m_pages.Add(*this, std::make_unique<CDutDlgP3>(m_system));
    m_pP4 = m_pages.Add(*this, std::make_unique<CDutDlgP4>(m_system, *this));
    m_pages.Add(*this, std::make_unique<CDutDlgP5>(m_system));
    m_pages.FillTabs();
    LayoutControls();
    m_pages.Select(m_nStartPage);
    return false;
}

void CDutDlg::LayoutControls() {
    Move({10, 10, 10 + 780, 10 + 460});
    const ui::Rect client = ClientRect();
    const int w = client.Width();
    const int h = client.Height();
    // The page area begins 34 below the top and ends 70 above the bottom, which leaves room for OK
    // and Cancel. A client height of 460 gives a page from 34 to 390.
    m_pages.Layout({0, 34, w, 34 + h - 104});
    PlaceOkCancel(m_btnOk, m_btnCancel, client);
}

// Runs again each time the Labels page is shown, since voltages, tap changers and material may
// have been edited on the other pages without being stored. The null checks cover pages shown
// before the three pointers are set.
void CDutDlg::OnPageShown(int index) {
    if (index != PAGE_LABELS || m_pP2 == nullptr || m_pP3 == nullptr || m_pP4 == nullptr) {
        return;
    }
    // Windings 1 and 2 alike in connection, clock, voltage, tap changer and material are two
    // equal low-voltage windings rather than a low-voltage and a tertiary one.
    const bool twin = theDutData->GetConnection(1) == theDutData->GetConnection(2) &&
                      theDutData->GetVectorGroup(1, true) == theDutData->GetVectorGroup(2, true) &&
                      m_pP2->IsTertiaryLikeSecondary() && m_pP3->IsTertiaryLikeSecondary();
    m_pP4->SetRowCaptions(twin);
}

std::wstring CDutDlg::GetEditedWindingName(int winding) const {
    // Falls back to the stored name when the Labels page does not exist.
    return m_pP4 != nullptr ? m_pP4->GetWindingName(winding) : theDutData->GetWindingName(winding);
}

void CDutDlg::RenameWinding(int winding, std::wstring_view name) {
    if (m_pP2 != nullptr) {
        m_pP2->SetWindingCaption(winding, name);
    }
    if (m_pP3 != nullptr) {
        m_pP3->SetWindingCaption(winding, name);
    }
}

void CDutDlg::OnCommand(int controlId, int code, ui::WindowId) {
    if (code != ui::notify::kClicked) {
        return;
    }
    if (controlId == dut_ids::kOk) {
        OnBnClickedOk();
    } else if (controlId == dut_ids::kCancel) {
        OnBnClickedCancel(*this);
    }
}

intptr_t CDutDlg::OnNotify(const ui::NotifyHeader& header) {
    m_pages.OnNotify(header);
    return 0;
}

void CDutDlg::OnPaint(ui::Dc& dc) {
    PaintTabbedDialog(dc, *this, m_btnOk);
}

void CDutDlg::OnDestroy() {
    // The pointers do not own the pages, so they are cleared before the pages go. Calls that
    // arrive during the teardown then find null and take their fallbacks.
    m_pP2 = nullptr;
    m_pP3 = nullptr;
    m_pP4 = nullptr;
    m_pages.DestroyPages();
}

void CDutDlg::OnBnClickedOk() {
    // Validation of the pages comes before the first store, so a refusal leaves the dialog open
    // with nothing written by OK. The broadcast follows the store so that receivers read the new
    // definition.
    if (!m_pages.ValidateAll()) {
        return;
    }
    m_pages.StoreAll();
    m_system.Broadcast(WM_DUT_CHANGED, kDutPagesStored, 0);
    EndDialog(IDOK);
}

bool RunDutDialog(ui::WindowSystem& system, int startPage) {
    CDutDlg dialog(system);
    return dialog.Run(startPage);
}
