// The acquisition engine on the simulated hardware: what it computes from the raw samples must
// be the device's own resistance and turns ratio.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "instrument/core/AdcChannel.h"
#include "tests/e2e/InstrumentRig.h"

namespace e2e {
namespace {

struct ResistorCase {
    const char* name;
    uint8_t bPlus;
    uint8_t bMinus;
    int range1;
    double ohms;
};

class ResistorBoxThroughTheEngine : public ::testing::TestWithParam<ResistorCase> {};

// Classic resistance: 1 A from channel 0 through the whole resistor chain (H2 to X0), R1 on
// the HV voltage input and R2 or R3 on the LV one, the current on line A's R_b segment.
TEST_P(ResistorBoxThroughTheEngine, GivesEachResistanceWithin005Percent) {
    const ResistorCase& c = GetParam();
    InstrumentRig rig("preset=resistor_box\nsim.seed=7\n");
    rig.StartAcquisition(3, c.range1, 1, 1, H2, H3, c.bPlus, c.bMinus);
    rig.m_engine.SetMeasMode(CAdcEngine::kModeFirstCurrent);
    ASSERT_TRUE(rig.m_supply.SetMode(1));
    ASSERT_TRUE(rig.m_board.SetMode(0));
    ASSERT_TRUE(rig.m_board.SetLineA(1));
    ASSERT_TRUE(rig.m_board.SetGroup2Mask(H2));
    ASSERT_TRUE(rig.m_board.SetGroup0Mask(X0));
    ASSERT_TRUE(rig.m_board.Write(0, 0, 0));
    ASSERT_TRUE(rig.m_supply.SetChannel(0, {.voltageV = 30.0f, .absorbV = 5.0f, .currentA = 1.0f}));
    ASSERT_TRUE(rig.m_supply.SendChannelTable());
    rig.m_supply.SetOutputs({.mode = StageMode::Apart,
                             .out1 = {.voltageV = 29.8f, .marginV = 3.5f},
                             .out2 = {.voltageV = 29.8f, .marginV = 3.5f}});
    ASSERT_TRUE(rig.m_supply.Apply(EnabledOutputs::First));
    rig.RunMs(5'000);

    EXPECT_NEAR(rig.m_engine.GetCurrentA(), 1.0, 0.01);
    EXPECT_NEAR(rig.m_engine.GetLiveR(0), 0.010, 0.010 * 5e-4);
    EXPECT_NEAR(rig.m_engine.GetLiveR(1), c.ohms, c.ohms * 5e-4);
    EXPECT_EQ(rig.m_hardware->ProtocolErrorCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Resistors, ResistorBoxThroughTheEngine,
                         ::testing::Values(ResistorCase{"R2", X2, X3, 2, 0.100},
                                           ResistorCase{"R3", X1, X0, 2, 1.000}),
                         [](const auto& row) { return std::string(row.param.name); });

struct RatioCase {
    const char* name;
    const char* scenario;
    uint8_t hvA, hvB, lvA, lvB;
    uint8_t
        shorted;  // LV terminals joined at the bridge centre, so that their limb carries no flux
    int lvRange;
    double turnsRatio;
};

class RatioThroughTheDetector : public ::testing::TestWithParam<RatioCase> {};

// The AC bridge drives one HV winding pair; the sine detector compares it with the LV pair
// that the clock number puts on the same limb, so the two are in phase and their ratio is the
// turns ratio.
TEST_P(RatioThroughTheDetector, GivesTheTurnsRatioInPhase) {
    const RatioCase& c = GetParam();
    InstrumentRig rig(c.scenario);
    rig.StartAcquisition(0, c.lvRange, 1, 1, c.hvA, c.hvB, c.lvA, c.lvB);
    ASSERT_NO_FATAL_FAILURE(rig.DriveRatioBridge(c.hvA, c.hvB, c.shorted));
    rig.RunMs(1'000);

    ASSERT_TRUE(rig.m_engine.SetSignalFrequency(rig.m_supply.GetActualFrequency(),
                                                static_cast<float>(ADC_SAMPLE_RATE), 0.5f));
    ASSERT_TRUE(
        rig.RunUntil([&] { return rig.m_engine.GetDetector().GetWindowCount() >= 2; }, 3'000));
    rig.m_engine.ComputeRatioPhase();
    // 20 V peak across the HV pair.
    EXPECT_NEAR(rig.m_engine.GetDetector().GetA0(), 20.0, 0.2);
    EXPECT_NEAR(rig.m_engine.GetDetRatio(), c.turnsRatio, c.turnsRatio * 5e-4);
    EXPECT_NEAR(rig.m_engine.GetDetPhase(), 0.0, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    VectorGroups, RatioThroughTheDetector,
    ::testing::Values(
        RatioCase{"YNd11", "preset=ynd11_oltc\n", H1, H0, X1, X3, 0, 1, 3.0242},
        RatioCase{"Dyn5", "preset=dyn5_dist\n", H1, H2, X0, X1, 0, 2, 86.603},
        RatioCase{"Dd0", "preset=ynd11_oltc\ndut.hv.connection=d\ndut.clock=0\n", H3, H1, X3, X1, 0,
                  1, 110.0 / 21.0},
        RatioCase{"Yy0",
                  "preset=ynd11_oltc\ndut.hv.connection=y\ndut.lv.connection=y\ndut.clock=0\n", H1,
                  H2, X1, X2, 0, 1, 110.0 / 21.0},
        // Without an HV neutral the pair H1-H2 spans two limbs; shorting the LV winding of the
        // second one (X2-X3 in d1) holds its flux at zero. The first limb's magnetising current
        // then flows through the shorted phase's short-circuit impedance, which lifts the
        // ratio by about i0 x uk (0.08 % at i0 0.1 %); a core of i0 0.02 % keeps that below
        // the tolerance.
        RatioCase{"Yd1",
                  "preset=ynd11_oltc\ndut.hv.connection=y\ndut.clock=1\ncore.i0_percent=0.02\n", H1,
                  H2, X1, X2, X2 | X3, 1, 3.0242}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace e2e
