/*
 * Checks the auxiliary analog inputs and the calibrator, partly through a whole simulated board
 * and partly on a calibrator model standing alone. Texts reach the calibrator through Command or
 * the board's calibrator link. Their effect is read from the model, from the protocol trace, or
 * from the inputs the fake circuit received at its last step. Those inputs follow simulated time,
 * so the checks that use a rig advance the clock before they look.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "SimTestSupport.h"
#include "sim/src/calibrator/CalibratorModel.h"
#include "sim/src/util/ProtocolTrace.h"

namespace sim {
namespace {

using testing::Rig;

TEST(AuxInputTest, CountsOfTheRailsAndMains) {
    Rig ideal;
    plat::IAinDriver& ain = ideal.hardware->Ain();
    EXPECT_FALSE(ain.Read(0).has_value()) << "closed";
    ASSERT_TRUE(ain.Open());
    // An empty optional compares unequal to any count, so the loop also fails if an opened channel
    // gives no reading.
    const uint16_t expected[] = {887, 860, 906, 584};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ain.Read(i), expected[i]);
    EXPECT_FALSE(ain.Read(4).has_value());
    EXPECT_FALSE(ain.Read(-1).has_value());
    // The program's scaling: aux 2 = 5.00 V, aux 1 = 12.0 V, aux 3 = 3.30 V, aux 0 = 230 V.
    const double v0 = 887 * 3.3 / 1024;
    const double v1 = 860 * 3.3 / 1024;
    const double v2 = 906 * 3.3 / 1024;
    // The mains scaling has an offset as well as a factor: 584 counts are 1.882 V at the input,
    // 0.4756 times that plus 0.373 is 1.268, and 181.3 times that is 229.9 V.
    const double v3 = 584 * 3.3 / 1024;
    EXPECT_NEAR(v0 * 1.74975, 5.00, 0.01);
    EXPECT_NEAR(v1 * 4.33224, 12.0, 0.05);
    EXPECT_NEAR(v2 * 1.13051, 3.30, 0.01);
    EXPECT_NEAR((v3 * 0.4756 + 0.373) * 181.3, 230.0, 1.0);

    HardwareConfig config;
    Rig realistic(config);
    ASSERT_TRUE(realistic.hardware->Ain().Open());
    for (int step = 0; step < 50; ++step) {
        realistic.AdvanceMs(3);
        for (int i = 0; i < 4; ++i) {
            const std::optional<uint16_t> v = realistic.hardware->Ain().Read(i);
            ASSERT_TRUE(v.has_value());
            EXPECT_NEAR(*v, expected[i], 1);
        }
    }
}

TEST(CalibratorTest, AcceptedTextsSetTheOutput) {
    struct Case {
        std::string text;
        bool on;
        bool alternating;
        double target;
    };
    // An alternating text carries the RMS value while TargetVolts is the peak, so 7.071068 becomes
    // 10 V; direct voltages are taken as written, sign included.
    const Case cases[] = {
        {"F0R7M+100.0O1=\n", true, false, 100.0},
        {"F0R5M+0.0025O1=\n", true, false, 0.0025},
        {"F0R6M-5.0O1=\n", true, false, -5.0},
        {"F1H55R0M7.071068E+00O1=\n", true, true, 7.071068 * std::sqrt(2.0)},
        {"O0=\n", false, false, 0.0},
    };
    for (const Case& c : cases) {
        ProtocolTrace trace;
        CalibratorModel cal(trace);
        cal.Command(0, c.text);
        EXPECT_EQ(cal.On(), c.on) << c.text;
        EXPECT_EQ(trace.Count(), 0u) << c.text;
        // After an off text only the switch state counts; the mode and target are left unchecked.
        if (c.on) {
            EXPECT_EQ(cal.Alternating(), c.alternating) << c.text;
            EXPECT_NEAR(cal.TargetVolts(), c.target, 1e-6) << c.text;
        }
    }
}

TEST(CalibratorTest, OtherTextsAreLoggedAndIgnored) {
    for (const char* text : {"F0R4M+1.0O1=\n", "F0R5M1.0O1=\n", "F0R5M+1.0O1=", "F1H50R0M1.0O1=\n",
                             "F0R5M+abcO1=\n", "F0R5M+nanO1=\n", "", "O0="}) {
        ProtocolTrace trace;
        CalibratorModel cal(trace);
        // A known 5 V output comes first, so a refused text that changed anything would show. Even
        // an off text without its newline must leave the output on.
        cal.Command(0, "F0R6M+5.0O1=\n");
        cal.Command(0, text);
        EXPECT_EQ(trace.Count(), 1u) << text;
        EXPECT_TRUE(cal.On()) << text;
        EXPECT_NEAR(cal.TargetVolts(), 5.0, 1e-12) << text;
    }
}

TEST(CalibratorTest, OutputSettlesWithFiftyMilliseconds) {
    Rig rig;
    EXPECT_TRUE(rig.hardware->CalibratorLink().WriteAscii("F0R6M+10.0O1=\n"));
    rig.AdvanceMs(50);
    EXPECT_TRUE(rig.fake->last.calibratorOn);
    // One time constant after the text the output has come 63 % of the way, to 6.32 V; after
    // eleven it is within 0.2 mV of 10 V.
    EXPECT_NEAR(rig.fake->last.calibratorVolts, 10.0 * (1 - std::exp(-1.0)), 0.02);
    rig.AdvanceMs(500);
    EXPECT_NEAR(rig.fake->last.calibratorVolts, 10.0, 1e-3);
    // 55 Hz at 1 V RMS: the peak over one period is sqrt(2).
    EXPECT_TRUE(rig.hardware->CalibratorLink().WriteAscii("F1H55R0M1.000000E+00O1=\n"));
    rig.AdvanceMs(2000);
    double peak = 0.0;
    // 200 steps of 133 us span 26.6 ms, more than the 18.2 ms period at 55 Hz, so a crest is met
    // wherever the sine stands at the start.
    for (int i = 0; i < 200; ++i) {
        rig.AdvanceBy(std::chrono::microseconds(133));
        peak = std::max(peak, std::fabs(rig.fake->last.calibratorVolts));
    }
    EXPECT_NEAR(peak, std::sqrt(2.0), 0.01);
    EXPECT_TRUE(rig.hardware->CalibratorLink().WriteAscii("O0=\n"));
    rig.AdvanceMs(1);
    EXPECT_FALSE(rig.fake->last.calibratorOn);
    // Exactly zero after 1 ms: switching off does not decay with the 50 ms of a change of value.
    EXPECT_EQ(rig.fake->last.calibratorVolts, 0.0);
}

}  // namespace
}  // namespace sim
