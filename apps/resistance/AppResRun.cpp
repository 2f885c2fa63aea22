// The winding resistance run: the start with its taps, the resistance definition and its queue
// of single measurements, the live values, Record, the tap sequences off load and on load, and
// what each measurement leaves when it ends.
#include <algorithm>

#include "apps/family/DialogServices.h"
#include "apps/resistance/AppRes.h"
#include "apps/resistance/family/ResLive.h"
#include "apps/resistance/family/ResQueue.h"
#include "editors/EditorTexts.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "instrument/meas/ProbeTable.h"
#include "platform/base/Format.h"
#include "platform/ui/core/WindowSystem.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/SetupData.h"

namespace {

constexpr unsigned kTextOnLoadFrame = 3240;

// The kinds StartNextResistance reports: which channels the started measurement uses.
constexpr int kAppResRunKindSideA = 1;
constexpr int kAppResRunKindSideB = 2;
constexpr int kAppResRunKindSideAAlone = 3;
constexpr int kAppResRunKindSideBAlone = 4;

bool AppResRunIsAutomated() {
    return theSetupData->GetAutoMode() != 0;
}

// Whether a phase of winding w has a record at the winding's actual tap.
PhaseHasData StoredAtActualTap() {
    return [](int w, int p) {
        return theMeasDataRes->FindRecord(w, theMeasStatus->GetTap(w), p) >= 0;
    };
}

// Whether the definition's queue holds a measurement not yet started.
bool QueueHasRequest() {
    const CVectGrpMap& map = theMeasSystem->GetDevice().GetMap();
    for (int slot = std::max(map.GetQueueIndex(), 0); slot < MEAS_QUEUE_SIZE; ++slot) {
        if (map.GetQueue()[static_cast<size_t>(slot)].MeasMode != RequestMode::None) {
            return true;
        }
    }
    return false;
}

// The live block of the store from the measurement system: the resistance of each channel that
// measures a winding (-1: the currents only), and both currents.
void TakeChannelValues(const ResistanceLiveValues& live, const std::array<int, 2>& windings) {
    CMeasDataRes& store = *theMeasDataRes;
    for (int c = 0; c < 2; ++c) {
        if (windings[static_cast<size_t>(c)] >= 0) {
            store.SetLiveValue(CMeasDataRes::LIVE_R0 + c, live.Resistance[static_cast<size_t>(c)]);
        }
        store.SetLiveValue(CMeasDataRes::LIVE_I0 + c, live.Current[static_cast<size_t>(c)]);
    }
}

// The first `resistors` classic resistances and the source current.
void TakeResistorValues(const ResistanceLiveValues& live, int resistors) {
    CMeasDataRes& store = *theMeasDataRes;
    for (int k = 0; k < std::clamp(resistors, 0, 3); ++k) {
        store.SetLiveValue(CMeasDataRes::LIVE_SECOND_R0 + k,
                           live.Resistance[static_cast<size_t>(k)]);
    }
    store.SetLiveValue(CMeasDataRes::LIVE_SOURCE_I, live.Current[0]);
}

}  // namespace

std::wstring CAppRes::ResistorLabel(int resistor) const {
    return m_table.ResistorLabel(resistor);
}

// --- Start.

bool CAppRes::IsOnLoadStart() {
    const CSetupData& setup = *theSetupData;
    return setup.GetTapControlWinding() == 0 && setup.GetOnLoad() != 0 && AppResRunIsAutomated() &&
           setup.IsTapControlWindingValid() && setup.GetTapSelection() == TAP_SELECTION_ALL &&
           theMeasDataRes->GetPhaseStates().CountSelectedPhases(*theDutData, 0) > 0;
}

bool CAppRes::PrepareStart(StartStep step) {
    return step == StartStep::First ? PrepareFirst() : PrepareNext();
}

