/*
 * Defines the shell's state globals and resets them along with two that are declared in lower
 * layers.
 */
#include "shell/ProgramState.h"

#include "foundation/FoundationGlobals.h"
#include "testrecord/DataGlobals.h"

uint32_t g_nViewMode = VIEW_DEFAULT;
FileVersionWords g_awFirmwareVersion{};
uint8_t g_bRebootNeeded = 0;

void InitProgramState() {
    g_nActiveApp = -1;
    g_nSecondWinding = 0;
    g_nViewMode = VIEW_DEFAULT;
    g_bRebootNeeded = 0;
}
