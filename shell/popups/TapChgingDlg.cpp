/*
 * Commands one tap change and waits for its end. RunEx stores the move and runs the dialog;
 * OnInitDialog fills the texts, starts the direction pattern and then the 50 ms timer. Each tick
 * blinks the output, polls the core flag and steps the bar, which doubles as the time-out counter.
 * IDOK comes from OnBnClickedDone, reached by the button or the core flag, while a full bar or a
 * remote switch passes 0 to Finish.
 */
#include "shell/popups/TapChgingDlg.h"

#include <array>

#include "foundation/TextUtil.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "platform/base/Format.h"
#include "platform/ui/base/MessageIds.h"
#include "shell/popups/PopupButton.h"
#include "shell/popups/TapChgingIds.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr uintptr_t kTapChgingDlgTickTimer = 100;
constexpr uint32_t kTapChgingDlgTickMs = 50;
// Ticks between two changes of the signalling output: 500 ms.
constexpr int kTapChgingDlgBlinkTicks = 10;
// The tap-change signalling output among the safety board's two indicator outputs.
constexpr int kTapChgingDlgSignalOutput = 1;

constexpr uint16_t kBitmapSignalOn = 2271;
constexpr uint16_t kBitmapSignalOff = 2272;

}  // namespace

CTapChgingDlg::CTapChgingDlg(ui::WindowSystem& system) : ui::Dialog(system, kDialogId) {
    Bind(tap_chging_ids::kProgress, m_progress);
    Bind(tap_chging_ids::kAbort, m_btnAbort);
    Bind(tap_chging_ids::kFromTap, m_stFromTap);
    Bind(tap_chging_ids::kArrow, m_stArrow);
    Bind(tap_chging_ids::kToTap, m_stToTap);
    Bind(tap_chging_ids::kPicture, m_stPicture);
    Bind(tap_chging_ids::kDone, m_btnDone);
    Bind(tap_chging_ids::kCleaning, m_stCleaning);
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        Finish(0);
        return intptr_t{0};
    });
}

bool CTapChgingDlg::Run(Step step, int winding, int fromTap, int toTap) {
    // Zero cycles mark a move outside a cleaning run, and LayoutControls then hides the cycle
    // text.
    return RunEx(step, winding, fromTap, toTap, 0, 0);
}

bool CTapChgingDlg::RunEx(Step step, int winding, int fromTap, int toTap, int cleaningCycle,
                          int cleaningCycles) {
    // The members are set before RunModal because OnInitDialog reads them to build the texts and
    // choose the direction.
    m_step = step;
    m_nWinding = winding;
    m_nFromTap = fromTap;
    m_nToTap = toTap;
    m_nCleaningCycle = cleaningCycle;
    m_nCleaningCycles = cleaningCycles;
    const int code = RunModal();
    // Done after RunModal has returned, so one line covers confirmation, time-out, abort and
    // remote switch.
    theMeasSystem->SetIndicator(kTapChgingDlgSignalOutput, false);
    return code == IDOK;
}

bool CTapChgingDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(kDialogId, *this);
    std::array<std::wstring, 2> captions;
    // The Done button's template text holds both captions. They are split off before
    // LayoutControls puts one of them on the button.
    SplitText(m_btnDone.Text(), captions, L'¤');
    m_strDone = captions[0];
    m_strContinue = captions[1];
    // The translated caption is itself the format string that takes the winding's name, so
    // TranslateDialog has to come first. The cleaning text works the same way with its two
    // numbers.
    SetText(plat::Sprintf(Text(), theDutData->GetWindingName(m_nWinding)));
    m_stCleaning.SetText(plat::Sprintf(m_stCleaning.Text(), m_nCleaningCycle, m_nCleaningCycles));
    LayoutControls();

    m_stFromTap.SetText(theDutData->GetTapName(m_nWinding, m_nFromTap));
    m_stToTap.SetText(theDutData->GetTapName(m_nWinding, m_nToTap));
    // One step a tick: the bar is full when the time-out has passed.
    m_progress.SetRange(
        0, theSetupData->GetTapChangeTimeOut() * 1000 / static_cast<int>(kTapChgingDlgTickMs));
    // A time-out of 10 s gives 10 * 1000 / 50 = 200 steps, so the tick length and the range must
    // change together.
    m_progress.SetStep(1);
    m_progress.SetPos(0);

    m_nBlinkCounter = 0;
    m_bBlinkState = true;
    m_stPicture.SetBitmap(kBitmapSignalOn);
    theMeasSystem->InitSafety();
    // Pattern 0 moves the tap changer up to the higher tap, any other down; a move to the same
    // tap goes down.
    theMeasSystem->StartBlink(m_nFromTap < m_nToTap ? 0 : 1);
    theMeasSystem->SetIndicator(kTapChgingDlgSignalOutput, true);
    // Started after the move is commanded, so the time-out does not run before it.
    SetTimer(kTapChgingDlgTickTimer, kTapChgingDlgTickMs);
    return true;
}

