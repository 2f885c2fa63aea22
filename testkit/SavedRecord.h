#pragma once

#include <string>
#include <string_view>

#include "foundation/MyBinFile.h"
#include "testrecord/StoreIo.h"
#include "testrecord/TestData.h"
#include "testrecord/TestRecord.h"

namespace testkit {

// The test in a file of the automatic save ("Test.rec": the test's name, the archive version,
// then the record) taken into `test` whole; false, and `test` as it was, when it does not read.
[[nodiscard]] inline bool ReadAutoSavedRecord(CTestData& test, std::wstring_view path) {
    return test.Load([path](CTestData& fresh) {
        CMyBinFile file;
        std::wstring name;
        return file.OpenRead(path, nullptr) && RunGuarded([&] {
                   file.ReadString(name);
                   (void)file.ReadWord();
                   ReadTestRecordFrom(file, TestRecordPartsOf(fresh), false);
               });
    });
}

}  // namespace testkit
