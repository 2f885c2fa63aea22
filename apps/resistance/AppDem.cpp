// The demagnetisation run: its start, how the dialog follows the display states 0 to 14 with the
// decision before each cycle, the live values while current flows, and the record of a completed
// run.
#include "apps/resistance/AppDem.h"

#include <array>

#include "apps/family/AppTexts.h"
#include "apps/resistance/AppDemIds.h"
#include "apps/resistance/AppDemLive.h"
#include "foundation/LangText.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

namespace {

constexpr unsigned kTextAnalysing = 3201;
constexpr unsigned kTextDemagnetising = 3202;
constexpr unsigned kTextWaitingForCycle = 3221;

// The picture of a completed demagnetisation.
constexpr uint16_t kPictureCompleted = 2261;

// Polls between two refreshes of the value labels.
constexpr int kValuePolls = 5;

}  // namespace

namespace {

// The states of its first step, which shows a stable measurement in its measuring state.
constexpr UiStateMap kDemagStates{{UI_STANDBY, UI_ALARM, 2, 3, 4, 4, 5}};

constexpr AppKeyRow kDemKeys{
    .stopDisables = {2},
    .errorDisables = {2},
};

constexpr CAppFamilyMember kDemRow{APP_DEM,
                                   &resources::kDemFrame,
                                   {StoreCount<theMeasDataDem>, DEM_CAPACITY},
                                   kRunStatePollMs,
                                   {2, 14},
                                   kDemagStates,
                                   &CMeasSystem::UpdateRunStateDemag,
                                   &CMeasSystem::IsStable,
                                   CatchUp::No,
                                   ErrorFlag::Always,
                                   kCommonExtras,
                                   kDemKeys};

}  // namespace

const CAppFamilyMember& CAppDem::FamilyRow() {
    return kDemRow;
}

CAppDem::CAppDem(ui::WindowSystem& system) : CAppDialog(system, FamilyRow()) {
    Bind(dem_ids::kStatus, m_status);
    // The title tells what the run does as a whole, the status label its steps while the run
    // goes on.
    m_frame.m_pStepLabel = &m_status;
    Bind(dem_ids::kCycle, m_cycleLabel);
    Bind(dem_ids::kInjectionCaption, m_injectionCaption);
    Bind(dem_ids::kInjection, m_injection);
    Bind(dem_ids::kCurrentCaption, m_currentCaption);
    Bind(dem_ids::kCurrent, m_current);
    Bind(dem_ids::kResistanceValue, m_resistanceValue);
    Bind(dem_ids::kCurrentValue, m_currentValue);
    Bind(dem_ids::kFluxValue, m_fluxValue);
    Bind(dem_ids::kPicture, m_picture);
    Bind(dem_ids::kNegativeBar, m_negativeBar);
    Bind(dem_ids::kPositiveBar, m_positiveBar);
    Bind(dem_ids::kList, m_list);
    Bind(dem_ids::kColumnTitles, m_columnTitles);
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        UpdateEditEnable();
        return intptr_t{0};
    });
}

int CAppDem::CheckStartConditions() {
    const CDutData& dut = *theDutData;
    if (dut.IsThreePhaseArbitrary(0) || dut.GetArbitraryPhase(1) || dut.GetArbitraryPhase(2)) {
        return ShowStartHint(START_NOT_AVAILABLE);
    }
    if (!HasRoomFor(1)) {
        return ShowStartHint(START_NO_SPACE);
    }
    return ShowStartHint(START_READY);
}

bool CAppDem::CurrentFlows(int state) {
    switch (state) {
        case UI_CHARGING:
        case UI_MEASURING:
        case DEM_DISCHARGING:
        case DEM_REF_CHARGING:
        case DEM_REF_DISCHARGING:
        case DEM_CYCLE_CHARGING:
        case DEM_CYCLE_DISCHARGING:
            return true;
        default:
            return false;
    }
}

// --- Start.

bool CAppDem::StartRun() {
    CMeasDataDem& store = *theMeasDataDem;
    const CSetupData& setup = *theSetupData;
    m_picture.SetVisible(false);
    store.StampTime();
    m_nCycles = 0;
    store.SetPendingCycles(0);
    ShowCycles();
    m_frame.StartElapsed();
    store.ClearLiveValues();
    ShowValues(Refresh::Forced);
    theMeasStatus->SetErrorLatched(false);
    CMeasSystem& system = *theMeasSystem;
    system.SetCoreOption(setup.GetResolution());
    const int winding = setup.GetDemagWinding();
    return system.StartDemag(winding, setup.GetDemagPhase(),
                             static_cast<int>(theDutData->GetConnection(winding)),
                             setup.GetDemagCurrent(), setup.GetRelResidualFlux(),
                             setup.GetAbsResidualFlux()) != 0;
}

void CAppDem::AfterBusyChanged() {
    UpdateEditEnable();
}

// --- Following the run.

void CAppDem::Poll() {
    const uint8_t phase = m_frame.m_bBannerPhase;
    m_bStateChanged = false;
    CAppDialog::Poll();
    if (!theMeasStatus->IsBusy() || !IsRunActive()) {
        return;
    }
    if (m_frame.m_bBannerPhase != phase) {
        ShowFrame(m_frame.m_bBannerPhase);
    }
    if (CurrentFlows(GetUiState())) {
        FollowLiveValues(m_bStateChanged);
    }
}

