#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "editors/files/DeviceFiles.h"
#include "editors/files/FileMgr.h"
#include "platform/ui/testing/TestDriver.h"
#include "testkit/SavedRecord.h"
#include "testrecord/TestData.h"
#include "tests/program/TestProgram.h"

// What `read` takes of the test file the automatic save wrote, loaded into a test of its own on
// the program's thread; T{} when the file does not load.
template <class T, class Read>
T ReadAutoSavedTest(ui::TestDriver& d, Read read) {
    const std::wstring path = d.Read<std::wstring>([] { return theFileMgr->GetTestRecPath(); });
    return d.Read<T>([&] {
        CTestData held;
        const bool loaded = testkit::ReadAutoSavedRecord(held, path);
        return loaded ? read(held) : T{};
    });
}

namespace program_test {

// A program that starts on a copy of the data root `before`, as the instrument starts again
// after it was switched off: its start keeps the last automatic save in the History folder.
inline TestProgram::Options StartedAgainOn(std::string_view scenario,
                                           const std::filesystem::path& before) {
    return {.scenario = scenario, .prepare = [before](const std::filesystem::path& root) {
                std::filesystem::copy(before, root,
                                      std::filesystem::copy_options::recursive |
                                          std::filesystem::copy_options::overwrite_existing);
            }};
}

// The names of the files the History folder keeps, sorted.
inline std::vector<std::wstring> HistoryFiles(ui::TestDriver& d) {
    std::vector<std::wstring> names = d.Read<std::vector<std::wstring>>(
        [] { return ListDeviceFiles(theFileMgr->GetHistoryFolder(), L"*"); });
    std::sort(names.begin(), names.end());
    return names;
}

// The History folder's test file `name` opened as File > Load opens it: into the live test, and
// the windows told.
inline bool LoadFromHistory(ui::TestDriver& d, const std::wstring& name) {
    if (!name.ends_with(kDatExtension)) {
        return false;
    }
    const std::wstring stem = name.substr(0, name.size() - kDatExtension.size());
    return d.Read<bool>([&] { return theFileMgr->OpenStoredTest(stem, true); });
}

}  // namespace program_test
