#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/base/Files.h"

namespace plat::test {

// Writes a file for a test's set-up, failing the test if that does not work.
inline void PutFile(const std::filesystem::path& file, std::string_view bytes) {
    ASSERT_TRUE(WriteFileAtomic(file, bytes)) << file;
}

// The file's bytes, or a marker that cannot be mistaken for any content a test writes.
inline std::string Content(const std::filesystem::path& file) {
    auto bytes = ReadFile(file);
    return bytes ? *bytes : "<unreadable: " + bytes.error().message + ">";
}

}  // namespace plat::test
