#pragma once

#include <string>

// The foundation's plain globals. They start empty (or 0) before anything runs, since they need
// no constructor of their own, and the composition root fills them during start-up
// (InitFoundationGlobals, then LoadPrefixTexts once the language is chosen) and empties them
// again at the end (ResetFoundationGlobals), so nothing depends on the order of static
// initialisation. The board type (g_nBoardType, BoardServices.h) and the prefix texts
// (g_strPrefixGiga..., NumberText.h) belong to the same set.

// The program's version ("2.5.1"), printed in report headers and export files and answered to
// the remote version query.
extern std::wstring g_strFirmwareVersion;

// Which pair of windings the two-winding views show: the second winding on screen is winding 1
// while it is 0 and winding 2 while it is 1. The turns-ratio and short-circuit stores read it as
// their winding pair (0: windings 1 and 2, 1: windings 1 and 3, 2: windings 2 and 3). Toggled by
// the application dialogs and set by the remote control on the user-interface thread; a plain
// integer read by every window.
extern int g_nSecondWinding;

// Whether the winding is on screen in the two-winding views: winding 0, and any index other
// than 1 and 2, always; winding 1 while g_nSecondWinding is 0; winding 2 while it is 1.
[[nodiscard]] bool IsWindingShown(int winding);

// The start-up's part of the foundation: the board type from the registry (0 for a board the
// program does not know; the caller ends the start with its message), the firmware version
// from the program file's version record, and the first winding pair.
void InitFoundationGlobals();

// Back to the state before start-up: empty texts, board type 0, winding pair 0.
void ResetFoundationGlobals();
