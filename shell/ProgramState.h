#pragma once

#include <cstdint>

#include "foundation/BoardServices.h"

// The program's state globals that the shell owns. The composition root's start-up sets them
// (InitProgramState) before the main dialog exists; afterwards only the user-interface thread
// reads and writes them. The active application (g_nActiveApp, testrecord/DataGlobals.h), the
// second winding on screen (g_nSecondWinding), the board type (g_nBoardType) and the version
// text (g_strFirmwareVersion) belong to the same set and live in the lower layers that read
// them.

// The view of the active application: 0 its default view, 1 the result list, 2 a curve (heat
// run and tap changer: all curves).
inline constexpr uint32_t VIEW_DEFAULT = 0;
inline constexpr uint32_t VIEW_LIST = 1;
inline constexpr uint32_t VIEW_CURVE = 2;
extern uint32_t g_nViewMode;

// Major, minor, build and revision of the running program file, which the firmware update
// compares with the updater's.
extern FileVersionWords g_awFirmwareVersion;

// A stored change takes effect only after the instrument starts again.
extern uint8_t g_bRebootNeeded;

// The state of a fresh start: the first view, no application yet, the first second winding,
// no reboot pending. The version words stay as the start-up read them.
void InitProgramState();
