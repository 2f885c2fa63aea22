#include "apps/family/RunStart.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/family/AppDialog.h"
#include "apps/family/DialogServices.h"
#include "editors/EditorTexts.h"
#include "editors/files/FileMgr.h"
#include "foundation/LangText.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/base/Format.h"
#include "platform/ui/core/WindowSystem.h"

namespace {

// The most values of the calibration the message names one by one; the event log names them all.
constexpr size_t kMaxValuesShown = 4;

// Passes of the placing message behind the queue: what a preparation announced goes to the
// main dialog, on to the application dialogs, and what they post in turn the same way.
constexpr int kPlaceRounds = 16;

// The requests to a run that wait while its start is being prepared: Continue (the next step,
// Start Meas, Record) and Stop.
bool IsRunRequest(uint32_t message) {
    return message == WM_NEXT_STEP || message == WM_STOP_REQUEST;
}

// Why no run may start now, for the event log; empty when one may.
std::wstring_view NothingToMeasureOn() {
    if (!theMeasSystem->IsCalibrationValid()) {
        return L"the calibration failed its checks";
    }
    // Without a file manager there is no template that could have been replaced.
    if (theFileMgr.IsConstructed() && theFileMgr->IsFactoryDefinitionUnconfirmed()) {
        return L"the template could not be read and the factory definition is not confirmed";
    }
    return {};
}

}  // namespace

bool ShowCalibrationFault(ui::Window* owner) {
    if (theMeasSystem->IsCalibrationValid()) {
        return false;
    }
    std::wstring text =
        plat::Sprintf(LoadLangString(kTextConfigLoadError), theMeasSystem->GetCalibrationPath());
    // Which value a file that was edited by hand holds wrong, for the one who mends it.
    if (const std::vector<std::wstring> values = theMeasSystem->GetCalibrationRefused();
        !values.empty()) {
        text += L"\r\n\r\n" + JoinShownLines(values, kMaxValuesShown);
    }
    (void)CMsgDlg(owner).ShowMsgText(msgkind::kError, text);
    return true;
}

bool CRunStart::IsOpening() const {
    const bool busy = theMeasStatus->IsBusy();
    // Without a run nothing opens, whatever step the application's store names.
    return m_phase == Phase::Preparing || (m_phase == Phase::Idle && busy) ||
           (busy && m_opensWhile && m_opensWhile());
}

void CRunStart::OnBusyChanged() {
    CMeasStatus& status = *theMeasStatus;
    if (status.IsBusy()) {
        if (m_phase == Phase::Idle && !Begin(StartStep::First)) {
            status.SetBusy(false);
        }
    } else if (m_phase != Phase::Preparing) {
        m_phase = Phase::Idle;
    }
}

void CRunStart::LogRemoteStartRefused(std::wstring_view why) const {
    // Under remote control no key works: a start then is the client's MEAS:Start, and nobody
    // saw the box that refused it.
    if (m_step == StartStep::First && IsRemoteMode()) {
        theMeasSystem->GetCore().Log(L"remote: MEAS:Start not taken, " + std::wstring(why));
        theMeasSystem->NoteStartNotTaken();
    }
}

bool CRunStart::Begin(StartStep step) {
    m_phase = Phase::Preparing;
    m_step = step;
    if (const std::wstring_view why = step == StartStep::First ? NothingToMeasureOn() : L"";
        !why.empty()) {
        // A client reads the refusal on MEAS:Error?; a box would hold its MEAS:Start until
        // somebody at the screen answered it. The start-up has shown the operator the box, but
        // the remote control may have closed the template's before anybody read it.
        LogRemoteStartRefused(why);
        if (!IsRemoteMode() && !ShowCalibrationFault(&m_dialog)) {
            theFileMgr->ConfirmFactoryDefinition();
        }
        EndPreparing(false);
        return false;
    }
    if (!m_dialog.PrepareStart(step)) {
        const std::wstring why = std::exchange(m_dialog.m_strStartRefusal, {});
        LogRemoteStartRefused(why.empty() ? L"the application refused it" : why);
        EndPreparing(false);
        return false;
    }
    // The request follows what the preparation announced through the message loop, not
    // through a loop of its own here, in which any other message would be handled inside the
    // start.
    m_nPlaceRounds = 0;
    (void)m_dialog.System()->Post(m_dialog.Id(), WM_PLACE_START);
    return true;
}

void CRunStart::Place() {
    if (m_phase != Phase::Preparing) {
        return;
    }
    ui::WindowSystem& system = *m_dialog.System();
    if (++m_nPlaceRounds < kPlaceRounds && system.Executor().HasPosted()) {
        (void)system.Post(m_dialog.Id(), WM_PLACE_START);
        return;
    }
    // Whoever dropped the busy flag meanwhile ended the start.
    bool placed = false;
    if (!theMeasStatus->IsBusy()) {
        LogRemoteStartRefused(L"stopped while it was prepared");
    } else {
        m_dialog.HideAlarm();
        m_nRunsEndedBeforeStart = theMeasSystem->GetFamilyRunsEnded();
        placed = m_dialog.StartRun();
        if (!placed) {
            LogRemoteStartRefused(L"the instrument refused it");
        }
    }
    EndPreparing(placed);
    if (!placed) {
        theMeasStatus->SetBusy(false);
    } else {
        // The keys the busy flag brought up still held the last run's error, which the start
        // has cleared: shown again, they offer Stop.
        system.Broadcast(WM_APP_STATE_CHANGED, 0, 0);
    }
}

bool CRunStart::Defer(const ui::Message& message) {
    if (m_phase != Phase::Preparing || !IsRunRequest(message.id)) {
        return false;
    }
    m_deferred.push_back(message);
    return true;
}

void CRunStart::OnStateShown() {
    if (m_phase == Phase::Placed) {
        m_phase = Phase::Running;
    }
}

bool CRunStart::EndsRun(bool standbyShown) const {
    switch (m_phase) {
        case Phase::Running:
            return true;
        // The run state the measurement system kept from before the start may have been stale
        // when the start was placed (nobody polled while the start's pop-ups were open).
        case Phase::Placed:
            return !standbyShown || HasPlacedRunEnded();
        // A start still being prepared has no run on the instrument yet.
        case Phase::Preparing:
        case Phase::Idle:
            return false;
    }
    return false;
}

bool CRunStart::HasPlacedRunEnded() const {
    return theMeasSystem->GetFamilyRunsEnded() != m_nRunsEndedBeforeStart;
}

void CRunStart::EndPreparing(bool placed) {
    m_phase = placed ? Phase::Placed : Phase::Idle;
    for (const ui::Message& request : std::exchange(m_deferred, {})) {
        (void)m_dialog.System()->Post(m_dialog.Id(), request.id, request.w, request.l);
    }
    m_dialog.TellRunSettled();
}

void CRunStart::OnStopTick() {
    // A stop that came while the start was being prepared waits for the run.
    if (m_phase != Phase::Preparing &&
        m_dialog.m_member.stopWindow.Contains(m_dialog.GetUiState())) {
        m_dialog.CarryOutStop();
        m_dialog.KillTimer(kStopTimer);
    }
}
