#pragma once

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/Result.h"

// The temporary folders of the tests, the benchmarks and the fuzz targets.
namespace testkit {

// Where a temporary folder lies.
enum class TempPlace {
    // TMPDIR, else /tmp.
    Disk,
    // Shared memory where the machine has it, else as Disk. Every file the program writes is
    // synced before it replaces the old one; on a disk that sync takes milliseconds, in shared
    // memory it costs nothing, so a run that writes files by the thousand (a fuzz target) does
    // not time the disk.
    Memory,
};

// The folder that temporary folders in `place` are made in.
inline std::filesystem::path TempParent(TempPlace place) {
    if (place == TempPlace::Memory && access("/dev/shm", W_OK) == 0) {
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec)) {
            return "/dev/shm";
        }
    }
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// A fresh folder of its own, "<name>-XXXXXX" in `parent`, removed with everything in it when
// the object ends (a test that fails on the way removes it too): two runs at once never share
// one. A folder that cannot be made ends the process with the reason, as a temporary folder is
// what every user of this one needs before it can do anything at all.
class TempFolder {
public:
    explicit TempFolder(std::string_view name = "testset", TempPlace place = TempPlace::Disk)
        : TempFolder(name, TempParent(place)) {}
    TempFolder(std::string_view name, const std::filesystem::path& parent)
        : m_path(Make(parent / (std::string(name) + "-XXXXXX"))) {}
    ~TempFolder() { (void)plat::RemoveTree(m_path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return m_path / name;
    }

    // The folder `relative` below this one (this one itself when empty) made anew, empty.
    [[nodiscard]] plat::Status Renew(const std::filesystem::path& relative = {}) const {
        const std::filesystem::path folder = relative.empty() ? m_path : m_path / relative;
        if (plat::Status removed = plat::RemoveTree(folder); !removed) {
            return removed;
        }
        return plat::CreateFolders(folder);
    }

private:
    static std::filesystem::path Make(const std::filesystem::path& pattern) {
        std::string path = pattern.string();
        if (mkdtemp(path.data()) == nullptr) {
            const int error = errno;
            std::fprintf(stderr, "cannot create a temporary folder from %s: %s\n", path.c_str(),
                         strerror(error));
            std::abort();
        }
        return path;
    }

    std::filesystem::path m_path;
};

// A data root in a temporary folder of its own, prepared (program/, card/ and flash/ made) and
// installed as the process's data root for the lifetime of the object; the folder goes with
// it. A root that was not prepared says why in Prepared().
class TempDataRoot {
public:
    explicit TempDataRoot(std::string_view name = "data", TempPlace place = TempPlace::Disk)
        : m_folder(name, place) {}
    TempDataRoot(const TempDataRoot&) = delete;
    TempDataRoot& operator=(const TempDataRoot&) = delete;

    [[nodiscard]] const plat::Status& Prepared() const { return m_prepared; }
    [[nodiscard]] const plat::DataRoot& Root() const { return m_root; }
    [[nodiscard]] const TempFolder& Folder() const { return m_folder; }
    [[nodiscard]] const std::filesystem::path& Path() const { return m_folder.Path(); }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return m_folder / name;
    }

private:
    TempFolder m_folder;
    plat::DataRoot m_root{m_folder.Path()};
    plat::Status m_prepared = m_root.Prepare();
    plat::DataRootScope m_scope{m_root};
};

}  // namespace testkit
