/*
 * Checks the safety board from both sides: register writes and injected faults go in, and status
 * registers, the event counter and the drive that reaches the circuit come out. Tests built on Rig
 * put a fake circuit behind the hardware, where `last` shows what the circuit was told and
 * `answer` sets the volts, amps and tap feedback the board gets to see. Simulated time moves only
 * when a test advances it, and every register access also feeds the port watchdog. The watchdog
 * limit, the counter wrap and the Pt100 conversion are checked on the model directly, without a
 * port in between.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SimTestSupport.h"
#include "sim/src/board/SafetyBoardModel.h"
#include "sim/src/supply/SupplyModel.h"
#include "sim/src/util/ProtocolTrace.h"
#include "sim/src/util/SampleClock.h"

namespace sim {
namespace {

using testing::Rig;
using testing::Word;

// A request, not a guarantee: the board sets bit 0 of register 152 only when no alarm condition is
// present, so callers check that register for the outcome.
void Acknowledge(Rig& rig) {
    rig.Write(0x67, 0x09);
}

// The order and completeness of the four values matter; the alarm table shows that leaving out
// 0x22 changes nothing and counts as a protocol error.
void ResetSequence(Rig& rig) {
    for (uint8_t value : {0xFF, 0x0F, 0x22, 0x21})
        rig.Write(0x67, value);  // four transfers, as the program sends them
}

// Register 159 is read first and its value dropped; the count is then low byte from 157 and high
// byte from 158.
uint16_t Counter(Rig& rig) {
    const std::vector<uint8_t> v = rig.Read({159, 157, 158});
    return static_cast<uint16_t>(v[1] | (v[2] << 8));
}

// All steps run on one rig, so each row's expectation builds on the rows before it. Inserting,
// removing or reordering a step shifts the counters of those that follow.
TEST(SafetyBoardTest, AlarmLatchAndAcknowledgeSequences) {
    struct Step {
        const char* what;
        std::function<void(Rig&)> action;
        // Bit 0 is the acknowledge, 0x02 and 0x04 the interlock and emergency lines, 0x08
        // over-voltage present now, 0x10 its latched event, 0x20 supply fault and 0x40 supply
        // fail. Sustained OVP thus reads 0x18 and falls to 0x10 once the voltage is gone.
        uint8_t alarms;    // register 152 afterwards
        // Counts alarms as they are raised and is not cleared by an acknowledge or a reset. The
        // emergency adds two, 1 to 3, because it raises two lines; a watchdog trip adds none.
        uint16_t counter;  // event counter afterwards
    };
    const std::vector<Step> steps = {
        {"power-on", [](Rig&) {}, 0x00, 0},
        {"acknowledge", Acknowledge, 0x01, 0},
        {"interlock opens", [](Rig& r) { r.hardware->SetInterlockOpen(true); }, 0x02, 1},
        {"acknowledge refused while open", Acknowledge, 0x02, 1},
        {"interlock closes", [](Rig& r) { r.hardware->SetInterlockOpen(false); }, 0x00, 1},
        {"acknowledge", Acknowledge, 0x01, 1},
        {"emergency raises line B too", [](Rig& r) { r.hardware->SetEmergency(true); }, 0x06, 3},
        {"released", [](Rig& r) { r.hardware->SetEmergency(false); }, 0x00, 3},
        {"acknowledge", Acknowledge, 0x01, 3},
        {"transient OVP latches the event",
         [](Rig& r) { r.hardware->SetOvpFault(OvpFault::Pulse); }, 0x10, 4},
        {"acknowledge clears it", Acknowledge, 0x01, 4},
        {"sustained OVP", [](Rig& r) { r.hardware->SetOvpFault(OvpFault::Sustained); }, 0x18, 5},
        {"acknowledge keeps it while present", Acknowledge, 0x18, 5},
        {"over-voltage gone, event stays", [](Rig& r) { r.hardware->SetOvpFault(OvpFault::Off); },
         0x10, 5},
        {"partial reset sequence does nothing",
         [](Rig& r) {
             r.Write(0x67, 0xFF);
             r.Write(0x67, 0x0F);
             r.Write(0x67, 0x21);
         },
         0x10, 5},
        {"reset sequence clears the latch", ResetSequence, 0x00, 5},
        {"supply fault", [](Rig& r) { r.hardware->SetSupplyFault(true); }, 0x20, 6},
        {"supply fail too", [](Rig& r) { r.hardware->SetSupplyFail(true); }, 0x60, 7},
        {"acknowledge refused", Acknowledge, 0x60, 7},
        {"both gone",
         [](Rig& r) {
             r.hardware->SetSupplyFault(false);
             r.hardware->SetSupplyFail(false);
         },
         0x00, 7},
        {"acknowledge", Acknowledge, 0x01, 7},
        {"reset sequence drops the acknowledge", ResetSequence, 0x00, 7},
        {"acknowledge", Acknowledge, 0x01, 7},
        {"watchdog trip drops it too", [](Rig& r) { r.hardware->SetWatchdogFault(true); }, 0x00, 7},
        {"acknowledge refused while tripped", Acknowledge, 0x00, 7},
        {"watchdog fed again", [](Rig& r) { r.hardware->SetWatchdogFault(false); }, 0x00, 7},
        {"acknowledge", Acknowledge, 0x01, 7},
        {"recurring OVP latches an event",
         [](Rig& r) { r.hardware->SetOvpFault(OvpFault::Recurring); }, 0x10, 8},
        {"acknowledged, the next one latches", Acknowledge, 0x10, 9},
        {"and the next", Acknowledge, 0x10, 10},
        {"recurring OVP ends, its last event stays",
         [](Rig& r) { r.hardware->SetOvpFault(OvpFault::Off); }, 0x10, 10},
        {"acknowledge", Acknowledge, 0x01, 10},
    };
    Rig rig;
    for (const Step& step : steps) {
        step.action(rig);
        // Recurring OVP needs this time to strike again: the acknowledge clears the latch, and by
        // the read the next event has set it, one count higher.
        rig.AdvanceMs(2);
        EXPECT_EQ(rig.Read(152), step.alarms) << step.what;
        EXPECT_EQ(Counter(rig), step.counter) << step.what;
    }
    EXPECT_EQ(rig.hardware->ProtocolErrorCount(), 1u);  // the stray 0x21
}

TEST(SafetyBoardTest, StatusRegistersOfAHealthyBoard) {
    Rig rig;
    EXPECT_EQ(rig.Read({153, 154, 155, 151, 159}), (std::vector<uint8_t>{0x07, 0, 0, 0x1F, 0xA5}));
    HardwareConfig older = Rig::IdealConfig();
    older.revision = 4;
    Rig oldRig(older);
    EXPECT_EQ(oldRig.Read(159), 0xA4);
    rig.hardware->SetSupplyFault(true);
    // A supply fault takes away all three low bits of the healthy 0x07. It stays set below, which
    // is why the watchdog bit then reads 0x40 and not 0x47.
    EXPECT_EQ(rig.Read(153), 0x00);
    rig.hardware->SetWatchdogFault(true);
    EXPECT_EQ(rig.Read(153), 0x40);
}

// Stage 1 enabled (limit 47.5 V), channel 0 at a = 29.2 V with a current set: it may source.
void EnableStage1(Rig& rig) {
    // Registers 0x05/0x06 and 0x09/0x0A hold the a and c codes of channel 0, low byte first, both
    // 0x1000 = 4096. On the current scale of the register circuit tests that is 4096 / 790.7812 -
    // 0.179372 = 5.0 A.
    rig.Write({Word(0x05, 0x00), Word(0x06, 0x10), Word(0x09, 0x00), Word(0x0A, 0x10)});
    // The stage limit is the sum of two parts: 62 / 1.4079387 = 44.04 V and 59 / 17.00676 = 3.47
    // V, together 47.5 V.
    rig.Write({Word(0x17, 62), Word(0x18, 0), Word(0x19, 161), Word(0x23, 102), Word(0x65, 0x01),
               Word(0x34, 197), Word(0x35, 197)});
}

TEST(SafetyBoardTest, AlarmsAndWatchdogDisableTheOutputStages) {
    struct Case {
        const char* what;
        std::function<void(Rig&, bool)> set;
    };
    const Case cases[] = {
        {"interlock", [](Rig& r, bool on) { r.hardware->SetInterlockOpen(on); }},
        {"emergency", [](Rig& r, bool on) { r.hardware->SetEmergency(on); }},
        {"supply fail", [](Rig& r, bool on) { r.hardware->SetSupplyFail(on); }},
        {"watchdog", [](Rig& r, bool on) { r.hardware->SetWatchdogFault(on); }},
    };
    for (const Case& c : cases) {
        Rig rig;
        EnableStage1(rig);
        rig.AdvanceMs(10);
        EXPECT_GT(rig.fake->last.channels[0].voltageMax, 20.0) << c.what;
        c.set(rig, true);
        rig.AdvanceMs(10);
        EXPECT_EQ(rig.fake->last.channels[0].voltageMax, 0.0) << c.what;
        // Removing the cause is enough to bring the drive back: no acknowledge is sent here,
        // before or after the fault.
        c.set(rig, false);
        rig.AdvanceMs(10);
        EXPECT_GT(rig.fake->last.channels[0].voltageMax, 20.0) << c.what;
    }
}

TEST(SafetyBoardTest, SilentPortStarvesTheWatchdogUntilTheNextTransfer) {
    Rig rig;
    EnableStage1(rig);
    // The checks look at the fake circuit and not at a register, because a read is itself a
    // transfer and would restart the second being measured.
    rig.AdvanceMs(999);
    EXPECT_GT(rig.fake->last.channels[0].voltageMax, 0.0);
    rig.AdvanceMs(100);  // no transfer for more than a second
    EXPECT_EQ(rig.fake->last.channels[0].voltageMax, 0.0);
    EXPECT_EQ(rig.Read(153) & 0x40, 0);  // the read itself feeds it again
    rig.AdvanceMs(10);
    EXPECT_GT(rig.fake->last.channels[0].voltageMax, 0.0);
}

// The watchdog trips at the first sample that exists more than a second after the last
// transfer, wherever that transfer falls between two samples.
TEST(SafetyBoardTest, WatchdogTripsAtTheFirstSampleMoreThanASecondAfterTheTransfer) {
    HardwareConfig config;
    ProtocolTrace trace;
    SupplyModel supply(config, trace);
    SafetyBoardModel board(config, trace, supply);
    const CircuitOutputs circuit{};
    const std::array<VoltageInputSelection, 2> inputs{};
    for (const int64_t transferNs : {int64_t{0}, int64_t{1}, int64_t{132'986}, int64_t{132'987},
                                     int64_t{999'999'999}, int64_t{3'600'000'000'017}}) {
        // The same board serves all transfer times, so this must also lift the trip left by the
        // previous pass; otherwise the first sample would already read as tripped.
        board.NoteTransfer(transferNs);
        const int64_t first = SampleClock::SampleAtNs(transferNs);
        int64_t tripped = -1;
        // 7600 samples are a little over a second at roughly 7520 samples per second. If no trip
        // comes, `tripped` stays -1 and the assertion below fails.
        for (int64_t n = first; n < first + 7600 && tripped < 0; ++n) {
            board.Sample(n, circuit, inputs);
            if ((board.StatusRegister() & 0x40) != 0)
                tripped = n;
        }
        ASSERT_GT(tripped, first) << transferNs;
        EXPECT_GT(SampleClock::NsOfSample(tripped) - transferNs, 1'000'000'000) << transferNs;
        // The sample before the trip may lie exactly one second after the transfer: the limit
        // itself is still allowed.
        EXPECT_LE(SampleClock::NsOfSample(tripped - 1) - transferNs, 1'000'000'000) << transferNs;
    }
}

TEST(SafetyBoardTest, OverVoltageOnABusOrAcrossAnInputRaisesTheEvent) {
    Rig rig;
    Acknowledge(rig);
    rig.fake->answer.busVolts[2] = 126.0;
    rig.AdvanceMs(1);
    // 0x18 without bit 0: the over-voltage has also dropped the acknowledge given above.
    EXPECT_EQ(rig.Read(152), 0x18);
    rig.fake->answer.busVolts[2] = 0.0;
    rig.AdvanceMs(1);
    EXPECT_EQ(rig.Read(152), 0x10);
    Acknowledge(rig);
    EXPECT_EQ(rig.Read(152), 0x01);
    // 130 V between H1 and H0 on the voltage input of channel 0.
    testing::WriteMux(rig, 0x11, 0x23, 0x04);
    // Mux nibbles count down from 3, so 0x23 selects H1 (index 1) against H0 (index 0). H0 stays
    // at 0 V, which puts the full 130 V across the input.
    rig.fake->answer.terminalVolts[1] = 130.0;
    rig.AdvanceMs(1);
    EXPECT_EQ(rig.Read(152), 0x18);
    EXPECT_EQ(Counter(rig), 2);
}

TEST(SafetyBoardTest, OutputWordsPulsesAndTapFeedback) {
    Rig rig;
    rig.Write(0x66, 0x80 | 0x01 | 0x08);  // A on, B off
    rig.Write(0x66, 0x90);                // raise contact for 500 ms
    rig.AdvanceMs(499);
    EXPECT_TRUE(rig.fake->last.raiseContact);
    EXPECT_FALSE(rig.fake->last.lowerContact);
    rig.AdvanceMs(2);
    EXPECT_FALSE(rig.fake->last.raiseContact);
    rig.fake->answer.tapStepEnded = true;
    rig.AdvanceMs(1);
    // The feedback lasts only one advance, so bit 0x80 in the read below must come from the latch;
    // 0xC0 then clears it.
    rig.fake->answer.tapStepEnded = false;
    rig.AdvanceMs(1);
    EXPECT_EQ(rig.Read(153), 0x87);  // feedback latched
    rig.Write(0x66, 0xC0);
    EXPECT_EQ(rig.Read(153), 0x07);
    rig.Write(0x66, 0x55);  // no such output word
    EXPECT_EQ(rig.hardware->ProtocolErrorCount(), 1u);
}

TEST(SafetyBoardTest, EventCounterWrapsIn16Bits) {
    ProtocolTrace trace;
    HardwareConfig config;
    SupplyModel supply(config, trace);
    SafetyBoardModel board(config, trace, supply);
    // 65537 is one more than the counter's range, so it passes zero and ends at 1. The fault has
    // to be withdrawn each time, as only a newly raised one counts.
    for (int i = 0; i < 65537; ++i) {
        board.SetSupplyFault(true);
        board.SetSupplyFault(false);
    }
    EXPECT_EQ(board.EventCounter(), 1);
}

TEST(SafetyBoardTest, ResetSequenceSwitchesTheStagesOff) {
    Rig rig;
    EnableStage1(rig);
    rig.AdvanceMs(10);
    EXPECT_GT(rig.fake->last.channels[0].voltageMax, 0.0);
    // No fault is present here, so the drive can only go to zero through the sequence itself.
    ResetSequence(rig);
    rig.AdvanceMs(10);
    EXPECT_EQ(rig.fake->last.channels[0].voltageMax, 0.0);
}

// Reading 3 of the first module group, the heat sink, in degrees C.
double HeatSinkCelsius(Rig& rig) {
    // Each repeated read of the 131/132 pair yields the next reading of the group selected by 128,
    // so reading 3, counted from 0, is the fourth pair: v[7] and v[8].
    std::vector<uint8_t> regs{128, 131, 132, 131, 132, 131, 132, 131, 132};
    const std::vector<uint8_t> v = rig.Read(regs);
    // The cast keeps the sign of the 16-bit code; the scale puts 32767 at 250 degrees C.
    return static_cast<int16_t>(v[7] | (v[8] << 8)) * 0.0076296274;
}

TEST(SafetyBoardTest, HeatSinkFollowsTheStageLossAndTheFans) {
    struct Case {
        uint8_t cooler;  // register 0x22: bits 6 and 7 inhibit fan stages 1 and 2
        double kelvinPerWatt;
    };
    for (const Case& c : {Case{0xC0, 0.08}, Case{0x40, 0.04}, Case{0x00, 0.024}}) {
        Rig rig;
        EnableStage1(rig);
        rig.Write(0x22, c.cooler);
        // 5 A sourced into 0 V: the whole stage limit U + L drops in the stage.
        rig.fake->answer.stageAmps[0] = 5.0;
        // 5 A x 47.5 V = 237.5 W. With both fan stages inhibited that is 19.0 K in the end, and
        // 63.2 % of it after one time constant, so about 32.0 degrees C is expected.
        const double watts = 5.0 * (62 / 1.4079387 + 59 / 17.00676);
        rig.AdvanceMs(300'000);  // one time constant
        EXPECT_NEAR(HeatSinkCelsius(rig), 20.0 + c.kelvinPerWatt * watts * (1 - std::exp(-1.0)),
                    0.05);
    }
    Rig rig;
    // The forced 105 degrees shows and goes without any time passing, so it bypasses the thermal
    // time constant.
    rig.hardware->SetOvertemp(true);
    EXPECT_NEAR(HeatSinkCelsius(rig), 105.0, 0.01);
    rig.hardware->SetOvertemp(false);
    EXPECT_NEAR(HeatSinkCelsius(rig), 20.0, 0.01);
}

TEST(SafetyBoardTest, Pt100ValuesInvertTheProgramsConversion) {
    struct Case {
        double celsius;
        uint32_t raw;
    };
    for (const Case& c : {Case{20.0, 1205635}, Case{0.0, 1118473}, Case{100.0, 1549089}}) {
        // One code is worth about 0.0002 K here, as 80 K between 20 and 100 degrees span 343454
        // codes, so the tolerance of 1 only absorbs rounding.
        EXPECT_NEAR(SafetyBoardModel::Pt100Raw(SafetyBoardModel::Pt100Ohms(c.celsius)), c.raw, 1)
            << c.celsius;
    }
    EXPECT_NEAR(SafetyBoardModel::Pt100Ohms(20.0), 107.792, 5e-4);
}

}  // namespace
}  // namespace sim
