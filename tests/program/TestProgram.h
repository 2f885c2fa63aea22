#pragma once

// The whole program headless on the virtual clock: the composition root on a temporary data
// root and the simulated hardware of a scenario, with the instrument's real hardware thread and
// the user-interface thread both on the clock, and the test driver to act and look on the
// user-interface thread. The end-to-end tests of the shell, the applications and the remote
// control build on it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/Root.h"
#include "platform/base/DataRoot.h"
#include "platform/base/VirtualClock.h"
#include "platform/devices/RecordingSound.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/screen/HeadlessScreen.h"
#include "platform/ui/testing/TestDriver.h"
#include "sim/ControlPanel.h"
#include "sim/Scenario.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace program_test {

class TestProgram {
public:
    struct Options {
        // A preset name, or scenario file text.
        std::string_view scenario = "ynd11_oltc";
        // Gets each global object's name as the root builds it and before it destroys it.
        std::function<void(std::string_view name, app::GlobalStep step)> trace;
        // Called with the data root folder before anything is built in it: files the program
        // finds at its start.
        std::function<void(const std::filesystem::path& root)> prepare;
        // A start-up failure shows its message box, for the test to read and answer.
        Attended attended = Attended::Yes;
        // The remote control on a port of 127.0.0.1 the system chooses (RemotePort).
        bool remote = false;
        // Where the remote screen serves (on 127.0.0.1) once "VNC 1" asks for it.
        uint16_t remoteScreenPort = 5900;
        // The password a viewer of the remote screen must give.
        std::optional<std::string> screenPassword;
        // Clock seconds per real second, as --time-scale gives it: what a person does is timed
        // on the virtual clock scaled back by it.
        double timeScale = 1.0;
    };

