#pragma once

#include <cstddef>

#include "platform/base/EmbeddedFile.h"

namespace resources {

// The bitmaps of resources/bitmaps/, named "<id>.png". The table may hold one empty entry
// (name "") when the folder has no bitmaps; the count is then 0.
extern const plat::EmbeddedFile kEmbeddedBitmaps[];
extern const size_t kEmbeddedBitmapsCount;

}  // namespace resources
