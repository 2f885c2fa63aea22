// The main dialog's timer, the memory indicator, the corner gestures, the two banners of the
// top bar with the warning sound, and the measurement error box.
#include <algorithm>
#include <string>

#include "foundation/BoardServices.h"
#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/InstrumentGlobals.h"
#include "main/MainDlg.h"
#include "platform/base/Clock.h"
#include "platform/base/Format.h"
#include "platform/devices/Sound.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/StartupWarnDlg.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr int kTicksPerSecond = 10;
constexpr int kBlinkTicks = 2;
constexpr int kGestureTicks = 5;
constexpr uint32_t kRamLowKB = 500;
constexpr uint32_t kStorageLowKB = 2000;

// The corners of the top bar that take the gestures: top left, top right.
constexpr ui::Rect kGestureArea0{0, 0, 97, 50};
constexpr ui::Rect kGestureArea1{680, 0, 800, 50};

constexpr ui::Rect kBannerRect{98, 1, 679, 49};
constexpr ui::Colorref kBannerGrey = ui::Rgb(189, 192, 197);
constexpr ui::Colorref kCurrentRed = ui::Rgb(255, 0, 0);
constexpr ui::Colorref kCurrentTextColor = ui::Rgb(255, 255, 0);
constexpr ui::Colorref kTemperatureBlue = ui::Rgb(100, 100, 130);
constexpr ui::Colorref kTemperatureTextColor = ui::Rgb(255, 255, 255);
constexpr unsigned kCurrentFlowingText = 3183;
constexpr unsigned kTemperatureRunningText = 3421;

// The error box's texts.
constexpr unsigned kMeasErrorFrame = 3050;
constexpr unsigned kAdcInitText = 3056;
constexpr unsigned kCodeText = 3090;

constexpr int kBoxError = 0;
constexpr int kBoxSelect = 10;

constexpr int kErrorOverVoltage = 3;
constexpr int kErrorAdcInit = 6;
constexpr int kErrorLocked = 7;
constexpr int kErrorOverCurrent = 11;

constexpr float kReducedCurrentFactor = 0.75f;
constexpr float kMinTestCurrent = 0.05f;

// The causes of codes 1 to 12 framed by text 3050, as far as the active application does not
// change them; 0 where the code has a form of its own.
constexpr std::array<unsigned, 13> kCauseTexts = {0, 3051, 3052, 3053, 3054, 3055, 0,
                                                  0, 3057, 3058, 3059, 3060, 3061};

// One choice row of the error box.
struct ChoiceRow {
    unsigned text;
    bool selectable;
};

std::wstring Framed(std::wstring_view cause) {
    return plat::Sprintf(LoadLangString(kMeasErrorFrame), cause);
}

}  // namespace

void CMainDlg::OnTimer(uintptr_t) {
    UpdateClock();
    if (--m_nSecondCountdown <= 0) {
        m_nSecondCountdown = kTicksPerSecond;
        UpdateMemoryInfo();
    }
    if (m_bMemoryShown != 0 && (m_bRamLow != 0 || m_bStorageLow != 0) && --m_nBlinkCountdown <= 0) {
        m_bBlinkPhase = m_bBlinkPhase != 0 ? 0 : 1;
        m_nBlinkCountdown = kBlinkTicks;
        ShowMemoryIndicator();
    }
    if (--m_nServiceCountdown <= 0) {
        m_nServiceCountdown = kTicksPerSecond;
        theMeasSystem->FlushEventLog();
        theMeasSystem->UpdateStatusView();
    }
    GestureTimeout();
    if (m_bErrorPending != 0 && !theMeasStatus->IsBusy()) {
        m_bErrorPending = 0;
        System()->Broadcast(WM_SHOW_MEAS_ERROR);
    }
    if (m_bStartupWarnPending != 0 && (m_pStartupWarn == nullptr || !m_pStartupWarn->IsVisible())) {
        m_bStartupWarnPending = 0;
        System()->Broadcast(WM_STARTUP_WARNING_CLOSED);
    }
}

void CMainDlg::UpdateClock() {
    const int64_t now = plat::TheClock().WallNs() / 1'000'000'000;
    const int second = static_cast<int>(now % 60);
    if (second != m_nLastSecond) {
        m_nLastSecond = second;
        m_stClock.SetText(FormatTimeOfDay(0, now));
    }
}

