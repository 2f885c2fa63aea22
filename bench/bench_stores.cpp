#include <benchmark/benchmark.h>

#include <cstdint>
#include <type_traits>

#include "foundation/MyBinFile.h"
#include "fuzz/FuzzRoot.h"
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

struct Context {
    CDutData dut;
    CSetupData setup;
    CStoreContext store{dut, setup};
};

// Every slot used, each with a time of its own.
template <class Store>
void FillSlots(Store& store, int capacity) {
    for (int i = 0; i < capacity; ++i) {
        auto& r = store.GetRecord(i);
        if constexpr (requires { r.m_time; }) {
            r.m_time = i + 1;
        } else if constexpr (requires { r.nTime; }) {
            r.nTime = i + 1;
        } else if constexpr (requires { r.nStartTime; }) {
            r.nStartTime = i + 1;
        } else {
            r.Time = i + 1;
        }
    }
}

// The tap-changer and vector-group stores take records only through a finished measurement.
void Fill(CMeasDataTC& store, int) {
    for (int i = 0; i < TC_CAPACITY; ++i) {
        store.StartPending(0, i, i + 1, 0, L"a", L"b", L"c", 1.0f);
        store.StampTime();
        (void)store.Evaluate(nullptr, false);
    }
}
void Fill(CMeasDataVGD& store, int) {
    for (int i = 0; i < VGD_RECORDS; ++i) {
        store.SetId(i);
        store.StampTime();
        int index = -1;
        (void)store.AddRecord(&index);
    }
}

template <class Store>
void Fill(Store& store, int capacity) {
    FillSlots(store, capacity);
}

// The stores of a test's definition take its context; the others only the status.
template <class Store>
Store Make(const CStoreContext& context) {
    if constexpr (std::is_constructible_v<Store, const CStoreContext&, CMeasStatus*>) {
        return Store(context, nullptr);
    } else {
        return Store(nullptr);
    }
}

template <class Store>
void BM_Store(benchmark::State& state, int capacity) {
    const fuzz::FuzzRoot root("bench-stores", fuzz::Medium::Disk);
    Context context;
    Store store = Make<Store>(context.store);
    Fill(store, capacity);
    const bool write = state.range(0) == 0;
    {
        CMyBinFile file;
        fuzz::Require(file.OpenWrite(kPath, nullptr) && store.Store(file));
        file.Close();
    }
    for (auto _ : state) {
        CMyBinFile file;
        if (write) {
            fuzz::Require(file.OpenWrite(kPath, nullptr) && store.Store(file));
        } else {
            fuzz::Require(file.OpenRead(kPath, nullptr) && store.Load(file));
        }
        file.Close();
    }
    const auto bytes = static_cast<double>(root.Get("card/x.dat").size());
    state.counters["records"] = store.GetCount();
    state.counters["block_bytes"] = bytes;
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
