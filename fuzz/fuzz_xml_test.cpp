#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/MyBinFile.h"
#include "foundation/XmlRead.h"
#include "fuzz/FuzzRoot.h"
#include "fuzz/TestRecordFuzz.h"
#include "testrecord/StoreIo.h"
#include "testrecord/TestData.h"
#include "testrecord/TestRecord.h"

// Input: an XML test of an older instrument, as it comes from a storage card or a USB stick. A
// document that loads imports into a whole test that saves as a record reading back to the same
// bytes, and as a template it leaves the results of the test it is read into untouched.

namespace {

using fuzz::FuzzRoot;
using fuzz::ReadRecord;
using fuzz::Require;
using fuzz::WrittenBy;
using fuzz::WrittenRecord;

std::string WrittenResults(const FuzzRoot& root, CTestData& test) {
    return WrittenBy(
        root, [&test](CMyBinFile& file) { WriteResultSectionsTo(file, TestStoresOf(test)); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-xml-test");
    Require(XmlInit());
    if (!g_pXmlDoc->LoadBytes(std::string_view(reinterpret_cast<const char*>(data), size))) {
        XmlUninit();
        return 0;
    }
    const XmlNode top = g_pXmlDoc->GetDocumentElement();
    CTestData test;
    (void)ReadTestXmlFrom(top, TestRecordPartsOf(test), XmlTestMode::Test);

    CTestData held;
    held.GetMeasData<APP_RES>().GetRecord(0).m_time = 1;
    held.GetMeasData<APP_SCI>().GetRecord(0).Time = 1;
    const std::string heldResults = WrittenResults(root, held);
    (void)ReadTestXmlFrom(top, TestRecordPartsOf(held), XmlTestMode::Template);
    XmlUninit();
    Require(WrittenResults(root, held) == heldResults);

    const std::string once = WrittenRecord(root, test);
    root.Put("card/in.dat", once);
    CTestData again;
    Require(ReadRecord(again, L"\\SDCard\\in.dat"));
    Require(WrittenRecord(root, again) == once);
    return 0;
}
