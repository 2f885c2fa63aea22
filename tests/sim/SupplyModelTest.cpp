#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/src/supply/Generator.h"
#include "sim/src/supply/OutputStage.h"
#include "sim/src/supply/SupplyModel.h"
#include "sim/src/util/ProtocolTrace.h"
#include "sim/src/util/SampleClock.h"

namespace sim {
namespace {

struct SupplyFixture {
    explicit SupplyFixture(int revision = 5) : supply(Config(revision), trace) {}
    static HardwareConfig Config(int revision) {
        HardwareConfig config;
        config.revision = revision;
        return config;
    }
    void WriteLe(uint8_t reg, uint16_t code) {
        ASSERT_TRUE(supply.Write(0, reg, static_cast<uint8_t>(code & 0xFF)));
        ASSERT_TRUE(
            supply.Write(0, static_cast<uint8_t>(reg + 1), static_cast<uint8_t>(code >> 8)));
        supply.EndTransfer();
    }
    ProtocolTrace trace;
    SupplyModel supply;
};

TEST(SupplyModelTest, ChannelTableCodesDecodeToSetpoints) {
    enum Field { A, B, C };
    struct Case {
        uint8_t reg;
        std::size_t channel;
        Field field;
        uint16_t code;
        double expected;
    };
    const Case cases[] = {
        {0x05, 0, A, 14043, 100.00306},                               // 14043 / 140.4257
        {0x07, 0, B, 702, 4.99908},     {0x0B, 1, A, 0xFFFF, 110.0},  // limited to 110 V
        {0x09, 0, C, 4096, 5.00032},                                  // 4096 / 790.7812 - 0.179372
        {0x0F, 1, C, 0, -0.179372},                                   // code 0 absorbs only
        {0x0F, 1, C, 0xFFFF, 8.5},    // channels 0 and 1 stop at 8.5 A
        {0x15, 2, C, 5413, 9.99866},  // 5413 / 527.18744 - 0.269058
        {0x15, 2, C, 0xFFFF, 17.0},   // channel 2 stops at 17 A
        {0x11, 2, A, 7021, 49.99797},
    };
    for (const Case& c : cases) {
        SupplyFixture f;
        f.WriteLe(c.reg, c.code);
        const SupplyModel::Setpoint sp = f.supply.Target(c.channel);
        const double got = c.field == A ? sp.a : c.field == B ? sp.b : sp.c;
        EXPECT_NEAR(got, c.expected, 1e-4) << "register " << int{c.reg};
    }
}

TEST(SupplyModelTest, GeneratorWordsSetAmplitudeAndDivider) {
    SupplyFixture f;
    f.WriteLe(0x01, 11234);
    f.WriteLe(0x03, 2576);
    EXPECT_NEAR(f.supply.Gen().AmplitudeVolts(), 10.0, 1e-3);
    EXPECT_EQ(f.supply.Gen().Divider(), 2576);
    EXPECT_NEAR(f.supply.Gen().FrequencyHz(), 50.0024, 1e-4);
}

TEST(SupplyModelTest, OutputMessageSetsStageLimitsByRevision) {
    struct Case {
        int revision;
        uint8_t control;  // register 0x65
        uint8_t voltageCode;
        uint8_t marginCode;
        double limit;
    };
    const Case cases[] = {
        // U = 11.5 V, L = 3.5 V as the program codes them: check 2's 15 V.
        {5, 0x01, 16, 161, 16 / 1.4079387 + 59 / 17.00676},
        {4, 0x01, 16, 70, 16 / 1.4079387 + 70 / 20.00378},
        // 44.5 + 3.5: check 2's 48 V.
        {5, 0x01, 62, 161, 62 / 1.4079387 + 59 / 17.00676},
        // U is capped at 50.5 - L separately and at 101 - 2L combined.
        {5, 0x01, 255, 161, 50.5},
        {5, 0x81, 255, 161, 101.0 - 59 / 17.00676},
    };
    for (const Case& c : cases) {
        SupplyFixture f(c.revision);
        ASSERT_TRUE(f.supply.Write(0, 0x17, c.voltageCode));
        ASSERT_TRUE(f.supply.Write(0, 0x19, c.marginCode));
        ASSERT_TRUE(f.supply.Write(0, 0x65, c.control));
        EXPECT_NEAR(f.supply.StageLimitVolts(0), c.limit, 1e-4) << c.revision;
        EXPECT_TRUE(f.supply.StageEnabled(0));
        EXPECT_FALSE(f.supply.StageEnabled(1));
    }
}

TEST(SupplyModelTest, ModeWordAndRevisionCheck) {
    SupplyFixture f;
    EXPECT_EQ(f.supply.Mode(), SupplyMode::Dc);
    ASSERT_TRUE(f.supply.Write(0, 0x64, 0x71));
    EXPECT_EQ(f.supply.Mode(), SupplyMode::AcBridge);
    ASSERT_TRUE(f.supply.Write(0, 0x64, 0x33));  // no such mode: kept, logged
    EXPECT_EQ(f.supply.Mode(), SupplyMode::AcBridge);
    ASSERT_TRUE(f.supply.Write(0, 0x64, 0x01));
    EXPECT_EQ(f.supply.Mode(), SupplyMode::Dc);
    EXPECT_EQ(f.trace.Count(), 1u);

    ASSERT_TRUE(f.supply.Write(0, 0x34, 197));
    EXPECT_EQ(f.trace.Count(), 1u);
    ASSERT_TRUE(f.supply.Write(0, 0x35, 230));  // the value of older boards
    EXPECT_EQ(f.trace.Count(), 2u);
}

TEST(SupplyModelTest, RegulatorsFollowWithAMillisecondLagAndObeyTheStage) {
    SupplyFixture f;
    f.WriteLe(0x05, 14043);  // a = 100 V
    f.WriteLe(0x09, 4096);   // c = 5 A
    ASSERT_TRUE(f.supply.Write(0, 0x17, 62));
    ASSERT_TRUE(f.supply.Write(0, 0x19, 161));
    ASSERT_TRUE(f.supply.Write(0, 0x65, 0x01));
    CircuitInputs in;
    // 1 ms is 7.52 samples: after 8 samples 1 - e^-1.064 of the step is there.
    for (int i = 0; i < 8; ++i)
        f.supply.Sample(false, in);
    EXPECT_NEAR(in.channels[0].currentC, 3.2126, 1e-3);
    for (int i = 0; i < 200; ++i)
        f.supply.Sample(false, in);
    EXPECT_NEAR(in.channels[0].voltageA, 100.00306, 1e-3);
    EXPECT_NEAR(in.channels[0].voltageMax, f.supply.StageLimitVolts(0), 1e-9);
    f.supply.Sample(true, in);  // the safety board forbids sourcing
    EXPECT_EQ(in.channels[0].voltageMax, 0.0);
    EXPECT_EQ(in.channels[2].voltageMax, 0.0);  // stage 2 never enabled
}

// The setpoints step through the lag every sample until a step moves none of them; from there
// they stand until the table moves a target. Every sample must be that recurrence's, bit for
// bit, and each stage's limit must follow every write of its voltage, its margin and the
// combined bit.
TEST(SupplyModelTest, SetpointsAndLimitsFollowEveryWriteBitForBit) {
    struct Write {
        uint8_t reg;
        uint16_t value;  // a byte for the stage registers, a word for the table's
        int samples;     // sampled after the write
    };
    const Write writes[] = {
        {0x17, 62, 3},      {0x19, 161, 3},    {0x65, 0x01, 5},    {0x05, 14043, 400},
        {0x09, 4096, 2000}, {0x18, 40, 3},     {0x23, 120, 3},     {0x65, 0x83, 3},
        {0x15, 700, 30},    {0x09, 4096, 500}, {0x0B, 9000, 3000}, {0x19, 170, 10},
        {0x65, 0x03, 10},   {0x17, 200, 10},
    };
    SupplyFixture f;
    const double lagFactor = 1.0 - std::exp(-SampleClock::kSamplePeriod / 1e-3);
    std::array<SupplyModel::Setpoint, kSupplyChannelCount> lagged{};
    for (std::size_t ch = 0; ch < kSupplyChannelCount; ++ch)
        lagged[ch] = f.supply.Lagged(ch);
    std::array<OutputStage, kOutputStageCount> stages{};
    uint8_t control = 0;
    CircuitInputs in;
    for (const Write& w : writes) {
        if (w.reg <= 0x16) {
            f.WriteLe(w.reg, w.value);
        } else {
            const auto byte = static_cast<uint8_t>(w.value);
            ASSERT_TRUE(f.supply.Write(0, w.reg, byte));
            if (w.reg == 0x17 || w.reg == 0x18)
                stages[w.reg - 0x17].SetVoltageCode(byte);
            else if (w.reg == 0x19)
                stages[0].SetMarginCode(byte);
            else if (w.reg == 0x23)
                stages[1].SetMarginCode(byte);
            else
                control = byte;
        }
        for (std::size_t k = 0; k < kOutputStageCount; ++k) {
            EXPECT_EQ(f.supply.StageLimitVolts(k), stages[k].LimitVolts((control & 0x80) != 0, 5))
                << "stage " << k << " after register " << int{w.reg};
        }
        for (int i = 0; i < w.samples; ++i) {
            f.supply.Sample(false, in);
            for (std::size_t ch = 0; ch < kSupplyChannelCount; ++ch) {
                SupplyModel::Setpoint& lag = lagged[ch];
                const SupplyModel::Setpoint target = f.supply.Target(ch);
                lag.a += (target.a - lag.a) * lagFactor;
                lag.b += (target.b - lag.b) * lagFactor;
                lag.c += (target.c - lag.c) * lagFactor;
                const SupplyChannelState& out = in.channels[ch];
                ASSERT_EQ(std::bit_cast<uint64_t>(out.voltageA), std::bit_cast<uint64_t>(lag.a))
                    << "register " << int{w.reg} << " sample " << i << " channel " << ch;
                ASSERT_EQ(std::bit_cast<uint64_t>(out.voltageB), std::bit_cast<uint64_t>(lag.b));
                ASSERT_EQ(std::bit_cast<uint64_t>(out.currentC), std::bit_cast<uint64_t>(lag.c))
                    << "register " << int{w.reg} << " sample " << i << " channel " << ch;
            }
        }
    }
}

// The generator runs on in DC mode, where nothing reads it: the bridge, switched in later,
// finds it at the phase it has reached, as a generator that never stopped.
TEST(SupplyModelTest, GeneratorRunsOnThroughDcMode) {
    SupplyFixture f;
    f.WriteLe(0x01, 7864);  // A = 7.0 V
    f.WriteLe(0x03, 2341);  // 55 Hz
    Generator reference;
    reference.SetAmplitudeCode(7864);
    reference.SetDivider(2341);
    CircuitInputs in;
    for (const int dcSamples : {0, 1, 17, 1000}) {
        for (int i = 0; i < dcSamples; ++i) {
            f.supply.Sample(false, in);
            EXPECT_EQ(in.ac.generatorVolts, 0.0);
            (void)reference.Step();
        }
        ASSERT_TRUE(f.supply.Write(0, 0x64, 0x71));
        for (int i = 0; i < 5; ++i) {
            f.supply.Sample(false, in);
            EXPECT_EQ(in.ac.generatorVolts, reference.Step()) << dcSamples << " " << i;
        }
        ASSERT_TRUE(f.supply.Write(0, 0x64, 0x01));
    }
}

TEST(SupplyModelTest, AcBridgeSidesAndFoldbackCurrent) {
    SupplyFixture f;
    f.WriteLe(0x09, 1000);  // c0 = 1.0853 A
    f.WriteLe(0x0F, 0);     // c1 below zero: adds nothing
    f.WriteLe(0x15, 1000);  // c2 = 1.6278 A
    f.WriteLe(0x01, 7864);  // A = 7.0 V
    f.WriteLe(0x03, 2341);  // 55 Hz
    ASSERT_TRUE(f.supply.Write(0, 0x17, 16));
    ASSERT_TRUE(f.supply.Write(0, 0x18, 16));
    ASSERT_TRUE(f.supply.Write(0, 0x19, 161));
    ASSERT_TRUE(f.supply.Write(0, 0x23, 161));
    ASSERT_TRUE(f.supply.Write(0, 0x65, 0x02));  // stage 2 only
    ASSERT_TRUE(f.supply.Write(0, 0x64, 0x71));
    CircuitInputs in;
    double peak = 0.0;
    for (int i = 0; i < 400; ++i) {
        f.supply.Sample(false, in);
        peak = std::max(peak, std::fabs(in.ac.generatorVolts));
    }
    EXPECT_EQ(in.mode, SupplyMode::AcBridge);
    EXPECT_NEAR(peak, 7.0, 0.01);
    EXPECT_NEAR(in.ac.offsetVolts, 0.05, 1e-12);
    EXPECT_NEAR(in.ac.currentLimitAmps, 1000 / 790.7812 - 0.179372, 1e-6);  // min(c0 + c1, c2)
    EXPECT_EQ(in.ac.sideLimitVolts[0], 0.0);  // stage 1 off: that side sits at 0 V
    EXPECT_NEAR(in.ac.sideLimitVolts[1], 14.8333, 1e-3);
    f.supply.Sample(true, in);
    EXPECT_EQ(in.ac.sideLimitVolts[1], 0.0);
}

}  // namespace
}  // namespace sim
