#include "app/Root.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app/StartupFiles.h"
#include "editors/files/FileMgr.h"
#include "foundation/BoardServices.h"
#include "foundation/ConfigIni.h"
#include "foundation/EventLog.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangTable.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/TimerGrid.h"
#include "foundation/ui/UiHost.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/assembly/Instrument.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "main/InstrumentApp.h"
#include "main/MainDlg.h"
#include "platform/base/HostServices.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/StandardControls.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "platform/ui/rfb/RfbScreen.h"
#include "remote/RemoteControl.h"
#include "resources/Bitmaps.h"
#include "resources/Dialogs.h"
#include "resources/Strings.h"
#include "shell/graph/QMGraph.h"
#include "sim/Hardware.h"
#include "sim/Scenario.h"
#include "testrecord/LiveTest.h"

namespace app {

namespace {

void ReportError(const std::string& what, const plat::Error& error) {
    std::fprintf(stderr, "testset: %s: %s\n", what.c_str(), error.message.c_str());
}

constexpr std::string_view kInstanceLockFile = "instance.lock";

// A store's error: the message box of the error kind, over whatever window is on top.
void ShowStoreError(const std::wstring& text) {
    CMsgDlg().ShowMsgText(msgkind::kError, text);
}

// The root's own global objects in their places of the live test: the file manager after the
// definition, the language table after the measurement system. The service window, the remote
// server and the application take their places in the program's order once they exist.
std::vector<CLiveTest::OwnStep> OwnGlobalSteps() {
    return {{CLiveTest::After::DutData, kFileMgrStep},
            {CLiveTest::After::MeasSystem, DataGlobalStep<theLangTable>("theLangTable")}};
}

}  // namespace

// The foundation's services and plain globals: installed and filled at start-up in this order,
// emptied and removed in reverse when the program ends. The prefix texts wait for the user's
// language, which the application's start-up loads.
class FoundationServices {
public:
    explicit FoundationServices(plat::Registry& registry) : m_registryScope(registry) {
        if (auto version = ParseFileVersion(plat::DecodeUtf8(TESTSET_VERSION))) {
            m_versions.Set(GetModulePath(), *version);
        }
        InitFoundationGlobals();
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

std::vector<std::string_view> GlobalObjectNames() {
    return CLiveTest::StepNames(OwnGlobalSteps());
}

namespace {

// What the user-interface thread adds to its window system before the first window: the
// compiled-in templates and bitmaps, the fonts and winding pictures, and the host the
// foundation's dialogs open on. Released in reverse when the thread's loop has ended.
class UiServices {
public:
    UiServices(ui::WindowSystem& system, CRemoteState& remote,
               std::function<bool(std::wstring_view)> tellInstead,
               std::function<void(std::wstring_view)> answeredItself)
        : m_hostScope(m_host) {
        m_host.system = &system;
        m_host.isRemoteMode = [&remote] { return remote.IsRemoteMode(); };
        m_host.leaveRemoteMode = [&remote] { (void)remote.ClearRemoteMode(); };
        m_host.tellInstead = std::move(tellInstead);
        m_host.answeredItself = std::move(answeredItself);
        ui::RegisterStandardControls(system.Controls());
        CQMGraph::RegisterWindowClass(system.Controls());
        if (auto status = resources::RegisterDialogs(system.Resources()); !status) {
            ReportError("dialog templates", status.error());
        }
        if (auto status = resources::RegisterBitmaps(ui::BitmapStore::Shared()); !status) {
            ReportError("bitmaps", status.error());
        }
    }
    UiServices(const UiServices&) = delete;
    UiServices& operator=(const UiServices&) = delete;

private:
    CUiHost m_host;
    UiHostScope m_hostScope;
};

// A message box's text as one line of the terminal and the event log: its line breaks become
// single blanks.
std::wstring OneLine(std::wstring_view text) {
    std::wstring line;
    bool brk = false;
    for (const wchar_t c : text) {
        if (c == L'\r' || c == L'\n') {
            brk = !line.empty();
            continue;
        }
        if (brk) {
            line += L' ';
            brk = false;
        }
        line += c;
    }
    return line;
}

}  // namespace

// Watches the instrument and says, on the terminal and in the event log, when it comes to
// standby, and when it stays locked (an open interlock, an alarm) for longer than its power-up
// takes; and ends the program after the measurement that runs (a signal). A hidden window of its
// own, so that it keeps watching whatever dialog runs.
class InstrumentWatch final : public ui::Window {
public:
    InstrumentWatch(CInstrument& instrument, std::function<void(std::string_view)> report)
        : Window("InstrumentWatch"), m_instrument(instrument), m_report(std::move(report)) {}

    // Ends the program once no measurement runs: `end` at once without one; with one, the run
    // is stopped as the Stop key stops it, and `end` waits for the run's end, which comes after
    // its discharge, or for the discharge timeout.
    void EndAfterRun(std::function<void()> end) {
        if (m_end) {
            return;
        }
        if (!theMeasStatus->IsBusy()) {
            end();
            return;
        }
        m_end = std::move(end);
        m_nEndWaitMs = 0;
        Tell(L"program: the measurement is stopped; the program ends after its discharge");
        (void)System()->Broadcast(WM_STOP_REQUEST, 0, 0);
    }

protected:
    void OnCreate() override { SetGridTimer(*this, kWatchTimer, kWatchMs); }
    void OnTimer(uintptr_t id) override {
        if (id == kWatchTimer) {
            Watch();
        }
    }

private:
    enum class Said { Nothing, Standby, Locked };
    static constexpr uintptr_t kWatchTimer = 1;
    static constexpr uint32_t kWatchMs = 200;
    static constexpr uint32_t kLockedMs = 5000;
    static constexpr uint32_t kEndAfterRunMs =
        CInstrCore::DISCHARGE_TIMEOUT_CYCLES * CInstrCore::STEP_CYCLE_MS;

    void Watch() {
        if (m_end) {
            m_nEndWaitMs += kWatchMs;
            const bool busy = theMeasStatus->IsBusy();
            if (!busy || m_nEndWaitMs >= kEndAfterRunMs) {
                if (busy) {
                    Tell(L"program: the measurement has not ended within the discharge timeout");
                }
                std::exchange(m_end, {})();
                return;
            }
        }
        const int status = m_instrument.Core().GetStatus();
        m_nLockedMs = status == CInstrCore::STATUS_INTERLOCK ? m_nLockedMs + kWatchMs : 0;
        if (status == CInstrCore::STATUS_STANDBY && m_said != Said::Standby) {
            Say(Said::Standby, L"instrument: standby");
        } else if (m_nLockedMs >= kLockedMs && m_said != Said::Locked) {
            std::wstring reason;
            GetSystemLockedText(m_instrument.System(), reason);
            Say(Said::Locked, L"instrument: locked" + (reason.empty() ? L"" : L": " + reason));
        }
    }
    void Say(Said said, const std::wstring& text) {
        m_said = said;
        Tell(text);
    }
    void Tell(const std::wstring& text) {
        m_instrument.Core().GetLog().Add(text);
        if (m_report) {
            m_report(plat::EncodeUtf8(text));
        }
    }

    CInstrument& m_instrument;
    std::function<void(std::string_view)> m_report;
    Said m_said = Said::Nothing;
    uint32_t m_nLockedMs = 0;
    std::function<void()> m_end;
    uint32_t m_nEndWaitMs = 0;
};

// The user-interface thread and the window system it owns. Other threads reach the system only
// through Stop and EndAfterRun, which are safe at any time: before the system exists, while it
// runs and after it ended.
class UiRunner {
public:
    // Starts the thread; WaitStarted waits for its start-up.
    UiRunner(const RootOptions& options, InstrumentEvents& events, CInstrument& instrument,
             CRemoteState& remote) {
        m_thread = std::thread([this, &options, &events, &instrument, &remote] {
            Run(options, events, instrument, remote);
        });
    }
    ~UiRunner() {
        Stop();
        m_thread.join();
    }
    UiRunner(const UiRunner&) = delete;
    UiRunner& operator=(const UiRunner&) = delete;

    void Stop() {
        std::lock_guard lock(m_mutex);
        m_bStopRequested = true;
        if (m_pSystem != nullptr) {
            m_pSystem->Quit(0);
        }
    }
    // Stop once no measurement runs; without the watch (the loop not yet or no longer running)
    // there is none, and it is Stop.
    void EndAfterRun() {
        std::unique_lock lock(m_mutex);
        if (m_pWatch == nullptr) {
            lock.unlock();
            Stop();
            return;
        }
        // The watch and the system go on the user-interface thread, which takes the task: it
        // finds them there, or neither.
        (void)m_pSystem->PostTask([this] {
            std::unique_lock taskLock(m_mutex);
            InstrumentWatch* watch = m_pWatch;
            ui::WindowSystem* system = m_pSystem;
            taskLock.unlock();
            if (watch != nullptr) {
                watch->EndAfterRun([system] { system->Quit(0); });
            }
        });
    }
    // Returns once the thread has shown the main dialog, or the message of a failed start-up,
    // or has ended.
    void WaitStarted() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_bReady || m_bEnded; });
    }
    void WaitEnded() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_bEnded; });
    }
    // The system as the thread built it; it lives until the loop has ended.
    [[nodiscard]] ui::WindowSystem& System() { return *m_pStarted; }
    [[nodiscard]] int ExitStatus() {
        std::lock_guard lock(m_mutex);
        return m_nExitStatus;
    }
    [[nodiscard]] bool HasEnded() {
        std::lock_guard lock(m_mutex);
        return m_bEnded;
    }

