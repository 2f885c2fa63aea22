#pragma once

// The shell's pop-ups as the program runs them: the headless user-interface thread of
// ShellUiTest with the built-in texts, the instrument on the simulated hardware (its hardware
// thread on the same virtual clock), the live test over it, and a hidden top-level window that
// notes every private message broadcast to the program's windows.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BroadcastRecorder.h"
#include "ShellUiTest.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/assembly/Instrument.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "platform/base/DataRoot.h"
#include "platform/ui/base/Message.h"
#include "platform/ui/core/Window.h"
#include "resources/Strings.h"
#include "sim/ControlPanel.h"
#include "sim/Hardware.h"
#include "sim/Scenario.h"
#include "testkit/TempFolder.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace shell_test {

class InstrumentUiTest : public ShellUiTest {
protected:
    // The YNd11 transformer with its on-load tap changer on the HV side, 17 positions, standing
    // on position 9.
    static constexpr std::string_view kScenario = "preset=ynd11_oltc\noltc.position=9\n";

    InstrumentUiTest() : InstrumentUiTest(kScenario) {}
    // The same on the hardware of another scenario.
    explicit InstrumentUiTest(std::string_view scenario) {
        EXPECT_TRUE(dataRoot.Prepared().ok());
        const sim::ScenarioResult loaded = sim::ParseScenario(scenario, "pop-up test");
        EXPECT_TRUE(loaded.scenario) << loaded.error;
        hardware = sim::BuildHardware(clock, *loaded.scenario);
        instrument = std::make_unique<CInstrument>(
            CInstrumentSeams{hardware->Pif(), &hardware->Ain(), &hardware->CalibratorLink()},
            CInstrument::Drive::HardwareThread);
        live.emplace(CLiveTest::Seams{
            .buildSystem = [this]() -> CMeasSystem& { return instrument->System(); }});
        ui.Run([this] {
            EXPECT_TRUE(
                recorder.Create(ui.System(), {.rect = {0, 0, 10, 10}, .text = L"recorder"}).ok());
        });
        // The user-interface thread and the hardware thread wait on the clock.
        EXPECT_TRUE(clock.WaitForSleepers(2, std::chrono::seconds(10)));
    }
    ~InstrumentUiTest() override {
        ui.Run([this] { recorder.Destroy(); });
        live.reset();
        instrument.reset();
    }

    // One line of the simulator's control panel ("tap=up", "probe.int.2=45"...).
    void Panel(std::string_view line) {
        const std::optional<std::string> refused = sim::ControlPanel(*hardware).Apply(line);
        EXPECT_FALSE(refused) << line << ": " << refused.value_or("");
    }

    // The private messages of `id` broadcast since the last call, their parameters in order.
    std::vector<std::pair<uintptr_t, intptr_t>> TakeBroadcasts(uint32_t id) {
        return driver.Read<std::vector<std::pair<uintptr_t, intptr_t>>>([this, id] {
            std::vector<std::pair<uintptr_t, intptr_t>> found;
            std::erase_if(recorder.seen, [&](const ui::Message& m) {
                if (m.id == id) {
                    found.emplace_back(m.w, m.l);
                }
                return m.id == id;
            });
            return found;
        });
    }

    resources::BuiltInStrings strings;
    testkit::TempDataRoot dataRoot;
    std::unique_ptr<sim::Hardware> hardware;
    std::unique_ptr<CInstrument> instrument;
    std::optional<CLiveTest> live;
    BroadcastRecorder recorder;  // UI thread
};

// A pop-up over the instrument whose run answers yes or no once it closes; the test keeps the
// answer in `answer` on the user-interface thread.
class AnsweringPopupTest : public InstrumentUiTest {
protected:
    using InstrumentUiTest::InstrumentUiTest;

    std::optional<bool> Answer() {
        return driver.Read<std::optional<bool>>([this] { return answer; });
    }
    // Moves time on a tick at a time until the pop-up closes; the time that took, or nothing
    // when it still waits after `limitMs`.
    std::optional<int64_t> WaitForClose(int64_t limitMs) {
        for (int64_t t = 50; t <= limitMs; t += 50) {
            driver.Advance(50);
            if (Answer()) {
                return t;
            }
        }
        return std::nullopt;
    }
    bool SignalOutput() { return instrument->Core().GetSafety().GetOutputA(); }

    // A moment of a blinking pop-up, in ms since it opened: the signalling output, and the
    // picture the pop-up shows then.
    struct Blink {
        int64_t ms;
        bool on;
        std::wstring_view picture;
    };
    // Moves time on from the pop-up's opening through `moments`, looking at the output and the
    // bitmap of `picture` at each.
    void ExpectBlinking(ui::WindowId picture, std::initializer_list<Blink> moments) {
        int64_t now = 0;
        for (const Blink& m : moments) {
            SCOPED_TRACE(m.ms);
            driver.Advance(m.ms - now);
            now = m.ms;
            EXPECT_EQ(SignalOutput(), m.on);
            EXPECT_EQ(driver.Describe(picture).at("bitmap"), m.picture);
        }
    }

    std::optional<bool> answer;  // UI thread
};

}  // namespace shell_test
