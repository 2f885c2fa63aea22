#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"

namespace fuzz {

// A finding: abort, so libFuzzer keeps the input.
inline void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A data root in a folder of its own for the whole run, installed as the process's data root and
// removed at exit. Each input replaces one file under it.
//
// Every file the program writes is synced before it replaces the old one. On a disk that sync
// takes milliseconds and a fuzz run would test the disk; so the root lies in shared memory where
// the machine has it (a sync there costs nothing), else in TMPDIR or /tmp.
class FuzzRoot {
public:
    explicit FuzzRoot(std::string_view name) {
        std::string pattern = TempFolder() + "/" + std::string(name) + "-XXXXXX";
        Require(mkdtemp(pattern.data()) != nullptr);
        m_folder = pattern;
        m_root.emplace(m_folder);
        Require(m_root->Prepare().ok());
        m_scope.emplace(*m_root);
    }
    ~FuzzRoot() {
        m_scope.reset();
        (void)plat::RemoveTree(m_folder);
    }
    FuzzRoot(const FuzzRoot&) = delete;
    FuzzRoot& operator=(const FuzzRoot&) = delete;

    // `relative` is below the root folder, e.g. "program/config.ini"; a new file replaces the
    // old one.
    void Put(const std::filesystem::path& relative, std::string_view bytes) const {
        Require(plat::WriteFileAtomic(m_folder / relative, bytes).ok());
    }

    // The folder below the root made anew, empty.
    void Renew(const std::filesystem::path& relative) const {
        Require(plat::RemoveTree(m_folder / relative).ok());
        Require(plat::CreateFolders(m_folder / relative).ok());
    }

    // Empty when the file is not there.
    std::string Get(const std::filesystem::path& relative) const {
        plat::Result<std::string> bytes = plat::ReadFile(m_folder / relative);
        return bytes ? std::move(bytes.value()) : std::string();
    }

private:
    static std::string TempFolder() {
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) {
            return "/dev/shm";
        }
        const char* tmp = std::getenv("TMPDIR");
        return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    }

    std::filesystem::path m_folder;
    std::optional<plat::DataRoot> m_root;
    std::optional<plat::DataRootScope> m_scope;
};

}  // namespace fuzz
