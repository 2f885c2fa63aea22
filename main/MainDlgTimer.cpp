// The main dialog's timer, the memory indicator, the corner gestures, the hidden service window,
// the two banners of the top bar with the warning sound, and the measurement error box.
#include <memory>
#include <string>

#include "apps/family/AppDialog.h"
#include "foundation/BoardServices.h"
#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/InstrumentGlobals.h"
#include "instrument/MeasSystem.h"
#include "main/MainDlg.h"
#include "main/MainDlgIds.h"
#include "main/ServiceFiles.h"
#include "platform/base/Clock.h"
#include "platform/base/Format.h"
#include "platform/devices/Sound.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/StartupWarnDlg.h"
#include "shell/service/DbgDlg.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr int kTicksPerSecond = 10;
constexpr int kBlinkTicks = 2;
// A person's time between two presses of one gesture; it follows real time, not the clock,
// which --time-scale may run many times faster.
constexpr int64_t kGestureMs = 500;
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
constexpr unsigned kTemperatureRunningText = 3421;

}  // namespace

void CMainDlg::OnTimer(uintptr_t) {
    // The start-up warning covers the whole screen: the clock and the memory indicator behind
    // it are brought up to date as it goes (OnStartupWarningGoes), not drawn where nobody sees
    // them.
    const bool covered = IsUnderStartupWarning();
    if (!covered) {
        UpdateClock();
    }
    if (--m_nSecondCountdown <= 0) {
        m_nSecondCountdown = kTicksPerSecond;
        UpdateMemoryInfo(covered);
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

bool CMainDlg::IsUnderStartupWarning() const {
    if (m_pStartupWarn == nullptr || !m_pStartupWarn->IsVisible()) {
        return false;
    }
    for (const ui::Window* window : System()->TopLevelWindows()) {
        if (window == this) {
            return false;
        }
        if (window == m_pStartupWarn.get()) {
            return true;
        }
    }
    return false;
}

void CMainDlg::OnStartupWarningGoes() {
    UpdateClock();
    UpdateMemoryInfo();
}

void CMainDlg::UpdateClock() {
    const int64_t now = plat::TheClock().WallNs() / 1'000'000'000;
    const int second = static_cast<int>(now % 60);
    if (second != m_nLastSecond) {
        m_nLastSecond = second;
        m_stClock.SetText(FormatTimeOfDay(0, now));
    }
}

void CMainDlg::UpdateMemoryInfo(bool covered) {
    const uint32_t ram = GetFreeMemoryKB();
    const uint32_t storage = GetStorageCardFreeKB();
    m_bRamLow = ram < kRamLowKB ? 1 : 0;
    m_bStorageLow = storage < kStorageLowKB ? 1 : 0;
    // A shortage seen once keeps the indicator up, even one that passed behind the warning.
    if (m_bRamLow != 0 || m_bStorageLow != 0) {
        m_bMemoryShown = 1;
    }
    if (covered) {
        return;
    }
    m_stRam.SetText(plat::Sprintf(L" ram: %d K ", ram));
    m_stStorage.SetText(plat::Sprintf(L" sto.: %.1f M ", storage / 1024.0));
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
    // A press after the time is up starts a new gesture, whether or not a tick has ended the old
    // one yet.
    GestureTimeout();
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
            if (m_pDbgDlg != nullptr) {
                m_pDbgDlg->ShowOnTop();
            }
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
    m_nGestureDueMs = System()->NowMs() + System()->PersonMsOnClock(kGestureMs);
}

void CMainDlg::GestureTimeout() {
    if (m_nGestureState == 0 || System()->NowMs() < m_nGestureDueMs) {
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
        LoadLangString(current ? main_ids::kTextCurrentFlowing : kTemperatureRunningText),
        kBannerRect, ui::TextFormat::Center | ui::TextFormat::VCenter | ui::TextFormat::SingleLine);
}

// --- The measurement error.

void CMainDlg::OnMeasError(const ui::Message& m) {
    if (const CAppDialog* app = ActiveApp(); app != nullptr && theMeasStatus->IsBusy()) {
        EnableKeys(app->GetMember().keys.errorDisables, false);
    }
    if (m.w == 1) {
        m_bErrorPending = 1;
    }
}

void CMainDlg::OnShowMeasError(const ui::Message&) {
    const int code = theMeasSystem->GetMeasError();
    CAppDialog* app = ActiveApp();
    const MeasErrorAdvice advice =
        app != nullptr ? app->AdviseMeasError(code) : CommonMeasErrorAdvice(code);
    CMsgDlg box(this);
    if (advice.rows.empty()) {
        (void)box.ShowMsgText(msgkind::kError, advice.text);
        return;
    }
    for (size_t row = 0; row < advice.rows.size(); ++row) {
        const AdviceRow& r = advice.rows[row];
        // The blank row keeps the gap between the two groups of advice.
        const std::wstring rowText = r.text != 0 ? LoadLangString(r.text) : L" ";
        box.SetApplyRow(static_cast<int>(row), rowText, r.applicable, !r.applicable, true);
    }
    int choice = 0;
    if (box.ShowSelect(msgkind::kSelect, advice.text, &choice) && app != nullptr &&
        app->ApplyErrorAdvice(code, choice)) {
        System()->Broadcast(WM_DATA_CHANGED, DATA_SETTINGS);
    }
}

void CMainDlg::CreateServiceWindow() {
    m_pServiceFiles = std::make_unique<CServiceFiles>();
    m_pDbgDlg = std::make_unique<CDbgDlg>(*System(), *m_pServiceFiles);
    if (!m_pDbgDlg->Create(nullptr).ok()) {
        m_pDbgDlg.reset();
        return;
    }
    theMeasSystem->SetDebugTextSink([dialog = m_pDbgDlg.get()](const std::wstring& text, bool) {
        dialog->AddDebugText(text, WriteToFile::Yes);
    });
    theMeasSystem->SetStatusView(&m_pDbgDlg->StatusView());
}

void CMainDlg::DestroyServiceWindow() {
    if (m_pDbgDlg == nullptr) {
        return;
    }
    theMeasSystem->SetStatusView(nullptr);
    theMeasSystem->SetDebugTextSink({});
    m_pDbgDlg->Destroy();
    m_pDbgDlg.reset();
}
