/*
 * Drives the status line around an application's dialog: it binds and colours the shared controls,
 * switches the safe sign together with the instrument's indicators, shows the run's time and
 * reports a measurement error once. Whether there is an error label is settled at construction by
 * a nonzero id, and the methods here touch that label only when it exists.
 */
#include "apps/family/AppFrame.h"

#include <string>
#include "foundation/DateTimeText.h"

#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"

namespace {

// The indicator outputs: 0 shows the instrument safe, 1 that current may flow.
constexpr int kFrameSafeIndicator = 0;
constexpr int kFrameRunIndicator = 1;

constexpr ui::Colorref kFrameSafeColor = ui::Rgb(0, 192, 0);
constexpr ui::Colorref kFrameAlarmColor = ui::Rgb(255, 0, 0);
constexpr ui::Colorref kFrameErrorColor = ui::Rgb(0xB4, 0, 0);

}  // namespace

CAppFrame::CAppFrame(ui::Dialog& dialog, const resources::AppFrameIds& ids)
    : m_bHasError(ids.nError != 0) {
    dialog.Bind(ids.nSafePicture, m_safePicture);
    dialog.Bind(ids.nSafeLabel, m_safeLabel);
    dialog.Bind(ids.nClockPicture, m_clockPicture);
    dialog.Bind(ids.nElapsed, m_elapsedLabel);
    dialog.Bind(ids.nState, m_stateLabel);
    dialog.Bind(ids.nAlarm, m_alarmLine);
    if (m_bHasError) {
        dialog.Bind(ids.nError, m_errorLabel);
    }
}

void CAppFrame::SetFonts() {
    m_safeLabel.SetFont(g_aFont16Bold[1]);
    m_elapsedLabel.SetFont(g_aFont16Bold[0]);
    m_stateLabel.SetFont(g_aFont16Bold[1]);
    m_alarmLine.SetFont(g_aFont16Bold[1]);
    if (m_bHasError) {
        m_errorLabel.SetFont(g_aFont16Bold[1]);
    }
}

bool CAppFrame::SetTextColor(ui::Dc& dc, const ui::Window& control) const {
    // Controls are told apart by address, so only the frame's own members match; false leaves the
    // colour to the caller.
    if (&control == &m_safeLabel) {
        dc.SetTextColor(kFrameSafeColor);
    } else if (&control == &m_alarmLine) {
        dc.SetTextColor(kFrameAlarmColor);
    } else if (m_bHasError && &control == &m_errorLabel) {
        dc.SetTextColor(kFrameErrorColor);
    } else {
        return false;
    }
    return true;
}

void CAppFrame::ShowSafe(bool shown) {
    m_safePicture.SetVisible(shown);
    m_safeLabel.SetVisible(shown);
}

void CAppFrame::ShowCurrentMayFlow(bool flows) {
    // The sign and both indicators change together: with flows true the sign hides, indicator 0
    // goes off and indicator 1 on.
    ShowSafe(!flows);
    theMeasSystem->SetIndicator(kFrameSafeIndicator, !flows);
    theMeasSystem->SetIndicator(kFrameRunIndicator, flows);
}

void CAppFrame::StartElapsed() {
    // Zero is written at once because ShowNewSecond writes nothing until a second has passed, and
    // the last run's time would stay visible.
    ShowZeroTime();
    m_elapsed.Start();
}

void CAppFrame::ShowZeroTime() {
    m_elapsedLabel.SetText(L"00:00:00");
}

void CAppFrame::ShowNewSecond() {
    if (m_elapsed.NewSecondElapsed()) {
        m_elapsedLabel.SetText(FormatSecondsAsTime(0, m_elapsed.m_nLastSecond));
    }
}

void CAppFrame::ReportMeasError(ui::WindowSystem& system, ErrorFlag flag) {
    CMeasStatus& status = *theMeasStatus;
    if (!status.HasError() || status.IsErrorLatched()) {
        return;
    }
    // Latched before the broadcast, so a call made while it is being handled returns at the check
    // above.
    status.SetErrorLatched(true);
    if (m_bHasError) {
        std::wstring text;
        GetMeasErrorText(*theMeasSystem, text);
        m_errorLabel.SetText(text);
    }
    // Only ErrorFlag::Fatal asks how grave the error is; another flag sends 1 for every error.
    const bool ends = flag == ErrorFlag::Fatal ? status.IsFatalError() : true;
    system.Broadcast(WM_MEAS_ERROR, ends ? 1 : 0, 0);
}

bool CAppFrame::NextBannerPhase(int polls) {
    // After a restart the countdown goes from 0 to -1, so the first poll changes the phase. With
    // polls = 5 the next four calls then return false and the fifth changes it again.
    if (--m_nBannerCountdown > 0) {
        return false;
    }
    m_nBannerCountdown = polls;
    m_bBannerPhase = m_bBannerPhase != 0 ? 0 : 1;
    return true;
}
