#pragma once

#include <cstddef>

namespace resources {

// A file of resources/ compiled into the program (bitmaps): its file name and its bytes.
struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    size_t size;
};

// The bitmaps of resources/bitmaps/, named "<id>.png". The table may hold one empty entry
// (name "") when the folder has no bitmaps; the count is then 0.
extern const EmbeddedFile kEmbeddedBitmaps[];
extern const size_t kEmbeddedBitmapsCount;

}  // namespace resources