    TestProgram() : TestProgram(Options{}) {}
    explicit TestProgram(const Options& options) {
        sim::ScenarioResult loaded = sim::LoadScenario(options.scenario);
        if (!loaded.scenario) {
            loaded = sim::ParseScenario(options.scenario, "test scenario");
        }
        if (!loaded.scenario) {
            ADD_FAILURE() << loaded.error;
            loaded = sim::LoadScenario("no_dut");
        }
        m_scenario = loaded.scenario;
        if (options.prepare) {
            options.prepare(m_folder.Path());
        }
        auto built = app::Root::Build(
            {.clock = m_clock,
             .scenario = *m_scenario,
             .screen = m_screen,
             .dataRoot = m_folder.Path(),
             .timeScale = options.timeScale,
             .report = [this](std::string_view line) { Record(line); },
             .trace = options.trace,
             .attended = options.attended,
             .sound = &m_sound,
             .remotePort = options.remote ? std::optional<uint16_t>(0) : std::nullopt,
             .listenAddress = "127.0.0.1",
             .remoteScreenPort = options.remoteScreenPort,
             .screenPassword = options.screenPassword});
        if (!built) {
            ADD_FAILURE() << built.error().message;
            return;
        }
        m_root = std::move(*built);
        m_panel = std::make_unique<sim::ControlPanel>(m_root->Hardware());
        // The user-interface thread and the hardware thread wait on the clock before time
        // moves, so that neither misses its first deadline; a start-up that failed unattended
        // leaves the hardware thread alone.
        bool settled = false;
        for (int i = 0; i < 1000 && !settled; ++i) {
            settled =
                m_clock.WaitForSleepers(m_root->HasEnded() ? 1 : 2, std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(settled);
        m_driver = std::make_unique<ui::TestDriver>(m_root->Windows(), &m_clock);
    }
    ~TestProgram() { End(); }
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    [[nodiscard]] bool IsRunning() const { return m_root != nullptr; }
    [[nodiscard]] app::Root& Root() { return *m_root; }
    [[nodiscard]] ui::TestDriver& Driver() { return *m_driver; }
    [[nodiscard]] plat::VirtualClock& Clock() { return m_clock; }
    [[nodiscard]] const plat::DataRoot& DataRoot() { return m_root->DataRoot(); }
    // The remote control's port on 127.0.0.1 (Options::remote).
    [[nodiscard]] uint16_t RemotePort() const { return m_root->RemotePort(); }
    // What the program played and stopped.
    [[nodiscard]] plat::RecordingSound& Sound() { return m_sound; }

    // Presses OK on the start-up warning and lets the main dialog notice that it has gone.
    void CloseStartupWarning() {
        m_driver->Click(m_driver->Ctl(m_driver->Top(23300), 23301));
        m_driver->Advance(100);
    }

    // A tap at a screen point that does not wait for the user interface to settle: for the tap
    // that ends the program, after which the driver must not be used.
    void TapWithoutWaiting(ui::Point p) {
        // Both halves go in from the user-interface thread itself: the press may end the program
        // at once, and with it the window system that would take the release.
        ui::WindowSystem& windows = m_root->Windows();
        (void)windows.PostTask([&windows, p] {
            windows.DeliverInput({.kind = ui::InputEvent::Kind::PenDown, .pos = p});
            windows.DeliverInput({.kind = ui::InputEvent::Kind::PenUp, .pos = p});
        });
    }

    // A broadcast that does not wait for the user interface to settle: for the message that ends
    // the program. It goes out from the user-interface thread, which may end while it is sent.
    void BroadcastWithoutWaiting(uint32_t message) {
        ui::WindowSystem& windows = m_root->Windows();
        (void)windows.PostTask([&windows, message] { (void)windows.Broadcast(message); });
    }

    // Waits (in real time, the clock standing) until the user-interface loop has ended by
    // itself; false when it has not within ten seconds. The driver must not be used once the
    // loop ends: the action that ends it goes in by the window system's thread-safe calls.
    bool WaitUntilEnded() {
        for (int i = 0; i < 1000 && !m_root->HasEnded(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_root->HasEnded();
    }

    // A runtime switch of the simulator ("interlock=open").
    void Switch(std::string_view line) {
        const auto refused = m_panel->Apply(line);
        ASSERT_FALSE(refused) << *refused;
    }

    // Moves time on in steps of `stepMs` and asks `done` on the user-interface thread after
    // each; false when `limitMs` passes first.
    bool RunUntil(const std::function<bool()>& done, int64_t limitMs, int64_t stepMs = 200) {
        for (int64_t t = 0; t < limitMs; t += stepMs) {
            m_driver->Advance(stepMs);
            if (m_driver->Read<bool>(done)) {
                return true;
            }
        }
        return false;
    }

    // The whole program stands still for `ms` of clock, as a stopped process or a machine too
    // loaded to run it, while the simulated hardware goes on: its converters sample on and
    // their FIFO runs over. Then the program's threads wake, late.
    void Stall(int64_t ms) {
        const plat::Status status = m_clock.Stall(std::chrono::milliseconds(ms));
        ASSERT_TRUE(status.ok()) << status.error().message;
    }

    // The lines the program said about the instrument, in order.
    [[nodiscard]] std::vector<std::string> Said() const {
        std::lock_guard lock(m_mutex);
        return m_said;
    }

    // Ends the program in order, as a signal does; further calls do nothing.
    void End() {
        m_driver.reset();
        m_panel.reset();
        m_root.reset();
    }

private:
    void Record(std::string_view line) {
        std::lock_guard lock(m_mutex);
        m_said.emplace_back(line);
    }

    // In construction order: the folder and the clock before the root, which installs them,
    // and the screen and the sound output it uses.
    testkit::TempFolder m_folder;
    plat::VirtualClock m_clock;
    ui::HeadlessScreen m_screen;
    plat::RecordingSound m_sound;
    std::shared_ptr<const sim::Scenario> m_scenario;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_said;
    std::unique_ptr<app::Root> m_root;
    std::unique_ptr<sim::ControlPanel> m_panel;
    std::unique_ptr<ui::TestDriver> m_driver;
};

}  // namespace program_test
