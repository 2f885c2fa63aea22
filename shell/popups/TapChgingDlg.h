#pragma once

#include <cstdint>
#include <string>

#include "foundation/ui/MyButton.h"
#include "platform/ui/controls/ProgressBar.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Dialog.h"
#include "shell/popups/TapChgingIds.h"

namespace ui {
class WindowSystem;
}

// The wait while the instrument moves the tap changer of a winding one position. The direction
// goes to the tap changer as one of the two blink patterns of the safety board's indicator
// outputs; then the tap-change signalling output and the picture blink every 500 ms while the
// bar counts the time-out of the settings down, until the tap changer reports the end of the
// step on its feedback input (the measurement system's core flag).
//
// Only that report, or the operator's Done or Continue, confirms the move. A tap changer that
// stays silent until the time-out, Abort and a switch between remote and local operation leave
// it unconfirmed: the caller then does not take the new tap. The signalling output is off after
// every run.
class CTapChgingDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = tap_chging_ids::kDialog;

    // Who asked for the move: the operator with the tap keys (the button reads Done), or a tap
    // sequence (Continue).
    enum class Step { Sequence, Manual };

    explicit CTapChgingDlg(ui::WindowSystem& system);

    // Moves the tap changer of `winding` from tap `fromTap` to `toTap` (indices of the
    // device-under-test definition); true when the move was confirmed.
    [[nodiscard]] bool Run(Step step, int winding, int fromTap, int toTap);
    // The same for one move of a cleaning run, which shows its cycle and the number of cycles
    // (when that is at least 1).
    [[nodiscard]] bool RunEx(Step step, int winding, int fromTap, int toTap, int cleaningCycle,
                             int cleaningCycles);

protected:
    bool OnInitDialog() override;
    void OnTimer(uintptr_t id) override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    void OnPaint(ui::Dc& dc) override;

private:
    void LayoutControls();
    void OnBnClickedDone();
    // Ends the wait with `code` and no further tick.
    void Finish(int code);

    Step m_step = Step::Sequence;
    int m_nWinding = 0;
    int m_nFromTap = 0;
    int m_nToTap = 0;
    int m_nCleaningCycle = 0;
    int m_nCleaningCycles = 0;
    int m_nBlinkCounter = 0;
    bool m_bBlinkState = false;
    std::wstring m_strDone;
    std::wstring m_strContinue;

    ui::ProgressBar m_progress;
    CMyButton m_btnAbort;
    ui::Static m_stFromTap;
    ui::Static m_stArrow;
    ui::Static m_stToTap;
    ui::Static m_stPicture;
    CMyButton m_btnDone;
    ui::Static m_stCleaning;
};
