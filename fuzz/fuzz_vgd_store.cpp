#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/MyBinFile.h"
#include "foundation/XmlRead.h"
#include "fuzz/FuzzRoot.h"
#include "testrecord/DutData.h"
#include "testrecord/MeasDataVGD.h"
#include "testrecord/SetupData.h"

// Input: a vector-group block of a test file, or an older XML test. The block either loads or
// leaves the store exactly as it was; what loads must write and load again to the same bytes,
// and every text of every record must be computable. Writing syncs the disk, so only inputs
// whose size is a multiple of 8 take the written round. The input is also offered to the XML
// import, and its bytes as phase shifts to the clock number.

namespace {

using fuzz::FuzzRoot;
using fuzz::Require;

bool ReadBlock(CMeasDataVGD& store, const wchar_t* path) {
    CMyBinFile file;
    Require(file.OpenRead(path, nullptr));
    return store.Load(file);
}

std::string WriteBlock(const FuzzRoot& root, const CMeasDataVGD& store) {
    CMyBinFile file;
    Require(file.OpenWrite(L"\\SDCard\\out.dat", nullptr));
    Require(store.Store(file));
    file.Close();
    return root.Get("card/out.dat");
}

void UseEverything(const CMeasDataVGD& store) {
    std::vector<std::wstring> lines;
    store.ExportCsv(lines);
    for (int i = 0; i < store.GetCount(); ++i) {
        (void)store.CountRecordCandidates(i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-vgd-store");
    static const CDutData dut;
    static CSetupData setup;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    root.Put("card/in.dat", bytes);

    CMeasDataVGD store{CStoreContext{dut, setup}};
    store.StampTime();
    Require(store.AddRecord(nullptr));
    const bool roundTrip = size % 8 == 0;
    const std::string before = roundTrip ? WriteBlock(root, store) : std::string();
    if (ReadBlock(store, L"\\SDCard\\in.dat")) {
        UseEverything(store);
        if (roundTrip) {
            const std::string written = WriteBlock(root, store);
            CMeasDataVGD again{CStoreContext{dut, setup}};
            Require(ReadBlock(again, L"\\SDCard\\out.dat"));
            Require(WriteBlock(root, again) == written);
        }
    } else {
        Require(store.GetCount() == 1);
        Require(!roundTrip || WriteBlock(root, store) == before);
    }

    if (size >= 16) {
        std::array<float, 4> values;
        std::memcpy(values.data(), data, sizeof values);
        setup.SetPhaseAngleThreshold(values[3]);
        store.SetMeasuredValues({values[0], values[1], values[2]}, true, false, 1.0f, 55.0f);
        const int clock = store.Evaluate();
        Require(clock >= 0 && clock <= VGD_CLOCK_ARBITRARY);
    }

    if (XmlInit()) {
        if (g_pXmlDoc->LoadBytes(bytes)) {
            store.ReadXml(g_pXmlDoc->GetDocumentElement());
            Require(store.GetCount() <= VGD_RECORDS);
            UseEverything(store);
        }
        XmlUninit();
    }
    return 0;
}
