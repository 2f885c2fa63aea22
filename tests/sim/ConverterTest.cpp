/*
 * Checks the simulated converters from input volts and amps to 24-bit codes, together with
 * multiplexer selection, the row FIFO, set-up rules and link faults. Some tests work through a Rig
 * and its registers on a millisecond clock; others step an AdcFrontEnd one sample at a time, where
 * exact row counts matter. Rows appear only after the set-up frames and then the start word 0x4F
 * in register 0x60, and each trails its sample by two. Protocol errors are counted as well, so a
 * test can show that a sequence was accepted or refused.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "SimTestSupport.h"
#include "sim/src/frontend/AdcFrontEnd.h"
#include "sim/src/util/ProtocolTrace.h"

namespace sim {
namespace {

using testing::ReadRows;
using testing::Rig;
using testing::StartConverters;
using testing::WriteMux;

// One entry per channel: 0 and 1 measure voltage, 2 and 3 current. The value has to suit its
// channel: with 3 in place of 2 on channel 0, the last case below reads zero from 50 V.
constexpr std::array<uint8_t, 4> kNominalGain{2, 2, 5, 5};
constexpr std::array<uint8_t, 4> kNominalInput{0x78, 0x78, 0x10, 0x10};

TEST(ConverterTest, CodesForKnownInputsPerRangeAndGain) {
    struct Case {
        const char* what;
        uint8_t gainCode;  // register 0x1F
        std::array<uint8_t, 4> gain;
        std::array<uint8_t, 4> input;
        double h1;  // volts at H1 (channel 0 measures H1 - H0)
        double x1;  // volts at X1 (channel 1 measures X1 - X0)
        // The three shunt currents of a line; lineA feeds channel 2 and lineB channel 3.
        std::array<double, 3> lineA;
        std::array<double, 3> lineB;
        std::array<int32_t, 4> codes;
    };
    // Codes are signed 24-bit values with the fraction dropped. 100 V at gain code 1 is 0.8 of
    // full scale: 0.8 * 8388608 = 6710886.4 gives 6710886. At gain code 0, 2 V lies beyond both
    // ends and stops at 8388607 and -8388608.
    const Case cases[] = {
        {"range 0 both",
         0x11,
         kNominalGain,
         kNominalInput,
         100.0,
         -100.0,
         {},
         {},
         {6710886, -6710886, 0, 0}},
        {"ranges 3 and 2",
         0x20,
         kNominalGain,
         {0x58, 0x78, 0x10, 0x10},
         0.05,
         1.0,
         {},
         {},
         {7046430, 6710886, 0, 0}},
        {"over range clamps",
         0x00,
         kNominalGain,
         kNominalInput,
         2.0,
         -2.0,
         {},
         {},
         {8388607, -8388608, 0, 0}},
        {"current range 0 and 3",
         0x11,
         {2, 2, 5, 2},
         {0x78, 0x78, 0x10, 0x54},
         0.0,
         0.0,
         {10.0, 0, 0},
         {0, 0, 0.01},
         {0, 0, 2684354, 2236962}},
        {"bypassed segment reads nothing",
         0x11,
         {2, 2, 3, 6},
         {0x78, 0x78, 0x32, 0x32},
         0.0,
         0.0,
         {10.0, 0, 0},
         {0, 0.1, 0},
         {0, 0, 0, 2147483}},
        {"voltage channel on the wrong amplifier",
         0x11,
         {3, 2, 5, 5},
         kNominalInput,
         50.0,
         0.0,
         {},
         {},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.fake->answer.terminalVolts[1] = c.h1;
        rig.fake->answer.terminalVolts[5] = c.x1;
        rig.fake->answer.shuntAmps[0] = c.lineA;
        rig.fake->answer.shuntAmps[1] = c.lineB;
        WriteMux(rig, c.gainCode, 0x23, 0x23);  // + on H1 / X1, - on H0 / X0
        StartConverters(rig, c.gain, c.input);
        rig.AdvanceMs(10);
        const std::vector<uint8_t> counts = rig.Read({137, 133, 141, 145});
        // The count registers count pairs of rows: 75 - 2 = 73 rows read as 73 / 2 = 36. The loop
        // below therefore takes 2 * 36 = 72 rows and leaves the odd one.
        ASSERT_EQ(counts[0], 36) << c.what;  // 75 samples in 10 ms, 2 of them still in flight
        for (const testing::Row& row : ReadRows(rig, 2 * counts[0]))
            ASSERT_EQ(row.codes, c.codes) << c.what;
    }
}

TEST(ConverterTest, MultiplexerNibblesSelectTerminalsAndOpenInputsReadZero) {
    struct Case {
        uint8_t pairA;
        uint8_t pairB;
        VoltageInputSelection a;
        VoltageInputSelection b;
    };
    // The high nibble selects the plus side and the low nibble the minus side. Nibbles 0 to 3
    // select terminals 3 down to 0, with 4 added for pair B; 4 and F leave the side open, shown as
    // -1. So 0x23 on pair A gives plus 1, minus 0.
    const Case cases[] = {
        {0x04, 0x04, {3, -1}, {7, -1}},  // the program's defaults: + on H0 / X0, - open
        {0x33, 0x33, {0, 0}, {4, 4}},    // nulling: both sides on the neutral
        {0x23, 0x01, {1, 0}, {7, 6}},
        {0x0F, 0x40, {3, -1}, {-1, 7}},
    };
    for (const Case& c : cases) {
        ProtocolTrace trace;
        AdcFrontEnd adc(Rig::IdealConfig(), trace);
        for (auto [reg, value] : {std::pair<uint8_t, uint8_t>{0x21, c.pairA}, {0x20, c.pairB}})
            ASSERT_TRUE(adc.Write(0, reg, value));
        EXPECT_EQ(adc.VoltageInputs()[0].plusTerminal, 3) << "latched only by 0x63";
        ASSERT_TRUE(adc.Write(0, 0x63, 0x01));
        const auto sel = adc.VoltageInputs();
        EXPECT_EQ(sel[0].plusTerminal, c.a.plusTerminal) << int{c.pairA};
        EXPECT_EQ(sel[0].minusTerminal, c.a.minusTerminal) << int{c.pairA};
        EXPECT_EQ(sel[1].plusTerminal, c.b.plusTerminal) << int{c.pairB};
        EXPECT_EQ(sel[1].minusTerminal, c.b.minusTerminal) << int{c.pairB};
        EXPECT_EQ(trace.Count(), 0u);
    }
}

// Drives the front end directly, sample by sample.
struct FrontEnd {
    FrontEnd() : adc(Rig::IdealConfig(), trace) {
        // Four converters, three registers apart: 0x24, 0x27, 0x2A and 0x2D.
        for (uint8_t reg = 0x24; reg <= 0x2F; reg = static_cast<uint8_t>(reg + 3)) {
            Setup(reg, 0x53, 0xD0);
            Setup(reg, 0x50, 0x06);
            Setup(reg, 0x52, 2);
            Setup(reg, 0x51, 0x78);
        }
        // Latched before the start word, so that even the first sample sees H1 against H0.
        Mux(0x11, 0x23);
        Command(0x4F);
    }
    // The three registers only hold the frame; writing 0x1F to 0x60 sends it, so that write comes
    // last.
    void Setup(uint8_t reg, uint8_t command, uint8_t data) {
        EXPECT_TRUE(adc.Write(0, reg, command));
        EXPECT_TRUE(adc.Write(0, static_cast<uint8_t>(reg + 1), 0));
        EXPECT_TRUE(adc.Write(0, static_cast<uint8_t>(reg + 2), data));
        Command(0x1F);
    }
    void Command(uint8_t value) { EXPECT_TRUE(adc.Write(0, 0x60, value)); }
    void Mux(uint8_t gain, uint8_t pairA) {
        EXPECT_TRUE(adc.Write(0, 0x1F, gain));
        EXPECT_TRUE(adc.Write(0, 0x21, pairA));
        EXPECT_TRUE(adc.Write(0, 0x63, 0x01));
    }
    void Run(int samples) {
        for (int i = 0; i < samples; ++i)
            adc.Sample(++n, circuit);
    }
    // Empties the whole FIFO, so the other channels' codes in those rows are lost. PopRow comes
    // first because RowByte reads from the row just popped.
    std::vector<int32_t> Drain(std::size_t channel) {
        std::vector<int32_t> codes;
        while (adc.RowsWaiting() > 0) {
            adc.PopRow(n);
            const uint32_t raw = adc.RowByte(channel, 0) | (adc.RowByte(channel, 1) << 8) |
                                 (uint32_t{adc.RowByte(channel, 2)} << 16);
            // Moves the 24-bit sign into bit 31 and back down: 0xFFFFFF becomes 0xFFFFFF00, then
            // -1.
            codes.push_back(static_cast<int32_t>(raw << 8) >> 8);
        }
        return codes;
    }
    // Declared before adc, whose constructor takes it by reference.
    ProtocolTrace trace;
    AdcFrontEnd adc;
    CircuitOutputs circuit{};
    // Index of the last sample. It runs on across calls to Run, so the first sample is 1 and time
    // never restarts.
    int64_t n = 0;
};

TEST(ConverterTest, TwoSamplesInFlightKeepTheOldSetting) {
    FrontEnd f;
    f.circuit.terminalVolts[1] = 10.0;  // H1
    f.circuit.terminalVolts[2] = 20.0;  // H2
    f.Run(10);
    EXPECT_EQ(f.adc.RowsWaiting(), 8u);
    const int32_t h1 = f.Drain(0).back();
    f.Mux(0x11, 0x13);  // + on H2
    f.Run(4);
    const std::vector<int32_t> codes = f.Drain(0);
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes[0], h1);
    EXPECT_EQ(codes[1], h1);
    // Each code loses its own fraction, so the doubled one may differ by one count.
    EXPECT_NEAR(codes[2], 2 * h1, 1);
    EXPECT_NEAR(codes[3], 2 * h1, 1);
}

TEST(ConverterTest, FifoFillsToCapacityStopsAndFlushes) {
    FrontEnd f;
    f.Run(600);
    EXPECT_EQ(f.adc.RowsWaiting(), 510u);
    // 600 samples less two in flight make 598 rows; 510 fit and 88 are dropped.
    EXPECT_EQ(f.adc.DroppedRows(), 600u - 2u - 510u);
    EXPECT_EQ(f.adc.SampleCount(0), 255);
    // A stop keeps what is there and takes no new rows.
    f.adc.PopRow(f.n);
    f.Command(0x0F);
    f.Run(100);
    EXPECT_EQ(f.adc.RowsWaiting(), 509u);
    EXPECT_EQ(f.adc.SampleCount(3), 254);
    // The start word flushes; rows reach the FIFO again two samples later.
    f.Command(0x4F);
    EXPECT_EQ(f.adc.SampleCount(0), 0);
    f.Run(2);
    EXPECT_EQ(f.adc.RowsWaiting(), 0u);
    f.Run(1);
    EXPECT_EQ(f.adc.RowsWaiting(), 1u);
    EXPECT_EQ(f.trace.Count(), 0u);
}

TEST(ConverterTest, RowCounterRunsModulo256) {
    FrontEnd f;
    // Gives 300 rows, enough to pass 256 yet below the FIFO's 510, so none is dropped. Row 255
    // carries 255, row 256 carries 0 and the last, row 299, carries 43.
    f.Run(302);
    std::vector<uint8_t> counters;
    while (f.adc.RowsWaiting() > 0)
        counters.push_back(f.adc.PopRow(f.n));
    ASSERT_EQ(counters.size(), 300u);
    for (std::size_t i = 0; i < counters.size(); ++i)
        ASSERT_EQ(counters[i], i % 256);
    f.adc.PopRow(f.n);  // nothing left: noted as a protocol error
    EXPECT_EQ(f.trace.Count(), 1u);
}

TEST(ConverterTest, ConvertersStaySilentWithoutTheirSetUp) {
    Rig rig;
    // The filter frame never arrives: nothing runs even after the start word.
    rig.Write({testing::Word(0x27, 0x50), testing::Word(0x28, 0), testing::Word(0x29, 0x06),
               testing::Word(0x60, 0x1F), testing::Word(0x60, 0x4F)});
    rig.AdvanceMs(20);
    EXPECT_EQ(rig.Read({137, 133, 141, 145}), (std::vector<uint8_t>{0, 0, 0, 0}));
    // A filter word other than the one rate is refused.
    rig.Write({testing::Word(0x27, 0x53), testing::Word(0x28, 0), testing::Word(0x29, 0xC0),
               testing::Word(0x60, 0x1F)});
    // A total of one: the incomplete set-up and the start word before it were no protocol error in
    // themselves.
    EXPECT_EQ(rig.hardware->ProtocolErrorCount(), 1u);
}

TEST(ConverterTest, FaultedLinkAnswersCountZeroAndZeroBytes) {
    Rig rig;
    // Channels 0 and 2 both get a real signal, so a zero on channel 0 can come only from the
    // fault.
    rig.fake->answer.terminalVolts[1] = 50.0;
    rig.fake->answer.shuntAmps[0][0] = 5.0;
    WriteMux(rig, 0x11, 0x23, 0x23);
    StartConverters(rig, kNominalGain, kNominalInput);
    EXPECT_EQ(rig.Read(151), 0x1F);
    rig.hardware->SetAdcLinkFault(0x01);  // channel 0
    rig.AdvanceMs(10);
    EXPECT_EQ(rig.Read(151), 0x1B);
    const std::vector<uint8_t> counts = rig.Read({137, 133, 141, 145});
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[2], 36);
    for (const testing::Row& row : ReadRows(rig, 10)) {
        EXPECT_EQ(row.codes[0], 0);
        EXPECT_NE(row.codes[2], 0);
    }
    // The new mask replaces the old: bit 2 of the status, cleared for channel 0, is set again,
    // while bits 3 and 4 go, 0x1F - 0x18 = 0x07.
    rig.hardware->SetAdcLinkFault(0x0C);
    EXPECT_EQ(rig.Read(151), 0x07);
}

}  // namespace
}  // namespace sim
