/*
 * Maps device paths to host paths beneath one root folder and gets that root ready for use.
 * Resolve splits a path into components, looks the first up in a fixed mount table and then walks
 * down the disk, taking the spelling it finds at each level. CreateDeviceFolders builds on Resolve
 * and adds a check that the device's folder is there. The root path is the only state an object
 * keeps, so results follow the disk as it is at the time of the call.
 */
#include "platform/base/DataRoot.h"

#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/NoCase.h"
#include "platform/base/TextCodec.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramFolder = "program";
constexpr const char* kCardFolder = "card";
constexpr const char* kUsbFolder = "usb";
constexpr const char* kFlashFolder = "flash";
constexpr const char* kRegistryFile = "registry.txt";

struct Mount {
    std::wstring_view device;
    const char* folder;
};

// Two names share one folder, so "\SDCard\a.txt" and "\Storage Card\a.txt" both lead to
// card/a.txt.
constexpr Mount kMounts[] = {
    {L"Program", kProgramFolder}, {L"SDCard", kCardFolder},   {L"Storage Card", kCardFolder},
    {L"Hard Disk", kUsbFolder},   {L"FFSDISK", kFlashFolder},
};

const char* FindMount(std::wstring_view device) {
    for (const Mount& mount : kMounts) {
        if (EqualsNoCase(mount.device, device)) {
            return mount.folder;
        }
    }
    return nullptr;
}

// The views point into the caller's text, which must outlive them. "\Storage Card\\x.dat" gives
// "Storage Card" and "x.dat".
std::vector<std::wstring_view> SplitComponents(std::wstring_view path) {
    std::vector<std::wstring_view> components;
    while (!path.empty()) {
        const size_t end = path.find_first_of(L"\\/");
        const std::wstring_view component = path.substr(0, end);
        if (!component.empty()) {
            components.push_back(component);
        }
        // The last component has no separator after it; npos + 1 would wrap to 0, remove nothing
        // and loop forever.
        path.remove_prefix(end == std::wstring_view::npos ? path.size() : end + 1);
    }
    return components;
}

// The on-disk spelling of `name` inside `folder`, or nothing when the folder has no such entry
// (or is not there).
std::optional<std::string> SpellingOnDisk(const fs::path& folder, std::wstring_view name) {
    std::string exact = EncodeUtf8(name);
    struct stat st {};
    // lstat lets a symbolic link with no target count as an entry, and a hit spares the scan of
    // the folder.
    if (lstat((folder / exact).c_str(), &st) == 0) {
        return exact;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) {
        return std::nullopt;
    }
    std::optional<std::string> best;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view candidate = entry->d_name;
        // readdir gives no fixed order, so the smallest name is kept: for "data" with "Data" and
        // "DATA" on disk, "DATA" wins.
        if (EqualsNoCase(DecodeUtf8(candidate), name) && (!best || candidate < *best)) {
            best = std::string(candidate);
        }
    }
    return best;
}

Error BadPath(std::wstring_view devicePath, std::string_view why) {
    return Error{EINVAL, "device path '" + EncodeUtf8(devicePath) + "': " + std::string(why)};
}

DataRoot& DefaultDataRoot() {
    static DataRoot root{"./data"};
    return root;
}

}  // namespace

DataRoot::DataRoot(fs::path root) : m_root(std::move(root)) {}

Status DataRoot::Prepare() const {
    for (const char* folder : {kProgramFolder, kCardFolder, kFlashFolder}) {
        if (Status status = CreateFolders(m_root / folder); !status) {
            return status;
        }
    }
    (void)RemoveStaleTemporaries(m_root);
    return {};
}

fs::path DataRoot::ProgramFolder() const {
    return m_root / kProgramFolder;
}

fs::path DataRoot::RegistryFile() const {
    return m_root / kRegistryFile;
}

std::wstring DataRoot::ProgramDevicePath() const {
    return L"\\Program\\testset.exe";
}

Result<fs::path> DataRoot::Resolve(std::wstring_view devicePath) const {
    if (devicePath.empty()) {
        return BadPath(devicePath, "empty");
    }
    // The system calls take C strings and would stop at the NUL, reaching a different path from
    // the one checked here.
    if (devicePath.find(L'\0') != std::wstring_view::npos) {
        return BadPath(devicePath, "contains a NUL character");
    }
    const std::vector<std::wstring_view> components = SplitComponents(devicePath);
    for (std::wstring_view component : components) {
        if (component == L"." || component == L"..") {
            return BadPath(devicePath, "'.' and '..' are not allowed");
        }
    }
    fs::path host = m_root;
    size_t next = 0;
    if (!components.empty()) {
        if (const char* folder = FindMount(components.front())) {
            host /= folder;
            next = 1;
        }
    }
    // Below a missing level nothing can exist, so the lookups stop there. With only card/Test on
    // disk, "\SDCard\TEST\New\x.dat" becomes card/Test/New/x.dat.
    bool onDisk = true;
    for (; next < components.size(); ++next) {
        std::optional<std::string> spelling;
        if (onDisk) {
            spelling = SpellingOnDisk(host, components[next]);
            onDisk = spelling.has_value();
        }
        host /= spelling ? *spelling : EncodeUtf8(components[next]);
    }
    return host;
}

Status DataRoot::CreateDeviceFolders(std::wstring_view devicePath) const {
    Result<fs::path> host = Resolve(devicePath);
    if (!host) {
        return host.error();
    }
    const std::vector<std::wstring_view> components = SplitComponents(devicePath);
    // A path such as "\" resolves to the root and has no components, so front() must not be called
    // on it.
    const char* device = components.empty() ? nullptr : FindMount(components.front());
    // This has to come before CreateFolders, which would otherwise make the device's folder as a
    // missing parent.
    if (device != nullptr && !IsFolder(m_root / device)) {
        return Error{ENODEV, "create folder '" + host->string() +
                                 "': " + EncodeUtf8(components.front()) + " is not there"};
    }
    return plat::CreateFolders(*host);
}

DataRoot& TheDataRoot() {
    DataRoot* installed = DataRootScope::Current();
    return installed != nullptr ? *installed : DefaultDataRoot();
}

}  // namespace plat
