#include "app/Program.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/Root.h"
#include "foundation/SerialPrinter.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/UiHost.h"
#include "platform/base/RealClock.h"
#include "platform/base/SerialPort.h"
#include "platform/base/Signals.h"
#include "platform/base/TextCodec.h"
#include "platform/devices/RecordingSound.h"
#include "platform/devices/SdlSound.h"
#include "platform/ui/controls/StandardControls.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "platform/ui/screen/HeadlessScreen.h"
#include "platform/ui/sdl/SdlScreen.h"
#include "resources/Bitmaps.h"
#include "sim/Hardware.h"
#include "sim/Scenario.h"
#include "sim/SimPanelSocket.h"

namespace app {
namespace {

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// A line of the program's own on the terminal, whole even when two threads say something.
void Say(std::string_view line) {
    std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stdout);
}

// False, with the reason on the terminal, when the file could not be written.
bool WriteScreenshot(const ui::Screen& screen, const std::filesystem::path& file) {
    if (auto status = screen.WritePng(file); !status) {
        std::fprintf(stderr, "testset: screenshot %s: %s\n", file.c_str(),
                     status.error().message.c_str());
        return false;
    }
    return true;
}

// How a stop signal ends the program: the first one after the measurement that runs, a second
// one at once.
enum class Ending { AfterTheRun, AtOnce };

// How long the refusal of a second copy stays on the screen: it ends on its own, so that
// whoever started the copy, a person or a script that waits for its end, need not answer it.
constexpr std::chrono::seconds kSecondCopyShown{5};

// A start that failed before the program exists, told to somebody at the window as well: the
// program's message box on the screen until it is closed (OK, the window closed, a signal) or,
// with `shownFor`, until that much real time has passed. `stopScreen` is the signal watcher's
// way to end it.
void ShowFailureAtWindow(ui::SdlScreen& window, const std::string& text, std::mutex& mutex,
                         const bool& stopRequested, std::function<void(Ending)>& stopScreen,
                         std::optional<std::chrono::seconds> shownFor) {
    std::mutex shownMutex;
    std::condition_variable shownEnded;
    ui::WindowSystem* shown = nullptr;
    bool ending = false;
    const auto quitShown = [&] {
        std::lock_guard lock(shownMutex);
        ending = true;
        if (shown != nullptr) {
            shown->Quit(0);
        }
        shownEnded.notify_all();
    };
    std::thread timer;
    if (shownFor) {
        timer = std::thread([&, limit = *shownFor] {
            {
                std::unique_lock lock(shownMutex);
                if (shownEnded.wait_for(lock, limit, [&] { return ending; })) {
                    return;
                }
            }
            window.RequestStop();
            quitShown();
        });
    }
    std::thread thread([&] {
        ui::WindowSystem system(window);
        ui::RegisterStandardControls(system.Controls());
        (void)resources::RegisterBitmaps(ui::BitmapStore::Shared());
        CUiHost host{.system = &system};
        const UiHostScope hostScope(host);
        CreateUiGlobals(L"");
        {
            std::lock_guard lock(shownMutex);
            shown = &system;
            if (ending) {
                system.Quit(0);
            }
        }
        (void)CMsgDlg().ShowMsgText(msgkind::kError, plat::DecodeUtf8(text));
        {
            std::lock_guard lock(shownMutex);
            shown = nullptr;
        }
        ReleaseUiGlobals();
        window.RequestStop();
    });
    {
        std::lock_guard lock(mutex);
        stopScreen = [&](Ending) {
            window.RequestStop();
            quitShown();
        };
        if (stopRequested) {
            stopScreen(Ending::AtOnce);
        }
    }
    window.Run();
    quitShown();
    thread.join();
    if (timer.joinable()) {
        timer.join();
    }
    std::lock_guard lock(mutex);
    stopScreen = nullptr;
}

}  // namespace