void CMainDlg::UpdateMemoryInfo() {
    const uint32_t ram = GetFreeMemoryKB();
    const uint32_t storage = GetStorageCardFreeKB();
    m_stRam.SetText(plat::Sprintf(L" ram: %d K ", ram));
    m_stStorage.SetText(plat::Sprintf(L" sto.: %.1f M ", storage / 1024.0));
    m_bRamLow = ram < kRamLowKB ? 1 : 0;
    m_bStorageLow = storage < kStorageLowKB ? 1 : 0;
    if (m_bRamLow != 0 || m_bStorageLow != 0) {
        m_bMemoryShown = 1;
    }
    ShowMemoryIndicator();
}

void CMainDlg::ShowMemoryIndicator() {
    const bool shown = m_bMemoryShown != 0;
    m_stDefinition.SetVisible(!shown);
    m_stDefinitionPicture.SetVisible(!shown);
    const bool visiblePhase = m_bBlinkPhase != 0;
    m_stRam.SetVisible(shown && (m_bRamLow == 0 || visiblePhase));
    m_stStorage.SetVisible(shown && (m_bStorageLow == 0 || visiblePhase));
    m_stRam.Invalidate();
    m_stStorage.Invalidate();
}

// --- The corner gestures: one press top left toggles the memory indicator, three quick ones
// open the service window; three quick presses top right end the program.

void CMainDlg::OnLButtonDown(ui::Point p) {
    const bool area0 = kGestureArea0.Contains(p);
    const bool area1 = kGestureArea1.Contains(p);
    if (!area0 && !area1) {
        return;
    }
    int next = m_nGestureState;
    switch (m_nGestureState) {
        case 0:
            next = area0 ? 1 : 3;
            break;
        case 1:
            if (!area0) {
                return;
            }
            next = 2;
            break;
        case 2:
            if (!area0) {
                return;
            }
            // The service window shows here once it exists.
            next = 0;
            break;
        case 3:
            if (!area1) {
                return;
            }
            next = 4;
            break;
        default:
            // Ending the program while current flows would leave the instrument unwatched.
            if (!area1 || theMeasStatus->IsBusy()) {
                return;
            }
            m_nGestureState = 0;
            m_end = MainDlgEnd::ExitGesture;
            EndDialog(1);
            return;
    }
    m_nGestureState = next;
    m_nGestureTimeout = kGestureTicks;
}

void CMainDlg::GestureTimeout() {
    if (m_nGestureState == 0 || --m_nGestureTimeout > 0) {
        return;
    }
    if (m_nGestureState == 1) {
        m_bMemoryShown = m_bMemoryShown != 0 ? 0 : 1;
        ShowMemoryIndicator();
    }
    m_nGestureState = 0;
}

// --- The banners over the top bar. They are painted with the dialog, so that any repaint
// shows them for as long as they are on.

void CMainDlg::OnCurrentFlowing(const ui::Message& m) {
    const bool on = m.w == 1;
    SetBanner(Banner::Current, on, m.l);
    if (on && theUserSettings->GetSound()) {
        (void)plat::TheSound().Play(m_warningSound, plat::Loop::Yes, plat::NoStop::Yes);
    } else {
        plat::TheSound().Stop();
    }
}

void CMainDlg::OnTempMeasRunning(const ui::Message& m) {
    SetBanner(Banner::Temperature, m.w == 1, m.l);
}

void CMainDlg::SetBanner(Banner banner, bool on, intptr_t phase) {
    for (CMyButton& button : m_btnTop) {
        button.SetVisible(!on);
    }
    if (on) {
        m_banner = banner;
        m_nBannerPhase = phase;
    } else {
        m_banner = Banner::None;
    }
    Invalidate(kBannerRect);
}

void CMainDlg::EndCurrentBanner() {
    plat::TheSound().Stop();
    if (m_banner == Banner::Current) {
        SetBanner(Banner::Current, false, 0);
    }
}

void CMainDlg::PaintBanner(ui::Dc& dc) {
    if (m_banner == Banner::None) {
        return;
    }
    const bool current = m_banner == Banner::Current;
    const bool lit = m_nBannerPhase == 1;
    dc.FillRect(kBannerRect, !lit ? kBannerGrey : current ? kCurrentRed : kTemperatureBlue);
    ui::DcState state(dc);
    dc.SelectFont(g_aFont20Bold[1]);
    dc.SetTextColor(current ? kCurrentTextColor : kTemperatureTextColor);
    dc.SetBkMode(ui::BkMode::Transparent);
    (void)dc.DrawText(
        LoadLangString(current ? kCurrentFlowingText : kTemperatureRunningText), kBannerRect,
        ui::TextFormat::Center | ui::TextFormat::VCenter | ui::TextFormat::SingleLine);
}

