// The main dialog's application column: the buttons from the column's first visible entry,
// their scrolling and enabling, the choice of the active application and the hand-over of a
// finished run to the application that goes on with it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "apps/family/AppDialog.h"
#include "apps/family/AppFamily.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/InstrumentGlobals.h"
#include "instrument/MeasStatus.h"
#include "main/AppDialogs.h"
#include "main/MainDlg.h"
#include "platform/ui/core/WindowSystem.h"
#include "testrecord/AppRegistry.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr int kColumnX = 679;
constexpr std::array<int, 4> kColumnY = {105, 173, 241, 309};
constexpr int kColumnRows = static_cast<int>(kColumnY.size());

}  // namespace

void CMainDlg::LayoutAppButtons() {
    for (int entry = 0; entry < APP_COUNT; ++entry) {
        CMyButton* button = m_apColumn[static_cast<size_t>(entry)];
        const int row = entry - m_nFirstColumnEntry;
        if (row >= 0 && row < kColumnRows) {
            button->SetPos({kColumnX, kColumnY[static_cast<size_t>(row)]});
            button->SetVisible(true);
        } else {
            button->SetVisible(false);
        }
    }
    m_btnScrollUp.SetEnabled(m_nFirstColumnEntry > 0);
    m_btnScrollDown.SetEnabled(m_nFirstColumnEntry + kColumnRows < APP_COUNT);
}

void CMainDlg::ScrollColumn(int direction) {
    if (IsRemoteMode()) {
        return;
    }
    if (direction < 0) {
        m_nFirstColumnEntry = m_nFirstColumnEntry >= 3 ? m_nFirstColumnEntry - 3 : 0;
    } else {
        // The largest step of three, two or one that still fills the column's last row.
        for (int step = 3; step >= 1; --step) {
            if (m_nFirstColumnEntry + kColumnRows + step - 1 < APP_COUNT) {
                m_nFirstColumnEntry += step;
                break;
            }
        }
    }
    LayoutAppButtons();
}

void CMainDlg::UpdateAppButtons() {
    const bool busy = theMeasStatus->IsBusy();
    for (CMyButton& button : m_btnApp) {
        button.SetEnabled(!busy);
    }
    m_btnFiller.SetEnabled(false);
}

CMyButton* CMainDlg::GetAppButton(int app, bool active, uint16_t& bitmap) {
    if (!IsAppId(app)) {
        bitmap = 0;
        return nullptr;
    }
    bitmap = AppRegistration(app).nButtonBitmap + (active ? 1 : 0);
    return &m_btnApp[static_cast<size_t>(app)];
}

void CMainDlg::SelectApp(int app) {
    if (!IsAppId(app) || app == g_nActiveApp) {
        return;
    }
    uint16_t bitmap = 0;
    if (CMyButton* old = GetAppButton(g_nActiveApp, false, bitmap)) {
        old->SetSelected(0);
        old->SetBitmapId(bitmap);
        old->SetFrameShape(0);
    }
    g_nActiveApp = app;
    CMyButton* now = GetAppButton(app, true, bitmap);
    now->SetSelected(1);
    now->SetBitmapId(bitmap);
    now->SetFrameShape(1);
    System()->Broadcast(WM_APP_SELECTED);
}

void CMainDlg::OnAppSelected(const ui::Message&) {
    for (int app = 0; app < APP_COUNT; ++app) {
        if (CAppDialog* dialog = GetAppDialog(app)) {
            dialog->SetVisible(app == g_nActiveApp);
        }
    }
    UpdateSoftKeyCaptions();
    UpdateSoftKeys();
}

void CMainDlg::OnSelectApp(const ui::Message& m) {
    if (m.w < APP_COUNT) {
        SelectApp(static_cast<int>(m.w));
    }
}

// Only to an application that a row hands its run's end over to.
void CMainDlg::OnSwitchToApp(const ui::Message& m) {
    const bool handedOver = std::ranges::any_of(AppFamily(), [&m](const CAppFamilyMember* row) {
        return row->nHandsOverTo != kNoHandOver && row->nHandsOverTo == m.l;
    });
    if (handedOver && !IsRemoteMode()) {
        SelectApp(static_cast<int>(m.l));
    }
}
