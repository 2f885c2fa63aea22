#pragma once

#include <span>

#include "foundation/DataGlobal.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "testrecord/UserSettings.h"

extern CDataGlobal<CUserSettings> theUserSettings;
extern CDataGlobal<CDutData> theDutData;
extern CDataGlobal<CSetupData> theSetupData;

// The active application id (0..8), -1 until the first selection. Written by the main dialog on
// the user-interface thread, read by the settings record for the connection as measured.
extern int g_nActiveApp;

// Each global's step, for the live test (CLiveTest), which places them in the program's start-up
// order: the user settings first, the definition before the instrument, the settings record
// after the result stores.
inline constexpr CDataGlobalStep kUserSettingsStep =
    DataGlobalStep<theUserSettings>("theUserSettings");
inline constexpr CDataGlobalStep kDutDataStep = DataGlobalStep<theDutData>("theDutData");
inline constexpr CDataGlobalStep kSetupDataStep = DataGlobalStep<theSetupData>("theSetupData");

// The test data's own globals without the instrument and the result stores, in that order:
// what tools and tests of the records need of the start-up.
[[nodiscard]] std::span<const CDataGlobalStep> DataGlobalSteps();

// Constructs them in that order; DestroyDataGlobals destroys them in reverse.
void ConstructDataGlobals();
void DestroyDataGlobals();
