#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "apps/family/AppKeys.h"
#include "instrument/AppIds.h"
#include "instrument/meas/RunStatePoll.h"
#include "resources/dialogs/AppFrames.h"

class CMeasSystem;

// The nine application dialogs as one family: what sets one member apart from the others
// where the shared structure (CAppDialog) asks, one row per application. What an application
// adds beyond these rows it adds as its own class.

// The measurement system's run-state query that an application follows; null for one that
// runs its own step machine (temperature rise).
using RunStateQuery = bool (CMeasSystem::*)();
// The measurement system's flag that tells a measurement is stable, read when the run state
// turns to measuring.
using StableFlag = bool (CMeasSystem::*)() const;

// Whether the state display passes through the states a run skipped between two polls
// (charging reached from standby first shows initialize, a measurement ending in standby first
// shows discharging).
enum class CatchUp { No, Yes };

// What WM_MEAS_ERROR carries in wParam: always 1, or whether the error ends the run.
enum class ErrorFlag { Always, Fatal };

// When the live values are refreshed: while the measurement measures, or through the whole run
// of the current from the charge to the end of the discharge (the test current then shows as
// it rises and falls).
enum class LiveRefresh { Measuring, WholeRun };

// An inclusive range of UI states.
struct UiStateRange {
    int nFirst = 0;
    int nLast = -1;

    [[nodiscard]] constexpr bool Contains(int state) const {
        return state >= nFirst && state <= nLast;
    }
};

// The family's UI states: what a dialog shows of the run.
inline constexpr int UI_STANDBY = 0;
inline constexpr int UI_ALARM = 1;
inline constexpr int UI_INITIALIZE = 2;
inline constexpr int UI_CHARGING = 3;
inline constexpr int UI_MEASURING = 4;
inline constexpr int UI_MEASURING_STABLE = 5;
inline constexpr int UI_DISCHARGING = 6;
inline constexpr size_t kFamilyUiStates = 7;
// A family state that an application does not have.
inline constexpr int kNoUiState = -1;

// The numbers one application gives the family's UI states. The heat run inserts a waiting
// state before its initialize and has no measuring (stable); the tap changer test keeps 5 free
// and puts its tap change before discharging; the demagnetisation shows measuring and measuring
// (stable) as one state. The family sets and tests the states through this map, so that such an
// application follows a run with the family's code.
struct UiStateMap {
    // By family state (UI_STANDBY ... UI_DISCHARGING).
    std::array<int, kFamilyUiStates> anState{UI_STANDBY,    UI_ALARM,     UI_INITIALIZE,
                                             UI_CHARGING,   UI_MEASURING, UI_MEASURING_STABLE,
                                             UI_DISCHARGING};
    // The state a started run shows until the instrument takes it: standby, or the heat run's
    // waiting. A run the state display catches up with passes through initialize from here.
    int nWaiting = UI_STANDBY;
    // Where the UI state is kept: in the dialog (null), or in a field of the result store, which
    // the test file saves with it.
    int& (*pfnKeptIn)() = nullptr;

    // The field that keeps the UI state: the store's, or the dialog's own `own`.
    [[nodiscard]] int& KeptIn(int& own) const { return pfnKeptIn != nullptr ? pfnKeptIn() : own; }

    // The application's number of a family state; kNoUiState for one it does not have.
    [[nodiscard]] constexpr int Of(int familyState) const {
        return anState.at(static_cast<size_t>(familyState));
    }
    // Whether the application's state `state` is the family state `familyState`.
    [[nodiscard]] constexpr bool Is(int state, int familyState) const {
        return Of(familyState) != kNoUiState && state == Of(familyState);
    }
    // The states from charging to discharging, in which the live values run.
    [[nodiscard]] constexpr UiStateRange LiveWindow() const {
        return {Of(UI_CHARGING), Of(UI_DISCHARGING)};
    }
};

// The family's messages that not every member handles (the others every member does).
enum FamilyMessage : uint32_t {
    FM_DUT_CHANGED = 1u << 0,
    FM_ALARM_STATE_CHANGED = 1u << 1,
    FM_VIEW_MODE_CHANGED = 1u << 2,
    FM_NEXT_STEP = 1u << 3,
    FM_TAP_CHANGED = 1u << 4,
    FM_SECOND_WINDING_TOGGLED = 1u << 5,
};

// The result store of an application as the family sees it: how full it is.
struct ResultStoreRef {
    int (*pfnCount)() = nullptr;
    int nCapacity = 0;

    // Whether `records` more fit.
    [[nodiscard]] bool HasRoomFor(int records) const { return pfnCount() + records <= nCapacity; }
};

// A row whose run hands over to no other application.
inline constexpr int kNoHandOver = -1;

struct CAppFamilyMember {
    int nApp = 0;
    const resources::AppFrameIds* pFrame = nullptr;
    ResultStoreRef store;
    // Timer 100, while the application is the active one.
    uint32_t nPollMs = kRunStatePollMs;
    // The UI states in which a requested stop is carried out (timer 200 waits for them).
    UiStateRange stopWindow;
    UiStateMap uiStates;
    RunStateQuery pfnRunStateQuery = nullptr;
    StableFlag pStable = nullptr;
    CatchUp catchUp = CatchUp::No;
    ErrorFlag errorFlag = ErrorFlag::Always;
    // FamilyMessage bits.
    uint32_t nHandles = 0;

    // --- The soft keys: how the application's differ from the family's.
    AppKeyRow keys;
    LiveRefresh liveRefresh = LiveRefresh::Measuring;
    // The application the end of a completed run hands over to (WM_SWITCH_TO_APP, which the
    // main dialog follows to it alone); kNoHandOver: none.
    int nHandsOverTo = kNoHandOver;
};

// --- What the rows share. Each application's dialog holds its row (its FamilyRow()); the main
// dialog's list of the applications gives them all.

// Standby and alarm wait; from initialize on a stop is handed to the instrument.
inline constexpr UiStateRange kRunWindow{2, 6};
// The family's own numbers of its UI states.
inline constexpr UiStateMap kFamilyStates{};
inline constexpr uint32_t kCommonExtras =
    FM_DUT_CHANGED | FM_ALARM_STATE_CHANGED | FM_VIEW_MODE_CHANGED;
// Temperature rise ends in a heat run and the two share their settings.
inline constexpr std::array<int, 2> kRiseAndHeatRun{APP_RIS, APP_HR};

// How many records the store `kStore` (a data global) holds.
template <auto& kStore>
int StoreCount() {
    return kStore->GetCount();
}
