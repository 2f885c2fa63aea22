/*
 * Checks how register transfers reach the board models and how their effect arrives at the
 * circuit. Most tests write and read through a rig, advance simulated time, and then look at what
 * the fake circuit was given at its last step. Two go below that: one builds a bus by hand over
 * its models, the other drives the switch board model alone. A transfer is a list of 16-bit words,
 * each with the register in its low byte and the value in its high byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SimTestSupport.h"
#include "sim/src/board/ModuleTable.h"
#include "sim/src/board/SwitchBoardModel.h"
#include "sim/src/bus/RegisterBus.h"

namespace sim {
namespace {

using testing::ModuleTableRegisters;
using testing::Rig;
using testing::Word;

// Readings are signed, low byte first, and start at byte 1 of the answer. The cast restores the
// sign: bytes 0xDC and 0xC3 make 50140, which is -15396.
int16_t Reading(const std::vector<uint8_t>& v, std::size_t i) {
    return static_cast<int16_t>(v[1 + 2 * i] | (v[2 + 2 * i] << 8));
}

// Raw values are 24 bits, low byte first, in two blocks of four with other bytes between them:
// channel 3 ends at byte 60 and channel 4 starts at byte 65.
uint32_t Raw(const std::vector<uint8_t>& v, std::size_t channel) {
    const std::size_t at = channel < 4 ? 49 + 3 * channel : 65 + 3 * (channel - 4);
    return v[at] | (v[at + 1] << 8) | (uint32_t{v[at + 2]} << 16);
}

TEST(RegisterBusTest, ModuleTableAnswersByPosition) {
    Rig rig;
    rig.fake->answer.channelVolts = {12.0, 0.0, 5.0};
    rig.fake->answer.channelAmps = {1.0, 0.0, 2.0};
    rig.hardware->SetInternalProbe(0, 20.0);
    // Long enough for the modules' reading filter to settle.
    rig.AdvanceMs(100);
    const std::vector<uint8_t> regs = ModuleTableRegisters();
    ASSERT_EQ(regs.size(), ModuleTable::kWords);
    // The answers are decoded by position alone, so the register list must match the table word
    // for word before any value means something.
    for (std::size_t i = 0; i < regs.size(); ++i)
        ASSERT_EQ(ModuleTable::RegisterAt(i), regs[i]) << i;
    const std::vector<uint8_t> v = rig.Read(regs);
    struct Case {
        std::size_t reading;
        int16_t value;
    };
    // Each module has eight readings, so 16 + 2 is the third reading of the third module. Values
    // are rounded, not cut off: 2 A / 0.0015259255 is 1310.7 and reads 1311.
    const Case cases[] = {
        {0, 0},       // PS1a regulator voltage: c <= 0, so -b = 0
        {1, 2123},    // 12 V / 0.005651576
        {2, 983},     // 1 A / 0.0010172836
        {3, 2621},    // 20 degrees C heat sink / 0.0076296274
        {4, -15396},  // rails -12 V, +12 V, -2.0 V, +3.15 V
        {5, 15396},     {6, -2566},     {7, 4041}, {8 + 1, 0},  // PS1b delivers nothing
        {16 + 1, 885},  {16 + 2, 1311},                         // 2 A / 0.0015259255 on PS2a
        {16 + 7, 4041},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reading(v, c.reading), c.value) << c.reading;
    EXPECT_EQ(Raw(v, 0), 1205635u);   // 20 degrees C
    EXPECT_EQ(Raw(v, 1), 0x7FFFFFu);  // unplugged
    EXPECT_EQ(Raw(v, 6), 1118481u);   // 100.000 ohm references
    EXPECT_EQ(Raw(v, 7), 1118481u);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[61], 0);
    EXPECT_EQ(v[77], 0);
    EXPECT_EQ(rig.hardware->ProtocolErrorCount(), 0u);
}

TEST(RegisterBusTest, TransfersAnsweredInPlaceOrRefused) {
    Rig rig;
    // The high byte of the first word is deliberately not zero: a read must overwrite it with the
    // answer and keep the register below it, so 0x1234 comes back as 0x0034. The result counts
    // bytes, 4 for two words.
    std::vector<uint16_t> words{0x1234, 0x00B0};  // registers 0x34 and 0xB0
    const std::vector<uint16_t> before = words;
    EXPECT_EQ(rig.hardware->Pif().Transfer(0x80042000, words), 0);  // no such control code
    EXPECT_EQ(words, before);
    EXPECT_EQ(rig.hardware->Pif().Transfer(plat::IPifDriver::kReadCode, words), 4);
    EXPECT_EQ(words, (std::vector<uint16_t>{0x0034, 0x00B0}));  // others answer 0

    rig.hardware->SetPortFail(true);
    // A failing port returns 0 and leaves the caller's buffer as it was, so the old contents must
    // not be taken for an answer.
    words = {0x1234, 159};
    EXPECT_EQ(rig.hardware->Pif().Transfer(plat::IPifDriver::kReadCode, words), 0);
    EXPECT_EQ(words, (std::vector<uint16_t>{0x1234, 159}));
    rig.hardware->SetPortFail(false);
    EXPECT_EQ(rig.Read(159), 0xA5);

    rig.hardware->Pif().Close();
    EXPECT_EQ(rig.hardware->Pif().Transfer(plat::IPifDriver::kReadCode, words), 0);
}

TEST(RegisterBusTest, UnknownRegisterWritesAreLoggedAsProtocolErrors) {
    Rig rig;
    // The register in the middle is a known one: the transfer goes on past a refused word, and the
    // errors keep the order of the writes.
    rig.Write({Word(0x44, 1), Word(0x17, 10), Word(0xF0, 2)});
    EXPECT_EQ(rig.hardware->ProtocolErrorCount(), 2u);
    const std::vector<std::string> errors = rig.hardware->ProtocolErrors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("0x44"), std::string::npos);
    EXPECT_NE(errors[1].find("0xF0"), std::string::npos);
}

TEST(RegisterBusTest, EveryWriteIsKeptInTheShadowFile) {
    HardwareConfig config;
    ProtocolTrace trace;
    AdcFrontEnd frontEnd(config, trace);
    SupplyModel supply(config, trace);
    SwitchBoardModel switchBoard;
    SafetyBoardModel safetyBoard(config, trace, supply);
    NodeBusModel nodeBus(trace);
    RegisterBus bus(trace, {frontEnd, supply, switchBoard, safetyBoard, nodeBus}, 5);
    // Register 0x44 belongs to no model, yet its last value stays readable in the shadow. Both
    // writes to it are logged, not just the first, which makes the count 2.
    std::vector<uint16_t> words{Word(0x44, 0x12), Word(0x1A, 0x2A), Word(0x44, 0x13)};
    bus.Write(0, words);
    EXPECT_EQ(bus.Shadow(0x44), 0x13);
    EXPECT_EQ(bus.Shadow(0x1A), 0x2A);
    EXPECT_EQ(switchBoard.RelayImage(), 0x2Au);
    EXPECT_EQ(trace.Count(), 2u);
}

TEST(SwitchBoardTest, RelayImageAndTopologyVersion) {
    SwitchBoardModel board;
    const uint64_t v0 = board.TopologyVersion();
    // Mode 4 with both line pairs in state 0, written with (0, 1, 1).
    EXPECT_TRUE(board.Write(0x1A, 0x2A));
    EXPECT_TRUE(board.Write(0x62, 22));
    // Bit n of the image is relay n. Registers from 0x1A on carry eight relays each, so 0x1A holds
    // relays 0 to 7 and bit 7 of 0x1E is relay 32 + 7 = 39.
    EXPECT_EQ(board.RelayImage(), 0x2Au);  // relays 1, 3 and 5
    // 22 is 0x16: bit 0x10 is the range bit, and the 6 left in the low bits are the control bits.
    EXPECT_TRUE(board.RangeBit());
    EXPECT_EQ(board.ControlBits(), 6);
    const uint64_t v1 = board.TopologyVersion();
    EXPECT_GT(v1, v0);
    EXPECT_TRUE(board.Write(0x1A, 0x2A));         // nothing changes
    EXPECT_TRUE(board.Write(0x62, 0x16 | 0x01));  // control bits only: no topology change
    EXPECT_EQ(board.TopologyVersion(), v1);
    EXPECT_TRUE(board.Write(0x1E, 0x80));  // relay 39
    EXPECT_EQ(board.RelayImage(), 0x2Au | (uint64_t{1} << 39));
    EXPECT_GT(board.TopologyVersion(), v1);
    EXPECT_FALSE(board.Write(0x1F, 0));

    // Relay 22 is bit 6 of the third byte, so 0xFF shows as 0xBF while it is stuck. Lifting the
    // fault brings the bit back without another write: the commanded state is kept apart from the
    // fault.
    board.SetStuckRelay(22, false);  // stuck open
    board.Write(0x1C, 0xFF);
    EXPECT_EQ((board.RelayImage() >> 16) & 0xFF, 0xBFu);
    board.SetStuckRelay(22, std::nullopt);
    EXPECT_EQ((board.RelayImage() >> 16) & 0xFF, 0xFFu);
}

TEST(RegisterBusTest, GeneratorKeepsItsPhaseAcrossADividerChange) {
    Rig rig;
    // The bridge mode, where the generator drives the circuit; amplitude 10 V at divider 2576,
    // then divider 2341 in one transfer.
    rig.Write({Word(0x64, 0x71)});
    // Amplitude and divider are split over two registers each, low byte first: 0x2BE2 is 11234,
    // about 10 V, and 0x0A10 is 2576.
    rig.Write({Word(0x01, 0xE2), Word(0x02, 0x2B), Word(0x03, 0x10), Word(0x04, 0x0A)});
    rig.AdvanceMs(1);
    const double before = rig.fake->last.ac.generatorVolts;
    rig.Write({Word(0x03, 0x25), Word(0x04, 0x09)});
    rig.AdvanceBy(std::chrono::nanoseconds(132'988));  // one sample
    // 55.0176 Hz continues from the phase reached at 50.0024 Hz.
    const double amplitude = 11234 / 1123.4056;
    // The arcsine gives the phase only within a quarter period of zero, so the wait above is
    // short: 1 ms at 50 Hz is 18 degrees.
    const double phase = std::asin(before / amplitude);
    // One sample at the new divider advances the phase by 0.046 rad; a jump in phase at the change
    // would add to that and break the tolerance.
    EXPECT_NEAR(std::asin(rig.fake->last.ac.generatorVolts / amplitude) - phase,
                2 * 3.14159265358979 * 120 / (7 * 2343.0), 0.01);
}

// Time is never skipped: a long pause between calls is simulated sample by sample, and says
// nothing.
TEST(RegisterBusTest, LongPausesAreSimulatedSampleBySample) {
    std::vector<std::string> log;
    HardwareConfig config = Rig::IdealConfig();
    config.log = [&](std::string_view line) { log.emplace_back(line); };
    Rig rig(config);
    rig.AdvanceMs(5'000);
    // At about 7519.54 samples a second, 5 s hold 37597.7, of which the whole ones are computed.
    // The fraction carries over: 25 s make 187988, while counting the two pauses separately would
    // give 187987.
    EXPECT_EQ(rig.fake->steps, 37597);
    rig.AdvanceMs(20'000);
    EXPECT_EQ(rig.hardware->SampleIndex(), 187988);
    EXPECT_EQ(rig.fake->steps, 187988);
    EXPECT_TRUE(log.empty());
}

TEST(RegisterBusTest, CircuitSeesRelaysModeAndSourcesFromTheNextSample) {
    Rig rig;
    rig.Write({Word(0x1B, 0x01), Word(0x62, 0x10), Word(0x64, 0x71)});
    const int64_t steps = rig.fake->steps;
    rig.AdvanceMs(1);
    // The last inputs are those of a step already taken, so the checks below mean something only
    // if at least one step followed the write.
    EXPECT_GT(rig.fake->steps, steps);
    EXPECT_EQ(rig.fake->last.relayImage, uint64_t{1} << 8);
    EXPECT_TRUE(rig.fake->last.rangeBit);
    EXPECT_EQ(rig.fake->last.mode, SupplyMode::AcBridge);
    EXPECT_NEAR(rig.fake->last.ac.offsetVolts, 0.05, 1e-12);
    // The new offset replaces the 0.05 V seen before and is not added to it.
    rig.hardware->SetAcOffset(1.5);
    rig.AdvanceMs(1);
    EXPECT_NEAR(rig.fake->last.ac.offsetVolts, 1.5, 1e-12);
}

}  // namespace
}  // namespace sim
