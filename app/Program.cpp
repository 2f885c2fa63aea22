#include "app/Program.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/base/Clock.h"
#include "platform/base/DataRoot.h"
#include "platform/base/RealClock.h"
#include "platform/base/Registry.h"
#include "platform/base/Signals.h"

namespace app {
namespace {

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

int Fail(const std::string& what, const plat::Error& error) {
    std::fprintf(stderr, "testset: %s: %s\n", what.c_str(), error.message.c_str());
    return 1;
}

}  // namespace

int RunProgram(const Options& options) {
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopRequested = false;
    plat::SignalWatcher signals([&](plat::ProgramSignal signal) {
        if (signal == plat::ProgramSignal::Screenshot) {
            std::fputs("testset: screenshot requested; there is no screen to capture yet\n",
                       stdout);
            std::fflush(stdout);
            return;
        }
        std::lock_guard lock(mutex);
        stopRequested = true;
        stopped.notify_all();
    });

    plat::RealClock clock(plat::RealClock::Options{.scale = options.timeScale});
    plat::ClockScope clockScope(clock);

    plat::DataRoot dataRoot(options.dataRoot);
    if (auto status = dataRoot.Prepare(); !status) {
        return Fail("data root " + options.dataRoot.string(), status.error());
    }
    plat::DataRootScope dataRootScope(dataRoot);

    plat::Registry registry(dataRoot.RegistryFile());
    if (auto status = registry.Load(); !status) {
        return Fail("registry store", status.error());
    }
    registry.SeedBoardDefaults();
    if (auto status = registry.Save(); !status) {
        return Fail("registry store", status.error());
    }

    const bool headless = options.display == Display::Headless || !HasDisplay();
    std::printf("%s", VersionText().c_str());
    std::printf("data root:       %s\n", std::filesystem::absolute(dataRoot.Root()).c_str());
    std::printf("screen:          %s\n", headless ? "headless" : "800 x 480 window");
    std::printf("hardware:        simulated, scenario %s\n",
                options.scenario.empty() ? "(default)" : options.scenario.c_str());
    std::printf("time scale:      %g\n", options.timeScale);
    if (options.port == 0) {
        std::printf("remote control:  off\n");
    } else {
        std::printf("remote control:  TCP port %u\n", unsigned{options.port});
    }
    if (!options.screenshot.empty()) {
        std::printf("screenshot:      %s\n", options.screenshot.c_str());
    }
    std::printf(
        "The window system, the instrument and the applications are not built yet; "
        "waiting for SIGINT or SIGTERM.\n");
    std::fflush(stdout);

    std::unique_lock lock(mutex);
    stopped.wait(lock, [&] { return stopRequested; });
    std::printf("testset: stopped\n");
    return 0;
}

}  // namespace app
