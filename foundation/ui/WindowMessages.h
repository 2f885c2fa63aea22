#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/ui/base/MessageIds.h"

// The window messages of the program: the private ones at their numbers from WM_USER + 10000 on,
// and the instrument core's three below them. Unless a line says otherwise a message is posted
// to every top-level window (broadcast). The application dialogs are children of the main
// dialog and see a broadcast only when the main dialog posts it on to them (kRepostedToApps).

// Broadcast from the instrument's hardware thread every 500 ms (tick) and every 30 s
// (keep-alive), and once per cycle of a point of the reference calibrations (sequence step);
// both parameters 0. No window of the program handles them.
inline constexpr uint32_t WM_CORE_TICK = 4000;
inline constexpr uint32_t WM_CORE_KEEPALIVE = 4001;
inline constexpr uint32_t WM_CORE_SEQ_STEP = 4002;

// A stored change needs the instrument to start again: the main dialog ends the program as it
// would for a reboot.
inline constexpr uint32_t WM_REBOOT_REQUEST = ui::msg::kPrivateBase + 0;
// The active application (g_nActiveApp) changed.
inline constexpr uint32_t WM_APP_SELECTED = ui::msg::kPrivateBase + 1;
// wParam: the file command 1..8 of the file menu.
inline constexpr uint32_t WM_FILE_COMMAND = ui::msg::kPrivateBase + 2;
// wParam: what made the test new: 1 template loaded, 2 new based on actual, 3 test opened,
// 4 history test opened (its data count as unsaved), 5 factory defaults, 6 new test.
inline constexpr uint32_t WM_NEW_TEST = ui::msg::kPrivateBase + 3;
inline constexpr uint32_t WM_TEST_NAME_CHANGED = ui::msg::kPrivateBase + 4;
inline constexpr uint32_t WM_SECOND_WINDING_TOGGLED = ui::msg::kPrivateBase + 7;
// The busy flag of the measurement status changed.
inline constexpr uint32_t WM_BUSY_CHANGED = ui::msg::kPrivateBase + 8;
// An application changed a state that its soft keys show.
inline constexpr uint32_t WM_APP_STATE_CHANGED = ui::msg::kPrivateBase + 9;
// wParam: 1 a connection, vector group or arbitrary-phase flag (lParam 1 or 2: the winding
// buttons change too), 2 the definition's pages were stored (lParam kDutHandedBackAsTaken: the
// remote control handed back the definition it had taken, which no client set), 3 the tap
// definition of winding lParam was stored.
inline constexpr uint32_t WM_DUT_CHANGED = ui::msg::kPrivateBase + 10;
inline constexpr intptr_t kDutHandedBackAsTaken = 1;
// wParam: what changed (the DataChange values), lParam: the item, or -1.
inline constexpr uint32_t WM_DATA_CHANGED = ui::msg::kPrivateBase + 11;
// wParam: 1 from the setup dialog and the Miscellaneous page, 2 from the export and print
// selection.
inline constexpr uint32_t WM_USERSETTINGS_CHANGED = ui::msg::kPrivateBase + 12;
// wParam: the winding whose tap changed.
inline constexpr uint32_t WM_TAP_CHANGED = ui::msg::kPrivateBase + 13;
// Posted once by the main dialog's timer when the start-up warning has gone.
inline constexpr uint32_t WM_STARTUP_WARNING_CLOSED = ui::msg::kPrivateBase + 14;
// wParam: the application id to select.
inline constexpr uint32_t WM_SELECT_APP = ui::msg::kPrivateBase + 15;
inline constexpr uint32_t WM_REFRESH_WINDING_BUTTONS = ui::msg::kPrivateBase + 16;
inline constexpr uint32_t WM_STOP_REQUEST = ui::msg::kPrivateBase + 20;
inline constexpr uint32_t WM_NEXT_STEP = ui::msg::kPrivateBase + 21;
inline constexpr uint32_t WM_START_REQUEST = ui::msg::kPrivateBase + 22;
inline constexpr uint32_t WM_REMOTE_MEAS_STOP = ui::msg::kPrivateBase + 25;
inline constexpr uint32_t WM_REMOTE_MEAS_CONTINUE = ui::msg::kPrivateBase + 26;
inline constexpr uint32_t WM_REMOTE_MEAS_START = ui::msg::kPrivateBase + 27;
inline constexpr uint32_t WM_VIEW_MODE_CHANGED = ui::msg::kPrivateBase + 30;
inline constexpr uint32_t WM_DATE_TIME_CHANGED = ui::msg::kPrivateBase + 31;
// wParam 1: show the error once the run is over.
inline constexpr uint32_t WM_MEAS_ERROR = ui::msg::kPrivateBase + 32;
// wParam 1 on, 0 off; lParam the blink phase 1 or 0.
inline constexpr uint32_t WM_CURRENT_FLOWING = ui::msg::kPrivateBase + 33;
inline constexpr uint32_t WM_ALARM_STATE_CHANGED = ui::msg::kPrivateBase + 34;
// The unsaved-data flag of the measurement status changed.
inline constexpr uint32_t WM_UNSAVED_DATA_CHANGED = ui::msg::kPrivateBase + 35;
// The program ends for a firmware update.
inline constexpr uint32_t WM_EXIT_PROGRAM = ui::msg::kPrivateBase + 36;
inline constexpr uint32_t WM_RES_TOGGLE_SELECT_ALL = ui::msg::kPrivateBase + 37;
inline constexpr uint32_t WM_RES_OPEN_CALC = ui::msg::kPrivateBase + 38;
inline constexpr uint32_t WM_RES_SEQUENCE_NEXT = ui::msg::kPrivateBase + 39;
// The instrument went into or out of remote control; every open modal dialog ends itself
// with 0.
inline constexpr uint32_t WM_REMOTE_MODE_CHANGED = ui::msg::kPrivateBase + 40;
// Old-format language files wait to be updated.
inline constexpr uint32_t WM_LANGUAGE_UPDATE = ui::msg::kPrivateBase + 42;
// wParam 1 on, 0 off; lParam the blink phase 1 or 0.
inline constexpr uint32_t WM_TEMP_MEAS_RUNNING = ui::msg::kPrivateBase + 43;
inline constexpr uint32_t WM_RESUME_MEASUREMENT = ui::msg::kPrivateBase + 45;
inline constexpr uint32_t WM_RIS_PREV_DATASET = ui::msg::kPrivateBase + 46;
inline constexpr uint32_t WM_RIS_NEXT_DATASET = ui::msg::kPrivateBase + 47;
inline constexpr uint32_t WM_CONTINUE_SEQUENCE = ui::msg::kPrivateBase + 48;
inline constexpr uint32_t WM_RIS_DATASET_CHANGED = ui::msg::kPrivateBase + 49;
inline constexpr uint32_t WM_TC_CLEAN_TAPS = ui::msg::kPrivateBase + 50;

