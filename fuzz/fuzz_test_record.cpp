#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzRoot.h"
#include "fuzz/TestRecordFuzz.h"
#include "testrecord/TestData.h"

// Input: a test record as a test file holds it after its version word. A record that reads is
// taken whole and saves again as a record that reads back to the same bytes; one that does not
// read leaves the held test exactly as it was.

namespace {

using fuzz::FuzzRoot;
using fuzz::ReadRecord;
using fuzz::Require;
using fuzz::WrittenRecord;

constexpr const wchar_t* kIn = L"\\SDCard\\in.dat";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-test-record");
    static CTestData held;
    static const std::string heldBytes = [] {
        held.m_tCreated = 1;
        held.GetDutData().SetSerialNumber(L"held");
        return WrittenRecord(root, held);
    }();

    root.Put("card/in.dat", std::string_view(reinterpret_cast<const char*>(data), size));
    CTestData test;
    if (!ReadRecord(test, kIn)) {
        Require(!ReadRecord(held, kIn));
        Require(WrittenRecord(root, held) == heldBytes);
        return 0;
    }
    const std::string once = WrittenRecord(root, test);
    root.Put("card/in.dat", once);
    CTestData again;
    Require(ReadRecord(again, kIn));
    Require(WrittenRecord(root, again) == once);
    return 0;
}
