#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Files by device path ("\SDCard\Test\Trafo.dat"), as the file manager and the stored-test list
// handle them: folders separated by '\', resolved under the data root at each use, so that a
// storage card that comes or goes counts from the next call on. Failures are results, never
// exceptions; a path that does not resolve fails like a missing file.

inline constexpr wchar_t kPathSeparator = L'\\';
// Test files (the Test and History folders, the template), their legacy XML form, and the
// tap-changer curve files beside them ("<test>_<index>.mat").
inline constexpr std::wstring_view kDatExtension = L".dat";
inline constexpr std::wstring_view kXmlExtension = L".xml";
inline constexpr std::wstring_view kCurveExtension = L".mat";

[[nodiscard]] std::optional<std::filesystem::path> HostPath(std::wstring_view devicePath);
// The folder, '\' and the name.
[[nodiscard]] std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);
// The names of the files (not folders) of a folder that match the pattern, in the order the
// folder gives them; none when it cannot be read.
[[nodiscard]] std::vector<std::wstring> ListDeviceFiles(std::wstring_view folder,
                                                        std::wstring_view pattern);
bool DeleteDeviceFile(std::wstring_view path);
// Never onto a file that is there.
bool MoveDeviceFile(std::wstring_view from, std::wstring_view to);
// Onto a file that is there, too.
bool CopyDeviceFile(std::wstring_view from, std::wstring_view to);
// A tap-changer curve file of the test stored under `stem` (its name without ".dat"): the stem,
// "_", the record's index and ".mat", without regard to case. Another test whose name merely
// starts with the stem ("Trafo2_0.mat" for "Trafo") is not one.
[[nodiscard]] bool IsCurveFileOf(std::wstring_view file, std::wstring_view stem);
// The stem of the test whose tap-changer curve file this is (the name up to its last "_<index>"),
// none when the name is no curve file's.
[[nodiscard]] std::optional<std::wstring_view> CurveFileStem(std::wstring_view file);
