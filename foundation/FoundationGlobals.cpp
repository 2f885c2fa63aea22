/*
 * Sets the program's plain globals for a run and clears them after it, and answers which of the
 * two switchable windings is on screen.
 */
#include "foundation/FoundationGlobals.h"

#include "foundation/BoardServices.h"
#include "foundation/NumberText.h"

std::wstring g_strFirmwareVersion;
int g_nSecondWinding = 0;

bool IsWindingShown(int winding) {
    switch (winding) {
        case 1:
            return g_nSecondWinding == 0;
        case 2:
            return g_nSecondWinding == 1;
        default:
            return true;
    }
}

void InitFoundationGlobals() {
    g_nBoardType = DetectBoardType();
    FileVersionWords version{};
    g_strFirmwareVersion = GetFileVersionText(GetModulePath(), version);
    g_nSecondWinding = 0;
}

void ResetFoundationGlobals() {
    // The list holds addresses, so clear() empties the globals themselves; a list of the strings
    // would hold copies.
    for (std::wstring* prefix : {&g_strPrefixGiga, &g_strPrefixMega, &g_strPrefixKilo,
                                 &g_strPrefixMilli, &g_strPrefixMicro, &g_strPrefixNano}) {
        prefix->clear();
    }
    g_strFirmwareVersion.clear();
    g_nBoardType = 0;
    g_nSecondWinding = 0;
}
