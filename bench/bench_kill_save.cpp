#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/base/Files.h"
#include "testkit/KillSaver.h"
#include "testkit/TempFolder.h"

// The long run of the kill test: thousands of saving children killed at random moments, and
// after each kill the test file and the automatic save hold a whole test or none. Damage aborts.

namespace {

void BM_KilledSaves(benchmark::State& state) {
    const testkit::TempDataRoot root{"bench-data"};
    if (!root.Prepared().ok() || !plat::CreateFolders(root / "card/Test")) {
        std::abort();
    }
    kill_test::Outcome outcome;
    for (auto _ : state) {
        outcome = kill_test::KillRounds(static_cast<int>(state.range(0)), 7, 20'000);
        if (outcome.damagedFiles != 0) {
            std::abort();
        }
    }
    state.counters["kills"] = outcome.kills;
    state.counters["whole_files"] = outcome.wholeFiles;
}
BENCHMARK(BM_KilledSaves)->Arg(3000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
