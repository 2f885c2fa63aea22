#include "editors/files/DeviceFiles.h"

#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/NoCase.h"

std::optional<std::filesystem::path> HostPath(std::wstring_view devicePath) {
    auto host = plat::TheDataRoot().Resolve(devicePath);
    return host ? std::optional(*host) : std::nullopt;
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    path += kPathSeparator;
    path += name;
    return path;
}

std::vector<std::wstring> ListDeviceFiles(std::wstring_view folder, std::wstring_view pattern) {
    std::vector<std::wstring> names;
    const auto host = HostPath(folder);
    if (!host) {
        return names;
    }
    const auto entries = plat::ListFolder(*host, pattern);
    if (!entries) {
        return names;
    }
    for (const plat::FolderEntry& entry : *entries) {
        if (!entry.isFolder) {
            names.push_back(entry.name);
        }
    }
    return names;
}

bool DeleteDeviceFile(std::wstring_view path) {
    const auto host = HostPath(path);
    return host && plat::DeleteFile(*host).ok();
}

bool MoveDeviceFile(std::wstring_view from, std::wstring_view to) {
    const auto source = HostPath(from);
    const auto target = HostPath(to);
    return source && target && plat::MoveFile(*source, *target).ok();
}

bool CopyDeviceFile(std::wstring_view from, std::wstring_view to) {
    const auto source = HostPath(from);
    const auto target = HostPath(to);
    return source && target && plat::CopyFile(*source, *target, plat::Overwrite::Yes).ok();
}

bool IsCurveFileOf(std::wstring_view file, std::wstring_view stem) {
    const size_t fixed = stem.size() + 1 + kCurveExtension.size();
    if (file.size() <= fixed || !plat::EqualsNoCase(file.substr(0, stem.size()), stem) ||
        file[stem.size()] != L'_' ||
        !plat::EqualsNoCase(file.substr(file.size() - kCurveExtension.size()), kCurveExtension)) {
        return false;
    }
    const std::wstring_view index = file.substr(stem.size() + 1, file.size() - fixed);
    return index.find_first_not_of(L"0123456789") == std::wstring_view::npos;
}
