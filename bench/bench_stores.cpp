/*
 * Fills one result store to its capacity and times how fast it goes to a file and comes back. Each
 * STORE_BENCH line makes and registers a function that calls BM_Store, which sets up a temporary
 * data root, builds the store, writes the file once untimed and then repeats either the write or
 * the read. A failed step aborts the program.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <type_traits>

#include "foundation/MyBinFile.h"
#include "testkit/FullTest.h"
#include "testkit/TempFolder.h"
#include "testrecord/DutData.h"
#include "testrecord/MeasDataDem.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/MeasDataMB.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/MeasDataRis.h"
#include "testrecord/MeasDataSCI.h"
#include "testrecord/MeasDataTC.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/MeasDataVGD.h"
#include "testrecord/SetupData.h"

// Writing and reading back one full result store's block of a test file, store by store. The
// write includes the close, which syncs the card.

namespace {

constexpr const wchar_t* kPath = L"\\SDCard\\x.dat";

// A store that cannot be written or read back measures nothing.
void Require(bool condition) {
    if (!condition) {
        // Unlike assert, this stays in a build with NDEBUG, where the file calls passed as the
        // condition would otherwise vanish.
        std::abort();
    }
}

struct Context {
    CDutData dut;
    CSetupData setup;
    // Built from the two members above, so it must stay declared below them.
    CStoreContext store{dut, setup};
};

// The stores of a test's definition take its context; the others only the status.
template <class Store>
Store Make(const CStoreContext& context) {
    // The branch not taken is discarded at compile time, so a store lacking the two-argument
    // constructor still compiles.
    if constexpr (std::is_constructible_v<Store, const CStoreContext&, CMeasStatus*>) {
        return Store(context, nullptr);
    } else {
        return Store(nullptr);
    }
}

template <class Store>
void BM_Store(benchmark::State& state, int capacity) {
    const testkit::TempDataRoot root{"bench-data"};
    Require(root.Prepared().ok());
    Context context;
    Store store = Make<Store>(context.store);
    full_test::Fill(store, capacity);
    // The argument is printed as "read": 0 times the write, 1 the read.
    const bool write = state.range(0) == 0;
    {
        // Gives the read runs a file to open before the first timed pass.
        CMyBinFile file;
        Require(file.OpenWrite(kPath, nullptr) && store.Store(file));
        file.Close();
    }
    for (auto _ : state) {
        CMyBinFile file;
        if (write) {
            Require(file.OpenWrite(kPath, nullptr) && store.Store(file));
        } else {
            Require(file.OpenRead(kPath, nullptr) && store.Load(file));
        }
        file.Close();
    }
    const auto bytes = static_cast<double>(std::filesystem::file_size(root / "card/x.dat"));
    state.counters["records"] = store.GetCount();
    state.counters["block_bytes"] = bytes;
    // One pass moves the whole file: 1000 passes over 4096 bytes count as 4,096,000.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetLabel(write ? "write" : "read");
}

#define STORE_BENCH(Store, capacity)           \
    void BM_##Store(benchmark::State& state) { \
        BM_Store<Store>(state, capacity);      \
    }                                          \
    BENCHMARK(BM_##Store)->ArgName("read")->Arg(0)->Arg(1)

STORE_BENCH(CMeasDataRes, RES_CAPACITY);
STORE_BENCH(CMeasDataHR, HR_SERIES);
STORE_BENCH(CMeasDataDem, DEM_CAPACITY);
STORE_BENCH(CMeasDataRis, RIS_DATA_SETS);
STORE_BENCH(CMeasDataMB, MB_RECORD_COUNT);
STORE_BENCH(CMeasDataSCI, SCI_RECORD_COUNT);
STORE_BENCH(CMeasDataTR, TR_RECORD_COUNT);
STORE_BENCH(CMeasDataTC, TC_CAPACITY);
STORE_BENCH(CMeasDataVGD, VGD_RECORDS);

}  // namespace
