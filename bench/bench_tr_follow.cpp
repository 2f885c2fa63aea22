// What following a running turns-ratio measurement costs the user-interface thread: its CPU time
// per poll tick (the poll, the live values and the repaint of what changed) while the run
// measures, against the same dialog in standby. The program runs in this process as it builds
// itself, headless on real time on the simulator; a remote client starts the run as a script
// would, and the user-interface thread's own CPU clock is read.
#include <benchmark/benchmark.h>

#include "bench/FollowRun.h"

namespace {

void FollowRun(benchmark::State& state) {
    bench::FollowRunOf(state, "tr-follow", "TR", {});
}
BENCHMARK(FollowRun)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