// Temperature correction stays as the operator set it, also without a temperature to correct
// with: a value recorded then keeps no temperature and so has no corrected value, which every
// place that shows corrected values shows as none, while its measured value stays beside it.
bool CAppRes::PrepareFirst() {
    m_bOnLoadSequence = IsOnLoadStart();
    if (!AppResRunIsAutomated()) {
        theMeasDataRes->GetPhaseStates().InitChannelFlags(*theSetupData);
        m_nextStart = NextStart::Classic;
        return true;
    }
    CPhaseStates& states = theMeasDataRes->GetPhaseStates();
    states.InitNewPhaseStates();
    if (m_bOnLoadSequence) {
        return PrepareOnLoad();
    }
    const CDutData& dut = *theDutData;
    if (!m_tapSequence.Prepare(StartStep::First, theMeasDataRes->SequenceTap(),
                               [&](int w) { return states.CountSelectedPhases(dut, w) > 0; })) {
        return false;
    }
    return DefineSelected();
}

bool CAppRes::DefineSelected() {
    m_nextStart = NextStart::Selected;
    return true;
}

bool CAppRes::PrepareOnLoad() {
    const std::wstring text =
        plat::Sprintf(LoadLangString(kTextOnLoadFrame), LoadLangString(kTextExplainAllTapsOnLoad));
    if (!CMsgDlg(this).ShowMsgText(msgkind::kContinueAbort, text) || !m_tapSequence.AskTapRange()) {
        return false;
    }
    m_bOnLoadDone = false;
    CSequenceTap& target = theMeasDataRes->SequenceTap();
    m_tapSequence.ChooseDirection(target);
    if (!m_tapSequence.BringTapChanger(target.GetTap(), Confirm::Always)) {
        return false;
    }
    m_nextStart = NextStart::TapControlWinding;
    return true;
}

bool CAppRes::PrepareNext() {
    if (!AppResRunIsAutomated()) {
        return false;
    }
    const CDutData& dut = *theDutData;
    CPhaseStates& states = theMeasDataRes->GetPhaseStates();
    const int w = theSetupData->GetTapControlWinding();
    CSequenceTap& target = theMeasDataRes->SequenceTap();
    if (m_bOnLoadSequence) {
        // The next phase walks the range back from the end the last one reached.
        if (states.CountSelectedPhases(dut, w) == 0) {
            m_bOnLoadDone = true;
            return false;
        }
        m_tapSequence.ChooseDirection(target);
        m_nextStart = NextStart::Queued;
        return m_tapSequence.BringTapChanger(target.GetTap(), Confirm::WhenByHand);
    }
    if (QueueHasRequest()) {
        m_nextStart = NextStart::Queued;
        return true;
    }
    // Every measurement at this tap is done: the phases of the tap-control winding chosen at
    // the start are measured again at the next tap (the tap change selects them again).
    return m_tapSequence.Prepare(StartStep::Next, target, [&](int winding) {
        return states.CountNewSelectedPhases(dut, winding) > 0;
    }) && DefineSelected();
}

bool CAppRes::StartRun() {
    switch (m_nextStart) {
        case NextStart::Selected: {
            // The phases as the tap changes of the preparation left them.
            CPhaseStates::WindingPhases pair;
            (void)theMeasDataRes->GetPhaseStates().GetSelectedWindingPhase(*theDutData, pair);
            m_nWindingA = pair.winding[0];
            m_nWindingB = pair.winding[1];
            DefineMeasurement();
            return StartAutomated();
        }
        case NextStart::TapControlWinding:
            m_nWindingA = theSetupData->GetTapControlWinding();
            m_nWindingB = -1;
            DefineMeasurement();
            return StartAutomated();
        case NextStart::Queued:
            return StartAutomated();
        case NextStart::Classic:
            return StartClassic();
    }
    return false;
}

void CAppRes::DefineMeasurement() {
    const CDutData& dut = *theDutData;
    const CSetupData& setup = *theSetupData;
    const CPhaseStates& states = theMeasDataRes->GetPhaseStates();
    CResDefinition def;
    def.nConnectionA = static_cast<uint32_t>(setup.GetWindingConnection(0));
    def.nConnectionB = static_cast<uint32_t>(setup.GetWindingConnection(1 + g_nSecondWinding));
    const auto side = [&](int w, std::array<uint8_t, 3>& phases, float& current) {
        phases.fill(0);
        current = 0.0f;
        if (w < 0) {
            return;
        }
        for (int p = 0; p < 3; ++p) {
            phases[static_cast<size_t>(p)] =
                p <= dut.GetLastPhaseIndex(w) && states.IsPhaseState(w, p, PHASE_SELECTED) ? 1 : 0;
        }
        current = setup.GetCurrent(w);
    };
    side(m_nWindingA, def.abPhasesA, def.fCurrentA);
    side(m_nWindingB, def.abPhasesB, def.fCurrentB);
    def.nClock = m_nWindingA == 0 && m_nWindingB >= 1 ? dut.GetVectorGroup(m_nWindingB, false) : 0;
    ApplyResistanceDefinition(def, m_nWindingA, m_nWindingB);
}

