// A turns ratio run that the instrument's protection cuts off while it measures: a lasting
// over-voltage, the interlock opened, the watchdog, the emergency button. Whether the operator
// stops at the instrument or over the remote control, the run ends while the fault lasts; the
// current-flowing banner goes with the supply; the end of the run shows the one error of its
// cause on the screen, and MEAS:Error? names the same one, also after the fault has gone.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "foundation/ui/MsgDlgIds.h"
#include "resources/dialogs/AppFrames.h"
#include "testkit/LoopbackClient.h"
#include "tests/program/TurnsRatioProgram.h"

namespace program_test {
namespace {

struct Cause {
    const char* name;
    // The simulator's switches that throw the fault and take it away.
    const char* on;
    const char* off;
    // The dialog's lock text when the run ends.
    const wchar_t* lock;
    // The error box at the end of a run the operator follows at the instrument, and the
    // button that closes it.
    const wchar_t* box;
    int close;
    // The answer to MEAS:Error?.
    const char* error;
};

void PrintTo(const Cause& cause, std::ostream* os) {
    *os << cause.name;
}

constexpr const wchar_t* kInterlockLock = L"System Locked: Interlock / Emergency Button";

const Cause kCauses[] = {
    {"SustainedOverVoltage", "fault.ovp=sustained", "fault.ovp=off", L"System Locked: MeasOVP",
     L"Overvoltage Protection:\r\n\r\n", msg_dlg_ids::kButton2, "OverVoltageProtection\r\n"},
    {"InterlockOpened", "interlock=open", "interlock=closed", kInterlockLock, kInterlockLock,
     msg_dlg_ids::kButton1, "Interlock\r\n"},
    // The watchdog belongs to the safety chain: its error is the lock's, which names it.
    {"Watchdog", "fault.watchdog=on", "fault.watchdog=off", L"System Locked: WatchDog",
     L"System Locked: WatchDog", msg_dlg_ids::kButton1, "Interlock\r\n"},
    // The button opens the interlock loop, and the winding's current it cuts off drives the
    // over-voltage protection: one cause, one error.
    {"EmergencyButton", "emergency=pressed", "emergency=released", kInterlockLock, kInterlockLock,
     msg_dlg_ids::kButton1, "Interlock\r\n"},
};

// Who runs the instrument: the operator at its screen, or a client over the remote control
// (which starts with MEAS:Start and stops with MEAS:Stop; its error boxes answer themselves).
enum class Operator { AtTheScreen, Remote };

void PrintTo(Operator op, std::ostream* os) {
    *os << (op == Operator::Remote ? "Remote" : "AtTheScreen");
}

class RunFaults : public TurnsRatioRun,
                  public testing::WithParamInterface<std::tuple<Cause, Operator>> {
protected:
    RunFaults() : TurnsRatioRun(Remote::Yes) {}

    void SetUp() override {
        TurnsRatioRun::SetUp();
        ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    }

    // A set command with a query behind it, so that it has run, and what it posted has been
    // handled, when this returns.
    void Set(const std::string& line) {
        ASSERT_FALSE(m_client.Ask(line + ";Mode?\r\n").empty());
        d.Settle();
    }
    [[nodiscard]] bool BannerShown() { return !d.Visible(Ctl(kTopButtons[0])); }

    testkit::LoopbackClient m_client;
};

TEST_P(RunFaults, EndWhileTheFaultLastsWithTheCausesOneErrorOnTheScreenAndOverTheRemoteControl) {
    const auto& [cause, op] = GetParam();
    const ui::WindowId alarm = d.Ctl(Ctl(resources::kTRFrame.nDialog), resources::kTRFrame.nAlarm);
    SetTap(8);
    if (op == Operator::Remote) {
        Set("REN");
        Set("MEAS:Start");
    } else {
        d.Click(Key(kStartKey));
    }
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_MEASURING; }, 300'000));
    ASSERT_TRUE(BannerShown());

    m_program.Switch(cause.on);
    // The banner stays through the switch-off, which waits until the bridge's current has stopped
    // falling, and goes at its end, whether the run goes on or not.
    for (int64_t waited = 0; BannerShown() && waited < 10'000; waited += 100) {
        d.Advance(100);
    }
    EXPECT_TRUE(OutputsOff());
    EXPECT_FALSE(BannerShown()) << "the supply is off";
    // The operator stops the run if it still goes on.
    if (op == Operator::Remote) {
        Set("MEAS:Stop");
    } else if (IsBusy()) {
        d.Click(Key(kStopKey));
    }
    ASSERT_TRUE(RunToTheEnd(10'000)) << "the fault still on";
    EXPECT_FALSE(BannerShown());
    EXPECT_TRUE(d.Visible(alarm));
    EXPECT_EQ(d.Text(alarm), cause.lock);
    d.Advance(500);
    if (op == Operator::AtTheScreen) {
        ASSERT_EQ(BoxText(), cause.box);
        d.Answer(cause.close);
    } else {
        EXPECT_EQ(BoxText(), L"");
    }
    EXPECT_EQ(m_client.Ask("MEAS:Error?\r\n"), cause.error);

    m_program.Switch(cause.off);
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_STANDBY; }, 60'000));
    EXPECT_EQ(m_client.Ask("MEAS:State?;MEAS:Error?\r\n", 2),
              std::string("Standby\r\n") + cause.error);
    EXPECT_TRUE(OutputsOff());
    EXPECT_EQ(Records().size(), 0u) << "a run cut off stores nothing";
}

INSTANTIATE_TEST_SUITE_P(Causes, RunFaults,
                         testing::Combine(testing::ValuesIn(kCauses),
                                          testing::Values(Operator::AtTheScreen, Operator::Remote)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) == Operator::Remote ? "Remote"
                                                                                : "AtTheScreen");
                         });

}  // namespace
}  // namespace program_test
