#include "app/Program.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ProgramScreen.h"
#include "app/ProgramSignals.h"
#include "app/Root.h"
#include "app/StartFailure.h"
#include "foundation/SerialPrinter.h"
#include "platform/base/RealClock.h"
#include "platform/base/SerialPort.h"
#include "platform/ui/sdl/SdlScreen.h"
#include "sim/Hardware.h"
#include "sim/Scenario.h"
#include "sim/SimPanelSocket.h"

namespace app {
namespace {

// The program's own lines on the terminal, each whole even when two threads say something.
// Until the start-up banner is out, the lines of the parts that already run (the instrument's
// standby comes from its own thread) wait behind it: a script that reads up to the standby
// line has then read the port of the remote control too.
class TerminalLines {
public:
    void Say(std::string_view line) {
        std::lock_guard lock(m_mutex);
        if (!m_bOpen) {
            m_held.emplace_back(line);
            return;
        }
        Print(line);
    }
    // The banner, then the lines held until now; later lines go out at once.
    void Open(const std::function<void()>& banner) {
        std::lock_guard lock(m_mutex);
        banner();
        for (const std::string& line : std::exchange(m_held, {})) {
            Print(line);
        }
        m_bOpen = true;
        std::fflush(stdout);
    }

private:
    static void Print(std::string_view line) {
        std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
        std::fflush(stdout);
    }

