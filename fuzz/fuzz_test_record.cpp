#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/MyBinFile.h"
#include "fuzz/FuzzRoot.h"
#include "testrecord/StoreIo.h"
#include "testrecord/TestData.h"
#include "testrecord/TestRecord.h"

// Input: a test record as a test file holds it after its version word. A record that reads is
// taken whole and saves again as a record that reads back to the same bytes; one that does not
// read leaves the held test exactly as it was.

namespace {

using fuzz::FuzzRoot;
using fuzz::Require;

constexpr const wchar_t* kIn = L"\\SDCard\\in.dat";
constexpr const wchar_t* kOut = L"\\SDCard\\out.bin";

bool Read(CTestData& test, const wchar_t* path) {
    return test.Load([path](CTestData& fresh) {
        CMyBinFile file;
        return file.OpenRead(path, nullptr) &&
               RunGuarded([&] { ReadTestRecordFrom(file, TestRecordPartsOf(fresh), false); });
    });
}

std::string Written(const FuzzRoot& root, CTestData& test) {
    CMyBinFile file;
    Require(file.OpenWrite(kOut, nullptr));
    Require(RunGuarded([&] {
        WriteTestRecordTo(file, TestRecordPartsOf(test), false);
        file.Close();
    }));
    return root.Get("card/out.bin");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-test-record");
    static CTestData held;
    static const std::string heldBytes = [] {
        held.m_tCreated = 1;
        held.GetDutData().SetSerialNumber(L"held");
        return Written(root, held);
    }();

    root.Put("card/in.dat", std::string_view(reinterpret_cast<const char*>(data), size));
    CTestData test;
    if (!Read(test, kIn)) {
        Require(!Read(held, kIn));
        Require(Written(root, held) == heldBytes);
        return 0;
    }
    const std::string once = Written(root, test);
    root.Put("card/in.dat", once);
    CTestData again;
    Require(Read(again, kIn));
    Require(Written(root, again) == once);
    return 0;
}
