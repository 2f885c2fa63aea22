/*
 * Defines the test data's globals and one step table that construction and destruction both run
 * through, so that the two orders cannot drift apart.
 */
#include "testrecord/DataGlobals.h"

constinit CDataGlobal<CUserSettings> theUserSettings;
constinit CDataGlobal<CDutData> theDutData;
constinit CDataGlobal<CSetupData> theSetupData;

int g_nActiveApp = -1;

namespace {

constexpr CDataGlobalStep kSteps[] = {kUserSettingsStep, kDutDataStep, kSetupDataStep};

}  // namespace

std::span<const CDataGlobalStep> DataGlobalSteps() {
    return kSteps;
}

void ConstructDataGlobals() {
    ConstructDataGlobalSteps(kSteps);
}

void DestroyDataGlobals() {
    DestroyDataGlobalSteps(kSteps);
}
