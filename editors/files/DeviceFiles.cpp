/*
 * Turns device paths into host paths and runs file operations on them, giving every failure back
 * as an empty result or false. Listing, deleting, moving and copying go through HostPath first, so
 * no operation starts until each path it needs has resolved. The last two functions look at names
 * alone and touch no file: IsCurveFileOf compares the stem that CurveFileStem cuts out, so both
 * follow one rule for what a curve file name is.
 */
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
    const std::optional<std::wstring_view> own = CurveFileStem(file);
    return own && plat::EqualsNoCase(*own, stem);
}

std::optional<std::wstring_view> CurveFileStem(std::wstring_view file) {
    // The length test comes first so that the subtraction cannot wrap below zero; it also turns
    // away a name that is nothing but the extension.
    if (file.size() <= kCurveExtension.size() ||
        !plat::EqualsNoCase(file.substr(file.size() - kCurveExtension.size()), kCurveExtension)) {
        return std::nullopt;
    }
    const std::wstring_view name = file.substr(0, file.size() - kCurveExtension.size());
    const size_t mark = name.find_last_of(L'_');
    // "A_B_12.mat" is cut at its last underscore and gives "A_B", while "A_.mat" and "A_1x.mat"
    // give nothing. The result is a view into the caller's text and must not outlive it.
    if (mark == std::wstring_view::npos || mark + 1 == name.size() ||
        name.find_first_not_of(L"0123456789", mark + 1) != std::wstring_view::npos) {
        return std::nullopt;
    }
    return name.substr(0, mark);
}
