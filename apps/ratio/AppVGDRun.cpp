// The vector group detection run: the request to the measurement system, the narrowing of the
// matrix step by step as the run passes its steps, and the stored result.
#include "apps/ratio/AppVGD.h"

#include "apps/family/StartHints.h"
#include "foundation/FoundationGlobals.h"
#include "instrument/RatioMeas.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/LiveTest.h"
#include "testrecord/WindingPair.h"

namespace {

constexpr int kStepAllShifts = 10;
constexpr int kStepSecondaryNeutral = 11;
constexpr int kStepPrimaryNeutral = 22;

}  // namespace

// --- Start.

int CAppVGD::CheckStartConditions() {
    const CDutData& dut = *theDutData;
    for (const int winding : {0, GetPairWindings(g_nSecondWinding).Second}) {
        if (dut.IsSinglePhase(winding) || dut.IsCtPt(winding)) {
            return ShowStartHint(START_NOT_AVAILABLE);
        }
    }
    return ShowStartHint(START_READY);
}

bool CAppVGD::StartRun() {
    return StartMeasurement();
}

bool CAppVGD::StartMeasurement() {
    ClearResultsView();
    CMeasDataVGD& store = *theMeasDataVGD;
    store.SetAllCandidates();
    store.SetProgressCode(-1);
    UpdateMatrixButtons(Touch::Off, -1);
    theMeasStatus->SetErrorLatched(false);
    m_nNextStep = 0;
    m_bRunShown = false;
    // A start the measurement system refuses (a voltage or frequency the source cannot
    // deliver, an instrument still occupied) is reported as such: the busy flag then drops.
    return theMeasSystem->StartVectorGroup(SharedRatioSource(RatioRecording::Automatic)) == 1;
}

// --- Following the run.

int CAppVGD::GetStepCode() const {
    return m_nNextStep == 0 ? -1 : kStepCodes[m_nNextStep - 1];
}

void CAppVGD::OnProgress(bool /*changed*/) {
    const CMeasSystem& system = *theMeasSystem;
    m_nProgress = system.GetRatioStepIndex() + 10 * system.GetRatioSeqIndex();
    if (!m_bRunShown) {
        return;
    }
    // The codes only grow while the run proceeds, and a poll may come after several steps:
    // each step passed since the last poll is acted on once, in order, so that no narrowing is
    // skipped and none is repeated.
    while (m_nNextStep < kStepCodes.size() && kStepCodes[m_nNextStep] <= m_nProgress) {
        ActOnStep(kStepCodes[m_nNextStep++]);
    }
}

void CAppVGD::ActOnStep(int code) {
    CMeasDataVGD& store = *theMeasDataVGD;
    store.SetProgressCode(code);
    TakeLiveValues();
    switch (code) {
        case kStepAllShifts: {
            const int clock = store.Evaluate();
            // No clock fits arbitrary shifts: no connection pair remains.
            if (clock == VGD_CLOCK_ARBITRARY) {
                store.ClearCandidates();
            }
            store.ExcludeByClockParity(CMeasDataVGD::IsEvenClock(clock));
            UpdateMatrixButtons(Touch::Off, -1);
            break;
        }
        case kStepSecondaryNeutral:
            store.ExcludeBySecondaryNeutral(store.HasSecondaryNeutral());
            UpdateMatrixButtons(Touch::Off, -1);
            break;
        case kStepPrimaryNeutral:
            store.ExcludeByPrimaryNeutral(store.HasPrimaryNeutral());
            store.MarkUncommonGroups();
            UpdateMatrixButtons(Touch::On, -1);
            break;
        default:
            break;
    }
    ShowResults(Shown::Live, code);
}

void CAppVGD::TakeLiveValues() {
    theMeasDataVGD->TakeLiveValues(m_liveSource());
}

void CAppVGD::RefreshLiveValues() {
    TakeLiveValues();
}

void CAppVGD::OnStateEntered(int uiState) {
    m_bRunShown = true;
    if (uiState == UI_MEASURING_STABLE) {
        theMeasSystem->RequestStop();
    }
}

// --- End of a run.

void CAppVGD::OnRunEnded() {
    m_bRunShown = false;
    const CMeasStatus& status = *theMeasStatus;
    if (status.IsAborted() || status.HasError()) {
        theMeasDataVGD->ClearCandidates();
    }
}

bool CAppVGD::StoreResult() {
    // A run that ended without passing its last step has not narrowed the matrix: its
    // candidates would be wrong, and it keeps nothing.
    if (GetStepCode() != kStepPrimaryNeutral) {
        return false;
    }
    CMeasDataVGD& store = *theMeasDataVGD;
    TakeLiveValues();
    store.StampTime();
    return store.AddRecord(nullptr);
}
