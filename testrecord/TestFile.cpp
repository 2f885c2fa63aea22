/*
 * Opens a test file, checks its head and reads the record into a held test, naming the fault after
 * the step that failed. The steps share one stream position, so the head has to be read before the
 * record.
 */
#include "testrecord/TestFile.h"

#include <utility>

#include "foundation/MyBinFile.h"
#include "testrecord/StoreIo.h"
#include "testrecord/TestData.h"
#include "testrecord/TestRecord.h"

std::wstring StripHistoryPrefix(std::wstring_view historyName) {
    const size_t sign = historyName.find(HISTORY_NAME_SEPARATOR);
    // Only the first separator counts: "12§A§B" gives "A§B".
    return std::wstring(sign == std::wstring_view::npos ? historyName
                                                        : historyName.substr(sign + 1));
}

void ReadTestFileHead(CMyBinFile& file, TestFraming framing, std::wstring* name) {
    if (framing == TestFraming::AutomaticSave) {
        // The name is read even when the caller wants none, to bring the stream to the version
        // behind it.
        std::wstring stored;
        file.ReadString(stored);
        if (name != nullptr) {
            *name = std::move(stored);
        }
    }
    if (file.ReadWord() != TEST_ARCHIVE_VERSION) {
        throw BINFILE_ERR_END_OF_DATA;
    }
}

TestFileRead ReadTestFile(std::wstring_view path, TestFraming framing, CTestData& test) {
    TestFileRead result;
    CMyBinFile file;
    if (!file.OpenReadWithMessage(path, &result.cause)) {
        result.fault = TestFileFault::Unreadable;
        return result;
    }
    std::wstring name;
    if (!RunGuarded([&] { ReadTestFileHead(file, framing, &name); })) {
        result.fault = TestFileFault::NotATest;
        result.cause = L"no test record in it";
        return result;
    }
    std::vector<std::wstring> replaced;
    const bool read = test.Load([&](CTestData& fresh) {
        // RunGuarded's result becomes Load's, so a record that fails half-way stays in the fresh
        // test and is dropped with it.
        return RunGuarded(
            [&] { replaced = ReadTestRecordFrom(file, TestRecordPartsOf(fresh), false); });
    });
    if (!read) {
        result.fault = TestFileFault::Damaged;
        result.cause = L"no whole test in it";
        return result;
    }
    result.name = std::move(name);
    result.replaced = std::move(replaced);
    return result;
}