private:
    void Run(const RootOptions& options, InstrumentEvents& events, CInstrument& instrument,
             CRemoteState& remote) {
        plat::ClockThread declared("ui");
        ui::WindowSystem system(options.screen,
                                ui::WindowSystem::Options{.timeScale = options.timeScale});
        UiServices services(
            system, remote,
            [this, &options, &instrument](std::wstring_view text) {
                return TellInstead(options, instrument, text);
            },
            [&instrument](std::wstring_view text) {
                instrument.Core().GetLog().Add(L"remote: a box answered itself: " + OneLine(text));
            });
        events.Attach(system);
        InstrumentWatch watch(instrument, options.report);
        const auto created = watch.Create(system, {});
        if (!created) {
            ReportError("instrument watch", created.error());
        }
        {
            std::lock_guard lock(m_mutex);
            m_pSystem = &system;
            m_pStarted = &system;
            m_pWatch = created ? &watch : nullptr;
            if (m_bStopRequested) {
                system.Quit(0);
            }
        }
        int status = 0;
        {
            CInstrumentApp app(
                system, options.attended,
                [&options](std::wstring_view line) {
                    if (options.report) {
                        SayWithStartupFiles(options.report, line);
                    }
                },
                [this] { SetReady(); });
            status = app.InitInstance();
        }
        {
            std::lock_guard lock(m_mutex);
            m_pSystem = nullptr;
            m_pWatch = nullptr;
        }
        watch.Destroy();
        events.Detach();
        if (options.ended) {
            options.ended();
        }
        std::lock_guard lock(m_mutex);
        m_nExitStatus = status;
        m_bEnded = true;
        m_changed.notify_all();
    }

    // Until the main dialog shows, nobody without a screen can answer a message box: the remote
    // control starts only then. Its text goes to the terminal and the event log, and the
    // start-up goes on as after Cancel.
    bool TellInstead(const RootOptions& options, CInstrument& instrument, std::wstring_view text) {
        if (options.attended == Attended::Yes) {
            return false;
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_bReady) {
                return false;
            }
        }
        const std::wstring line = OneLine(text);
        instrument.Core().GetLog().Add(line);
        if (options.report) {
            options.report(plat::EncodeUtf8(line));
        }
        return true;
    }

    void SetReady() {
        std::lock_guard lock(m_mutex);
        m_bReady = true;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    ui::WindowSystem* m_pSystem = nullptr;
    ui::WindowSystem* m_pStarted = nullptr;
    InstrumentWatch* m_pWatch = nullptr;
    bool m_bStopRequested = false;
    bool m_bReady = false;
    bool m_bEnded = false;
    int m_nExitStatus = 0;
    std::thread m_thread;
};

