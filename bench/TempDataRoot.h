#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"

namespace bench {

// A data root in a fresh temporary folder, installed as the process's data root for the
// lifetime of the object and removed with everything in it at the end.
class TempDataRoot {
public:
    TempDataRoot() = default;
    ~TempDataRoot() {
        if (!m_folder.empty()) {
            (void)plat::RemoveTree(m_folder);
        }
    }
    TempDataRoot(const TempDataRoot&) = delete;
    TempDataRoot& operator=(const TempDataRoot&) = delete;

    // False when the folder could not be made.
    [[nodiscard]] bool IsReady() const { return m_bReady; }
    [[nodiscard]] const std::filesystem::path& Folder() const { return m_folder; }

private:
    static std::filesystem::path MakeFolder() {
        std::string pattern = std::filesystem::temp_directory_path() / "bench-data-XXXXXX";
        return mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern)
                                                  : std::filesystem::path();
    }

    std::filesystem::path m_folder = MakeFolder();
    plat::DataRoot m_root{m_folder};
    bool m_bReady = !m_folder.empty() && static_cast<bool>(m_root.Prepare());
    plat::DataRootScope m_scope{m_root};
};

}  // namespace bench
