#include "shell/StartupWarnDlg.h"

#include <cstddef>

#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/TimerGrid.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/StartupWarnIds.h"

namespace {

constexpr std::array<int, 3> kPictures = {23302, 23304, 23306};
constexpr std::array<int, 3> kTexts = {23303, 23305, 23307};

// Where the pictures and their paragraphs stand, top to bottom.
constexpr std::array<int, 3> kRowTops = {60, 153, 277};
constexpr std::array<int, 3> kTextHeights = {93, 124, 124};

constexpr uintptr_t kTopTimer = 100;
// Often enough that nothing opened above the warning stays there for the eye.
constexpr uint32_t kTopTimerMs = 50;

}  // namespace

CStartupWarnDlg::CStartupWarnDlg(ui::WindowSystem& system) : ui::Dialog(system, kDialogId) {
    Bind(startup_warn_ids::kTitle, m_stTitle);
    Bind(startup_warn_ids::kOk, m_btnOk);
    for (size_t i = 0; i < kPictures.size(); ++i) {
        Bind(kPictures[i], m_stPictures[i]);
        Bind(kTexts[i], m_stTexts[i]);
    }
    OnMessage(WM_BUTTON_PRESSED, [this](const ui::Message& m) {
        if (m.w == static_cast<uintptr_t>(startup_warn_ids::kOk)) {
            Dismiss();
        }
        return intptr_t{0};
    });
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        Dismiss();
        return intptr_t{0};
    });
}

bool CStartupWarnDlg::OnInitDialog() {
    TranslateDialog(kDialogId, *this);
    SetGridTimer(*this, kTopTimer, kTopTimerMs);
    Move({0, 0, 800, 480});
    m_stTitle.Move({0, 0, 800, 34});
    m_stTitle.SetFont(g_aFont28Bold[1]);
    for (size_t i = 0; i < kPictures.size(); ++i) {
        m_stPictures[i].SetPos({60, kRowTops[i]});
        m_stTexts[i].Move({129, kRowTops[i], 129 + 620, kRowTops[i] + kTextHeights[i]});
    }
    m_btnOk.Setup(320, 395, 160, 50, 1, 0, 0, 0, 0, 0, kBitmapOk, 2, CMyButton::kMarginNotSet,
                  CMyButton::kMarginNotSet, 0);
    return true;
}

void CStartupWarnDlg::OnTimer(uintptr_t id) {
    if (id == kTopTimer && !IsFrontmost()) {
        Raise();  // repaints it whole
    }
}

// Raised and repainted only when another shown window has come above it: the screen then
// looks as if it were raised every tick, without drawing the whole screen twenty times a second.
bool CStartupWarnDlg::IsFrontmost() const {
    for (const ui::Window* window : System()->TopLevelWindows()) {
        if (window->IsShown()) {
            return window == this;
        }
    }
    return false;
}

ui::CtlColor CStartupWarnDlg::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    if (&control == &m_stTitle) {
        dc.SetTextColor(ui::Rgb(255, 255, 0));
        return ui::CtlColor::Fill(ui::Rgb(255, 0, 0));
    }
    return {};
}

// The warning is not destroyed: the main dialog watches it go out of sight.
void CStartupWarnDlg::Dismiss() {
    KillTimer(kTopTimer);
    SetVisible(false);
    if (m_going) {
        m_going();
    }
}
