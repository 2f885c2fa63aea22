/*
 * Feeds computed sine pairs through the two-channel detector and compares the magnitudes and
 * phases it reports with the ones put in. A signal frequency, sample rate and duration must be set
 * first, as they fix the length of the window. Step then takes one sample pair at a time and
 * returns true on the one that closes the window, after which ComputeMagnitudePhase turns the
 * result into the values that the getters give. The last case checks the sine table lookup by
 * itself.
 */
#include "instrument/core/SineDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "instrument/core/AdcChannel.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Runs one window of x_k = amp_k sin(2 pi f n / fs + phase_k) through the detector, in counts.
void RunWindow(CSineDetector& detector, double f, double fs, double amp0, double phase0Deg,
               double amp1, double phase1Deg) {
    const double w = 2 * kPi * f / fs;
    // Starts at n = 0 and feeds exactly one window, so the detector must be at a window start when
    // this is called. The phases refer to that first sample.
    for (int n = 0; n < detector.GetWindowSamples(); ++n) {
        const auto x0 = static_cast<float>(amp0 * std::sin(w * n + phase0Deg * kPi / 180));
        const auto x1 = static_cast<float>(amp1 * std::sin(w * n + phase1Deg * kPi / 180));
        const bool closed = detector.Step(x0, x1);
        // A failed ASSERT leaves this helper, not the test that called it, and needs a function
        // returning void.
        ASSERT_EQ(closed, n + 1 == detector.GetWindowSamples()) << n;
    }
}

// Brings an angle into the range above -180 up to and including 180, so -180 becomes 180. This
// lets differences be compared across the wrap: 359.99 becomes -0.01. The input must be finite, as
// subtracting 360 from infinity would never end the loop.
double WrapDegrees(double d) {
    while (d > 180) {
        d -= 360;
    }
    while (d <= -180) {
        d += 360;
    }
    return d;
}

TEST(SineDetector, WindowHoldsTheWholePeriodsThatFit) {
    struct Case {
        float f, fs, duration;
        float window;
        int samples;
    };
    // The duration is cut to whole periods: 0.25 s at 50 Hz is 12.5 periods, so 12 are kept, 0.24
    // s or 1800 samples. The sample count is cut too: 0.5 s at 7519.53125 Hz is 3759.77 samples,
    // giving 3759.
    constexpr Case kCases[] = {
        {50.0f, 7500.0f, 0.2f, 0.2f, 1500},
        {50.0f, 7500.0f, 0.25f, 0.24f, 1800},
        {50.0f, 7519.53125f, 0.5f, 0.5f, 3759},
        {55.0176f, 7519.53125f, 2.0f, 110.0f / 55.0176f, 15034},
    };
    for (const auto& c : kCases) {
        CSineDetector detector;
        ASSERT_TRUE(detector.SetSignalFrequency(c.f, c.fs, c.duration)) << c.f << " " << c.duration;
        EXPECT_TRUE(detector.IsEnabled());
        EXPECT_FLOAT_EQ(detector.GetWindowSeconds(), c.window);
        EXPECT_EQ(detector.GetWindowSamples(), c.samples);
        // Normalises by the exact product of window and rate, 3759.77 in the third case, not by
        // the whole number of samples.
        EXPECT_FLOAT_EQ(detector.GetNormalisation(), 2.0f / (c.window * c.fs));
    }
}

TEST(SineDetector, ArgumentsWithoutAWindowAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Besides zero, negative and non-finite arguments, 0.01 s at 50 Hz is refused because it holds
    // just half a period.
    const float cases[][3] = {
        {0, 7500, 0.2f}, {-50, 7500, 0.2f}, {50, 0, 0.2f},
        {50, 7500, 0},   {50, 7500, 0.01f}, {nan, 7500, 0.2f},
        {50, nan, 0.2f}, {50, 7500, nan},   {50, 7500, std::numeric_limits<float>::infinity()}};
    for (const auto& c : cases) {
        CSineDetector detector;
        // A valid setting comes first, so the check below shows that a refused call also switches
        // off a detector that was enabled.
        ASSERT_TRUE(detector.SetSignalFrequency(50, 7500, 0.2f));
        EXPECT_FALSE(detector.SetSignalFrequency(c[0], c[1], c[2])) << c[0] << c[1] << c[2];
        EXPECT_FALSE(detector.IsEnabled());
    }
}

