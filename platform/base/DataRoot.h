#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/Installed.h"
#include "platform/base/Result.h"

namespace plat {

// The one host folder that holds everything the board kept on its disks, and the mapping from
// the board's device paths ("\Storage Card\Test\x.dat") to host paths under it:
//   program/      "\Program" (the program file is "\Program\testset.exe")
//   card/         "\SDCard" and "\Storage Card"
//   usb/          "\Hard Disk", the USB stick: present only while the folder exists
//   flash/        "\FFSDISK", the board's flash disk
//   registry.txt  the registry store
// and anything else at the device root ("\Scope1.mat") directly under the root.
class DataRoot {
public:
    explicit DataRoot(std::filesystem::path root);

    // Creates the root, program/, card/ and flash/ where missing; usb/ only appears when a
    // stick is "inserted". Then deletes what saves cut short by a kill or a power cut left
    // anywhere under the root (RemoveStaleTemporaries), so that none pile up from start to start.
    Status Prepare() const;

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path ProgramFolder() const;
    std::filesystem::path RegistryFile() const;
    std::wstring ProgramDevicePath() const;

    // The host path of a device path. The board has no current folder, so every path starts at
    // the device root whether or not it begins with '\'; '/' separates like '\' and empty
    // components drop out. "." and ".." are refused (EINVAL) so that no path leaves the root.
    // The first component is looked up among the devices above; it and every further one are
    // matched without regard to case against what is on disk: the exact spelling if it exists,
    // else the case-insensitive match (the first in byte order should there be several), else
    // the spelling given, so that new files get the name the program chose.
    [[nodiscard]] Result<std::filesystem::path> Resolve(std::wstring_view devicePath) const;
    // The folder of a device path with every missing level below its device's own folder. The
    // device's folder itself is never made: a USB stick is there only while it is inserted, so
    // a folder on a stick that is not there fails (ENODEV).
    [[nodiscard]] Status CreateDeviceFolders(std::wstring_view devicePath) const;

private:
    std::filesystem::path m_root;
};

// The process-wide data root: the one a DataRootScope installed, else "./data".
DataRoot& TheDataRoot();

// Installs a data root for the lifetime of the scope (composition root, tests).
using DataRootScope = InstalledScope<DataRoot>;

}  // namespace plat