int RunProgram(const Options& options) {
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopRequested = false;
    // Filled below; the signal callback may run before (then the stop is picked up later).
    std::function<void(Ending)> stopScreen;
    std::function<void()> screenshot;
    plat::SignalWatcher signals([&](plat::ProgramSignal signal) {
        std::lock_guard lock(mutex);
        if (signal == plat::ProgramSignal::Screenshot) {
            if (screenshot) {
                screenshot();
            }
            return;
        }
        // A measurement that runs is ended as Stop ends it, through its discharge: ending the
        // program under it would leave the winding's current to the outputs' safe state.
        const Ending ending = stopRequested ? Ending::AtOnce : Ending::AfterTheRun;
        stopRequested = true;
        if (stopScreen) {
            stopScreen(ending);
        }
        stopped.notify_all();
    });

    // A scenario that does not load is a bad option: nothing is built.
    const std::string scenarioName = options.scenario.empty() ? "ynd11_oltc" : options.scenario;
    const sim::ScenarioResult loaded = sim::LoadScenario(scenarioName);
    if (!loaded.scenario) {
        std::fprintf(stderr, "testset: --scenario: %s\nTry 'testset --help' for the options.\n",
                     loaded.error.c_str());
        return 2;
    }

    std::optional<std::string> screenPassword;
    if (!options.screenPasswordFile.empty()) {
        plat::Result<std::string> password = ReadScreenPassword(options.screenPasswordFile);
        if (!password) {
            std::fprintf(stderr,
                         "testset: --screen-password-file: %s\nTry 'testset --help' for the "
                         "options.\n",
                         password.error().message.c_str());
            return 2;
        }
        screenPassword = std::move(*password);
    }

    // Print jobs open the report printer's port by its board name; the option puts a device or
    // a file of this machine behind it.
    if (!options.printer.empty()) {
        (void)plat::TheSerialPorts().Set(kReportPrinterPort, options.printer,
                                         plat::SerialPortMap::Device::TerminalOrFile);
    }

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

    {
        std::lock_guard lock(mutex);
        screenshot = [&] {
            if (options.screenshot.empty()) {
                std::fputs("testset: screenshot requested, but no --screenshot file given\n",
                           stderr);
                return;
            }
            (void)WriteScreenshot(*screen, options.screenshot);
        };
    }

    // A person at the window hears the warning sound; a headless run keeps what it would play.
    std::unique_ptr<plat::Sound> sound;
    if (window != nullptr) {
        auto speaker = std::make_unique<plat::SdlSound>();
        if (!speaker->DeviceStatus()) {
            std::fprintf(stderr, "testset: no sound (%s)\n",
                         speaker->DeviceStatus().error().message.c_str());
        }
        sound = std::move(speaker);
    } else {
        sound = std::make_unique<plat::RecordingSound>();
    }

    plat::RealClock clock(plat::RealClock::Options{.scale = options.timeScale});
    std::unique_ptr<Root> root = Root::Create(
        {.clock = clock,
         .scenario = *loaded.scenario,
         .screen = *screen,
         .dataRoot = options.dataRoot,
         .timeScale = options.timeScale,
         .report = Say,
         .attended = window != nullptr ? Attended::Yes : Attended::No,
         .sound = sound.get(),
         .ended =
             [window] {
                 if (window != nullptr) {
                     window->RequestStop();
                 }
             },
         .remotePort = options.port != 0 ? std::optional<uint16_t>(options.port) : std::nullopt,
         .listenAddress = options.listenAddress,
         .screenPassword = screenPassword});
    // A signal during the start-up ends it, whatever the start-up waits for.
    {
        std::lock_guard lock(mutex);
        stopScreen = [&root](Ending) { root->Stop(); };
        if (stopRequested) {
            stopScreen(Ending::AtOnce);
        }
    }
    if (const plat::Status started = root->Start(); !started) {
        {
            std::lock_guard lock(mutex);
            stopScreen = nullptr;
        }
        root.reset();
        std::fprintf(stderr, "testset: %s\n", started.error().message.c_str());
        if (window != nullptr) {
            const bool secondCopy = started.error().message == kSecondInstanceText;
            ShowFailureAtWindow(*window, started.error().message, mutex, stopRequested, stopScreen,
                                secondCopy ? std::optional(kSecondCopyShown) : std::nullopt);
        }
        {
            std::lock_guard lock(mutex);
            screenshot = nullptr;
        }
        if (!options.screenshot.empty()) {
            (void)WriteScreenshot(*screen, options.screenshot);
        }
        return 1;
    }
    sim::Hardware* const hardware = &root->Hardware();

    // The switches are a convenience of the simulator: without the socket the program still runs.
    const std::filesystem::path simPanelPath =
        options.simPanel.empty() ? root->DataRoot().Root() / "sim-panel.sock" : options.simPanel;
    std::string simPanelError;
    std::unique_ptr<sim::SimPanelSocket> simPanel =
        sim::SimPanelSocket::Start(simPanelPath, *hardware, simPanelError);
    if (!simPanel) {
        std::fprintf(stderr, "testset: no sim panel: %s\n", simPanelError.c_str());
    }

    std::printf("%s", VersionText().c_str());
    std::printf("data root:       %s\n",
                std::filesystem::absolute(root->DataRoot().Root()).c_str());
    std::printf("screen:          %s\n", window != nullptr ? "800 x 480 window" : "headless");
    std::printf("hardware:        simulated, scenario %s\n", loaded.scenario->name.c_str());
    std::printf("sim panel:       %s\n", simPanel ? simPanel->Path().c_str() : "off");
    std::printf("time scale:      %g\n", options.timeScale);
    // Only a server that listens is announced.
    if (root->RemotePort() != 0) {
        std::printf("remote control:  TCP port %u at %s\n", unsigned{root->RemotePort()},
                    options.listenAddress.c_str());
    } else if (options.port == 0) {
        std::printf("remote control:  off\n");
    } else {
        std::printf("remote control:  off (%s)\n", root->RemoteError().c_str());
    }
    if (!options.screenshot.empty()) {
        std::printf("screenshot:      %s\n", options.screenshot.c_str());
    }
    if (!options.printer.empty()) {
        std::printf("printer:         %s\n", options.printer.c_str());
    }

    {
        std::lock_guard lock(mutex);
        // The window closes as the user-interface loop ends (RootOptions::ended).
        stopScreen = [&](Ending ending) {
            if (ending == Ending::AfterTheRun) {
                root->EndAfterRun();
                return;
            }
            root->Stop();
            if (window != nullptr) {
                window->RequestStop();
            }
        };
        if (stopRequested) {
            stopScreen(Ending::AtOnce);
        }
    }
    Say("The instrument runs on the simulated hardware. Running until SIGINT or SIGTERM (a "
        "measurement is stopped first, a second signal ends at once), or the exit gesture on the "
        "screen.");

    if (window != nullptr) {
        window->Run();
        root->Stop();
    }
    root->WaitEnded();
    {
        std::lock_guard lock(mutex);
        stopScreen = nullptr;
        screenshot = nullptr;
    }
    const int status = root->ExitStatus();
    // The panel's switches reach the hardware, which goes with the root.
    simPanel.reset();
    root.reset();
    const bool shot = options.screenshot.empty() || WriteScreenshot(*screen, options.screenshot);
    std::printf("testset: stopped\n");
    return status != 0 ? status : shot ? 0 : 1;
}

}  // namespace app
