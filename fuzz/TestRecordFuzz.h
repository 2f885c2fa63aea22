#pragma once

#include <string>

#include "foundation/MyBinFile.h"
#include "fuzz/FuzzRoot.h"
#include "testrecord/TestData.h"
#include "testrecord/TestRecord.h"

// Test records written and read by the fuzz targets that end in a whole test: the written bytes
// go to one file, "out.bin" on the storage card, and come back from it.
namespace fuzz {

inline constexpr const wchar_t* kRecordOut = L"\\SDCard\\out.bin";

// The bytes `write` puts into the file.
template <class Write>
std::string WrittenBy(const FuzzRoot& root, Write write) {
    CMyBinFile file;
    Require(file.OpenWrite(kRecordOut, nullptr));
    Require(RunGuarded([&] {
        write(file);
        file.Close();
    }));
    return root.Get("card/out.bin");
}

inline std::string WrittenRecord(const FuzzRoot& root, CTestData& test) {
    return WrittenBy(root, [&test](CMyBinFile& file) {
        WriteTestRecordTo(file, TestRecordPartsOf(test), false);
    });
}

// The record in the file at `path`, taken by the test whole or not at all.
inline bool ReadRecord(CTestData& test, const wchar_t* path) {
    return test.Load([path](CTestData& fresh) {
        CMyBinFile file;
        return file.OpenRead(path, nullptr) &&
               RunGuarded([&] { ReadTestRecordFrom(file, TestRecordPartsOf(fresh), false); });
    });
}

}  // namespace fuzz
