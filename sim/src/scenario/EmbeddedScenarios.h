#pragma once

#include <cstddef>

#include "platform/base/EmbeddedFile.h"

namespace sim {

// The scenario files of scenarios/, named "<name>.scn", in the order of their names; the
// presets. The table may hold one empty entry (name "") when there are none; the count is then 0.
extern const plat::EmbeddedFile kEmbeddedScenarios[];
extern const size_t kEmbeddedScenariosCount;

}  // namespace sim