bool CAppRes::StartAutomated() {
    const QueuedStart start = StartQueuedResistance();
    if (start.result != NEXT_STARTED) {
        return false;
    }
    const bool sideA = start.kind != kAppResRunKindSideB && start.kind != kAppResRunKindSideBAlone;
    const bool sideB = start.kind != kAppResRunKindSideA && start.kind != kAppResRunKindSideAAlone;
    m_anChannelWinding = {sideA ? m_nWindingA : -1, sideB ? m_nWindingB : -1};
    m_anChannelPhase = {sideA ? start.phaseA : -1, sideB ? start.phaseB : -1};
    for (int c = 0; c < 2; ++c) {
        SetChannelPhaseState(c, PHASE_ACTIVE);
    }
    theMeasDataRes->ClearLiveResistances();
    ResetRecorded();
    return true;
}

bool CAppRes::StartClassic() {
    const CSetupData& setup = *theSetupData;
    theMeasStatus->SetErrorLatched(false);
    const int resistors = setup.GetClsMode();
    if (theMeasSystem->StartResistance(resistors, setup.GetCurrent(0),
                                       setup.GetClsSepSupply() != 0) == 0) {
        return false;
    }
    m_anChannelWinding = {-1, -1};
    m_anChannelPhase = {-1, -1};
    CMeasDataRes& store = *theMeasDataRes;
    for (int i = 0; i < 3; ++i) {
        if (i < resistors) {
            store.GetPhaseStates().SetWindingState(i, WINDING_ACTIVE);
        }
        store.ClearSecondResistance(i);
    }
    System()->Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, -1);
    ResetRecorded();
    return true;
}

void CAppRes::ResetRecorded() {
    m_bRecorded = false;
    m_frame.m_errorLabel.SetText(L"");
    theMeasStatus->SetSequenceMode(false);
}

void CAppRes::SetChannelPhaseState(int channel, int state) {
    const int w = m_anChannelWinding.at(static_cast<size_t>(channel));
    const int p = m_anChannelPhase.at(static_cast<size_t>(channel));
    if (w < 0 || p < 0) {
        return;
    }
    (void)theMeasDataRes->GetPhaseStates().SetPhaseState(w, p, state, StoredAtActualTap());
    System()->Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, static_cast<intptr_t>(w));
}

// --- Following the measurement.

void CAppRes::OnStateEntered(int uiState) {
    // The display follows every run of the instrument; only this dialog's own run is recorded
    // and stopped.
    if (!IsRunActive()) {
        return;
    }
    if (uiState == UI_CHARGING) {
        CheckWindingStates();
    } else if (uiState == UI_MEASURING) {
        // The main dialog turns Start into Record.
        System()->Broadcast(WM_APP_STATE_CHANGED, 0, 0);
    } else if (uiState == UI_MEASURING_STABLE && theSetupData->GetAutoRecordingRes() != 0 &&
               !m_bRecorded) {
        NextStep();
    }
}

void CAppRes::NextStep() {
    RecordValues();
    if (m_bOnLoadSequence) {
        SequenceNext();
    } else {
        (void)theMeasSystem->RequestStop();
    }
}

void CAppRes::Poll() {
    CAppDialog::Poll();
    // The actual temperature twice a second, in a run or not: the operator watches the
    // windings cool before he starts.
    if (++m_nPollsSinceTemp >= kPollsPerTempShown) {
        m_nPollsSinceTemp = 0;
        RefreshProbes();
        ShowCorrectionTemperature();
    }
}

void CAppRes::RefreshLiveValues() {
    ReadSourceValues();
    ShowLiveValues();
}

