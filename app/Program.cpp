#include "app/Program.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/BoardServices.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/NumberText.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/UiHost.h"
#include "platform/base/Clock.h"
#include "platform/base/DataRoot.h"
#include "platform/base/RealClock.h"
#include "platform/base/Registry.h"
#include "platform/base/Signals.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/base/SysColors.h"
#include "platform/ui/controls/StandardControls.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "platform/ui/screen/HeadlessScreen.h"
#include "platform/ui/sdl/SdlScreen.h"
#include "resources/Bitmaps.h"
#include "resources/Dialogs.h"
#include "resources/Strings.h"
#include "sim/Hardware.h"
#include "sim/Scenario.h"
#include "sim/SimPanelSocket.h"
#include "testrecord/DataGlobals.h"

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

// The whole screen until the main dialog exists: the dialog background, nothing on it.
class EmptyScreen final : public ui::Window {
public:
    EmptyScreen() : Window("EmptyScreen") {}

protected:
    ui::Colorref BackgroundColor() const override {
        return System()->Colors().Get(ui::SysColors::kStaticBackground);
    }
};

// The foundation's services and plain globals: installed and filled at start-up in this order,
// emptied and removed in reverse when the program ends.
class FoundationServices {
public:
    explicit FoundationServices(plat::Registry& registry) : m_registryScope(registry) {
        if (auto version = ParseFileVersion(plat::DecodeUtf8(TESTSET_VERSION))) {
            m_versions.Set(GetModulePath(), *version);
        }
        InitFoundationGlobals();
        LoadPrefixTexts();
    }
    ~FoundationServices() { ResetFoundationGlobals(); }
    FoundationServices(const FoundationServices&) = delete;
    FoundationServices& operator=(const FoundationServices&) = delete;

private:
    plat::RegistryScope m_registryScope;
    CFileVersionTable m_versions;
    FileVersionTableScope m_versionScope{m_versions};
    resources::BuiltInStrings m_strings;
};

// The test data's program-wide objects (user settings, device definition, settings record),
// built in their start-up order and destroyed in reverse.
class DataGlobalsScope {
public:
    DataGlobalsScope() { ConstructDataGlobals(); }
    ~DataGlobalsScope() { DestroyDataGlobals(); }
    DataGlobalsScope(const DataGlobalsScope&) = delete;
    DataGlobalsScope& operator=(const DataGlobalsScope&) = delete;
};

// What the user-interface thread adds to its window system before the first dialog: the
// compiled-in templates and bitmaps, the fonts and winding pictures, and the host the
// foundation's dialogs open on. Released in reverse when the thread's loop has ended.
class UiServices {
public:
    explicit UiServices(ui::WindowSystem& system) : m_hostScope(m_host) {
        m_host.system = &system;
        ui::RegisterStandardControls(system.Controls());
        if (auto status = resources::RegisterDialogs(system.Resources()); !status) {
            Fail("dialog templates", status.error());
        }
        if (auto status = resources::RegisterBitmaps(ui::BitmapStore::Shared()); !status) {
            Fail("bitmaps", status.error());
        }
        CreateUiGlobals(L"");
    }
    ~UiServices() { ReleaseUiGlobals(); }
    UiServices(const UiServices&) = delete;
    UiServices& operator=(const UiServices&) = delete;

private:
    CUiHost m_host;
    UiHostScope m_hostScope;
};

// The UI thread and the window system it owns. Other threads reach the system only through
// Stop, which is safe at any time: before the system exists, while it runs and after it ended.
class UiRunner {
public:
    // Returns once the UI thread has shown its first frame (or failed to start).
    UiRunner(ui::Screen& screen, double timeScale) {
        m_thread = std::thread([this, &screen, timeScale] { Run(screen, timeScale); });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_system != nullptr || m_ended; });
    }
    ~UiRunner() {
        Stop();
        m_thread.join();
    }
    UiRunner(const UiRunner&) = delete;
    UiRunner& operator=(const UiRunner&) = delete;

    void Stop() {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
        if (m_system != nullptr) {
            m_system->Quit(0);
        }
    }
    // Blocks until the UI thread's loop has ended (Stop, or the display window was closed).
    void WaitEnded() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ended; });
    }

private:
    void Run(ui::Screen& screen, double timeScale) {
        plat::ClockThread declared("ui");
        ui::WindowSystem system(screen, ui::WindowSystem::Options{.timeScale = timeScale});
        UiServices services(system);
        EmptyScreen window;
        if (auto status =
                window.Create(system, {.rect = ui::kScreenRect, .style = ui::style::kVisible});
            !status) {
            Fail("screen", status.error());
            system.Quit(1);
        }
        system.PumpPending();
        {
            std::lock_guard lock(m_mutex);
            m_system = &system;
            if (m_stopRequested) {
                system.Quit(0);
            }
            m_changed.notify_all();
        }
        system.Run();
        window.Destroy();
        std::lock_guard lock(m_mutex);
        m_system = nullptr;
        m_ended = true;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    ui::WindowSystem* m_system = nullptr;
    bool m_stopRequested = false;
    bool m_ended = false;
    std::thread m_thread;
};

