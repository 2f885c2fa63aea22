#include "apps/family/AppFamily.h"

#include <array>
#include <stdexcept>

#include "instrument/MeasSystem.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

namespace {

// The temperature rise samples probes, not a run of the instrument.
constexpr uint32_t kRisPollMs = 200;

// Standby and alarm wait; from initialize on a stop is handed to the instrument.
constexpr UiStateRange kRunWindow{2, 6};

// The UI states of the family.
constexpr UiStateMap kFamilyStates{};
// The heat run waits in 2 before its initialize; it has no measuring (stable).
// Its store keeps the UI state.
int& HeatRunUiState() {
    return theMeasDataHR->m_nUiState;
}
constexpr UiStateMap kHeatRunStates{
    {UI_STANDBY, UI_ALARM, 3, 4, 5, kNoUiState, 6}, 2, HeatRunUiState};
// Measuring with the static values recorded is 6; 7 and 8 are the tap change, 9 discharging.
constexpr UiStateMap kTapChangerStates{{UI_STANDBY, UI_ALARM, 2, 3, 4, 6, 9}};
// The states of its first step, which shows a stable measurement in its measuring state.
constexpr UiStateMap kDemagStates{{UI_STANDBY, UI_ALARM, 2, 3, 4, 4, 5}};

constexpr uint32_t kCommonExtras = FM_DUT_CHANGED | FM_ALARM_STATE_CHANGED | FM_VIEW_MODE_CHANGED;

template <auto& kStore>
int StoreCount() {
    return kStore->GetCount();
}

// --- The soft keys.

// Key 1 records what the application measures unless its automatic recording does.
template <uint8_t (CSetupData::*pfnAutoRecording)() const>
bool KeyRecordsUnlessAutomatic() {
    return ((*theSetupData).*pfnAutoRecording)() == 0;
}

// Temperature rise ends in a heat run and the two share their settings.
constexpr std::array<int, 2> kRiseAndHeatRun{APP_RIS, APP_HR};

// The phase selection of its table takes the select-all key itself.
constexpr std::array<AppRequest, 3> kResRequests{
    {{WM_RES_SEQUENCE_NEXT, LockCheck::Yes},
     {WM_RES_OPEN_CALC},
     {WM_RES_TOGGLE_SELECT_ALL, LockCheck::No, RequestTaker::AppDialog}}};
constexpr std::array<AppRequest, 2> kRisRequests{{{WM_RIS_PREV_DATASET}, {WM_RIS_NEXT_DATASET}}};
constexpr std::array<AppRequest, 1> kTCRequests{{{WM_TC_CLEAN_TAPS}}};
// The data set a remote hand-over chose.
constexpr std::array<uint32_t, 1> kRisKeyRefreshes{WM_RIS_DATASET_CHANGED};

// Key 1 starts, ends a heating step early or goes on after a waiting one; key 2 resumes; key 3
// stops.
constexpr std::array<RemoteKeyRow, 5> kRisRemote{{
    {WM_REMOTE_MEAS_START, 1, kKeyBmpStart, {WM_REMOTE_MODE_CHANGED, WM_START_REQUEST}},
    {WM_REMOTE_MEAS_START, 1, kKeyBmpContinue, {WM_CONTINUE_SEQUENCE}},
    {WM_REMOTE_MEAS_START, 1, kKeyBmpNext, {WM_NEXT_STEP}},
    {WM_REMOTE_MEAS_CONTINUE, 2, kKeyBmpResume, {WM_RESUME_MEASUREMENT}},
    {WM_REMOTE_MEAS_STOP, 3, kKeyBmpStop, {WM_STOP_REQUEST}},
}};
// Key 1 starts the timer, key 2 starts or breaks a measurement, key 3 stops.
constexpr std::array<RemoteKeyRow, 4> kHRRemote{{
    {WM_REMOTE_MEAS_START, 1, kKeyBmpStartTimer, {WM_REMOTE_MODE_CHANGED, WM_START_REQUEST}},
    {WM_REMOTE_MEAS_CONTINUE, 2, kKeyBmpStart, {WM_NEXT_STEP}},
    {WM_REMOTE_MEAS_CONTINUE, 2, kKeyBmpBreak, {WM_NEXT_STEP}},
    {WM_REMOTE_MEAS_STOP, 3, kKeyBmpStop, {WM_STOP_REQUEST}},
}};

constexpr AppKeyRow kResKeys{
    .pfnRecordsByKey = KeyRecordsAlways,
    .nextStepDisables = {1},
    .errorDisables = {1, 2},
    .requests = kResRequests,
};
constexpr AppKeyRow kRisKeys{
    .key3 = kKeyStopOnKey3,
    .sideKeys = SideKeys::DataSets,
    .lock = LockCheck::No,
    .nextStepDisables = {1},
    .continueDisables = {1},
    .resume = ResumeStart::PauseCleared,
    .remote = kRisRemote,
    .requests = kRisRequests,
    .keyRefreshes = kRisKeyRefreshes,
    .setupWhileBusy = SetupWhileBusy::ReadOnly,
    .setupTitles = kRiseAndHeatRun,
};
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
constexpr AppKeyRow kDemKeys{
    .stopDisables = {2},
    .errorDisables = {2},
};
constexpr AppKeyRow kVGDKeys{
    .views = {},
    .startCheck = StartCheck::None,
    .errorDisables = {1, 2},
};
constexpr AppKeyRow kTRKeys{
    .pfnRecordsByKey = KeyRecordsUnlessAutomatic<&CSetupData::GetAutoRecordingTR>,
    .key1Needs = Key1Needs::RatioPair,
    .nextStepDisables = {1},
    .errorDisables = {1, 2},
};
constexpr AppKeyRow kMBKeys{
    .pfnRecordsByKey = KeyRecordsUnlessAutomatic<&CSetupData::GetAutoRecordingMB>,
    .errorDisables = {1, 2},
    .remote = {},
};
// Its start check must find nothing to warn about: a tap range without room is refused.
constexpr AppKeyRow kTCKeys{
    .pfnRecordsByKey = KeyRecordsAlways,
    .key3 = kKeyCleanTaps,
    .views = kViewsWithPhaseCurves,
    .readyCodes = {0},
    .nextStepDisables = {1},
    .continueDisables = {1},
    .resume = ResumeStart::PauseKept,
    .remote = kStopOnlyRemote,
    .requests = kTCRequests,
};
constexpr AppKeyRow kSCIKeys{
    .pfnRecordsByKey = KeyRecordsUnlessAutomatic<&CSetupData::GetAutoRecordingSCI>,
    .key1Needs = Key1Needs::RatioPair,
    .nextStepDisables = {1},
    .remote = kStopOnlyRemote,
};

constexpr std::array<CAppFamilyMember, APP_COUNT> kFamily{{
    {APP_RES,
     &resources::kResFrame,
     {StoreCount<theMeasDataRes>, RES_CAPACITY},
     kRunStatePollMs,
     kRunWindow,
     kFamilyStates,
     &CMeasSystem::UpdateRunStateRes,
     &CMeasSystem::IsStable,
     CatchUp::Yes,
     ErrorFlag::Fatal,
     kCommonExtras | FM_NEXT_STEP | FM_TAP_CHANGED | FM_SECOND_WINDING_TOGGLED,
     kResKeys,
     LiveRefresh::WholeRun},
    // Its stop window counts its own step states.
    {APP_RIS,
     &resources::kRisFrame,
     {StoreCount<theMeasDataRis>, RIS_DATA_SETS},
     kRisPollMs,
     {1, 7},
     kFamilyStates,
     nullptr,
     nullptr,
     CatchUp::No,
     ErrorFlag::Always,
     FM_VIEW_MODE_CHANGED | FM_NEXT_STEP,
     kRisKeys,
     LiveRefresh::Measuring,
     // The finished temperature rise goes on in the heat run.
     APP_HR},
    {APP_HR,
     &resources::kHRFrame,
     {StoreCount<theMeasDataHR>, HR_SERIES},
     kRunStatePollMs,
     kRunWindow,
     kHeatRunStates,
     &CMeasSystem::UpdateRunStateRes,
     &CMeasSystem::IsStable,
     CatchUp::Yes,
     ErrorFlag::Fatal,
     kCommonExtras | FM_NEXT_STEP | FM_TAP_CHANGED | FM_SECOND_WINDING_TOGGLED,
     kHRKeys,
     LiveRefresh::WholeRun},
    {APP_DEM,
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
     kDemKeys},
    {APP_VGD,
     &resources::kVGDFrame,
     {StoreCount<theMeasDataVGD>, VGD_RECORDS},
     kRunStatePollMs,
     kRunWindow,
     kFamilyStates,
     &CMeasSystem::UpdateRunState,
     nullptr,
     CatchUp::No,
     ErrorFlag::Always,
     FM_DUT_CHANGED | FM_ALARM_STATE_CHANGED | FM_SECOND_WINDING_TOGGLED,
     kVGDKeys},
    {APP_TR,
     &resources::kTRFrame,
     {StoreCount<theMeasDataTR>, TR_RECORD_COUNT},
     kRunStatePollMs,
     kRunWindow,
     kFamilyStates,
     &CMeasSystem::UpdateRunState,
     nullptr,
     CatchUp::No,
     ErrorFlag::Always,
     kCommonExtras | FM_NEXT_STEP | FM_TAP_CHANGED | FM_SECOND_WINDING_TOGGLED,
     kTRKeys},
    {APP_MB,
     &resources::kMBFrame,
     {StoreCount<theMeasDataMB>, MB_RECORD_COUNT},
     kRunStatePollMs,
     kRunWindow,
     kFamilyStates,
     &CMeasSystem::UpdateRunState,
     nullptr,
     CatchUp::No,
     ErrorFlag::Always,
     kCommonExtras | FM_NEXT_STEP | FM_TAP_CHANGED,
     kMBKeys},
    // Its UI states 7 to 9 are the tap change and the discharge.
    {APP_TC,
     &resources::kTCFrame,
     {StoreCount<theMeasDataTC>, TC_CAPACITY},
     kRunStatePollMs,
     {2, 9},
     kTapChangerStates,
     &CMeasSystem::UpdateRunStateTap,
     &CMeasSystem::IsStable,
     CatchUp::No,
     ErrorFlag::Always,
     kCommonExtras | FM_NEXT_STEP,
     kTCKeys,
     LiveRefresh::WholeRun},
    {APP_SCI,
     &resources::kSCIFrame,
     {StoreCount<theMeasDataSCI>, SCI_RECORD_COUNT},
     kRunStatePollMs,
     kRunWindow,
     kFamilyStates,
     &CMeasSystem::UpdateRunState,
     nullptr,
     CatchUp::No,
     ErrorFlag::Always,
     kCommonExtras | FM_NEXT_STEP | FM_TAP_CHANGED | FM_SECOND_WINDING_TOGGLED,
     kSCIKeys},
}};

}  // namespace

std::span<const CAppFamilyMember, APP_COUNT> AppFamily() {
    return kFamily;
}

const CAppFamilyMember& AppFamilyMember(int app) {
    if (!IsAppId(app)) {
        throw std::out_of_range("application id");
    }
    return kFamily[static_cast<size_t>(app)];
}