// Sent (not posted) by a control to its parent; wParam is the control's id.
inline constexpr uint32_t WM_LABEL_RCLICK = ui::msg::kPrivateBase + 100;
inline constexpr uint32_t WM_EDIT_RCLICK = ui::msg::kPrivateBase + 101;
inline constexpr uint32_t WM_COMBO_RCLICK = ui::msg::kPrivateBase + 102;
// Sent by a picture button to its parent on a left press, before the press is handled.
inline constexpr uint32_t WM_BUTTON_PRESSED = ui::msg::kPrivateBase + 103;

// lParam 2: select the heat-run application (the others change nothing).
inline constexpr uint32_t WM_SWITCH_TO_APP = ui::msg::kPrivateBase + 104;
// Posted by the main dialog's timer once the instrument is no longer busy.
inline constexpr uint32_t WM_SHOW_MEAS_ERROR = ui::msg::kPrivateBase + 105;
// Posted by an application dialog to itself: the start it has prepared is placed, once what
// the preparation announced has gone round the windows.
inline constexpr uint32_t WM_PLACE_START = ui::msg::kPrivateBase + 106;
// Posted to the main dialog when a remote request may be applied: by the main dialog behind a
// request it applied, and broadcast by the active application when its run has stopped opening
// (CAppDialog::IsRunOpening). The main dialog then applies the next request it kept.
inline constexpr uint32_t WM_REMOTE_REQUEST_SETTLED = ui::msg::kPrivateBase + 107;

// The broadcasts that the main dialog, after its own handling, posts on to the application
// dialogs with the same parameters. The others it handles alone.
inline constexpr std::array<uint32_t, 26> kRepostedToApps = {
    WM_APP_SELECTED,         WM_NEW_TEST,
    WM_TEST_NAME_CHANGED,    WM_SECOND_WINDING_TOGGLED,
    WM_BUSY_CHANGED,         WM_APP_STATE_CHANGED,
    WM_DUT_CHANGED,          WM_DATA_CHANGED,
    WM_USERSETTINGS_CHANGED, WM_TAP_CHANGED,
    WM_STOP_REQUEST,         WM_NEXT_STEP,
    WM_VIEW_MODE_CHANGED,    WM_DATE_TIME_CHANGED,
    WM_MEAS_ERROR,           WM_ALARM_STATE_CHANGED,
    WM_UNSAVED_DATA_CHANGED, WM_RES_TOGGLE_SELECT_ALL,
    WM_RES_OPEN_CALC,        WM_RES_SEQUENCE_NEXT,
    WM_REMOTE_MODE_CHANGED,  WM_RIS_PREV_DATASET,
    WM_RIS_NEXT_DATASET,     WM_CONTINUE_SEQUENCE,
    WM_RIS_DATASET_CHANGED,  WM_TC_CLEAN_TAPS,
};

[[nodiscard]] constexpr bool IsRepostedToApps(uint32_t message) {
    return std::find(kRepostedToApps.begin(), kRepostedToApps.end(), message) !=
           kRepostedToApps.end();
}

// What WM_DATA_CHANGED's wParam names.
enum DataChange : uint32_t {
    DATA_SETTINGS = 1,
    DATA_RES_RESULTS = 2,
    DATA_HR_RESULTS = 3,
    // The classic resistors' values; and a redraw of the heat run's screen alone.
    DATA_RESISTORS = 4,
    DATA_REDRAW = 5,
    DATA_CURRENT = 6,
    DATA_TAP_RANGE_START = 7,
    DATA_TAP_RANGE_END = 8,
    DATA_TEMP_CORRECTION = 9,
    DATA_VOLTAGE = 10,
    DATA_THRESHOLD = 11,
    DATA_MIDDLE_PHASE = 12,
    DATA_FREQUENCY = 13,
};
