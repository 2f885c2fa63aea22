#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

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
        {1'000'000'000, 7519},     // 7519.53125 samples in a second
        {32'000'000'000, 240625},  // exact after 32 s
        {-1, -1},                  // before the start, rounded down
        {-132'988, -2},
        {38'330'896'776'539, 288'230'376},               // the last that multiplies within 64 bits
        {38'330'896'776'540, 288'230'376},               // and the first beyond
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

// The converters' noise: standard normal draws, independent from sample to sample (a flat
// spectrum), the same whether drawn from seed and stream or from the stream's kept key.
TEST(CounterRngTest, GaussianDrawsAreStandardNormalAndWhite) {
    constexpr int kDraws = 1 << 18;
    constexpr int kLags = 8;
    const uint64_t key = CounterRng::StreamKey(11, CounterRng::kConverterNoise + 2);
    std::vector<double> g(kDraws);
    for (int i = 0; i < kDraws; ++i) {
        const auto index = static_cast<uint64_t>(i);
        g[static_cast<size_t>(i)] =
            CounterRng::Gaussian(11, CounterRng::kConverterNoise + 2, index);
        ASSERT_EQ(g[static_cast<size_t>(i)], CounterRng::KeyedGaussian(key, index));
        ASSERT_EQ(CounterRng::KeyedBits(key, index),
                  CounterRng::Bits(11, CounterRng::kConverterNoise + 2, index));
    }
    double mean = 0.0;
    for (const double v : g)
        mean += v;
    mean /= kDraws;
    std::vector<double> moment(5, 0.0);
    int beyond3 = 0;
    for (const double v : g) {
        const double d = v - mean;
        moment[2] += d * d;
        moment[3] += d * d * d;
        moment[4] += d * d * d * d;
        beyond3 += std::abs(v) > 3.0 ? 1 : 0;
    }
    for (double& m : moment)
        m /= kDraws;
    const double sigma = std::sqrt(moment[2]);
    // Bounds of about five standard errors for this many draws.
    EXPECT_NEAR(mean, 0.0, 0.01);
    EXPECT_NEAR(moment[2], 1.0, 0.015);
    EXPECT_NEAR(moment[3] / (sigma * sigma * sigma), 0.0, 0.025);
    EXPECT_NEAR(moment[4] / (moment[2] * moment[2]), 3.0, 0.05);
    EXPECT_NEAR(static_cast<double>(beyond3) / kDraws, 0.0027, 0.0005);
    // Autocorrelation at the first lags: no sample tells anything about the next ones.
    for (int lag = 1; lag <= kLags; ++lag) {
        double sum = 0.0;
        for (int i = 0; i + lag < kDraws; ++i)
            sum += (g[static_cast<size_t>(i)] - mean) * (g[static_cast<size_t>(i + lag)] - mean);
        EXPECT_NEAR(sum / (kDraws - lag) / moment[2], 0.0, 0.01) << "lag " << lag;
    }
}

// The converters draw their four streams' noise of a sample together: each draw is the stream's
// own, bit for bit, and a stream left out of the mask keeps what its slot held.
TEST(CounterRngTest, GroupedGaussianDrawsEqualEachStreamsOwn) {
    std::array<uint64_t, 4> keys{};
    for (std::size_t c = 0; c < keys.size(); ++c)
        keys[c] = CounterRng::StreamKey(5, CounterRng::kConverterNoise + c);
    constexpr double kUntouched = 1234.5;
    for (const unsigned mask : {0x0u, 0x1u, 0x6u, 0x9u, 0xFu}) {
        for (const uint64_t index : {uint64_t{0}, uint64_t{1}, uint64_t{7519}, uint64_t{1} << 40}) {
            std::array<double, 4> out;
            out.fill(kUntouched);
            CounterRng::KeyedGaussians(keys, index, mask, out);
            for (std::size_t c = 0; c < keys.size(); ++c) {
                const double expected =
                    (mask >> c) & 1u ? CounterRng::KeyedGaussian(keys[c], index) : kUntouched;
                EXPECT_EQ(out[c], expected) << "mask " << mask << " index " << index << " c " << c;
            }
        }
    }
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

// The generator keeps the sines of a round of its phase and reads them back on later rounds: each
// sample must still be the amplitude times the library's sine of its phase, bit for bit, through
// skipped stretches (DC mode), divider changes and rounds too long to keep.
TEST(GeneratorTest, EverySampleIsTheSineOfItsPhaseBitForBit) {
    struct Stretch {
        uint16_t divider;
        int skipped;  // samples the bridge does not read first
        int read;
    };
    struct Case {
        const char* what;
        std::vector<Stretch> stretches;
    };
    const Case cases[] = {
        {"50 Hz, several rounds", {{2576, 0, 30000}}},
        {"skips into a round and past its end",
         {{2341, 0, 100}, {2341, 500, 9000}, {2341, 3, 20000}}},
        {"divider changes mid-round", {{2576, 0, 4000}, {2341, 7, 5000}, {2576, 0, 20000}}},
        {"a round too long to keep", {{64451, 0, 3000}, {64451, 100, 3000}}},
        {"the lowest divider", {{0, 0, 50}, {0, 5, 50}}},
    };
    for (const Case& c : cases) {
        Generator gen;
        gen.SetAmplitudeCode(7864);
        // The phase as the generator keeps it, and the value the library gives for it.
        uint64_t phase = 0;
        uint64_t den = 14;
        for (const Stretch& stretch : c.stretches) {
            const uint64_t newDen = 7u * (uint64_t{stretch.divider} + 2u);
            if (newDen != den)
                phase = ((phase * newDen + den / 2) / den) % newDen;
            den = newDen;
            gen.SetDivider(stretch.divider);
            for (int i = 0; i < stretch.skipped; ++i) {
                gen.Skip();
                phase = (phase + 120) % den;
            }
            for (int i = 0; i < stretch.read; ++i) {
                const double expected =
                    gen.AmplitudeVolts() *
                    std::sin(2.0 * std::numbers::pi *
                             (static_cast<double>(phase) / static_cast<double>(den)));
                const double got = gen.Step();
                ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected))
                    << c.what << ", divider " << stretch.divider << ", sample " << i << ": " << got
                    << " against " << expected;
                phase = (phase + 120) % den;
            }
        }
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