TEST(SineDetector, TenVoltSineAtRangeOneGivesTenVoltsAndPhaseFollowsDelay) {
    // The scale of a voltage channel at range 1 with a calibration factor of 1.
    const float scale = 1.4901162970204707e-6f;
    const double counts = 10.0 / scale;
    double previousPhase = 0;
    for (int delay = 0; delay <= 150; delay += 25) {
        CSineDetector detector;
        ASSERT_TRUE(detector.SetSignalFrequency(50, 7500, 0.2f));
        // A delay of 150 samples is one period at 50 Hz.
        const double phase = -360.0 * delay / 150.0;
        RunWindow(detector, 50, 7500, counts, phase, counts, 0);
        detector.ComputeMagnitudePhase(scale, scale);
        EXPECT_NEAR(detector.GetA0(), 10.0, 1e-4 * 10.0) << delay;
        EXPECT_EQ(detector.GetWindowCount(), 1);
        if (delay > 0) {
            // Each further 25 samples of delay lower the input phase by 60 degrees, yet P0 rises
            // by 60: the detector reports phase with the opposite sign to the one fed in. The wrap
            // covers the place where P0 jumps by a full turn.
            EXPECT_NEAR(WrapDegrees(detector.GetP0() - previousPhase), 60.0, 0.01) << delay;
        }
        previousPhase = detector.GetP0();
    }
}

// The ratio measurements run at the converters' exact rate; ratio and phase difference of the
// two channels must come out within 1e-4 and 0.01 degree when the window is a whole number
// of samples.
TEST(SineDetector, RatioAndPhaseAtTheConvertersRate) {
    struct Case {
        double f;
        float duration;
        double amp0, phase0, amp1, phase1;
    };
    // Dividing the rate by 150 or 125 makes a period that many samples long, so a window of whole
    // periods is also a whole number of samples. The phases 170 and -170 put the difference across
    // the wrap.
    const Case kCases[] = {
        {ADC_SAMPLE_RATE / 150, 0.2f, 6e6, 0, 2e6, 0},
        {ADC_SAMPLE_RATE / 150, 0.2f, 6e6, 30, 2e6, 0},
        {ADC_SAMPLE_RATE / 150, 0.5f, 1e5, -100, 7e6, 80},
        {ADC_SAMPLE_RATE / 150, 2.0f, 3e6, 10, 3e6, 10.5},
        {ADC_SAMPLE_RATE / 125, 0.5f, 7e6, 0, 2.3e5, -150},
        {ADC_SAMPLE_RATE / 125, 0.5f, 5e6, 170, 5e5, -170},
        {ADC_SAMPLE_RATE / 125, 2.0f, 8e6, 33, 8e4, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.f << " Hz, " << c.duration << " s, phases " << c.phase0
                                        << " " << c.phase1);
        CSineDetector detector;
        ASSERT_TRUE(detector.SetSignalFrequency(static_cast<float>(c.f),
                                                static_cast<float>(ADC_SAMPLE_RATE), c.duration));
        RunWindow(detector, c.f, ADC_SAMPLE_RATE, c.amp0, c.phase0, c.amp1, c.phase1);
        detector.ComputeMagnitudePhase(1.0f, 1.0f);
        const double ratio = detector.GetA0() / detector.GetA1();
        EXPECT_NEAR(ratio / (c.amp0 / c.amp1), 1.0, 1e-4);
        // The expected difference is phase1 - phase0, not the reverse, because the reported phases
        // have the opposite sign to the input.
        EXPECT_NEAR(WrapDegrees(detector.GetP0() - detector.GetP1() - (c.phase1 - c.phase0)), 0.0,
                    0.01);
    }
}

// Rounding can put a position on 999.0; the interpolation must stay inside the table.
TEST(SineDetector, InterpolationStaysInsideTheTable) {
    CSineDetector detector;
    EXPECT_NEAR(detector.Interpolate(0.0f), 0.0f, 1e-6);
    // A full period spans positions 0 to 999, so the peak lies at a quarter of that, 249.75,
    // between two entries.
    EXPECT_NEAR(detector.Interpolate(249.75f), 1.0f, 1e-5);
    // The end of the range, where reading a following entry for the interpolation would go past
    // the table.
    EXPECT_NEAR(detector.Interpolate(999.0f), 0.0f, 1e-5);
    EXPECT_NEAR(detector.Interpolate(998.9999f), 0.0f, 1e-4);
}

}  // namespace