void CTapChgingDlg::LayoutControls() {
    Move({40, 90, 40 + 599, 90 + 350});
    const ui::Rect client = ClientRect();
    const int w = client.Width();
    const int h = client.Height();
    SetupPopupButton(m_btnAbort, w - 160, h - 60, kBitmapCancel);
    const bool manual = m_step == Step::Manual;
    m_btnDone.SetText(manual ? m_strDone : m_strContinue);
    SetupPopupButton(m_btnDone, w - 320, h - 60, manual ? kBitmapOk : kBitmapContinue);
    m_stPicture.SetPos({60, 64});
    // The two taps and the arrow between them fill x = 186 to 486, the same 300 pixels as the bar
    // below.
    m_stFromTap.Move({186, 64, 186 + 100, 64 + 68});
    m_stFromTap.SetFont(g_aFont50[1]);
    m_stToTap.Move({386, 64, 386 + 100, 64 + 68});
    m_stToTap.SetFont(g_aFont50[1]);
    m_stArrow.Move({286, 81, 286 + 100, 81 + 34});
    m_progress.Move({186, 182, 186 + 300, 182 + 30});
    m_stCleaning.Move({256, 232, 256 + 200, 232 + 34});
    m_stCleaning.SetFont(g_aFont16Bold[1]);
    m_stCleaning.SetVisible(m_nCleaningCycles >= 1);
}

void CTapChgingDlg::OnTimer(uintptr_t id) {
    if (id != kTapChgingDlgTickTimer) {
        return;
    }
    if (--m_nBlinkCounter < 1) {
        m_nBlinkCounter = kTapChgingDlgBlinkTicks;
        m_bBlinkState = !m_bBlinkState;
        theMeasSystem->SetIndicator(kTapChgingDlgSignalOutput, m_bBlinkState);
        m_stPicture.SetBitmap(m_bBlinkState ? kBitmapSignalOn : kBitmapSignalOff);
    }
    // Asked before the bar is stepped, so a report that arrives on the very last tick still
    // confirms the move. The return keeps the ended dialog from also running into the time-out.
    if (theMeasSystem->GetCoreFlag()) {
        OnBnClickedDone();
        return;
    }
    // With a range of 200, the 200th step ends the wait. A time-out of 0 ends it on the first
    // tick, unless the core flag is already set.
    m_progress.StepIt();
    if (m_progress.GetPos() < m_progress.Upper()) {
        return;
    }
    // The tap changer never reported the end of the step: whether it moved is unknown, so the
    // move is not confirmed.
    Finish(0);
}

void CTapChgingDlg::OnCommand(int controlId, int code, ui::WindowId) {
    if (code != ui::notify::kClicked) {
        return;
    }
    if (controlId == tap_chging_ids::kDone) {
        OnBnClickedDone();
    } else if (controlId == tap_chging_ids::kAbort) {
        // Abort does not go through Finish, so it stops the tick itself; a later tick could
        // otherwise still confirm the move.
        KillTimer(kTapChgingDlgTickTimer);
        OnBnClickedCancel(*this);
    }
}

void CTapChgingDlg::OnPaint(ui::Dc& dc) {
    CDlgOnPaintFill(dc, *this);
}

// Shared by the button and the core flag. IDOK is the one code that RunEx reports as a confirmed
// move.
void CTapChgingDlg::OnBnClickedDone() {
    Finish(IDOK);
}

void CTapChgingDlg::Finish(int code) {
    // Stopped before EndDialog, so that no further tick can end the dialog a second time with
    // another code.
    KillTimer(kTapChgingDlgTickTimer);
    EndDialog(code);
}
