// The four hardware checks on the simulated instrument without a test object, on the virtual
// clock: each check's results on the healthy board and on injected faults, and the safe end of
// every run, also when the operator stops it or the interlock opens.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "instrument/core/HwCheck.h"
#include "instrument/core/InstrCore.h"
#include "tests/e2e/MeasRig.h"

namespace {

// What happens while the check sources current.
enum class Event { None, Stop, InterlockOpen };

struct CheckCase {
    const char* name;
    int firstStep;
    const char* scenario;
    Event event;
    // The step at which the event happens; the supply is on there.
    int eventStep;
    // The check's group of results as Results() writes it; "-" when it was never evaluated.
    const char* results;
    int errorBits;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

char Digit(bool on) {
    return on ? '1' : '0';
}

// Group 1: the preliminary tests P1 to P4, strings A to E and the flags all four, relays 0 to 3
// and relays 4 to 7. Group 2: its 28 check bytes. Group 3: the ten counted bytes of each lane.
// Group 4: its three check bytes.
std::string Results(const CHwCheck& check, int firstStep) {
    std::string text;
    switch (firstStep) {
        case CInstrCore::STEP_HW_CHECK1:
            if (!check.IsGroup1Evaluated()) {
                return "-";
            }
            text = "P";
            for (int p = 0; p < CHwCheck::PRELIMINARY_COUNT; ++p) {
                text += Digit(check.IsPreliminaryPassed(p));
            }
            for (int s = 0; s < 5; ++s) {
                text += ' ';
                text += check.GetString(s);
            }
            text += ' ';
            text += Digit(check.IsAllFour());
            text += Digit(check.IsRelays0To3());
            text += Digit(check.IsRelays4To7());
            return text;
        case CInstrCore::STEP_HW_CHECK2:
            if (!check.IsGroup2Evaluated()) {
                return "-";
            }
            for (int b = 0; b < CHwCheck::GROUP2_BYTES; ++b) {
                text += Digit(check.GetGroup2Byte(b) != 0);
            }
            return text;
        case CInstrCore::STEP_HW_CHECK3:
            if (!check.IsGroup3Evaluated()) {
                return "-";
            }
            for (int lane = 0; lane < CHwCheck::GROUP3_LANES; ++lane) {
                text += lane > 0 ? " " : "";
                for (int b = 0; b < 10; ++b) {
                    text += Digit(check.GetGroup3Byte(lane, b) != 0);
                }
            }
            return text;
        default:
            if (!check.IsGroup4Evaluated()) {
                return "-";
            }
            for (int b = 0; b < CHwCheck::GROUP4_BYTES; ++b) {
                text += Digit(check.GetGroup4Byte(b) != 0);
            }
            return text;
    }
}

class HwCheckOnSim : public ::testing::TestWithParam<CheckCase>, protected e2e::MeasRig {
protected:
    HwCheckOnSim() : e2e::MeasRig(GetParam().scenario) {}

    [[nodiscard]] bool Sourcing() {
        return m_core.GetMainSupply().GetEnable1() || m_core.GetMainSupply().GetEnable2();
    }
};

TEST_P(HwCheckOnSim, EndsInStandbyWithItsResultsAndTheHardwareReset) {
    const CheckCase& c = GetParam();
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    ASSERT_TRUE(m_core.SetPendingStep(c.firstStep, 0));
    if (c.event != Event::None) {
        ASSERT_TRUE(RunUntil([&] { return m_core.GetStep() == c.eventStep; }, 60'000));
        ASSERT_TRUE(Sourcing());
    }
    switch (c.event) {
        case Event::None:
            break;
        case Event::Stop:
            m_core.RequestStop();
            break;
        case Event::InterlockOpen:
            Switch("interlock=open");
            ASSERT_TRUE(RunUntil([&] { return m_core.GetStatus() == CInstrCore::STATUS_INTERLOCK; },
                                 2'000));
            EXPECT_FALSE(Sourcing());
            Switch("interlock=closed");
            break;
    }
    RunToStandby(60'000);
    EXPECT_EQ(Results(m_core.GetHwCheck(), c.firstStep), c.results);
    EXPECT_EQ(m_core.GetErrorBits(), c.errorBits);
    ExpectHardwareReset();
    for (int relay = 8; relay < CSwitchBoard::RELAY_COUNT; ++relay) {
        EXPECT_FALSE(m_core.GetSwitchBoard().GetRelay(relay)) << relay;
    }
}

constexpr const char* kHealthyCheck1 = "P1111 11111111 11111111 11111111 11111111 1111--11 110";

INSTANTIATE_TEST_SUITE_P(
    Checks, HwCheckOnSim,
    ::testing::Values(
        // Every relay passes but relay 4's closed test, which the board cannot make.
        CheckCase{"Check1", CInstrCore::STEP_HW_CHECK1, "no_dut", Event::None, 0, kHealthyCheck1,
                  0},
        CheckCase{"Check2", CInstrCore::STEP_HW_CHECK2, "no_dut", Event::None, 0,
                  "1111111111111111111111111111", 0},
        CheckCase{"Check3", CInstrCore::STEP_HW_CHECK3, "no_dut", Event::None, 0,
                  "1111111111 1111111111 1111111111", 0},
        CheckCase{"Check4", CInstrCore::STEP_HW_CHECK4, "no_dut", Event::None, 0, "111", 0},
        // Relay 22 is the first character of string A; relay 20 (string B) shares its only
        // closed path, so the two fail together, while both pass their open tests.
        CheckCase{"Check1RelayStuckOpen", CInstrCore::STEP_HW_CHECK1,
                  "preset=no_dut\nfault.stuck_relay=22:open\n", Event::None, 0,
                  "P1111 01111111 01111111 11111111 11111111 1111--11 010", 0},
        // Two stuck relays join bus 2 to bus 0 through H0: current with every relay open ends
        // the check at once, before any path is judged.
        CheckCase{"Check1CurrentWithEveryRelayOpen", CInstrCore::STEP_HW_CHECK1,
                  "preset=no_dut\nfault.stuck_relay=22:closed\nfault.stuck_relay=20:closed\n",
                  Event::None, 0, "P0100 00000000 00000000 00000000 00000000 0000--00 000", 0},
        // Voltage channel 0 reads 7 % high: its first range point fails, and the later points,
        // within their wider windows, do not bring its range and path flags back.
        CheckCase{"Check2VoltageChannelOff", CInstrCore::STEP_HW_CHECK2,
                  "preset=no_dut\ninstrument.gain_error.0=0.07\n", Event::None, 0,
                  "1111111111111111111111010111", 0},
        CheckCase{"Check4BridgeOffset", CInstrCore::STEP_HW_CHECK4,
                  "preset=no_dut\nfault.ac_offset=1.5\n", Event::None, 0, "-",
                  CInstrCore::ERR_AC_OFFSET},
        CheckCase{"Check1Stopped", CInstrCore::STEP_HW_CHECK1, "no_dut", Event::Stop, 0x1001030,
                  "-", 0},
        CheckCase{"Check2InterlockOpened", CInstrCore::STEP_HW_CHECK2, "no_dut",
                  Event::InterlockOpen, 0x1004015, "-", 0},
        CheckCase{"Check3Stopped", CInstrCore::STEP_HW_CHECK3, "no_dut", Event::Stop, 0x1002050,
                  "-", 0},
        CheckCase{"Check4InterlockOpened", CInstrCore::STEP_HW_CHECK4, "no_dut",
                  Event::InterlockOpen, 0x1003002, "-", 0}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