// --- The measurement error.

void CMainDlg::OnMeasError(const ui::Message& m) {
    if (theMeasStatus->IsBusy()) {
        switch (g_nActiveApp) {
            case APP_RES:
            case APP_VGD:
            case APP_TR:
            case APP_MB:
                EnableKeys({1, 2}, false);
                break;
            case APP_HR:
                EnableKeys({1, 2, 3}, false);
                break;
            case APP_DEM:
                EnableKeys({2}, false);
                break;
            default:
                break;
        }
    }
    if (m.w == 1) {
        m_bErrorPending = 1;
    }
}

void CMainDlg::OnShowMeasError(const ui::Message&) {
    const int code = theMeasSystem->m_nMeasError;
    const int app = g_nActiveApp;
    std::vector<ChoiceRow> rows;
    std::wstring text;
    if (code == kErrorOverVoltage && app == APP_RES) {
        text = LoadLangString(3065);
        const bool shortWinding = theSetupData->GetOnLoad() != 0 &&
                                  theSetupData->GetTapSelection() != TAP_SELECTION_SINGLE;
        rows = {{3077, false}, {3071, shortWinding}, {3072, true},
                {3091, false}, {0, false},           {3066, false}};
    } else if (code == kErrorOverVoltage && app == APP_TR) {
        text = LoadLangString(3062);
        rows = {{3073, false}, {3074, true}};
    } else if (code == kErrorOverCurrent && app == APP_RES) {
        text = LoadLangString(3064);
        rows = {{3078, false}, {3068, true}, {3069, true}, {3076, false}, {3070, true}};
    } else if (code == kErrorOverCurrent && app == APP_TR) {
        text = Framed(LoadLangString(3063));
    } else if (code == kErrorAdcInit) {
        text = Framed(plat::Sprintf(L"%s (%s: %d)", LoadLangString(kAdcInitText),
                                    LoadLangString(kCodeText), theMeasSystem->GetErrorSubCode()));
    } else if (code == kErrorLocked) {
        GetSystemLockedText(*theMeasSystem, text);
    } else {
        const bool known = code >= 1 && code < static_cast<int>(kCauseTexts.size());
        text = Framed(known ? LoadLangString(kCauseTexts[static_cast<size_t>(code)]) : L"");
    }

    CMsgDlg box(this);
    if (rows.empty()) {
        (void)box.ShowMsgText(kBoxError, text);
        return;
    }
    for (size_t row = 0; row < rows.size(); ++row) {
        const ChoiceRow& r = rows[row];
        // The blank row keeps the gap between the two groups of advice.
        const std::wstring rowText = r.text != 0 ? LoadLangString(r.text) : L" ";
        box.SetApplyRow(static_cast<int>(row), rowText, r.selectable, !r.selectable, true);
    }
    int choice = 0;
    if (box.ShowSelect(kBoxSelect, text, &choice)) {
        ApplyErrorChoice(code, choice);
    }
}

void CMainDlg::ApplyErrorChoice(int code, int choice) {
    CSetupData& setup = *theSetupData;
    bool changed = false;
    if (code == kErrorOverVoltage && g_nActiveApp == APP_RES) {
        if (choice == 20) {
            setup.SetShortUnusedWinding(1);
            changed = true;
        } else if (choice == 30 && theDutData->AnyTapChanger()) {
            setup.SetOnLoad(0);
            setup.SetShortUnusedWinding(0);
            changed = true;
        }
    } else if (code == kErrorOverVoltage && g_nActiveApp == APP_TR) {
        if (choice == 20) {
            setup.SetMeasComp(0);
            changed = true;
        }
    } else if (code == kErrorOverCurrent && g_nActiveApp == APP_RES) {
        if (choice == 20 && theDutData->AnyTapChanger()) {
            setup.SetOnLoad(0);
            changed = true;
        } else if (choice == 30 || choice == 50) {
            for (int w = 0; w < 3; ++w) {
                setup.SetCurrent(
                    w, std::max(setup.GetCurrent(w) * kReducedCurrentFactor, kMinTestCurrent));
            }
            changed = true;
        }
    }
    if (changed) {
        System()->Broadcast(WM_DATA_CHANGED, DATA_SETTINGS);
    }
}
