/*
 * Holds three pages under a tab control and one shared row of buttons whose meaning follows the
 * selected tab. The log page is built in the constructor, so text can be added before the window
 * exists; the other two live from OnInitDialog to OnDestroy. A tab change goes through OnNotify to
 * ShowSelectedPage, which sets visibility and captions. A click goes through OnCommand to
 * OnPageButton, which asks the tabs again for the current page.
 */
#include "shell/service/DbgDlg.h"

#include <cstddef>

#include "foundation/TextUtil.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/ui/base/MessageIds.h"
#include "resources/dialogs/ServiceIds.h"
#include "shell/service/DbgDlgP2.h"
#include "shell/service/DbgDlgP3.h"

namespace {

namespace ids = resources::service;

constexpr ui::Size kScreen{800, 480};
constexpr std::array<ui::Size, CDbgDlg::kSizeSteps> kSizes = {
    ui::Size{200, 180}, ui::Size{380, 290}, ui::Size{560, 400}};
// The strip kept free below the tabs. Buttons start 25 above the lower edge and are 20 high, which
// leaves 5 above and 5 below them.
constexpr int kButtonRow = 30;
constexpr int kButtonsUp = 25;
constexpr ui::Size kButton{50, 20};
constexpr int kResizeX = 10;
constexpr int kHideX = 70;
// At the smallest width, 200, only the first of these fits, from 140 to 190. At 380 the fourth
// still fits, ending at 370, and the last needs the widest step.
constexpr std::array<int, 5> kPageButtonX = {140, 200, 260, 320, 380};

// The page buttons by their place in the row.
constexpr size_t kClearLeft = 0;
constexpr size_t kSaveRight = 1;
constexpr size_t kUp = 2;
constexpr size_t kExportDown = 3;
constexpr size_t kHome = 4;
// Those with a caption pair.
constexpr std::array<size_t, 3> kPairedButtons = {kClearLeft, kSaveRight, kExportDown};

ui::Rect ButtonAt(int x, int y) {
    return {x, y, x + kButton.cx, y + kButton.cy};
}

}  // namespace

CDbgDlg::CDbgDlg(ui::WindowSystem& system, IDbgFiles& files)
    : ui::Dialog(system, kDialogId), m_pLog(std::make_unique<CDbgDlgP1>(system, files)) {
    Bind(ids::kTabs, m_tabs);
    Bind(ids::kResize, m_btnResize);
    Bind(ids::kHide, m_btnHide);
    for (size_t i = 0; i < m_btnPage.size(); ++i) {
        Bind(ids::kPageButtons[i], m_btnPage[i]);
    }
}

// Defined here because the header only declares CDbgDlgP2 and CDbgDlgP3, and unique_ptr needs the
// complete types to delete them.
CDbgDlg::~CDbgDlg() = default;

bool CDbgDlg::OnInitDialog() {
    ui::WindowSystem& system = *System();
    m_pMonitor = std::make_unique<CDbgDlgP2>(system);
    m_pService = std::make_unique<CDbgDlgP3>(system);
    // Tabs are inserted in the order of Pages(), so a tab's index is also its page's index and its
    // value in the Page enum. Reordering one means reordering the others.
    for (ui::Dialog* page : Pages()) {
        (void)page->Create(this);
        m_tabs.InsertItem(m_tabs.ItemCount(), page->Text());
    }
    // The 50 x 20 buttons hold "Resize" and "Export" only in a smaller font than the pages'.
    m_btnResize.SetFont(g_aFont12[1]);
    m_btnHide.SetFont(g_aFont12[1]);
    for (ui::Button& button : m_btnPage) {
        button.SetFont(g_aFont12[1]);
    }
    // Must come before ShowSelectedPage, which overwrites each paired text with one half; a later
    // split would find the other half gone.
    SplitButtonCaptions();
    LayoutControls();
    m_tabs.SetCurSel(PAGE_LOG);
    ShowSelectedPage();
    return false;
}

void CDbgDlg::OnDestroy() {
    // All pages lose their windows, but only the monitor and service objects are released. The log
    // object stays, with its lines and its open file.
    for (ui::Dialog* page : Pages()) {
        page->Destroy();
    }
    m_pService.reset();
    m_pMonitor.reset();
}

std::array<ui::Dialog*, 3> CDbgDlg::Pages() const {
    return {m_pLog.get(), m_pMonitor.get(), m_pService.get()};
}

void CDbgDlg::AddDebugText(std::wstring_view text, WriteToFile write) {
    m_pLog->AddText(text, write);
}

void CDbgDlg::UpdateRatioDebug(const CHwStatusSnapshot& snapshot) {
    // Null before OnInitDialog and after OnDestroy; such snapshots are dropped.
    if (m_pMonitor != nullptr) {
        m_pMonitor->ShowValues(snapshot);
    }
}