Root::Root(const RootOptions& options)
    : m_options(options),
      m_clockScope(options.clock),
      m_dataRoot(options.dataRoot),
      m_registry(m_dataRoot.RegistryFile()) {}

Root::~Root() = default;

plat::Result<std::unique_ptr<Root>> Root::Build(const RootOptions& options) {
    std::unique_ptr<Root> root = Create(options);
    if (plat::Status status = root->Start(); !status) {
        return status.error();
    }
    return root;
}

std::unique_ptr<Root> Root::Create(const RootOptions& options) {
    return std::unique_ptr<Root>(new Root(options));
}

plat::Status Root::Start() {
    if (auto status = m_dataRoot.Prepare(); !status) {
        return plat::Error{status.error().code, "data root " + m_dataRoot.Root().string() + ": " +
                                                    status.error().message};
    }
    // Before anything of the data root is read or written, so that a second copy leaves the
    // first one's files, registry and panel socket alone.
    auto lock = plat::InstanceLock::Acquire(m_dataRoot.Root() / kInstanceLockFile);
    if (!lock) {
        if (lock.error().code == EWOULDBLOCK) {
            return plat::Error{EWOULDBLOCK, std::string(kSecondInstanceText)};
        }
        return plat::Error{lock.error().code, "data root: " + lock.error().message};
    }
    m_instanceLock.emplace(std::move(*lock));
    InstallWarningSound(m_dataRoot);
    if (m_options.sound != nullptr) {
        m_soundScope.emplace(*m_options.sound);
    }
    if (auto status = m_registry.Load(); !status) {
        return plat::Error{status.error().code, "registry store: " + status.error().message};
    }
    m_registry.SeedBoardDefaults();
    if (auto status = m_registry.Save(); !status) {
        return plat::Error{status.error().code, "registry store: " + status.error().message};
    }
    // The simulated converters have no range- or level-dependent gain or phase error: the
    // calibration a new data root gets for them corrects none.
    CConfigIni calibration;
    calibration.SetFactoryRatioCorrections(CRatioTable{}, CRatioTable{});
    (void)calibration.Load();
    // Before everything that talks to the instrument, gone after it.
    m_hardware = sim::BuildHardware(m_options.clock, m_options.scenario);
    m_foundation = std::make_unique<FoundationServices>(m_registry);
    m_live = std::make_unique<CLiveTest>(CLiveTest::Seams{
        .buildSystem = [this]() -> CMeasSystem& { return BuildInstrument(); },
        .endSystem = [this] { EndInstrument(); },
        .broadcast = m_events.Sink(),
        .own = OwnGlobalSteps(),
        .trace = m_options.trace,
    });
    theMeasDataTC->SetErrorSink(ShowStoreError);
    PrepareNewDataRoot(m_options.scenario);
    m_remoteState = std::make_unique<CRemoteState>();
    m_remoteStateScope = std::make_unique<RemoteStateScope>(*m_remoteState);
    {
        auto ui = std::make_unique<UiRunner>(m_options, m_events, *m_instrument, *m_remoteState);
        std::lock_guard stopLock(m_stopMutex);
        m_ui = std::move(ui);
        if (m_bStopRequested) {
            m_ui->Stop();
        }
    }
    m_ui->WaitStarted();
    if (m_options.remotePort && !m_ui->HasEnded()) {
        StartRemote(*m_options.remotePort);
    }
    return plat::Status::Ok();
}

