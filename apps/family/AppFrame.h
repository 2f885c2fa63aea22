#pragma once

#include <cstdint>
#include <string>

#include "apps/family/AlarmLine.h"
#include "apps/family/AppFamily.h"
#include "foundation/BoardServices.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/Dc.h"
#include "resources/dialogs/AppFrames.h"

// The status line every application dialog shows around its own parts (AppFrameIds): the
// "SAFE" sign and the indicators while no current can flow, the elapsed time of the run, the
// state text, the alarm line and, where the frame has one, the measurement error; with the phase
// of the banner a run posts while it drives current. An application that runs its own steps uses
// the controls directly. User-interface thread only.
class CAppFrame {
public:
    // Binds the controls to `dialog`'s template controls; before the dialog is made.
    CAppFrame(ui::Dialog& dialog, const resources::AppFrameIds& ids);

    // The fonts, once the dialog is made.
    void SetFonts();
    // The text colour of `control` when it is one of the frame's; false for another control.
    bool SetTextColor(ui::Dc& dc, const ui::Window& control) const;

    void ShowSafe(bool shown);
    // Current may flow (the sign hides, the run indicator lights) or the instrument is safe.
    void ShowCurrentMayFlow(bool flows);
    // The elapsed time from zero, counted from now.
    void StartElapsed();
    void ShowZeroTime();
    // The elapsed time, once a new whole second of it has passed.
    void ShowNewSecond();
    // A measurement error not yet reported, once: its text in the error label, and the main
    // dialog told (WM_MEAS_ERROR) whether it ends the run, as `flag` says.
    void ReportMeasError(ui::WindowSystem& system, ErrorFlag flag);

    // The state text: a running state's in the step label where the application has one of its
    // own (the state label then tells what the run does as a whole), the others in the state
    // label.
    void ShowStateText(const std::wstring& text, bool running) {
        (running && m_pStepLabel != nullptr ? *m_pStepLabel : m_stateLabel).SetText(text);
    }

    // The banner's first poll comes at once, in `phase`.
    void RestartBanner(uint8_t phase) {
        m_nBannerCountdown = 0;
        m_bBannerPhase = phase;
    }
    // One poll of the banner, which changes its phase every `polls` polls; true when it did now.
    [[nodiscard]] bool NextBannerPhase(int polls);

    ui::Static m_safePicture;
    ui::Static m_safeLabel;
    ui::Static m_clockPicture;
    ui::Static m_elapsedLabel;
    ui::Static m_stateLabel;
    ui::Static* m_pStepLabel = nullptr;
    CAlarmLine m_alarmLine;
    ui::Static m_errorLabel;
    CSecondTicker m_elapsed;
    uint8_t m_bBannerPhase = 0;

private:
    bool m_bHasError;
    int m_nBannerCountdown = 0;
};