void CDbgDlg::ShowOnTop() {
    SetVisible(true);
    Raise();
}

void CDbgDlg::SplitButtonCaptions() {
    for (const size_t button : kPairedButtons) {
        (void)SplitText(m_btnPage[button].Text(), m_astrCaptions[button], L'¤');
    }
}

void CDbgDlg::LayoutControls() {
    const ui::Size size = kSizes.at(static_cast<size_t>(m_nSizeStep));
    // Centred on the screen: the smallest size, 200 by 180, lands at 300, 150.
    const int left = (kScreen.cx - size.cx) / 2;
    const int top = (kScreen.cy - size.cy) / 2;
    Move({left, top, left + size.cx, top + size.cy});
    const ui::Rect client = ClientRect();
    const ui::Rect tabs{0, 0, client.Width(), client.Height() - kButtonRow};
    m_tabs.Move(tabs);
    const ui::Rect display = m_tabs.DisplayRect(tabs);
    // The pages are children of this dialog and not of the tab control, so they are raised to lie
    // above it.
    for (ui::Dialog* page : Pages()) {
        page->Move(display);
        page->Raise();
    }
    const int y = client.Height() - kButtonsUp;
    m_btnResize.Move(ButtonAt(kResizeX, y));
    m_btnHide.Move(ButtonAt(kHideX, y));
    for (size_t i = 0; i < m_btnPage.size(); ++i) {
        m_btnPage[i].Move(ButtonAt(kPageButtonX[i], y));
    }
    Invalidate();
}

void CDbgDlg::ShowSelectedPage() {
    const int selected = m_tabs.GetCurSel();
    const std::array<ui::Dialog*, 3> pages = Pages();
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i]->SetVisible(static_cast<int>(i) == selected);
    }
    // Caption 1 belongs to the monitor page and caption 0 to the log page. The service page also
    // sets caption 0, but its paired buttons are hidden.
    const bool service = selected == PAGE_SERVICE;
    const bool monitor = selected == PAGE_MONITOR;
    for (const size_t button : kPairedButtons) {
        m_btnPage[button].SetText(m_astrCaptions[button][monitor ? 1 : 0]);
        m_btnPage[button].SetVisible(!service);
    }
    m_btnPage[kUp].SetVisible(monitor);
    m_btnPage[kHome].SetVisible(monitor);
}

// Keeps the running sum of all moves, which the home button needs to find its way back. The
// monitor page must exist.
void CDbgDlg::ScrollMonitor(int dx, int dy) {
    m_pMonitor->Scroll(dx, dy);
    m_nScrollX += dx;
    m_nScrollY += dy;
}

void CDbgDlg::OnCommand(int controlId, int, ui::WindowId) {
    if (controlId == ids::kResize) {
        // Runs 0, 1, 2 and back to 0, so the index stays within kSizes.
        m_nSizeStep = (m_nSizeStep + 1) % kSizeSteps;
        LayoutControls();
        return;
    }
    if (controlId == ids::kHide) {
        SetVisible(false);
        return;
    }
    for (size_t i = 0; i < ids::kPageButtons.size(); ++i) {
        if (controlId == ids::kPageButtons[i]) {
            OnPageButton(i);
            return;
        }
    }
}

void CDbgDlg::OnPageButton(size_t button) {
    // The same button acts by page: the second one saves the log or scrolls the monitor. The up
    // and home buttons are hidden on the log page and do nothing there.
    if (m_tabs.GetCurSel() == PAGE_LOG) {
        switch (button) {
            case kClearLeft:
                m_pLog->Clear();
                break;
            case kSaveRight:
                m_pLog->SaveToFile();
                break;
            case kExportDown:
                m_pLog->ExportLogs();
                break;
            default:
                break;
        }
        return;
    }
    if (m_tabs.GetCurSel() != PAGE_MONITOR) {
        return;
    }
    switch (button) {
        case kClearLeft:
            ScrollMonitor(kScrollStep, 0);
            break;
        case kSaveRight:
            ScrollMonitor(-kScrollStep, 0);
            break;
        case kUp:
            ScrollMonitor(0, kScrollStep);
            break;
        case kExportDown:
            ScrollMonitor(0, -kScrollStep);
            break;
        default: {
            // Copied first, because ScrollMonitor changes the offsets. From 100, -50 the two calls
            // move by -100, 0 and then 0, 50, which brings both offsets to 0.
            const int x = m_nScrollX;
            const int y = m_nScrollY;
            ScrollMonitor(-x, 0);
            ScrollMonitor(0, -y);
            break;
        }
    }
}

intptr_t CDbgDlg::OnNotify(const ui::NotifyHeader& header) {
    if (header.code == ui::notify::kTabSelectionChange && header.from == m_tabs.Id()) {
        ShowSelectedPage();
    }
    return 0;
}
