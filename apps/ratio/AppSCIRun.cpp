// The short-circuit impedance run: actual taps and tap sequences (the family's), the request to
// the measurement system, the phase-by-phase follow-up and the stored result.
#include "apps/ratio/AppSCI.h"
#include "apps/ratio/AppSCILive.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/NoValue.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/RatioMeas.h"
#include "instrument/SourceLimits.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/ui/core/WindowSystem.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/WindingPair.h"

namespace {

bool IsManualRecording() {
    return theSetupData->GetAutoRecordingSCI() == 0;
}

bool IsSinglePhaseWinding(int code) {
    return code == CONNECTION_SINGLE || code == CONNECTION_CT_PT;
}

}  // namespace

uint8_t CAppSCI::ConnectionKind(int code) {
    // With the second side shorted the current meets the leakage of each phase alike, whatever
    // the windings' connection: each phase is measured between two line terminals.
    const bool threePhase = code >= CONNECTION_D && code <= CONNECTION_ZN;
    return static_cast<uint8_t>(MapConnectionToColumn(threePhase ? CONNECTION_D : code));
}

float CAppSCI::TestCurrent() {
    // The setting's default and the keypad go beyond what the ratio source drives; a value it
    // refuses for other reasons (none, not a number) goes on and refuses the start.
    const float setting = theSetupData->GetSciCurrent();
    return setting > RATIO_CURRENT.max ? RATIO_CURRENT.max : setting;
}

// --- Start.

bool CAppSCI::PrepareStart(StartStep step) {
    // A sequence would find the winding open at every tap.
    if (step == StartStep::Next && m_bSecondSideOpen) {
        return false;
    }
    return m_tapSequence.Prepare(step, theMeasDataSCI->SequenceTap());
}

bool CAppSCI::StartRun() {
    return StartMeasurement();
}

bool CAppSCI::StartMeasurement() {
    m_bSecondSideOpen = false;
    theMeasDataSCI->ClearPending();
    SetupConnections();
    ClearResultTable();
    const CSetupData& setup = *theSetupData;
    const RatioRequest request{.source = {.voltageV = setup.GetSciVoltage(),
                                          .currentA = TestCurrent(),
                                          .frequencyHz = setup.GetSciFrequency(),
                                          .recording = RecordingOf(setup.GetAutoRecordingSCI())},
                               .grounding = DutGrounding::Ungrounded,
                               .secondSide = SecondSide::Shorted};
    theMeasStatus->SetErrorLatched(false);
    // A start the measurement system refuses (values the source cannot deliver, a winding
    // without connection, an instrument still occupied) is reported as such: the busy flag then
    // drops and the dialog stays in standby.
    return theMeasSystem->StartRatioOfConnections(request) == 1;
}

void CAppSCI::SetupConnections() {
    const CDutData& dut = *theDutData;
    const CWindingPair pair = GetPairWindings(g_nSecondWinding);
    // Refused for a winding without connection: the texts keep the last set, and the start,
    // which selects again, refuses.
    (void)theMeasSystem->SelectRatioConnections(
        {.kindHV = ConnectionKind(dut.GetConnection(pair.First)),
         .kindLV = ConnectionKind(dut.GetConnection(pair.Second)),
         .clock = 0,
         .zigZag = ZigZag::Complete});
    CMeasDataSCI& store = *theMeasDataSCI;
    store.BuildNames(g_nSecondWinding, GetSciTerminalCodes(*theMeasSystem));
    store.SetWindingPair(g_nSecondWinding);
    store.SetResultModeFlag(IsSinglePhaseWinding(dut.GetConnection(pair.First)));
    ShowConnectionTexts();
}

// --- Following the run.

void CAppSCI::Evaluate() {
    theMeasDataSCI->Evaluate(TakeSciLiveValues(*theMeasSystem));
}

void CAppSCI::OnProgress(bool changed) {
    m_nPhase = theMeasSystem->GetRatioStepIndex();
    if (!changed || m_nPhase == m_nLastPhase) {
        return;
    }
    m_nLastPhase = m_nPhase;
    theMeasDataSCI->SetCurrentPhase(m_nPhase);
    if (m_nPhase >= 1 && m_nPhase <= SCI_PHASES) {
        Evaluate();
        UpdateResultTable(ValueMode::Live, m_nPhase);
    }
}

void CAppSCI::OnStateEntered(int uiState) {
    switch (uiState) {
        case UI_INITIALIZE:
            m_bResultShown = false;
            break;
        default:
            EnterRatioMeasuring(uiState, IsManualRecording());
            break;
    }
}

void CAppSCI::RefreshLiveValues() {
    Evaluate();
    if (IsManualRecording()) {
        UpdateResultTable(ValueMode::Live, m_nPhase);
    }
}

void CAppSCI::NextStep() {
    theMeasSystem->RequestNext();
}

// --- End of a run.

bool CAppSCI::StoreResult() {
    return StoreRecord();
}

bool CAppSCI::IsSecondSideOpen(const CSCIRecord& result, int phases, float testCurrent) {
    for (size_t p = 0; p < static_cast<size_t>(phases); ++p) {
        const float epsilon = result.Epsilon[p];
        const float current = result.Current[p];
        if (IsDefinedFloat(epsilon) ? epsilon > 100.0f
                                    : IsDefinedFloat(current) && current < 0.01f * testCurrent) {
            return true;
        }
    }
    return false;
}

bool CAppSCI::StoreRecord() {
    CMeasDataSCI& store = *theMeasDataSCI;
    Evaluate();
    if (IsSecondSideOpen(store.GetPending(), store.IsResultModeFlagSet() ? 1 : SCI_PHASES,
                         TestCurrent())) {
        m_bSecondSideOpen = true;
        (void)CheckStartConditions();
        return false;
    }
    store.StampTime();
    int slot = -1;
    if (!store.AddRecord(slot)) {
        // The store is full: the table keeps what this run measured, not an older record of the
        // same taps.
        ShowRunResult();
        m_bResultShown = true;
        return false;
    }
    RefreshListAndScroll();
    FillResultTable(slot);
    m_bResultShown = true;
    return true;
}
