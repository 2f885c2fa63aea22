#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/InstrumentEvents.h"
#include "foundation/EventLog.h"
#include "main/InstrumentApp.h"
#include "platform/base/Clock.h"
#include "platform/base/DataRoot.h"
#include "platform/base/InstanceLock.h"
#include "platform/base/Registry.h"
#include "platform/base/Result.h"
#include "platform/devices/Sound.h"
#include "remote/RemoteState.h"
#include "testrecord/LiveTest.h"

class CInstrument;
class CRemoteControl;
class CRemoteState;

namespace sim {
class Hardware;
struct Scenario;
}  // namespace sim

namespace ui {
class RfbScreen;
class Screen;
class WindowSystem;
}  // namespace ui

namespace app {

class FoundationServices;
class UiRunner;

// A global object's step as the root takes it: built, or about to be destroyed.
using GlobalStep = CLiveTest::Stage;

// What the root is built on. The clock, the scenario and the screen belong to the caller and
// outlive the root.
struct RootOptions {
    plat::Clock& clock;
    const sim::Scenario& scenario;
    ui::Screen& screen;
    std::filesystem::path dataRoot = "data";
    // Clock seconds per real second (--time-scale), for the window system's timing of a person.
    double timeScale = 1.0;
    // The program's own lines about the instrument ("instrument: standby"), from the
    // user-interface thread and from the thread that builds and ends the root.
    std::function<void(std::string_view line)> report;
    // Called with each global object's name right after it is built and right before it is
    // destroyed (start-up diagnostics, tests).
    std::function<void(std::string_view name, GlobalStep step)> trace;
    // Whether a start-up failure also shows its message box, for somebody at the screen.
    Attended attended = Attended::No;
    // The sound output the program uses; null keeps the process-wide one (plat::TheSound).
    plat::Sound* sound = nullptr;
    // Called on the user-interface thread when its loop has ended, whatever ended it.
    std::function<void()> ended;
    // The remote control's TCP port; none starts no server, 0 takes a port the system chooses
    // (tests). A port that cannot be bound is reported and the program runs on without it.
    std::optional<uint16_t> remotePort;
    // The address of this machine the remote control and the remote screen listen on, by number
    // (plat::IsListenAddress): every IPv4 interface by default, 127.0.0.1 for tests and
    // benchmarks.
    std::string listenAddress = "0.0.0.0";
    // The port the remote screen serves on once a client asks for it ("VNC 1").
    uint16_t remoteScreenPort = 5900;
    // The password a viewer of the remote screen must give; none lets every viewer in.
    std::optional<std::string> screenPassword;
};

// The text a second copy of the program on the same data root ends with.
inline constexpr std::string_view kSecondInstanceText = "QM7405 multiple startup is not possible !";

// The composition root: everything the program is, built in order on the clock, the data root
// and the screen it is given, and ended in reverse. In order: the clock and the data root
// installed, the data root held against a second copy of the program, the warning sound put
// into the program folder, the registry store, the simulated hardware of the scenario, the
// foundation's services, the live test with the root's own global objects in their places (user
// settings, device definition, file manager, instrument with its measurement system, language
// table, measurement status, the nine live result stores, settings record), the files a new
// data root starts with (PrepareNewDataRoot), and the user-interface thread with its window
// system, on which the instrument's events arrive as window messages and the application starts
// and runs the main dialog. The hardware thread of the instrument runs from the measurement
// system's step on.
//
// The end is orderly: the user-interface thread's loop ends and is joined, then the global
// objects go in reverse; the instrument's outputs are made safe and its hardware thread joined
// before the measurement system goes, and the simulated hardware outlives the instrument.
class Root {
public:
    // Builds the root; fails, with nothing left built, when the data root or the registry store
    // cannot be used.
    [[nodiscard]] static plat::Result<std::unique_ptr<Root>> Build(const RootOptions& options);
    // Build in two steps, for a caller that must be able to stop the start-up from another
    // thread (a signal): Stop is valid from Create on, and a stop that comes before or during
    // Start ends the user-interface loop as soon as it runs. After a failed Start the root is
    // only destroyed.
    [[nodiscard]] static std::unique_ptr<Root> Create(const RootOptions& options);
    [[nodiscard]] plat::Status Start();
    ~Root();
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    [[nodiscard]] sim::Hardware& Hardware() { return *m_hardware; }
    [[nodiscard]] CInstrument& Instrument();
    // The user-interface thread's window system, while its loop runs: only what other threads
    // may call of it.
    [[nodiscard]] ui::WindowSystem& Windows();
    [[nodiscard]] const plat::DataRoot& DataRoot() const { return m_dataRoot; }

    // Ends the user-interface loop; any thread, at any time.
    void Stop();
    // Ends the user-interface loop once no measurement runs: a running one is stopped as the
    // Stop key stops it, and the loop ends when the run has ended through its discharge, or
    // after the discharge timeout on the program's clock. Stop still ends it at once. Any
    // thread, at any time.
    void EndAfterRun();
    // Blocks until the user-interface loop has ended (Stop, the display window closed, or the
    // main dialog ended).
    void WaitEnded();
    // Whether the user-interface loop has ended; any thread.
    [[nodiscard]] bool HasEnded() const;
    // After WaitEnded: 0 when the program ran and ended, otherwise its start-up failed.
    [[nodiscard]] int ExitStatus() const;
    // The port the remote control listens on; 0 when it does not run.
    [[nodiscard]] uint16_t RemotePort() const;
    // Why the remote control does not run although a port was asked for; empty otherwise.
    [[nodiscard]] const std::string& RemoteError() const { return m_remoteError; }

private:
    explicit Root(const RootOptions& options);
    [[nodiscard]] CMeasSystem& BuildInstrument();
    void EndInstrument();
    void StartRemote(uint16_t port);

    RootOptions m_options;
    // Stop's word, which may come before the user-interface thread exists.
    std::mutex m_stopMutex;
    bool m_bStopRequested = false;
    // In construction order; destroyed in reverse.
    plat::ClockScope m_clockScope;
    plat::DataRoot m_dataRoot;
    plat::DataRootScope m_dataRootScope{m_dataRoot};
    std::optional<plat::SoundScope> m_soundScope;
    std::optional<plat::InstanceLock> m_instanceLock;
    plat::Registry m_registry;
    std::unique_ptr<sim::Hardware> m_hardware;
    std::unique_ptr<FoundationServices> m_foundation;
    InstrumentEvents m_events;
    // Built and ended in the measurement system's step of the live test.
    std::unique_ptr<CInstrument> m_instrument;
    // File failures go into the instrument's event log.
    std::optional<CFileFailureLog> m_fileFailures;
    std::unique_ptr<CLiveTest> m_live;
    // Read by the windows while the user-interface thread runs.
    std::unique_ptr<CRemoteState> m_remoteState;
    std::unique_ptr<RemoteStateScope> m_remoteStateScope;
    std::unique_ptr<UiRunner> m_ui;
    // Ends before the user-interface thread, which takes its touches.
    std::unique_ptr<ui::RfbScreen> m_remoteScreen;
    // Ends before the user-interface thread, whose executor runs its commands.
    std::unique_ptr<CRemoteControl> m_remote;
    std::string m_remoteError;
};

// The names of the program's global objects in the order the root builds them.
[[nodiscard]] std::vector<std::string_view> GlobalObjectNames();

}  // namespace app