void WriteScreenshot(const ui::Screen& screen, const std::filesystem::path& file) {
    if (auto status = screen.WritePng(file); !status) {
        std::fprintf(stderr, "testset: screenshot %s: %s\n", file.c_str(),
                     status.error().message.c_str());
    }
}

}  // namespace

int RunProgram(const Options& options) {
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopRequested = false;
    // Filled below; the signal callback may run before (then the stop is picked up later).
    std::function<void()> stopScreen;
    std::function<void()> screenshot;
    plat::SignalWatcher signals([&](plat::ProgramSignal signal) {
        std::lock_guard lock(mutex);
        if (signal == plat::ProgramSignal::Screenshot) {
            if (screenshot) {
                screenshot();
            }
            return;
        }
        stopRequested = true;
        if (stopScreen) {
            stopScreen();
        }
        stopped.notify_all();
    });

    // A scenario that does not load is a bad option: nothing is built.
    const std::string scenarioName = options.scenario.empty() ? "ynd11_oltc" : options.scenario;
    const sim::ScenarioResult scenario = sim::LoadScenario(scenarioName);
    if (!scenario.spec) {
        std::fprintf(stderr, "testset: --scenario: %s\nTry 'testset --help' for the options.\n",
                     scenario.error.c_str());
        return 2;
    }

    plat::RealClock clock(plat::RealClock::Options{.scale = options.timeScale});
    plat::ClockScope clockScope(clock);
    // Before everything that talks to the instrument, gone after it.
    const std::unique_ptr<sim::Hardware> hardware = sim::BuildHardware(clock, *scenario.spec);

    plat::DataRoot dataRoot(options.dataRoot);
    if (auto status = dataRoot.Prepare(); !status) {
        return Fail("data root " + options.dataRoot.string(), status.error());
    }
    plat::DataRootScope dataRootScope(dataRoot);

    // The switches are a convenience of the simulator: without the socket the program still runs.
    const std::filesystem::path simPanelPath =
        options.simPanel.empty() ? dataRoot.Root() / "sim-panel.sock" : options.simPanel;
    std::string simPanelError;
    const std::unique_ptr<sim::SimPanelSocket> simPanel =
        sim::SimPanelSocket::Start(simPanelPath, *hardware, simPanelError);
    if (!simPanel) {
        std::fprintf(stderr, "testset: no sim panel: %s\n", simPanelError.c_str());
    }

    plat::Registry registry(dataRoot.RegistryFile());
    if (auto status = registry.Load(); !status) {
        return Fail("registry store", status.error());
    }
    registry.SeedBoardDefaults();
    if (auto status = registry.Save(); !status) {
        return Fail("registry store", status.error());
    }
    FoundationServices foundation(registry);
    DataGlobalsScope dataGlobals;

    std::unique_ptr<ui::Screen> screen;
    ui::SdlScreen* window = nullptr;
    if (options.display != Display::Headless && HasDisplay()) {
        auto opened = ui::SdlScreen::Open({});
        if (opened) {
            window = opened->get();
            screen = std::move(*opened);
        } else {
            std::fprintf(stderr, "testset: no window (%s); running headless\n",
                         opened.error().message.c_str());
        }
    }
    if (screen == nullptr) {
        screen = std::make_unique<ui::HeadlessScreen>();
    }

    std::printf("%s", VersionText().c_str());
    std::printf("data root:       %s\n", std::filesystem::absolute(dataRoot.Root()).c_str());
    std::printf("screen:          %s\n", window != nullptr ? "800 x 480 window" : "headless");
    std::printf("hardware:        simulated, scenario %s\n", scenario.spec->name.c_str());
    std::printf("sim panel:       %s\n", simPanel ? simPanel->Path().c_str() : "off");
    std::printf("time scale:      %g\n", options.timeScale);
    if (options.port == 0) {
        std::printf("remote control:  off\n");
    } else {
        std::printf("remote control:  TCP port %u\n", unsigned{options.port});
    }
    if (!options.screenshot.empty()) {
        std::printf("screenshot:      %s\n", options.screenshot.c_str());
    }

    {
        UiRunner ui(*screen, options.timeScale);
        {
            std::lock_guard lock(mutex);
            stopScreen = [&] {
                ui.Stop();
                if (window != nullptr) {
                    window->RequestStop();
                }
            };
            screenshot = [&] {
                if (options.screenshot.empty()) {
                    std::fputs("testset: screenshot requested, but no --screenshot file given\n",
                               stderr);
                    return;
                }
                WriteScreenshot(*screen, options.screenshot);
            };
            if (stopRequested) {
                stopScreen();
            }
        }
        std::printf(
            "The instrument and the applications are not built yet; the screen stays "
            "empty until SIGINT or SIGTERM.\n");
        std::fflush(stdout);

        if (window != nullptr) {
            window->Run();
            ui.Stop();
        }
        ui.WaitEnded();
        std::lock_guard lock(mutex);
        stopScreen = nullptr;
        screenshot = nullptr;
    }
    if (!options.screenshot.empty()) {
        WriteScreenshot(*screen, options.screenshot);
    }
    std::printf("testset: stopped\n");
    return 0;
}

}  // namespace app
