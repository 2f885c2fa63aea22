#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/Files.h"

namespace plat::test {

// A fresh folder of its own, "<name>-XXXXXX" under the test temporary folder (or under `parent`),
// removed with everything in it at the end: two runs of the tests at once never share one.
class TempFolder {
public:
    explicit TempFolder(std::string_view name = "testset",
                        const std::filesystem::path& parent = ::testing::TempDir()) {
        std::string pattern = (parent / (std::string(name) + "-XXXXXX")).string();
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

}  // namespace plat::test
