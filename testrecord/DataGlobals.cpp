#include "testrecord/DataGlobals.h"

#include <iterator>

constinit CDataGlobal<CUserSettings> theUserSettings;
constinit CDataGlobal<CDutData> theDutData;
constinit CDataGlobal<CSetupData> theSetupData;

int g_nActiveApp = -1;

namespace {

template <auto& global>
constexpr CDataGlobalStep Step(std::string_view name) {
    return {name, [] { global.Construct(); }, [] { global.Destroy(); }};
}

constexpr CDataGlobalStep kSteps[] = {
    Step<theUserSettings>("theUserSettings"),
    Step<theDutData>("theDutData"),
    Step<theSetupData>("theSetupData"),
};

}  // namespace

std::span<const CDataGlobalStep> DataGlobalSteps() {
    return kSteps;
}

void ConstructDataGlobals() {
    for (const CDataGlobalStep& step : kSteps) {
        step.construct();
    }
}

void DestroyDataGlobals() {
    for (auto step = std::rbegin(kSteps); step != std::rend(kSteps); ++step) {
        step->destroy();
    }
}
