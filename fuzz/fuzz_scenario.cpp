#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzRoot.h"
#include "platform/base/VirtualClock.h"
#include "sim/Scenario.h"

// Input: a whole scenario file. It either loads, and then builds the simulated hardware, or is
// refused with a reason that names where.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const sim::ScenarioResult result =
        sim::ParseScenario(std::string_view(reinterpret_cast<const char*>(data), size), "in.scn");
    if (!result.scenario) {
        fuzz::Require(result.error.starts_with("in.scn") || result.error.starts_with("preset "));
        return 0;
    }
    fuzz::Require(result.error.empty());
    plat::VirtualClock clock;
    auto hardware = sim::BuildHardware(clock, *result.scenario);
    fuzz::Require(hardware != nullptr);
    return 0;
}