void CAppRes::ReadSourceValues() {
    const ResistanceLiveValues live = TakeResistanceLiveValues(*theMeasSystem);
    const bool resistances = IsMeasuring() && !m_bRecorded;
    if (!AppResRunIsAutomated()) {
        TakeResistorValues(live, resistances ? theSetupData->GetClsMode() : 0);
        return;
    }
    TakeChannelValues(live, resistances ? m_anChannelWinding : std::array<int, 2>{-1, -1});
}

bool CAppRes::RecordValues() {
    const CSetupData& setup = *theSetupData;
    CMeasStatus& status = *theMeasStatus;
    CMeasDataRes& store = *theMeasDataRes;
    RefreshProbes();
    store.StampTime();
    const ResistanceLiveValues live = TakeResistanceLiveValues(*theMeasSystem);
    bool stored = false;
    int index = -1;
    // What was recorded shows at once in its place: a resistor with the temperature of its
    // record (the present one when the store refused it), a phase's cell with its value.
    if (!AppResRunIsAutomated()) {
        const int resistors = setup.GetClsMode();
        TakeResistorValues(live, resistors);
        for (int i = 0; i < resistors; ++i) {
            const bool added = store.AddRecordByName(setup, status, i, ResistorLabel(i), index);
            FormatResistorResult(i, added ? ResistorTemp::Recorded : ResistorTemp::Present);
            stored |= added;
        }
    } else {
        TakeChannelValues(live, m_anChannelWinding);
        for (int c = 0; c < 2; ++c) {
            const int w = m_anChannelWinding.at(static_cast<size_t>(c));
            const int p = m_anChannelPhase.at(static_cast<size_t>(c));
            if (w >= 0 && p >= 0) {
                stored |= store.AddRecord(setup, status, c, w, status.GetTap(w), p, index);
                FormatLiveResult(c, w, p);
            }
        }
    }
    if (stored) {
        m_bRecorded = true;
        status.SetSequenceMode(true);
        System()->Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, -1);
        FillRecordList(index);
        (void)AutoSave();
    }
    return stored;
}

// --- The on-load sequence.

void CAppRes::SequenceNext() {
    CSequenceTap& target = theMeasDataRes->SequenceTap();
    if (!m_tapSequence.StepToNextTap(target)) {
        (void)theMeasSystem->RequestStop();
        return;
    }
    HoldRunState(true);
    if (!m_tapSequence.BringTapChanger(target.GetTap(), Confirm::WhenByHand)) {
        System()->Broadcast(WM_STOP_REQUEST, 0, 0);
        HoldRunState(false);
        return;
    }
    // Stability is judged anew at the new tap.
    theMeasSystem->ClearAcqHistory();
    ResetRecorded();
    HoldRunState(false);
}

// --- End of a measurement.

void CAppRes::OnRunEnded() {
    CMeasDataRes& store = *theMeasDataRes;
    if (AppResRunIsAutomated()) {
        for (int c = 0; c < 2; ++c) {
            if (!m_bRecorded && m_anChannelWinding.at(static_cast<size_t>(c)) >= 0) {
                store.ClearLiveResistance(c);
            }
            SetChannelPhaseState(c, m_bRecorded ? PHASE_HAS_DATA : PHASE_SELECTED);
        }
    } else {
        for (int i = 0; i < theSetupData->GetClsMode(); ++i) {
            store.GetPhaseStates().SetWindingState(i, m_bRecorded ? PHASE_HAS_DATA : WINDING_USED);
            if (!m_bRecorded) {
                store.ClearSecondResistance(i);
            }
        }
        System()->Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, -1);
    }
    m_anChannelWinding = {-1, -1};
    m_anChannelPhase = {-1, -1};
    CheckWindingStates();
}

void CAppRes::AfterBusyChanged() {
    m_table.UpdateSecondSide();
    // The on-load sequence has walked every phase of winding 0: a new run measures the other
    // winding at the tap reached.
    if (!theMeasStatus->IsBusy() && m_bOnLoadSequence && m_bOnLoadDone) {
        m_bOnLoadDone = false;
        System()->Broadcast(WM_RES_SEQUENCE_NEXT, 0, 0);
    }
}
