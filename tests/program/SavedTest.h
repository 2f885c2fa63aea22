#pragma once

#include <string>

#include "editors/files/FileMgr.h"
#include "foundation/MyBinFile.h"
#include "platform/ui/testing/TestDriver.h"
#include "testrecord/StoreIo.h"
#include "testrecord/TestData.h"
#include "testrecord/TestRecord.h"

// What `read` takes of the test file the automatic save wrote, loaded into a test of its own on
// the program's thread; T{} when the file does not load.
template <class T, class Read>
T ReadAutoSavedTest(ui::TestDriver& d, Read read) {
    const std::wstring path = d.Read<std::wstring>([] { return theFileMgr->GetTestRecPath(); });
    return d.Read<T>([&] {
        CTestData held;
        const bool loaded = held.Load([&](CTestData& fresh) {
            CMyBinFile file;
            std::wstring name;
            return file.OpenRead(path, nullptr) && RunGuarded([&] {
                       file.ReadString(name);
                       (void)file.ReadWord();
                       ReadTestRecordFrom(file, TestRecordPartsOf(fresh), false);
                   });
        });
        return loaded ? read(held) : T{};
    });
}
