/*
 * Gives access to the scenario files built into the program, by name and by text. The views
 * returned point into the embedded table, so nothing is copied and they stay valid for the whole
 * run.
 */
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/base/EmbeddedFile.h"
#include "sim/Scenario.h"
#include "sim/src/scenario/EmbeddedScenarios.h"

namespace sim {
namespace {

constexpr std::string_view kScenarioSuffix = ".scn";

// The name a scenario file gives its preset: its file name without the suffix.
std::string_view PresetName(const plat::EmbeddedFile& file) {
    std::string_view name(file.name);
    // Relies on the name ending in the suffix, which is not tested. "lab.scn" has 7 characters, 7
    // - 4 leaves 3, so "lab".
    return name.substr(0, name.size() - kScenarioSuffix.size());
}

std::string_view PresetTextOf(const plat::EmbeddedFile& file) {
    return {reinterpret_cast<const char*>(file.data), file.size};
}

}  // namespace

std::vector<std::string_view> PresetNames() {
    std::vector<std::string_view> names;
    names.reserve(kEmbeddedScenariosCount);
    for (size_t i = 0; i < kEmbeddedScenariosCount; ++i) {
        names.push_back(PresetName(kEmbeddedScenarios[i]));
    }
    return names;
}

std::string_view PresetText(std::string_view name) {
    for (size_t i = 0; i < kEmbeddedScenariosCount; ++i) {
        if (PresetName(kEmbeddedScenarios[i]) == name) {
            return PresetTextOf(kEmbeddedScenarios[i]);
        }
    }
    // An empty view means no such preset, so callers cannot tell it from a preset without text.
    return {};
}

}  // namespace sim
