/*
 * Checks that values placed in a measurement system through probes come out unchanged, and at the
 * right index, in the live structures the applications read. The ratio tests share a fixture that
 * fills the template, the factors and one block of results; each test then takes one or two
 * application views of that state. The demagnetisation test builds its own rig and repeats the
 * take for both sides.
 */
#include <gtest/gtest.h>

#include "apps/ratio/AppMBLive.h"
#include "apps/ratio/AppSCILive.h"
#include "apps/ratio/AppTRLive.h"
#include "apps/resistance/AppDemLive.h"
#include "instrument/RatioMeas.h"
#include "testkit/AdcEngineProbe.h"
#include "testkit/MeasSystemProbe.h"
#include "testkit/RatioMeasProbe.h"
#include "testkit/StatusRig.h"

namespace {

// The hand-over from the measurement system's result block and ratio template to the stores.
class RatioLiveValuesTest : public testing::Test {
protected:
    RatioLiveValuesTest() {
        CRatioMeas& ratio = MeasSystemProbe::Ratio(m_rig.system);
        RatioSeq& t = RatioMeasProbe::Template(ratio);
        t.fVoltage = 67.0f;
        t.fFrequency = 55.0f;
        t.nKindHV = RATIO_KIND_D;
        t.nKindLV = RATIO_KIND_YN;
        t.aStep[1].inj = {TERM_H2, 0, TERM_H3, TERM_H1, TERM_X2, 0, TERM_X0, 0};
        // The first factor is passed back as it was, so only the second one changes.
        RatioMeasProbe::SetFactors(ratio, ratio.GetFactor1(), 0.57735026f);
        RatioResults results{};
        for (size_t k = 0; k < 3; ++k) {
            RatioStepResult& step = results[0][k];
            for (size_t c = 0; c < 3; ++c) {
                // Each voltage encodes its origin: hundreds give the step, units the channel, so a
                // swapped index shows up as a wrong number.
                step.aCh[c].VRawH = 100.0f * static_cast<float>(k + 1) + static_cast<float>(c);
                step.aCh[c].VRawX = 1.0f;
            }
            // Current goes on channel 0 alone, rising by 0.001 per step.
            step.aCh[0].CuD = 0.001f * static_cast<float>(k + 1);
        }
        ratio.TakeResults(results);
    }

    store_test::StatusRig m_rig;
};

TEST_F(RatioLiveValuesTest, TurnsRatioTakesTheRunsSettingsFactorAndTerminals) {
    const TrLiveBlock block = TakeTrLiveBlock(m_rig.system, false, 1);
    EXPECT_EQ(block.Voltage, 67.0f);
    EXPECT_EQ(block.Frequency, 55.0f);
    EXPECT_EQ(block.Connection1, RATIO_KIND_D);
    EXPECT_EQ(block.Connection2, RATIO_KIND_YN);
    EXPECT_EQ(block.ConnectionFactor, 0.57735026f);
    EXPECT_EQ(block.WindingPair, 1);
    const TrTerminalCodes codes = GetTrTerminalCodes(m_rig.system);
    // Each terminal is one bit: H1 is 0x02, H2 0x04, H3 0x08, X0 0x10 and X2 0x40; an unused place
    // stays 0.
    EXPECT_EQ(codes[1], (std::array<uint8_t, 8>{0x04, 0, 0x08, 0x02, 0x40, 0, 0x10, 0}));
    const SciTerminalCodes sci = GetSciTerminalCodes(m_rig.system);
    // Only the first four places, the H side, are handed over here.
    EXPECT_EQ(sci[1], (std::array<uint8_t, 4>{0x04, 0, 0x08, 0x02}));
}

TEST_F(RatioLiveValuesTest, MagneticBalanceAndShortCircuitReadings) {
    const MbLiveValues mb = TakeMbLiveValues(m_rig.system);
    // Step 1, channel 2: 100 * 2 + 2 = 202.
    EXPECT_EQ(mb.Pairs[1][2][0], 202.0f);
    EXPECT_EQ(mb.Pairs[1][2][1], 1.0f);
    EXPECT_EQ(mb.PhaseCurrent[2], 0.003f);
    EXPECT_EQ(mb.Voltage, 67.0f);
    const SciLiveValues sci = TakeSciLiveValues(m_rig.system);
    // Step 2, channel 0: 100 * 3 + 0 = 300.
    EXPECT_EQ(sci.Voltage[2], 300.0f);
    EXPECT_EQ(sci.Current[0], 0.001f);
    EXPECT_EQ(sci.Frequency, 55.0f);
}

// The measurement system keeps the values of the side being demagnetised at that side's place,
// and the store chooses the side; the flux goes with either.
TEST(DemLiveValuesTest, TheSideDemagnetisedHasItsOwnPlace) {
    store_test::StatusRig rig;
    rig.core.adc.SetDemagResistance(1.5f);
    AdcEngineProbe::Flux(rig.core.adc) = 0.25f;
    rig.core.fluxAmplitude = 2.0f;
    for (const size_t side : {size_t{0}, size_t{1}}) {
        SCOPED_TRACE(side);
        // Refilled on every pass, so a 1.5 from the previous side cannot linger at the other
        // place.
        MeasSystemProbe::Live(rig.system).resistance.fill(7.0f);
        MeasSystemProbe::DemagSecondSide(rig.system) = static_cast<uint8_t>(side);
        const DemLiveValues live = TakeDemLiveValues(rig.system);
        EXPECT_EQ(live.Resistance[side], 1.5f);
        EXPECT_EQ(live.Resistance[1 - side], 7.0f);
        EXPECT_EQ(live.Flux, 0.25f);
        EXPECT_EQ(live.RefFlux, 2.0f);
    }
}

}  // namespace
