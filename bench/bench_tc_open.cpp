#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>

#include "editors/files/FileMgr.h"
#include "resources/Strings.h"
#include "testkit/LiveTestRig.h"
#include "testkit/TempFolder.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataTC.h"

// Opening a test whose tap-changer store holds N transitions, each with its curves in a file
// beside the test file: the load reads and checks the whole test, curves included, before it
// replaces the live one. N grows to the store's capacity, so that the time is seen to grow no
// faster than the curves do.

namespace {

constexpr const wchar_t* kPath = L"\\SDCard\\tc.dat";
constexpr float kTestCurrent = 4.0f;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct TapChangerTest {
    explicit TapChangerTest(int transitions) {
        Require(root.Prepared().ok());
        CMeasDataTC& store = LiveTestStores().Get<APP_TC>();
        // The current dips for 40 ms under a steady voltage.
        TcTraces traces{};
        for (size_t j = 0; j < static_cast<size_t>(TC_POINTS); ++j) {
            traces[0][j] = kTestCurrent / 2;
            traces[2][j] = j >= 1000 && j < 1260 ? kTestCurrent / 2 : kTestCurrent;
        }
        for (int i = 0; i < transitions; ++i) {
            store.StartPending(0, i, i + 1, 0, L"a", L"b", L"c", kTestCurrent);
            store.SetTraces(traces);
            store.StampTime();
            Require(store.Evaluate(nullptr, true));
        }
        Require(mgr.SaveTestDat(kPath, CFileMgr::Target::Live, false, true, false));
    }

    resources::BuiltInStrings strings;
    testkit::TempDataRoot root{"bench-data"};
    store_test::LiveTestRig live;
    CFileMgr mgr;
};

void BM_OpenTapChangerTest(benchmark::State& state) {
    TapChangerTest test(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Require(test.mgr.LoadTestDat(kPath, CFileMgr::Target::Live, false, false));
    }
    state.counters["curves"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_OpenTapChangerTest)
    ->ArgName("transitions")
    ->Arg(50)
    ->Arg(100)
    ->Arg(TC_CAPACITY)
    ->Unit(benchmark::kMillisecond);

}  // namespace
