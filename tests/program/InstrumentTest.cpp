// The instrument inside the whole program: its hardware thread on the virtual clock, its events
// at the windows, a measurement run through the measurement system on the user-interface
// thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "foundation/ui/WindowMessages.h"
#include "instrument/assembly/Instrument.h"
#include "instrument/core/InstrCore.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "instrument/meas/StatusView.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/Window.h"
#include "tests/program/TestProgram.h"

namespace {

// A top-level window that counts the messages it gets by id.
class Listener final : public ui::Window {
public:
    Listener() : Window("Listener") {
        for (const uint32_t id : {WM_CORE_TICK, WM_CORE_KEEPALIVE, WM_CORE_SEQ_STEP,
                                  WM_BUSY_CHANGED, WM_UNSAVED_DATA_CHANGED}) {
            OnMessage(id, [this, id](const ui::Message&) {
                ++counts[id];
                return intptr_t{0};
            });
        }
    }
    std::map<uint32_t, int> counts;
};

// A top-level window without a handler for them: it sees, through its filter, what still comes
// to it.
class Bystander final : public ui::Window {
public:
    Bystander() : Window("Bystander") {}
    bool PreTranslate(const ui::Message& message) override {
        ++counts[message.id];
        return false;
    }
    std::map<uint32_t, int> counts;
};

class ProgramInstrument : public testing::Test {
protected:
    [[nodiscard]] bool CoreInStandby() {
        return m_program.Root().Instrument().Core().GetStatus() == CInstrCore::STATUS_STANDBY;
    }
    // The run state as the resistance application's timer reads it.
    [[nodiscard]] static int ResistanceRunState() {
        theMeasSystem->UpdateRunStateRes();
        return theMeasSystem->GetRunState();
    }