    std::mutex m_mutex;
    bool m_bOpen = false;
    std::vector<std::string> m_held;
};

// What the options name that is read before anything is built.
struct StartInputs {
    std::shared_ptr<const sim::Scenario> scenario;
    std::optional<std::string> screenPassword;
};

// None, with the reason on the terminal, when the scenario or the screen password does not
// load: a bad option, and nothing is built.
std::optional<StartInputs> ReadStartInputs(const Options& options) {
    StartInputs inputs;
    const std::string scenarioName = options.scenario.empty() ? "ynd11_oltc" : options.scenario;
    const sim::ScenarioResult loaded = sim::LoadScenario(scenarioName);
    if (!loaded.scenario) {
        std::fprintf(stderr, "testset: --scenario: %s\nTry 'testset --help' for the options.\n",
                     loaded.error.c_str());
        return std::nullopt;
    }
    inputs.scenario = loaded.scenario;

    if (!options.screenPasswordFile.empty()) {
        plat::Result<std::string> password = ReadScreenPassword(options.screenPasswordFile);
        if (!password) {
            std::fprintf(stderr,
                         "testset: --screen-password-file: %s\nTry 'testset --help' for the "
                         "options.\n",
                         password.error().message.c_str());
            return std::nullopt;
        }
        inputs.screenPassword = std::move(*password);
    }
    return inputs;
}

// The switches are a convenience of the simulator: without the socket the program still runs.
std::unique_ptr<sim::SimPanelSocket> StartSimPanel(const Options& options, Root& root) {
    const std::filesystem::path simPanelPath =
        options.simPanel.empty() ? root.DataRoot().Root() / "sim-panel.sock" : options.simPanel;
    std::string simPanelError;
    std::unique_ptr<sim::SimPanelSocket> simPanel =
        sim::SimPanelSocket::Start(simPanelPath, root.Hardware(), simPanelError);
    if (!simPanel) {
        std::fprintf(stderr, "testset: no sim panel: %s\n", simPanelError.c_str());
    }
    return simPanel;
}

// What runs and where: the lines a person or a script reads on the terminal once the program
// has started.
void PrintStarted(const Options& options, const Root& root, const ProgramScreen& screen,
                  const sim::Scenario& scenario, const sim::SimPanelSocket* simPanel) {
    std::printf("%s", VersionText().c_str());
    std::printf("data root:       %s\n", std::filesystem::absolute(root.DataRoot().Root()).c_str());
    std::printf("screen:          %s\n",
                screen.window != nullptr ? "800 x 480 window" : "headless");
    std::printf("hardware:        simulated, scenario %s\n", scenario.name.c_str());
    std::printf("sim panel:       %s\n", simPanel != nullptr ? simPanel->Path().c_str() : "off");
    std::printf("time scale:      %g\n", options.timeScale);
    // Only a server that listens is announced.
    if (root.RemotePort() != 0) {
        std::printf("remote control:  TCP port %u at %s\n", unsigned{root.RemotePort()},
                    options.listenAddress.c_str());
    } else if (options.port == 0) {
        std::printf("remote control:  off\n");
    } else {
        std::printf("remote control:  off (%s)\n", root.RemoteError().c_str());
    }
    if (!options.screenshot.empty()) {
        std::printf("screenshot:      %s\n", options.screenshot.c_str());
    }
    if (!options.printer.empty()) {
        std::printf("printer:         %s\n", options.printer.c_str());
    }
}

// The started program until it has ended: at the window the screen loop runs here, headless
// the user-interface thread runs alone until a stop.
void RunUntilEnded(Root& root, const ProgramScreen& screen, ProgramSignals& signals,
                   TerminalLines& terminal) {
    ui::SdlScreen* const window = screen.window;
    // The window closes as the user-interface loop ends (RootOptions::ended).
    signals.OnStop([&root, window](Ending ending) {
        if (ending == Ending::AfterTheRun) {
            root.EndAfterRun();
            return;
        }
        root.Stop();
        if (window != nullptr) {
            window->RequestStop();
        }
    });
    terminal.Say(
        "The instrument runs on the simulated hardware. Running until SIGINT or SIGTERM (a "
        "measurement is stopped first, a second signal ends at once), or the exit gesture on the "
        "screen.");

    if (window != nullptr) {
        window->Run();
        root.Stop();
    }
    root.WaitEnded();
}

// Takes the ended program down in reverse order and writes the last screenshot; gives the
// process exit status.
int ShutDown(std::unique_ptr<Root> root, std::unique_ptr<sim::SimPanelSocket> simPanel,
             const ProgramScreen& screen, ProgramSignals& signals, const Options& options) {
    signals.OnStop(nullptr);
    signals.OnScreenshot(nullptr);
    const int status = root->ExitStatus();
    // The panel's switches reach the hardware, which goes with the root.
    simPanel.reset();
    root.reset();
    const bool shot =
        options.screenshot.empty() || WriteScreenshot(*screen.screen, options.screenshot);
    std::printf("testset: stopped\n");
    return status != 0 ? status : shot ? 0 : 1;
}

}  // namespace

int RunProgram(const Options& options) {
    // First: a signal that comes during the start-up is kept for the part that takes it.
    ProgramSignals signals;

    const std::optional<StartInputs> inputs = ReadStartInputs(options);
    if (!inputs) {
        return 2;
    }

    // Print jobs open the report printer's port by its board name; the option puts a device or
    // a file of this machine behind it.
    if (!options.printer.empty()) {
        (void)plat::TheSerialPorts().Set(kReportPrinterPort, options.printer,
                                         plat::SerialPortMap::Device::TerminalOrFile);
    }

    const ProgramScreen screen = OpenProgramScreen(options.display);
    signals.OnScreenshot([&] {
        if (options.screenshot.empty()) {
            std::fputs("testset: screenshot requested, but no --screenshot file given\n", stderr);
            return;
        }
        (void)WriteScreenshot(*screen.screen, options.screenshot);
    });
    std::unique_ptr<plat::Sound> sound = MakeProgramSound(screen);

    TerminalLines terminal;
    plat::RealClock clock(plat::RealClock::Options{.scale = options.timeScale});
    ui::SdlScreen* const window = screen.window;
    std::unique_ptr<Root> root = Root::Create(
        {.clock = clock,
         .scenario = *inputs->scenario,
         .screen = *screen.screen,
         .dataRoot = options.dataRoot,
         .timeScale = options.timeScale,
         .report = [&terminal](std::string_view line) { terminal.Say(line); },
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
         .screenPassword = inputs->screenPassword});
    // A signal during the start-up ends it, whatever the start-up waits for.
    signals.OnStop([&root](Ending) { root->Stop(); });
    if (const plat::Status started = root->Start(); !started) {
        terminal.Open([] {});
        return EndFailedStart(root, started.error(), screen, signals, options);
    }

    std::unique_ptr<sim::SimPanelSocket> simPanel = StartSimPanel(options, *root);
    terminal.Open([&] { PrintStarted(options, *root, screen, *inputs->scenario, simPanel.get()); });
    RunUntilEnded(*root, screen, signals, terminal);
    return ShutDown(std::move(root), std::move(simPanel), screen, signals, options);
}

}  // namespace app