// The hardware thread runs from here on.
CMeasSystem& Root::BuildInstrument() {
    m_instrument = std::make_unique<CInstrument>(
        CInstrumentSeams{m_hardware->Pif(), &m_hardware->Ain(), &m_hardware->CalibratorLink()},
        CInstrument::Drive::HardwareThread, m_events.Sink());
    m_fileFailures.emplace(m_instrument->Core().GetLog());
    // What the program asked of the machine (board commands, restart, clock, network) goes into
    // the event log beside the file failures.
    if (auto* host = dynamic_cast<plat::SandboxHost*>(&plat::TheHost())) {
        host->SetActionSink([&log = m_instrument->Core().GetLog()](const std::wstring& action) {
            log.Add(L"host: " + action);
        });
    }
    m_hardware->SetLog([&log = m_instrument->Core().GetLog()](std::string_view line) {
        log.Add(plat::DecodeUtf8(line));
    });
    return m_instrument->System();
}

// The outputs are made safe and the hardware thread joined before anything of the instrument
// goes.
void Root::EndInstrument() {
    m_hardware->SetLog({});
    if (auto* host = dynamic_cast<plat::SandboxHost*>(&plat::TheHost())) {
        host->SetActionSink({});
    }
    m_instrument->Stop();
    if (m_options.report) {
        m_options.report(m_instrument->AreOutputsOff()
                             ? "instrument: stopped, outputs off"
                             : "instrument: stopped, but the outputs are on");
    }
    m_fileFailures.reset();
    m_instrument.reset();
}