    program_test::TestProgram m_program{{.scenario = "preset=resistor_box\nsim.noise=ideal\n"}};
};

TEST_F(ProgramInstrument, PowersUpToStandbyAndSaysSoOnTheTerminalAndInTheEventLog) {
    ASSERT_TRUE(m_program.IsRunning());
    // The main dialog hands the event log's new lines on once a second.
    std::wstring log;
    m_program.Driver().Do([&] {
        theMeasSystem->SetDebugTextSink([&](const std::wstring& text, bool) { log += text; });
    });
    ASSERT_TRUE(m_program.RunUntil([&] { return CoreInStandby(); }, 20'000));
    // The program's watch looks every 200 ms.
    m_program.Driver().Advance(1400);
    EXPECT_EQ(m_program.Said(), std::vector<std::string>{"instrument: standby"});
    EXPECT_NE(
        m_program.Driver().Read<std::wstring>([&] { return log; }).find(L"| instrument: standby\n"),
        std::wstring::npos);
    m_program.Driver().Do([] { theMeasSystem->SetDebugTextSink({}); });
    m_program.End();
    EXPECT_EQ(m_program.Said().back(), "instrument: stopped, outputs off");
}

// The core's own events go only to the windows that take them, so that its tick twice a second
// does not wake the user-interface thread for nobody; the status's go to every window.
TEST_F(ProgramInstrument, ItsEventsReachTheTopLevelWindowsAsTheirMessages) {
    ASSERT_TRUE(m_program.IsRunning());
    ui::TestDriver& d = m_program.Driver();
    Listener listener;
    Bystander bystander;
    d.Do([&] {
        ASSERT_TRUE(listener.Create(m_program.Root().Windows(), {.rect = {0, 0, 8, 8}}));
        ASSERT_TRUE(bystander.Create(m_program.Root().Windows(), {.rect = {0, 0, 8, 8}}));
    });
    const auto count = [&](uint32_t id) {
        return d.Read<int>([&] { return listener.counts[id]; });
    };
    // Past the hardware thread's first pass, which runs every job and may come before the
    // listener exists or after it.
    d.Advance(1100);
    const int ticks = count(WM_CORE_TICK);
    const int keepAlives = count(WM_CORE_KEEPALIVE);
    d.Advance(1000);
    EXPECT_EQ(count(WM_CORE_TICK) - ticks, 2) << "every 500 ms";
    d.Advance(30'000);
    EXPECT_EQ(count(WM_CORE_KEEPALIVE) - keepAlives, 1) << "every 30 s";
    // Busy set and cleared again before the active application sees it: it starts nothing.
    d.Do([] {
        theMeasStatus->SetBusy(true);
        theMeasStatus->SetBusy(true);
        theMeasStatus->SetBusy(false);
        theMeasStatus->SetBusy(false);
        theMeasStatus->SetUnsavedData(true);
    });
    EXPECT_EQ(count(WM_BUSY_CHANGED), 2) << "only on a change";
    EXPECT_EQ(count(WM_UNSAVED_DATA_CHANGED), 1);
    const auto seen = [&](uint32_t id) {
        return d.Read<int>([&] { return bystander.counts[id]; });
    };
    for (const uint32_t id : {WM_CORE_TICK, WM_CORE_KEEPALIVE}) {
        EXPECT_EQ(seen(id), 0) << id;
    }
    EXPECT_EQ(seen(WM_BUSY_CHANGED), 2);
    EXPECT_EQ(seen(WM_UNSAVED_DATA_CHANGED), 1);
    d.Do([&] {
        listener.Destroy();
        bystander.Destroy();
    });
}

// A winding resistance started through the measurement system on the user-interface thread,
// run by the instrument's own hardware thread: charged, stable on the box's 10 mOhm, ended by
// Next through the discharge back to standby, without error.
TEST_F(ProgramInstrument, RunsAResistanceMeasurementToStandbyWithItsResult) {
    ASSERT_TRUE(m_program.IsRunning());
    ui::TestDriver& d = m_program.Driver();
    ASSERT_TRUE(m_program.RunUntil([&] { return CoreInStandby(); }, 20'000));
    ASSERT_EQ(d.Read<int>([] {
        theMeasSystem->SetCoreOption(0.003f);
        return theMeasSystem->StartResistance(1, 5.0f, false);
    }),
              1);
    ASSERT_TRUE(m_program.RunUntil(
        [] { return ResistanceRunState() == RUN_MEASURING && theMeasSystem->IsStable(); },
        120'000));
    const float ohms = d.Read<float>([] {
        theMeasSystem->CopyLiveValues();
        return theMeasSystem->GetLive().resistance[0];
    });
    EXPECT_NEAR(ohms, 0.010f, 0.010f * 0.0005f);
    d.Do([] { theMeasSystem->RequestNext(); });
    ASSERT_TRUE(m_program.RunUntil(
        [&] { return ResistanceRunState() == RUN_STANDBY && CoreInStandby(); }, 60'000));
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetMeasError(); }), 0);
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetCore().GetErrorBits(); }), 0);
    m_program.End();
    EXPECT_EQ(m_program.Said().back(), "instrument: stopped, outputs off");
}

// The service window's hardware monitor, served once a second on the user-interface thread
// while the hardware thread takes the snapshots, sees the run: the core measuring with the
// supply on and the test current on I1.
TEST_F(ProgramInstrument, TheHardwareMonitorSeesTheRunOfTheHardwareThread) {
    class Page final : public IStatusView {
    public:
        [[nodiscard]] bool IsVisible() const override { return true; }
        void UpdateRatioDebug(const CHwStatusSnapshot& snapshot) override { last = snapshot; }
        CHwStatusSnapshot last;
    };
    ASSERT_TRUE(m_program.IsRunning());
    ui::TestDriver& d = m_program.Driver();
    Page page;
    d.Do([&] { theMeasSystem->SetStatusView(&page); });
    ASSERT_TRUE(m_program.RunUntil([&] { return CoreInStandby(); }, 20'000));
    ASSERT_EQ(d.Read<int>([] { return theMeasSystem->StartResistance(1, 5.0f, false); }), 1);
    EXPECT_TRUE(m_program.RunUntil(
        [&] {
            theMeasSystem->UpdateStatusView();
            return page.last.nCoreState == CInstrCore::STATUS_MEASURING &&
                   page.last.abGeneral[CHwStatusSnapshot::GEN_MAIN_PS1] != 0 &&
                   std::fabs(page.last.afChannel[CHwStatusSnapshot::ROW_DC][2] - 5.0f) < 0.05f;
        },
        120'000, 1000));
    d.Do([] {
        theMeasSystem->RequestStop();
        theMeasSystem->SetStatusView(nullptr);
    });
    EXPECT_TRUE(m_program.RunUntil([&] { return CoreInStandby(); }, 60'000));
}

}  // namespace
