#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/MyBinFile.h"
#include "fuzz/FuzzRoot.h"
#include "testrecord/DutData.h"
#include "testrecord/MeasDataTC.h"
#include "testrecord/SetupData.h"

// Input: a tap-changer block of a test file. It either loads or leaves the store exactly as it
// was; what loads must write and load again to the same bytes, and every text of every record
// must be computable. Curve files lie beside ".dat" names only, so the written round uses
// another ending and stays in the block. Writing syncs the disk, so only inputs whose size is a
// multiple of 8 take the written round.

namespace {

using fuzz::FuzzRoot;
using fuzz::Require;

bool ReadBlock(CMeasDataTC& store, const wchar_t* path) {
    CMyBinFile file;
    Require(file.OpenRead(path, nullptr));
    return store.Load(file);
}

std::string WriteBlock(const FuzzRoot& root, CMeasDataTC& store) {
    CMyBinFile file;
    Require(file.OpenWrite(L"\\SDCard\\out.blk", nullptr));
    Require(store.Store(file));
    file.Close();
    return root.Get("card/out.blk");
}

void UseEverything(const CMeasDataTC& store) {
    std::vector<std::wstring> lines;
    store.ExportCsv(lines);
    const int n = store.GetCount();
    for (int i = 0; i < n; ++i) {
        const CTCRecord& r = store.GetRecord(i);
        for (int p = 0; p <= TC_PHASES; ++p) {
            (void)store.FormatFallTime(r, false, p);
            (void)store.FormatCorrResistanceBefore(r, p, 1);
            (void)store.FormatCorrResistanceAfter(r, p, 2);
            (void)store.FormatTemperature(r, false, p);
            (void)store.GetCurvePointCount(i, static_cast<unsigned>(p));
        }
    }
    (void)store.CountTransitions(0, true, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-tc-store");
    static const CDutData dut;
    static CSetupData setup;
    setup.SetTempCorrection(size % 2 == 0 ? 1 : 0);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    root.Put("card/in.dat", bytes);

    CMeasDataTC store{CStoreContext{dut, setup}};
    store.StartPending(0, 1, 2, 0, L"a", L"b", L"c", 1.0f);
    store.StampTime();
    Require(store.Evaluate(nullptr, false));
    const bool roundTrip = size % 8 == 0;
    const std::string before = roundTrip ? WriteBlock(root, store) : std::string();
    if (ReadBlock(store, L"\\SDCard\\in.dat")) {
        UseEverything(store);
        if (roundTrip) {
            const std::string written = WriteBlock(root, store);
            CMeasDataTC again{CStoreContext{dut, setup}};
            Require(ReadBlock(again, L"\\SDCard\\out.blk"));
            Require(WriteBlock(root, again) == written);
        }
    } else {
        Require(store.GetCount() == 1 && store.GetRecord(0).description[2] == L"c");
        Require(!roundTrip || WriteBlock(root, store) == before);
    }
    return 0;
}
