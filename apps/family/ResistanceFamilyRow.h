#pragma once

#include "apps/family/AppFamily.h"
#include "instrument/meas/MeasSystem.h"

// The family row of an application that follows a winding resistance run (the winding
// resistance and the heat run): the resistance run state with its stable flag, the states a run
// skipped caught up, an error that ends the run flagged so, the live values through the whole
// run, and the messages of the windings, taps and steps.
constexpr CAppFamilyMember ResistanceFamilyRow(int app, const resources::AppFrameIds& frame,
                                               ResultStoreRef store, const UiStateMap& states,
                                               const AppKeyRow& keys) {
    return {.nApp = app,
            .pFrame = &frame,
            .store = store,
            .stopWindow = kRunWindow,
            .uiStates = states,
            .pfnRunStateQuery = &CMeasSystem::UpdateRunStateRes,
            .pStable = &CMeasSystem::IsStable,
            .catchUp = CatchUp::Yes,
            .errorFlag = ErrorFlag::Fatal,
            .nHandles = kCommonExtras | FM_NEXT_STEP | FM_TAP_CHANGED | FM_SECOND_WINDING_TOGGLED,
            .keys = keys,
            .liveRefresh = LiveRefresh::WholeRun};
}
