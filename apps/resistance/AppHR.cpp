#include "apps/resistance/AppHR.h"

#include <algorithm>

#include "apps/family/ResistanceFamilyRow.h"
#include "apps/resistance/AppHRIds.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/base/Format.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

namespace {

// Three significant digits, with the unit's prefix.
constexpr uint32_t kLimitFormat = 259;
constexpr int kLimitPrefixMode = prefixmode::kNone;

// The heat run's UI states of a measurement in progress: initialize, charging, measuring,
// discharging.
constexpr int kFirstCoolingState = 3;
constexpr int kLastCoolingState = 6;

// The three-phase measuring mode: each selected phase is recorded three times, once per phase.
constexpr int kThreePhaseSequential = 1;
constexpr int kCyclePhases = 3;

}  // namespace

namespace {

// The heat run waits in 2 before its initialize; it has no measuring (stable).
// Its store keeps the UI state.
int& HeatRunUiState() {
    return theMeasDataHR->m_nUiState;
}
constexpr UiStateMap kHeatRunStates{
    {UI_STANDBY, UI_ALARM, 3, 4, 5, kNoUiState, 6}, 2, HeatRunUiState};

// Key 1 starts the timer, key 2 starts or breaks a measurement, key 3 stops.
constexpr std::array<RemoteKeyRow, 4> kHRRemote{{
    {WM_REMOTE_MEAS_START, 1, kKeyBmpStartTimer, {WM_REMOTE_MODE_CHANGED, WM_START_REQUEST}},
    {WM_REMOTE_MEAS_CONTINUE, 2, kKeyBmpStart, {WM_NEXT_STEP}},
    {WM_REMOTE_MEAS_CONTINUE, 2, kKeyBmpBreak, {WM_NEXT_STEP}},
    {WM_REMOTE_MEAS_STOP, 3, kKeyBmpStop, {WM_STOP_REQUEST}},
}};

constexpr AppKeyRow kHRKeys{
    .start = kKeyStartTimer,
    .key3 = kKeyStopOnKey3,
    .views = kViewsWithCurve,
    // A test current above the limit still starts, reduced.
    .readyCodes = {0, 3, 4},
    .stopDisables = {2, 3},
    .nextStepDisables = {2},
    .errorDisables = {1, 2, 3},
    .stopPause = StopPause::Cleared,
    .remote = kHRRemote,
    .setupTitles = kRiseAndHeatRun,
};

constexpr CAppFamilyMember kHRRow = ResistanceFamilyRow(
    APP_HR, resources::kHRFrame, {StoreCount<theMeasDataHR>, HR_SERIES}, kHeatRunStates, kHRKeys);

}  // namespace

const CAppFamilyMember& CAppHR::FamilyRow() {
    return kHRRow;
}

CAppHR::CAppHR(ui::WindowSystem& system) : CAppDialog(system, FamilyRow()) {
    Bind(hr_ids::kList, m_list);
    Bind(hr_ids::kGraph, m_graph);
    m_frame.m_alarmLine.FitList([this] { return &m_list; }, [this] { AdjustListColumns(); });
}

bool CAppHR::IsCoolingActive() const {
    const int state = GetUiState();
    return state >= kFirstCoolingState && state <= kLastCoolingState;
}

int CAppHR::CheckStartConditions() {
    const CDutData& dut = *theDutData;
    const CSetupData& setup = *theSetupData;
    const CMeasDataHR& store = *theMeasDataHR;
    const CPhaseStates& states = store.m_phaseStates;
    const bool automated = setup.GetAutoMode() != 0;
    CPhaseStates::WindingPhases sides;
    int series = setup.GetClsMode();
    if (automated) {
        series = states.CountAllSelectedPhases(dut, setup);
        if (series < 1) {
            return ShowStartHint(START_NO_WINDING);
        }
        if (!SidesHaveActualTaps([&](int w) { return states.CountSelectedPhases(dut, w) > 0; })) {
            return ShowStartHint(START_NO_TAP);
        }
        // A series of the same winding, tap and phase goes on instead of a new one.
        if (states.GetSelectedWindingPhase(dut, sides)) {
            for (size_t side = 0; side < sides.winding.size(); ++side) {
                const int w = sides.winding[side];
                if (w >= 0 && sides.phase[side] >= 0 &&
                    store.FindRecord(w, theMeasStatus->GetTap(w), sides.phase[side]) >= 0) {
                    --series;
                }
            }
        }
        if (setup.GetHeatRunMeasMode() == kThreePhaseSequential) {
            series *= kCyclePhases;
        }
    } else {
        // So does the series of a resistor's label.
        const int resistors = std::min<int>(setup.GetClsMode(), CUserSettings::kClassicLabels);
        for (int i = 0; i < resistors; ++i) {
            if (store.FindRecordByName(m_table.ResistorLabel(i)) >= 0) {
                --series;
            }
        }
    }
    if (!HasRoomFor(series)) {
        return ShowStartHint(START_NO_SPACE);
    }
    const float limit = CMeasStatus::GetMaxTestCurrent();
    if (automated && sides.phase[0] >= 0 && sides.phase[1] >= 0 &&
        (setup.GetCurrent(sides.winding[0]) > limit ||
         setup.GetCurrent(sides.winding[1]) > limit)) {
        return ShowStartHint(
            START_CURRENT_LIMITED,
            plat::Sprintf(StartHintText(START_CURRENT_LIMITED),
                          ValueUnitFloatText(limit, kLimitFormat, kLimitPrefixMode, kUnitAmpere)));
    }
    return ShowStartHint(START_READY);
}

// --- The soft keys.

KeyFunction CAppHR::FunctionOfKey(int key) const {
    if (key == 2) {
        return IsCoolingActive() ? kKeyBreakMeas : kKeyStartMeas;
    }
    return CAppDialog::FunctionOfKey(key);
}

bool CAppHR::IsKeyEnabled(int key, const KeyContext& context) const {
    // Under the lock no measurement starts; the run that waits for one keeps waiting.
    return key == 2 ? context.busy && !context.locked : CAppDialog::IsKeyEnabled(key, context);
}
