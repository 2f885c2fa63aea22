#include "apps/family/AppFamily.h"

#include <array>
#include <stdexcept>

#include "instrument/MeasSystem.h"
#include "testrecord/LiveTest.h"

namespace {

constexpr uint32_t kPollMs = 50;
// The temperature rise samples probes, not a run of the instrument.
constexpr uint32_t kRisPollMs = 200;

// Standby and alarm wait; from initialize on a stop is handed to the instrument.
constexpr UiStateRange kRunWindow{2, 6};

// The UI states of the family.
constexpr UiStateMap kFamilyStates{};
// The heat run waits in 2 before its initialize; it has no measuring (stable).
constexpr UiStateMap kHeatRunStates{{UI_STANDBY, UI_ALARM, 3, 4, 5, kNoUiState, 6}, 2};
// Measuring with the static values recorded is 6; 7 and 8 are the tap change, 9 discharging.
constexpr UiStateMap kTapChangerStates{{UI_STANDBY, UI_ALARM, 2, 3, 4, 6, 9}};
// The states of its first step, which shows a stable measurement in its measuring state.
constexpr UiStateMap kDemagStates{{UI_STANDBY, UI_ALARM, 2, 3, 4, 4, 5}};

constexpr uint32_t kCommonExtras = FM_DUT_CHANGED | FM_ALARM_STATE_CHANGED | FM_VIEW_MODE_CHANGED;

template <auto& kStore>
int StoreCount() {
    return kStore->GetCount();
}

constexpr std::array<CAppFamilyMember, APP_COUNT> kFamily{{
    {APP_RES,
     &resources::kResFrame,
     {StoreCount<theMeasDataRes>, RES_CAPACITY},
     kPollMs,
     kRunWindow,
     kFamilyStates,
     &CMeasSystem::UpdateRunStateRes,
     &CMeasSystem::m_bStable,
     CatchUp::Yes,
     ErrorFlag::Fatal,
     kCommonExtras | FM_NEXT_STEP | FM_TAP_CHANGED | FM_SECOND_WINDING_TOGGLED |
         FM_REMOTE_MODE_CHANGED},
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
     FM_VIEW_MODE_CHANGED | FM_NEXT_STEP},
    {APP_HR,
     &resources::kHRFrame,
     {StoreCount<theMeasDataHR>, HR_SERIES},
     kPollMs,
     kRunWindow,
     kHeatRunStates,
     &CMeasSystem::UpdateRunStateRes,
     &CMeasSystem::m_bStable,
     CatchUp::Yes,
     ErrorFlag::Fatal,
     kCommonExtras | FM_NEXT_STEP | FM_TAP_CHANGED | FM_SECOND_WINDING_TOGGLED |
         FM_REMOTE_MODE_CHANGED},
    {APP_DEM,
     &resources::kDemFrame,
     {StoreCount<theMeasDataDem>, DEM_CAPACITY},
     kPollMs,
     {2, 14},
     kDemagStates,
     &CMeasSystem::UpdateRunStateDemag,
     &CMeasSystem::m_bStable,
     CatchUp::No,
     ErrorFlag::Always,
     kCommonExtras | FM_REMOTE_MODE_CHANGED},
    {APP_VGD,
     &resources::kVGDFrame,
     {StoreCount<theMeasDataVGD>, VGD_RECORDS},
     kPollMs,
     kRunWindow,
     kFamilyStates,
     &CMeasSystem::UpdateRunState,
     &CMeasSystem::m_bRatioStable,
     CatchUp::No,
     ErrorFlag::Always,
     FM_DUT_CHANGED | FM_ALARM_STATE_CHANGED | FM_SECOND_WINDING_TOGGLED},
    {APP_TR,
     &resources::kTRFrame,
     {StoreCount<theMeasDataTR>, TR_RECORD_COUNT},
     kPollMs,
     kRunWindow,
     kFamilyStates,
     &CMeasSystem::UpdateRunState,
     &CMeasSystem::m_bRatioStable,
     CatchUp::No,
     ErrorFlag::Always,
     kCommonExtras | FM_NEXT_STEP | FM_TAP_CHANGED | FM_SECOND_WINDING_TOGGLED},
    {APP_MB,
     &resources::kMBFrame,
     {StoreCount<theMeasDataMB>, MB_RECORD_COUNT},
     kPollMs,
     kRunWindow,
     kFamilyStates,
     &CMeasSystem::UpdateRunState,
     &CMeasSystem::m_bRatioStable,
     CatchUp::No,
     ErrorFlag::Always,
     kCommonExtras | FM_NEXT_STEP | FM_TAP_CHANGED},
    // Its UI states 7 to 9 are the tap change and the discharge.
    {APP_TC,
     &resources::kTCFrame,
     {StoreCount<theMeasDataTC>, TC_CAPACITY},
     kPollMs,
     {2, 9},
     kTapChangerStates,
     &CMeasSystem::UpdateRunStateTap,
     &CMeasSystem::m_bStable,
     CatchUp::No,
     ErrorFlag::Always,
     kCommonExtras | FM_NEXT_STEP},
    {APP_SCI,
     &resources::kSCIFrame,
     {StoreCount<theMeasDataSCI>, SCI_RECORD_COUNT},
     kPollMs,
     kRunWindow,
     kFamilyStates,
     &CMeasSystem::UpdateRunState,
     &CMeasSystem::m_bRatioStable,
     CatchUp::No,
     ErrorFlag::Always,
     kCommonExtras | FM_NEXT_STEP | FM_TAP_CHANGED | FM_SECOND_WINDING_TOGGLED},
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