void Root::StartRemote(uint16_t port) {
    ui::WindowSystem& windows = m_ui->System();
    m_remoteScreen = std::make_unique<ui::RfbScreen>(
        m_options.screen, [&windows](const ui::InputEvent& event) { windows.DeliverInput(event); });
    ui::RfbScreen& screen = *m_remoteScreen;
    const ui::RfbScreenOptions screenOptions{
        .port = m_options.remoteScreenPort,
        .listenAddress = m_options.listenAddress,
        .password = m_options.screenPassword,
    };
    CRemoteHost host{
        .broadcast = [&windows](uint32_t message, uintptr_t w,
                                intptr_t l) { (void)windows.Broadcast(message, w, l); },
        .finishStartup =
            [] {
                if (g_pMainDlg != nullptr) {
                    g_pMainDlg->LoadStartupFiles();
                }
            },
        .isScreenRunning = [&screen] { return screen.IsRunning(); },
        .setScreen =
            [this, &screen, screenOptions](bool on) {
                if (!on) {
                    screen.Stop();
                } else if (auto status = screen.Start(screenOptions); !status && m_options.report) {
                    m_options.report("remote screen: " + status.error().message);
                }
            },
    };
    m_remote = StartRemoteServer(port, m_options.listenAddress, *m_remoteState, std::move(host),
                                 windows.Executor(), m_remoteError);
    if (m_remote == nullptr && m_options.report) {
        m_options.report("remote control: " + m_remoteError +
                         "; the program runs without remote control");
    }
}

uint16_t Root::RemotePort() const {
    return m_remote != nullptr ? m_remote->Server().Port() : 0;
}

CInstrument& Root::Instrument() {
    return *m_instrument;
}

ui::WindowSystem& Root::Windows() {
    return m_ui->System();
}

void Root::Stop() {
    std::lock_guard lock(m_stopMutex);
    m_bStopRequested = true;
    if (m_ui != nullptr) {
        m_ui->Stop();
    }
}

void Root::EndAfterRun() {
    std::lock_guard lock(m_stopMutex);
    if (m_ui == nullptr) {
        m_bStopRequested = true;
        return;
    }
    m_ui->EndAfterRun();
}

void Root::WaitEnded() {
    m_ui->WaitEnded();
}

bool Root::HasEnded() const {
    return m_ui->HasEnded();
}

int Root::ExitStatus() const {
    return m_ui->ExitStatus();
}

}  // namespace app
