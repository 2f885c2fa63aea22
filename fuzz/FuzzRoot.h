#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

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
class FuzzRoot {
public:
    explicit FuzzRoot(std::string_view name) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" +
                              std::string(name) + "-XXXXXX";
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

    // `relative` is below the root folder, e.g. "program/config.ini".
    void Put(const std::filesystem::path& relative, std::string_view bytes) const {
        // A new file each time: emptying the old one makes ext4 write it out at every close.
        const std::filesystem::path file = m_folder / relative;
        std::filesystem::remove(file);
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        Require(out.good());
    }

    std::string Get(const std::filesystem::path& relative) const {
        std::ifstream in(m_folder / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path m_folder;
    std::optional<plat::DataRoot> m_root;
    std::optional<plat::DataRootScope> m_scope;
};

}  // namespace fuzz
