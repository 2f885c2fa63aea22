#pragma once

#include <string>

#include "editors/files/FileMgr.h"
#include "platform/ui/testing/TestDriver.h"
#include "testkit/SavedRecord.h"
#include "testrecord/TestData.h"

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
