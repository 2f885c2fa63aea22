#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/base/Files.h"

namespace plat::test {

// A fresh folder under the test temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = ::testing::TempDir() + "plat-files-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
        }
        m_path = pattern;
    }
    ~TempFolder() { (void)RemoveTree(m_path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return m_path / name;
    }

private:
    std::filesystem::path m_path;
};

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
