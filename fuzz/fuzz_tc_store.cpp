/*
 * Seeds a store with one known record, then lets the input try to replace it. If the block is
 * taken, the texts and curve counts of its records are computed; if it is refused, the seeded
 * record must still be there.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/MyBinFile.h"
#include "fuzz/FuzzRoot.h"
#include "fuzz/StoreReadersFuzz.h"
#include "testrecord/DutData.h"
#include "testrecord/MeasDataTC.h"
#include "testrecord/SetupData.h"

// Input: a tap-changer block of a test file (FuzzBlock); every text of every record it takes
// must be computable.

namespace {

using fuzz::FuzzRoot;
using fuzz::Require;

void UseEverything(const CMeasDataTC& store) {
    std::vector<std::wstring> lines;
    store.ExportCsv(lines);
    const int n = store.GetCount();
    for (int i = 0; i < n; ++i) {
        const CTCRecord& r = store.GetRecord(i);
        // Runs one past the last phase index on purpose, so the calls below must also cope with p
        // == TC_PHASES.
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
    // The setup outlives the call, so this is set every time: a 10-byte input gives 1, an 11-byte
    // input 0.
    setup.SetTempCorrection(size % 2 == 0 ? 1 : 0);
    const auto make = [] { return CMeasDataTC{CStoreContext{dut, setup}}; };

    CMeasDataTC store = make();
    // Evaluate must succeed here, or there would be no record to compare with after a refused
    // block.
    store.StartPending(0, 1, 2, 0, L"a", L"b", L"c", 1.0f);
    store.StampTime();
    Require(store.Evaluate(nullptr, false));
    if (fuzz::FuzzBlock(root, std::string_view(reinterpret_cast<const char*>(data), size), store,
                        make)) {
        UseEverything(store);
    } else {
        Require(store.GetCount() == 1 && store.GetRecord(0).description[2] == L"c");
    }
    return 0;
}
