#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "sim/src/supply/Generator.h"
#include "sim/src/util/CounterRng.h"
#include "sim/src/util/SampleClock.h"

namespace sim {
namespace {

TEST(SampleClockTest, SampleIndicesFollowTheExactRate) {
    struct Case {
        int64_t ns;
        int64_t sample;
    };
    const Case cases[] = {
        {0, 0},
        {132'987, 0},  // just before sample 1 (132987.01 ns)
        {132'988, 1},
        {1'000'000'000, 7519},                           // 7519.53125 samples in a second
        {32'000'000'000, 240625},                        // exact after 32 s
        {1'000'000'000'000'000'000, 7'519'531'250'000},  // no overflow after 31 years
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SampleClock::SampleAtNs(c.ns), c.sample) << c.ns;
        EXPECT_LE(SampleClock::NsOfSample(c.sample), c.ns);
        EXPECT_EQ(SampleClock::SampleAtNs(SampleClock::NsOfSample(c.sample)), c.sample);
        EXPECT_EQ(SampleClock::SampleAtNs(SampleClock::NsOfSample(c.sample) - 1), c.sample - 1);
    }
    EXPECT_EQ(SampleClock::SamplesInNs(500'000'000), 3760);  // 3759.77 rounded up
}

TEST(CounterRngTest, DrawsArePureFunctionsOfSeedStreamAndIndex) {
    EXPECT_EQ(CounterRng::Bits(7, 1, 1000), CounterRng::Bits(7, 1, 1000));
    EXPECT_NE(CounterRng::Bits(7, 1, 1000), CounterRng::Bits(8, 1, 1000));
    EXPECT_NE(CounterRng::Bits(7, 1, 1000), CounterRng::Bits(7, 2, 1000));
    EXPECT_NE(CounterRng::Bits(7, 1, 1000), CounterRng::Bits(7, 1, 1001));

    double sum = 0.0;
    double squares = 0.0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const double g =
            CounterRng::Gaussian(3, CounterRng::kConverterNoise, static_cast<uint64_t>(i));
        ASSERT_TRUE(std::isfinite(g));
        sum += g;
        squares += g * g;
    }
    EXPECT_NEAR(sum / kDraws, 0.0, 0.03);
    EXPECT_NEAR(std::sqrt(squares / kDraws), 1.0, 0.03);
}

TEST(GeneratorTest, FrequencyFollowsTheDividerAndThePhaseNeverDrifts) {
    struct Case {
        uint16_t divider;
        double hz;
    };
    for (const Case& c : {Case{2341, 55.0176}, Case{2576, 50.0024}, Case{64451, 2.0}}) {
        Generator gen;
        gen.SetDivider(c.divider);
        gen.SetAmplitudeCode(11234);  // 10 V
        EXPECT_NEAR(gen.FrequencyHz(), c.hz, 1e-4) << c.divider;
        EXPECT_NEAR(gen.AmplitudeVolts(), 10.0, 1e-3);
        // 120 cycles take exactly 7 (divider + 2) samples: the waveform repeats bit for bit.
        const double first = gen.Step();
        const int64_t period = 7 * (int64_t{c.divider} + 2);
        for (int64_t i = 1; i < period; ++i)
            gen.Step();
        EXPECT_EQ(gen.Step(), first) << c.divider;
    }
}

TEST(GeneratorTest, CountsTheRightNumberOfCyclesPerSecond) {
    Generator gen;
    gen.SetDivider(2576);
    gen.SetAmplitudeCode(11234);
    int rising = 0;
    double previous = gen.Step();
    // 32 s hold exactly 240625 samples and 1600.08 cycles of 50.0024 Hz.
    for (int i = 1; i < 240625; ++i) {
        const double v = gen.Step();
        if (previous < 0.0 && v >= 0.0)
            ++rising;
        previous = v;
    }
    EXPECT_EQ(rising, 1600);
}

}  // namespace
}  // namespace sim
