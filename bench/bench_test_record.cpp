#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "editors/files/FileMgr.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "resources/Strings.h"
#include "testkit/FullTest.h"
#include "testkit/LiveTestRig.h"
#include "testkit/TempFolder.h"
#include "testrecord/LiveTest.h"

// A whole test with every store full, saved as a test file (the sync to the card included),
// loaded back into the live test, and the automatic save after a measurement. Argument 1 fills
// the tap-changer store too: 200 records, each with its curve file of 78 KB beside the test
// file, which a load reads (twice: the whole test is checked before it replaces the live one)
// and a save writes only when it has changed.

namespace {

constexpr const wchar_t* kPath = L"\\SDCard\\full.dat";

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct FullTest {
    explicit FullTest(bool withTapChanger) {
        Require(root.Prepared().ok());
        full_test::FillStores(LiveTestStores());
        if (!withTapChanger) {
            LiveTestStores().Get<APP_TC>().Reset();
        }
        full_test::FillTexts(*theDutData, *theSetupData);
        Require(mgr.SaveTestDat(kPath, CFileMgr::Target::Live, false, true, false));
    }
    [[nodiscard]] double FileBytes() const {
        return static_cast<double>(std::filesystem::file_size(root / "card/full.dat"));
    }

    resources::BuiltInStrings strings;
    testkit::TempDataRoot root{"bench-data"};
    store_test::LiveTestRig live;
    CFileMgr mgr;
};

void BM_SaveFullTest(benchmark::State& state) {
    FullTest test(state.range(0) != 0);
    for (auto _ : state) {
        Require(test.mgr.SaveTestDat(kPath, CFileMgr::Target::Live, false, false, false));
    }
    state.counters["file_bytes"] = test.FileBytes();
}
BENCHMARK(BM_SaveFullTest)->ArgName("tc")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadFullTest(benchmark::State& state) {
    FullTest test(state.range(0) != 0);
    for (auto _ : state) {
        Require(test.mgr.LoadTestDat(kPath, CFileMgr::Target::Live, false, false));
    }
    state.counters["file_bytes"] = test.FileBytes();
}
BENCHMARK(BM_LoadFullTest)->ArgName("tc")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// After a measurement the tap-changer curves are already on the card: the save writes the
// record alone.
void BM_AutomaticSaveOfAFullTest(benchmark::State& state) {
    FullTest test(state.range(0) != 0);
    Require(test.mgr.SaveTestRec());
    for (auto _ : state) {
        Require(test.mgr.SaveTestRec());
    }
}
BENCHMARK(BM_AutomaticSaveOfAFullTest)
    ->ArgName("tc")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
