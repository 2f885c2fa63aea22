// The turns ratio run: routes, actual taps and tap sequences (the family's), the request to the
// measurement system, the phase-by-phase follow-up and the stored result.
#include "apps/ratio/AppTR.h"

#include "apps/ratio/AppTRLive.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/RatioMeas.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/ui/core/WindowSystem.h"
#include "testrecord/ConnectionTypes.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

namespace {

bool IsManualStandardRun() {
    return theSetupData->GetAutoRecordingTR() == 0 && !theMeasDataTR->IsResultModeFlagSet();
}

// The values of the measurement into the pending result: while it runs, of the phases it has
// completed; at its end, of all.
enum class Phases { SoFar, All };
void TakeLiveValues(Phases phases) {
    CMeasDataTR& store = *theMeasDataTR;
    CMeasSystem& system = *theMeasSystem;
    const bool arbitrary = store.IsResultModeFlagSet();
    store.TakeLiveValues(phases == Phases::SoFar
                             ? TakeTrLiveBlockSoFar(system, arbitrary, g_nSecondWinding)
                             : TakeTrLiveBlock(system, arbitrary, g_nSecondWinding));
}

}  // namespace

// --- Start.

bool CAppTR::PrepareStart(StartStep step) {
    // The route is taken at the first step and kept for the whole sequence.
    if (step == StartStep::First) {
        theMeasDataTR->SetResultModeFlag(theDutData->NeedsArbitraryPhase());
    }
    return m_tapSequence.Prepare(step, theMeasDataTR->SequenceTap());
}

bool CAppTR::StartRun() {
    return StartMeasurement(theMeasDataTR->IsResultModeFlagSet());
}

bool CAppTR::StartMeasurement(bool arbitrary) {
    SetupConnections();
    ClearValues();
    const CSetupData& setup = *theSetupData;
    const bool grounded = theDutData->IsClock12(SecondSideWinding()) || setup.GetGroundedDUT() != 0;
    RatioRequest request{.grounding = grounded ? DutGrounding::Grounded : DutGrounding::Ungrounded};
    theMeasStatus->SetErrorLatched(false);
    // A start the measurement system refuses (values the source cannot deliver, connections
    // outside its table, an instrument still occupied) is reported as such: the busy flag then
    // drops and the dialog stays in standby.
    if (!arbitrary) {
        request.source = SharedRatioSource(RecordingOf(setup.GetAutoRecordingTR()));
        request.compensation = setup.GetAutoRecordingTR() != 0 && setup.GetMeasComp() != 0
                                   ? Compensation::On
                                   : Compensation::Off;
        return theMeasSystem->StartRatioOfConnections(request) == 1;
    }
    request.source = SharedRatioSource(RatioRecording::Automatic);
    return theMeasSystem->StartRatioThreePhase(request) == 1;
}

void CAppTR::SetupConnections() {
    const CDutData& dut = *theDutData;
    const int c0 = dut.GetConnection(0);
    const int second = SecondSideWinding();
    const bool arbitrary = c0 == CONNECTION_ARBITRARY;
    // A winding without connection goes in as 255, which no connection set takes.
    const RatioConnections pair{
        .kindHV = arbitrary ? uint8_t{0} : static_cast<uint8_t>(MapConnectionToColumn(c0)),
        .kindLV = arbitrary
                      ? uint8_t{0}
                      : static_cast<uint8_t>(MapConnectionToColumn(dut.GetConnection(second))),
        .clock = arbitrary ? uint8_t{0} : static_cast<uint8_t>(dut.GetVectorGroup(second, false)),
        .zigZag = theSetupData->GetCompleteZ() != 0 ? ZigZag::Complete : ZigZag::OneLeg};
    // Refused for a winding without connection: the texts keep the last set, and the start,
    // which selects again, refuses.
    (void)theMeasSystem->SelectRatioConnections(pair);
    CMeasDataTR& store = *theMeasDataTR;
    store.BuildNames(g_nSecondWinding, GetTrTerminalCodes(*theMeasSystem));
    store.SetWindingPair(g_nSecondWinding);
    store.SetSinglePhase(c0 == CONNECTION_SINGLE || c0 == CONNECTION_CT_PT);
    ShowConnectionTexts();
}

// --- Following the run.

void CAppTR::OnProgress(bool changed) {
    m_nPhaseCounter = theMeasSystem->GetRatioStepIndex();
    if (!changed || m_nPhaseCounter == m_nLastPhaseCounter) {
        return;
    }
    m_nLastPhaseCounter = m_nPhaseCounter;
    theMeasDataTR->SetPendingPhaseCount(m_nPhaseCounter);
    if (m_nPhaseCounter >= 1 && m_nPhaseCounter <= TR_PHASES) {
        TakeLiveValues(Phases::SoFar);
        ShowRatioValues(ValueMode::Live, m_nPhaseCounter);
    }
}

void CAppTR::OnStateEntered(int uiState) {
    switch (uiState) {
        case UI_INITIALIZE:
            m_bJustStored = false;
            if (!theMeasDataTR->IsResultModeFlagSet()) {
                SetupConnections();
            }
            break;
        default:
            EnterRatioMeasuring(uiState, IsManualStandardRun());
            break;
    }
}

void CAppTR::RefreshLiveValues() {
    ShowLiveValues();
}

void CAppTR::ShowLiveValues() {
    TakeLiveValues(Phases::SoFar);
    if (IsManualStandardRun()) {
        ShowRatioValues(ValueMode::Live, m_nPhaseCounter);
    }
}

void CAppTR::NextStep() {
    theMeasSystem->RequestNext();
}

// --- End of a run.

bool CAppTR::StoreResult() {
    return StoreRecord();
}

bool CAppTR::StoreRecord() {
    CMeasDataTR& store = *theMeasDataTR;
    TakeLiveValues(Phases::All);
    store.StampTime();
    int slot0 = -1;
    int slot1 = -1;
    int slot2 = -1;
    if (!store.AddRecord(slot0, slot1, slot2)) {
        return false;
    }
    RefreshListAndScroll();
    ShowStoredValues(slot0, slot1, slot2, store.IsSinglePhase());
    m_bJustStored = true;
    return true;
}