void CAppDem::FollowLiveValues(bool stateChanged) {
    const int state = GetUiState();
    theMeasDataDem->TakeLiveValues(TakeDemLiveValues(*theMeasSystem), *theSetupData,
                                   state == UI_MEASURING, state >= DEM_REF_CHARGING,
                                   state >= DEM_CYCLE_DECISION);
    if (--m_nValueCountdown <= 0 || stateChanged) {
        m_nValueCountdown = kValuePolls;
        ShowValues(stateChanged ? Refresh::Forced : Refresh::InState);
    }
    if (state >= DEM_CYCLE_CHARGING) {
        UpdateProgress();
    }
}

void CAppDem::FollowRunState(int runState) {
    m_bStateChanged = true;
    // The display state passes through what the run did between two polls, each state with its
    // entry action: a measurement ends through its discharge, a phase through its analysis, a
    // charging starts with its initialize.
    const bool leavesMeasuring = runState == RUN_STANDBY || runState == RUN_LOCKED ||
                                 (runState >= DEM_ANALYSING && runState <= DEM_REF_CHARGING);
    if (leavesMeasuring && IsUiState(UI_MEASURING)) {
        SetRunState(UI_DISCHARGING);
    }
    switch (runState) {
        case RUN_STANDBY:
        case RUN_LOCKED:
            CAppDialog::FollowRunState(runState);
            break;
        case RUN_INITIALIZING:
            SetRunState(UI_INITIALIZE);
            break;
        case RUN_CHARGING:
        case RUN_MEASURING:
            if (IsUiState(UI_STANDBY)) {
                SetRunState(UI_INITIALIZE);
            }
            if (runState == RUN_CHARGING || IsUiState(UI_INITIALIZE)) {
                SetRunState(UI_CHARGING);
            }
            if (runState == RUN_MEASURING) {
                CAppDialog::FollowRunState(runState);
            }
            break;
        case RUN_DISCHARGING:
            SetRunState(UI_DISCHARGING);
            break;
        case DEM_ANALYSING:
        case DEM_REF_INITIALIZE:
        case DEM_REF_CHARGING:
            for (int s = DEM_ANALYSING; s < runState; ++s) {
                if (GetUiState() == s - 1) {
                    EnterDemState(s);
                }
            }
            EnterDemState(runState);
            break;
        case DEM_CYCLE_DECISION:
            if (GetUiState() == DEM_REF_DISCHARGING) {
                EnterDemState(DEM_REF_ANALYSING);
            }
            StartNextCycle();
            break;
        case DEM_CYCLE_CHARGING:
            if (GetUiState() == DEM_CYCLE_DECISION) {
                EnterDemState(DEM_CYCLE_INITIALIZE);
            }
            EnterDemState(runState);
            break;
        default:
            EnterDemState(runState);
            break;
    }
}

void CAppDem::EnterDemState(int state) {
    static constexpr std::array<unsigned, 9> kTexts{
        kTextAnalysing,       kTextInitialize, kTextCharging, kTextDischarging, kTextAnalysing,
        kTextWaitingForCycle, kTextInitialize, kTextCharging, kTextDischarging};
    if (state < DEM_ANALYSING || state > DEM_CYCLE_DISCHARGING) {
        return;
    }
    SetUiState(state);
    SetStateText(LoadLangString(kTexts.at(static_cast<size_t>(state - DEM_ANALYSING))));
}

void CAppDem::OnStateEntered(int uiState) {
    if (uiState == UI_INITIALIZE) {
        m_frame.m_stateLabel.SetText(LoadLangString(kTextAnalysing));
        m_status.SetVisible(true);
        m_picture.SetVisible(true);
    }
}

void CAppDem::StartNextCycle() {
    if (m_nCycles == 0) {
        m_frame.m_stateLabel.SetText(LoadLangString(kTextDemagnetising));
    }
    EnterDemState(DEM_CYCLE_DECISION);
    CMeasSystem& system = *theMeasSystem;
    // The instrument's verdict on the residual flux counts from the second decision on: the
    // first always starts a cycle.
    if (m_nCycles > 0 && (m_nCycles >= theSetupData->GetMaxCycles() || system.GetDemagFlag())) {
        system.RequestStop();
        return;
    }
    ++m_nCycles;
    theMeasDataDem->SetPendingCycles(m_nCycles);
    ShowCycles();
    system.RequestNext();
}

// --- The end of a run.

void CAppDem::OnRunEnded() {
    // No step goes on once the current is gone: the lock shows in the red line, the error in the
    // main dialog's box, and a discharge the instrument still reports is no step of this run.
    m_status.SetVisible(false);
    const CMeasStatus& status = *theMeasStatus;
    SetBars({});
    CMeasDataDem& store = *theMeasDataDem;
    // Resistance and flux keep the run's last values; a run stopped or failed keeps none.
    if (IsUiState(UI_STANDBY) && !status.IsAborted() && !status.HasError()) {
        m_picture.SetBitmap(kPictureCompleted);
        store.ZeroLiveCurrent();
    } else {
        RestOnAbortedFrame();
        store.ClearLiveValues();
    }
}

bool CAppDem::StoreResult() {
    (void)m_frame.m_elapsed.NewSecondElapsed();
    int index = 0;
    if (!theMeasDataDem->AddRecord(*theSetupData, m_frame.m_elapsed.m_nLastSecond, index)) {
        return false;
    }
    m_results.RefreshAndShow(index);
    return true;
}

void CAppDem::RefreshValues() {
    ShowValues(Refresh::Forced);
}

void CAppDem::ClearValues() {
    theMeasDataDem->ClearLiveValues();
    ShowValues(Refresh::Forced);
}
