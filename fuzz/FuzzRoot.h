#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/Files.h"
#include "testkit/TempFolder.h"

namespace fuzz {

// A finding: name the check that failed and abort, so libFuzzer keeps the input.
inline void Require(bool condition, const char* file = __builtin_FILE(),
                    int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s:%d\n", file, line);
        std::abort();
    }
}

// A data root in a folder of its own for the whole run (a target keeps it in a static),
// installed as the process's data root and removed at exit. Each input replaces one file under
// it. It lies in shared memory where the machine has it, so that the sync of every file the
// program writes does not make the run a test of the disk.
class FuzzRoot {
public:
    explicit FuzzRoot(std::string_view name) : m_root(name, testkit::TempPlace::Memory) {
        Require(m_root.Prepared().ok());
    }
    FuzzRoot(const FuzzRoot&) = delete;
    FuzzRoot& operator=(const FuzzRoot&) = delete;

    // `relative` is below the root folder, e.g. "program/config.ini"; a new file replaces the
    // old one.
    void Put(const std::filesystem::path& relative, std::string_view bytes) const {
        Require(plat::WriteFileAtomic(m_root / relative, bytes).ok());
    }

    // The folder below the root made anew, empty.
    void Renew(const std::filesystem::path& relative) const {
        Require(m_root.Folder().Renew(relative).ok());
    }

    // Empty when the file is not there.
    std::string Get(const std::filesystem::path& relative) const {
        plat::Result<std::string> bytes = plat::ReadFile(m_root / relative);
        return bytes ? std::move(bytes.value()) : std::string();
    }

private:
    testkit::TempDataRoot m_root;
};

}  // namespace fuzz
