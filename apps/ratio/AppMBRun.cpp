// The magnetic balance run: the request of the three injections, the follow-up by step code and
// the stored record.
#include "apps/ratio/AppMB.h"
#include "apps/ratio/AppMBLive.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/RatioMeas.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/ui/core/WindowSystem.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataMB.h"

namespace {

bool IsAutomaticRecording() {
    return theSetupData->GetAutoRecordingMB() != 0;
}

}  // namespace

int CAppMB::MapConnectionToMbMode(int code) {
    switch (code) {
        case CONNECTION_Y:
            return 0;
        case CONNECTION_YN:
            return 1;
        case CONNECTION_D:
            return 2;
        default:
            return -1;
    }
}

std::optional<std::pair<int, int>> CAppMB::LiveCell(int stepCode, bool automatic) {
    const int j = stepCode / 10;
    const int k = stepCode % 10;
    if (stepCode < 0 || j >= MB_INJECTIONS || k > MB_POSITIONS) {
        return std::nullopt;
    }
    if (!automatic) {
        return k < MB_POSITIONS ? std::optional(std::pair(j, k)) : std::nullopt;
    }
    if (k > 0) {
        return std::pair(j, k - 1);
    }
    return j > 0 ? std::optional(std::pair(j - 1, MB_POSITIONS - 1)) : std::nullopt;
}

// --- Start.

bool CAppMB::StartRun() {
    const int mode = MapConnectionToMbMode(theDutData->GetConnection(0));
    // The sequence has no injections for another connection; the main dialog offers no start
    // then, and a start that comes another way is refused here.
    if (mode < 0) {
        return false;
    }
    CMeasDataMB& store = *theMeasDataMB;
    store.ClearPending();
    ClearValues();
    const CSetupData& setup = *theSetupData;
    theMeasStatus->SetErrorLatched(false);
    // The readings of an earlier ratio run would show as this run's until it measures.
    return theMeasSystem->StartMagneticBalance(
               SharedRatioSource(RecordingOf(setup.GetAutoRecordingMB())), mode,
               setup.GetMiddlePhase()) == 1;
}

// --- Following the run.

void CAppMB::TakeLiveValues() {
    theMeasDataMB->BuildNames(TakeMbLiveValues(*theMeasSystem));
}

void CAppMB::OnProgress(bool changed) {
    // Between runs the counters hold the last run's end, which is no step of the next.
    if (!IsRunActive()) {
        return;
    }
    const CMeasSystem& system = *theMeasSystem;
    m_nStepCode = system.GetRatioQuadIndex() + 10 * system.GetRatioStepIndex();
    if ((!changed && system.GetRunState() != RUN_MEASURING) || m_nStepCode == m_nShownStepCode) {
        return;
    }
    m_nShownStepCode = m_nStepCode;
    if (m_nStepCode >= 0 && m_nStepCode <= kLastShownStep) {
        TakeLiveValues();
        ShowValues(ValueMode::Live);
        // The diagram follows the progress: the bar of the reading in progress grows.
        Invalidate();
    }
}

void CAppMB::OnStateEntered(int uiState) {
    EnterRatioMeasuring(uiState, !IsAutomaticRecording());
}

void CAppMB::RefreshLiveValues() {
    TakeLiveValues();
    if (!IsAutomaticRecording()) {
        ShowValues(ValueMode::Live);
    }
}

void CAppMB::NextStep() {
    theMeasSystem->RequestNext();
}

// --- End of a run.

void CAppMB::OnRunEnded() {
    m_nStepCode = kEndedStep;
    const CMeasStatus& status = *theMeasStatus;
    if (status.IsAborted() || status.HasError()) {
        theMeasDataMB->ClearPending();
    }
}

bool CAppMB::StoreResult() {
    return StoreRecord();
}

bool CAppMB::StoreRecord() {
    CMeasDataMB& store = *theMeasDataMB;
    TakeLiveValues();
    store.StampTime();
    int slot = -1;
    // A full store without a record to replace takes nothing; the start check warned of it.
    if (!store.AddRecord(slot)) {
        return false;
    }
    UpdateResults();
    FormatRecordTable(slot);
    return true;
}
