#pragma once

#include <cstddef>

namespace plat {

// A file of the source tree compiled into the program (cmake/EmbedFiles.cmake): its file name
// and its bytes.
struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    size_t size;
};

}  // namespace plat
