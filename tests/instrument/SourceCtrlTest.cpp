/*
 * Tests how the source control turns winding set-ups into a supply request, and how it then steps,
 * bounds and trips the set-points of the main supply. The set-up tests call one function and read
 * the result through GetRequest; some of them run on an object that was never initialised. The
 * fixture joins scripted driver, port, ADC engine and source for the rest: loops, steps and bounds
 * are set first, then Regulate is called by hand, one control step a call. A request outlives the
 * set-up that filled it, so the order of calls within a test matters.
 */
#include "instrument/core/SourceCtrl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/ConfigIni.h"
#include "foundation/EventLog.h"
#include "instrument/core/AdcEngine.h"
#include "instrument/core/PifPort.h"
#include "platform/base/VirtualClock.h"
#include "platform/devices/ScriptedPifDriver.h"
#include "testkit/AdcEngineProbe.h"

namespace {

// The set-ups in the order of their terminal masks, currents and voltages.
WindingSetup Winding(uint8_t positive, uint8_t negative, uint8_t shorted, float currentA,
                     float voltageV, float limitV) {
    return {positive, negative, shorted, currentA, voltageV, limitV};
}

// Takes the masks and the current of one winding together, HV before LV, so that a test call reads
// winding by winding; the voltages follow at the end.
DualSetup Dual(uint8_t hvPositive, uint8_t hvNegative, float hvCurrentA, uint8_t lvPositive,
               uint8_t lvNegative, float lvCurrentA, float hvVoltageV, float lvVoltageV) {
    // The struct is filled by position: four masks, both currents, both voltages. A swap among the
    // masks or among the floats would still compile and show only as wrong values in the tests.
    return {hvPositive, hvNegative, lvPositive, lvNegative,
            hvCurrentA, lvCurrentA, hvVoltageV, lvVoltageV};
}

// Differs from Dual in its last two arguments: a ramp time, for which zero is refused, and the
// choice whether the HV positive mask or the phase masks lead the mux.
ZeroFluxSetup ZeroFlux(uint8_t hvPositive, uint8_t hvNegative, float hvCurrentA, uint8_t lvPositive,
                       uint8_t lvNegative, float lvCurrentA, float rampTimeS,
                       ZeroFluxSetup::Ydn ydn) {
    return {hvPositive, hvNegative, lvPositive, lvNegative, hvCurrentA, lvCurrentA, rampTimeS, ydn};
}

// Gives each test a source wired to an engine and an opened port, with a scripted driver in place
// of the hardware. The tests reach the supply's set-points through Supply() and the transfers
// through m_driver.
class SourceCtrlTest : public ::testing::Test {
protected:
    SourceCtrlTest() {
        // EXPECT and not ASSERT: the ASSERT macros return from the function they stand in, which a
        // constructor does not allow.
        EXPECT_TRUE(m_port.Open());
        m_engine.Init(&m_port, &m_config, &m_log);
        m_source.Init(&m_port, &m_config.GetValues(), nullptr, &m_engine, &m_log);
    }

    CMainSupply& Supply() { return m_source.GetMainSupply(); }

    // Members are built in this order and destroyed in reverse. The clock must precede its scope
    // and the driver the port that refers to it; the source, which is handed pointers to port,
    // values, engine and log, comes last and so goes first.
    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
    CEventLog m_log;
    plat::ScriptedPifDriver m_driver;
    CPifPort m_port{m_driver};
    CConfigIni m_config;
    CAdcEngine m_engine;
    CSourceCtrl m_source;
};

// Asks for more than the HV pair can give, 20 A and 60 V, and for a small LV current that needs no
// bound.
TEST_F(SourceCtrlTest, DualSetupClampsCurrentAndVoltage) {
    EXPECT_EQ(m_source.SetupDual16A50V(Dual(1, 2, 20.0f, 3, 4, 0.5f, 60.0f, 10.0f)), 100);
    // Half of 20 A would be 10 A; the set-up holds it to 8 A, half of 16 A.
    EXPECT_FLOAT_EQ(m_source.GetRequest().m_fQuarterCurrent, 8.0f);
    // 60 V is cut to 48 V, the 50 V of the source less 2 V of headroom, while m_fVoltageMax below
    // keeps the 60 V asked for.
    EXPECT_FLOAT_EQ(m_source.GetRequest().m_fVoltageLimit, 48.0f);
    // The voltage the power leaves at that current: 200 W / 8 A = 25 V, less the 2 V of headroom.
    EXPECT_FLOAT_EQ(m_source.GetRequest().m_fVoltageLimitP, 23.0f);
    EXPECT_FLOAT_EQ(m_source.GetRequest().m_fVoltageMax, 60.0f);
    EXPECT_FLOAT_EQ(m_source.GetRequest().m_fHalfCurrent, 0.5f);
    EXPECT_FLOAT_EQ(m_source.GetRequest().m_fHalfCurrentP, 0.5f);
    EXPECT_EQ(m_source.GetRequest().m_nCurrentRange, 0);
    EXPECT_EQ(m_source.GetRequest().m_nCurrentRange2, 1);
    EXPECT_EQ(m_source.GetRequest().m_nOutput2Opt, 1);
    EXPECT_EQ(m_source.GetRequest().m_abCurrentMux, (std::array<uint8_t, 5>{1, 0, 2, 3, 4}));
}

// The request definition each direct-current set-up leaves, with currents and voltages where
// the power of the pair (200 W) or of channel 2 (400 W) and the supply's headroom (2 V, 4 V on
// the 100 V source) bound them.
TEST(SourceCtrlSetups, EachDirectCurrentSetupFillsItsRequestDefinition) {
    // One row of the table: the set-up to call, its return value and the whole request it must
    // leave. Rows are filled by position, so a new field needs a value at the same place in each
    // of them.
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each gets
        // the object under test as its argument.
        int (*setup)(CSourceCtrl&);
        int result;
        // The P fields hold what the power allows. For currents that is the power over voltage
        // plus headroom, as 200 / (45 + 2) = 4.2553 A in the first row; for voltages the power
        // over current less headroom, as 200 / 5 - 2 = 38 V. If the request itself is lower, it
        // stands: 0.5 A on channel 2 stays 0.5 A.
        float test, quarter, half, quarterP, halfP;
        float limitP, limit, max, out2P, out2, out2Max;
        uint8_t range1, range2, opt1, opt2, outputMode, select, eval;
        // The dual set-ups fill it as HV positive, 0, HV negative, LV positive, LV negative. The
        // 32 A set-up repeats its one pair, 1 and 2, so that both outputs feed the same winding.
        std::array<uint8_t, 5> mux;
        uint8_t shortMask;
    };
    const Case cases[] = {
        {"dual",
         [](CSourceCtrl& s) {
             // 10 A on the HV side become 5 A in the quarter field, whereas the 0.5 A of the LV
             // side go undivided into the half field.
             return s.SetupDual16A50V(Dual(1, 2, 10.0f, 3, 4, 0.5f, 45.0f, 40.0f));
         },
         100,
         0.0f,
         5.0f,
         0.5f,
         4.2553191f,
         0.5f,
         38.0f,
         45.0f,
         45.0f,
         40.0f,
         40.0f,
         40.0f,
         0,
         1,
         0,
         1,
         1,
         1,
         1,
         {1, 0, 2, 3, 4},
         0},
        {"zero flux",
         [](CSourceCtrl& s) {
             // Takes no voltages, so the limits come out at the full 48 V with a maximum of 100 V.
             // At 48 + 2 V the power allows 200 / 50 = 4 A and 400 / 50 = 8 A, below the 8 A and
             // 10 A requested.
             return s.SetupZeroFlux(
                 ZeroFlux(5, 2, 16.0f, 6, 7, 10.0f, 1.5f, ZeroFluxSetup::Ydn::No));
         },
         100,
         0.0f,
         8.0f,
         10.0f,
         4.0f,
         8.0f,
         23.0f,
         48.0f,
         100.0f,
         38.0f,
         48.0f,
         100.0f,
         0,
         0,
         0,
         0,
         1,
         1,
         1,
         {5, 0, 2, 6, 7},
         0},
        {"32 A",
         [](CSourceCtrl& s) { return s.Setup32A50V(Winding(1, 2, 5, 20.0f, 45.0f, 50.0f)); },
         20,
         20.0f,
         5.0f,
         10.0f,
         4.2553191f,
         8.5106383f,
         38.0f,
         45.0f,
         45.0f,
         38.0f,
         45.0f,
         45.0f,
         0,
         0,
         0,
         0,
         1,
         2,
         2,
         {1, 1, 2, 1, 2},
         5},
        {"tap change",
         [](CSourceCtrl& s) {
             // The whole 0.8 A goes to channel 2: the quarter currents stay 0, and the masks 3 and
             // 4 fill the last two mux places.
             return s.SetupTapChange({Winding(3, 4, 1, 0.8f, 10.0f, 0.0f), 5});
         },
         20,
         0.8f,
         0.0f,
         0.8f,
         0.0f,
         0.8f,
         10.0f,
         10.0f,
         10.0f,
         10.0f,
         10.0f,
         10.0f,
         1,
         1,
         1,
         1,
         1,
         10,
         10,
         {0, 3, 0, 3, 4},
         1},
        {"16 A / 100 V",
         [](CSourceCtrl& s) { return s.Setup16A100V(Winding(7, 9, 3, 12.0f, 90.0f, 0.0f)); },
         100,
         12.0f,
         3.0f,
         6.0f,
         2.1276596f,
         4.2553191f,
         62.666667f,
         90.0f,
         90.0f,
         62.666667f,
         90.0f,
         90.0f,
         0,
         0,
         0,
         0,
         2,
         3,
         3,
         {7, 7, 9, 7, 0},
         3},
    };
    // A new object for each row, since a set-up leaves some fields as it found them and a value
    // from the row before could hide one that was not written.
    for (const Case& c : cases) {
        CSourceCtrl s;
        EXPECT_EQ(c.setup(s), c.result) << c.name;
        EXPECT_FLOAT_EQ(s.GetRequest().m_fTestCurrent, c.test) << c.name;
        EXPECT_FLOAT_EQ(s.GetRequest().m_fQuarterCurrent, c.quarter) << c.name;
        EXPECT_FLOAT_EQ(s.GetRequest().m_fHalfCurrent, c.half) << c.name;
        // The table holds these quotients rounded, hence a tolerance instead of EXPECT_FLOAT_EQ.
        EXPECT_NEAR(s.GetRequest().m_fQuarterCurrentP, c.quarterP, 1e-5) << c.name;
        EXPECT_NEAR(s.GetRequest().m_fHalfCurrentP, c.halfP, 1e-5) << c.name;
        EXPECT_NEAR(s.GetRequest().m_fVoltageLimitP, c.limitP, 1e-4) << c.name;
        EXPECT_FLOAT_EQ(s.GetRequest().m_fVoltageLimit, c.limit) << c.name;
        EXPECT_FLOAT_EQ(s.GetRequest().m_fVoltageMax, c.max) << c.name;
        EXPECT_NEAR(s.GetRequest().m_fOut2VoltageP, c.out2P, 1e-4) << c.name;
        EXPECT_FLOAT_EQ(s.GetRequest().m_fOut2Voltage, c.out2) << c.name;
        EXPECT_FLOAT_EQ(s.GetRequest().m_fOut2VoltageMax, c.out2Max) << c.name;
        EXPECT_EQ(s.GetRequest().m_nCurrentRange, c.range1) << c.name;
        EXPECT_EQ(s.GetRequest().m_nCurrentRange2, c.range2) << c.name;
        EXPECT_EQ(s.GetRequest().m_nOutput1Opt, c.opt1) << c.name;
        EXPECT_EQ(s.GetRequest().m_nOutput2Opt, c.opt2) << c.name;
        EXPECT_EQ(static_cast<uint8_t>(s.GetRequest().m_nOutputMode), c.outputMode) << c.name;
        EXPECT_EQ(s.GetRequest().m_nSourceSelect, c.select) << c.name;
        EXPECT_EQ(s.GetRequest().m_nEvalMode, c.eval) << c.name;
        EXPECT_EQ(s.GetRequest().m_abCurrentMux, c.mux) << c.name;
        EXPECT_EQ(s.GetRequest().m_nShortMask, c.shortMask) << c.name;
        EXPECT_FLOAT_EQ(s.GetRequest().m_fAmplitude, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(s.GetRequest().m_fFrequency, 0.0f) << c.name;
        EXPECT_FALSE(s.GetRequest().m_bAutoSerial) << c.name;
    }
}

// The one-current set-ups set the supply mode; the dual set-ups leave
// them and the test current as they were, and the 100 V source leaves the request flag.
TEST(SourceCtrlSetups, SetupsLeaveWhatTheirRequestModeDoesNotUse) {
    CSourceCtrl s;
    ASSERT_EQ(s.Setup32A50V(Winding(1, 2, 0, 20.0f, 10.0f, 50.0f)), 20);
    ASSERT_EQ(s.SetupDual16A50V(Dual(1, 2, 1.0f, 3, 4, 1.0f, 10.0f, 10.0f)), 100);
    // Still the 20 A of the 32 A set-up, although the dual set-up in between asked for 1 A.
    EXPECT_FLOAT_EQ(s.GetRequest().m_fTestCurrent, 20.0f);
    EXPECT_TRUE(s.GetRequest().m_bLimitVoltage);
    EXPECT_EQ(s.GetRequest().m_nLpsMode, 2);
    EXPECT_TRUE(s.GetRequest().m_bRequestFlag);
    ASSERT_EQ(s.Setup16A100V(Winding(1, 2, 0, 1.0f, 10.0f, 0.0f)), 100);
    EXPECT_TRUE(s.GetRequest().m_bRequestFlag);
    EXPECT_FALSE(s.GetRequest().m_bLimitVoltage);
    EXPECT_EQ(s.GetRequest().m_nLpsMode, 2);
    // The 5 beside the winding is the supply mode; it replaces the 2 that stood through the three
    // set-ups before.
    ASSERT_EQ(s.SetupTapChange({Winding(3, 4, 0, 1.0f, 10.0f, 0.0f), 5}), 20);
    EXPECT_EQ(s.GetRequest().m_nLpsMode, 5);
}

// In Ydn mode the HV negative mask names the phase, and the first two mux places take the other
// two phases in the cycle 2, 4, 8: phase 4 gives 8 and 2. The HV positive mask (1 or 9 here) does
// not reach the mux.
TEST_F(SourceCtrlTest, YdnSetupsPutThePhaseMasksFirst) {
    struct Case {
        int phase;
        uint8_t p0, p1;
    };
    // Mask 1 is not one of the three phases and gets zeros in both places; the set-up is accepted
    // all the same.
    for (const Case& c : {Case{2, 4, 8}, Case{4, 8, 2}, Case{8, 2, 4}, Case{1, 0, 0}}) {
        EXPECT_EQ(m_source.SetupYdnMode(Dual(1, c.phase, 1.0f, 5, 6, 1.0f, 10.0f, 10.0f)), 100);
        EXPECT_EQ(m_source.GetRequest().m_abCurrentMux,
                  (std::array<uint8_t, 5>{c.p0, c.p1, static_cast<uint8_t>(c.phase), 5, 6}))
            << c.phase;
        EXPECT_EQ(m_source.GetRequest().m_nSourceSelect, 0);
        EXPECT_EQ(m_source.GetRequest().m_nEvalMode, 0);
        EXPECT_EQ(m_source.SetupZeroFlux(
                      ZeroFlux(9, c.phase, 1.0f, 5, 6, 1.0f, 2.0f, ZeroFluxSetup::Ydn::Yes)),
                  100);
        EXPECT_EQ(m_source.GetRequest().m_abCurrentMux[0], c.p0);
        EXPECT_EQ(m_source.GetRequest().m_abCurrentMux[1], c.p1);
    }
    // Without Ydn the same source must return to the plain order: 9 leads again and the second
    // place is cleared of the phase mask left by the loop.
    EXPECT_EQ(
        m_source.SetupZeroFlux(ZeroFlux(9, 2, 1.0f, 5, 6, 1.0f, 2.0f, ZeroFluxSetup::Ydn::No)),
        100);
    EXPECT_EQ(m_source.GetRequest().m_abCurrentMux, (std::array<uint8_t, 5>{9, 0, 2, 5, 6}));
    EXPECT_EQ(m_source.GetRequest().m_nSourceSelect, 1);
}

// Below some current the set-up stops sharing it over the outputs and puts all of it on the first
// one. The table has two currents on either side of that change.
TEST_F(SourceCtrlTest, SmallCurrentsOfThe100VSetupUseTheLowRanges) {
    struct Case {
        float i;
        int range;
        float quarter;
        int select;
        uint8_t second;
    };
    // 0.1 A is kept whole and 0.01 A is raised to 0.02 A, both with source select 0. From the 1 A
    // row on the current is quartered, 1 / 4 = 0.25 A and 8 / 4 = 2 A, and the select is 3.
    const Case cases[] = {{0.1f, 2, 0.1f, 0, 0},
                          {0.01f, 3, 0.02f, 0, 0},
                          {1.0f, 1, 0.25f, 3, 7},
                          {8.0f, 0, 2.0f, 3, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(m_source.Setup16A100V(Winding(7, 9, 3, c.i, 20.0f, 0.0f)), 100);
        EXPECT_EQ(m_source.GetRequest().m_nCurrentRange, c.range) << c.i;
        EXPECT_FLOAT_EQ(m_source.GetRequest().m_fQuarterCurrent, c.quarter) << c.i;
        EXPECT_EQ(m_source.GetRequest().m_nSourceSelect, c.select) << c.i;
        // The positive mask 7 is repeated in places 1 and 3 only when the current is shared;
        // otherwise both must be 0.
        EXPECT_EQ(m_source.GetRequest().m_abCurrentMux[1], c.second) << c.i;
        EXPECT_EQ(m_source.GetRequest().m_abCurrentMux[3], c.second) << c.i;
        EXPECT_EQ(m_source.GetRequest().m_nShortMask, 3);
        EXPECT_FALSE(m_source.GetRequest().m_bLimitVoltage);
    }
}

// Requests beyond the range are cut, not refused: 40 A becomes 32 A, with 16 A as its half, and a
// limit voltage of 150 V becomes 100 V.
TEST_F(SourceCtrlTest, The32ASetupSharesTheCurrentOverBothPairs) {
    EXPECT_EQ(m_source.Setup32A50V(Winding(1, 2, 0, 40.0f, 10.0f, 150.0f)), 20);
    EXPECT_FLOAT_EQ(m_source.GetRequest().m_fTestCurrent, 32.0f);
    EXPECT_FLOAT_EQ(m_source.GetRequest().m_fHalfCurrent, 16.0f);
    // A quarter of 32 A is 8 A, for which 200 W would allow 23 V, so the 10 V requested stand.
    EXPECT_FLOAT_EQ(m_source.GetRequest().m_fVoltageLimitP, 10.0f);
    EXPECT_TRUE(m_source.GetRequest().m_bLimitVoltage);
    EXPECT_FLOAT_EQ(m_source.GetRequest().m_fLimitVoltage, 100.0f);
    EXPECT_TRUE(m_source.GetRequest().m_bRequestFlag);
    EXPECT_EQ(m_source.GetRequest().m_abCurrentMux, (std::array<uint8_t, 5>{1, 1, 2, 1, 2}));
    // The same source goes on to a tap change, which must overwrite the select and all five mux
    // places of the 32 A set-up.
    EXPECT_EQ(m_source.SetupTapChange({Winding(3, 4, 1, 0.5f, 10.0f, 0.0f), 5}), 20);
    EXPECT_EQ(m_source.GetRequest().m_nSourceSelect, 10);
    EXPECT_EQ(m_source.GetRequest().m_nLpsMode, 5);
    EXPECT_EQ(m_source.GetRequest().m_nCurrentRange, 1);
    EXPECT_EQ(m_source.GetRequest().m_abCurrentMux, (std::array<uint8_t, 5>{0, 3, 0, 3, 4}));
}

// The first request is too high in voltage and too low in frequency: the amplitude is cut and the
// frequency of 1 raised to 5. The applied voltage lies 2.5 V above the amplitude, 47.376 + 2.5 =
// 49.876.
TEST_F(SourceCtrlTest, RatioSetupLimitsAmplitudeAndFrequency) {
    EXPECT_EQ(m_source.SetupRatio({100.0f, 0.05f, 1.0f, RatioSetup::Floating::No}), 100);
    EXPECT_NEAR(m_source.GetRequest().m_fAmplitude, 47.376f, 1e-3);
    EXPECT_FLOAT_EQ(m_source.GetRequest().m_fFrequency, 5.0f);
    EXPECT_NEAR(m_source.GetRequest().m_fAppliedVoltage, 49.876f, 1e-3);
    EXPECT_NEAR(m_source.GetRequest().m_fOut2VoltageP, 49.876f, 1e-3);
    EXPECT_EQ(m_source.GetRequest().m_nVoltageRange, 0);
    EXPECT_EQ(m_source.GetRequest().m_nSourceSelect, 4);
    // The opposite end: 2 A is cut to 0.8 A, and for an amplitude of only 0.5 V the applied
    // voltage is still 10 V. Floating changes the select from 4 to 6.
    EXPECT_EQ(m_source.SetupRatio({0.5f, 2.0f, 50.0f, RatioSetup::Floating::Yes}), 100);
    EXPECT_FLOAT_EQ(m_source.GetRequest().m_fTestCurrent, 0.8f);
    EXPECT_FLOAT_EQ(m_source.GetRequest().m_fAppliedVoltage, 10.0f);
    EXPECT_EQ(m_source.GetRequest().m_nVoltageRange, 2);
    EXPECT_EQ(m_source.GetRequest().m_nSourceSelect, 6);
}

// A refused set-up returns SETUP_REFUSED. One valid request goes first, so that there is something
// a refusal could damage.
TEST_F(SourceCtrlTest, SetupsRefuseWhatWouldDivideByZeroOrRegulateOnNoise) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(m_source.SetupRatio({10.0f, 0.5f, 50.0f, RatioSetup::Floating::No}), 100);
    EXPECT_EQ(m_source.SetupRatio({10.0f, 0.0f, 50.0f, RatioSetup::Floating::No}),
              CSourceCtrl::SETUP_REFUSED);
    EXPECT_EQ(m_source.SetupRatio({10.0f, -1.0f, 50.0f, RatioSetup::Floating::No}),
              CSourceCtrl::SETUP_REFUSED);
    // Comparisons with NaN are false, so a check written only as "too small" or "too large" would
    // let it through.
    EXPECT_EQ(m_source.SetupRatio({nan, 0.5f, 50.0f, RatioSetup::Floating::No}),
              CSourceCtrl::SETUP_REFUSED);
    // The 0.5 A of the accepted request: the refused currents of 0 and -1 were not stored.
    EXPECT_FLOAT_EQ(m_source.GetRequest().m_fTestCurrent, 0.5f);
    EXPECT_EQ(
        m_source.SetupZeroFlux(ZeroFlux(1, 2, 1.0f, 3, 4, 1.0f, 0.0f, ZeroFluxSetup::Ydn::No)),
        CSourceCtrl::SETUP_REFUSED);
    EXPECT_EQ(m_source.SetupDual16A50V(Dual(1, 2, nan, 3, 4, 1.0f, 10.0f, 10.0f)),
              CSourceCtrl::SETUP_REFUSED);
    EXPECT_EQ(m_source.Setup16A100V(Winding(1, 2, 0, 1.0f, nan, 0.0f)), CSourceCtrl::SETUP_REFUSED);
}

// Select looks at the enables last applied to the supply, while IsOutputActive changes only with
// Update or Stop. The two may therefore disagree between updates, and both directions are tested.
TEST_F(SourceCtrlTest, SelectFollowsTheEnablesOfTheLastApply) {
    ASSERT_TRUE(Supply().Apply(EnabledOutputs::First));
    // Refused although Update has not yet seen the output; the selected mode stays at 255, its
    // value before a first selection.
    EXPECT_FALSE(m_source.Select(3, 0));
    EXPECT_EQ(m_source.GetSelectedMode(), 255);
    m_source.Update();
    EXPECT_TRUE(m_source.IsOutputActive());
    // Switched off: a selection may follow at once, before the next second's update.
    ASSERT_TRUE(Supply().Apply(EnabledOutputs::None));
    EXPECT_TRUE(m_source.IsOutputActive());
    EXPECT_TRUE(m_source.Select(3, 0));
    EXPECT_EQ(m_source.GetSelectedMode(), 3);
    // A selection that succeeds also sets the engine's measuring mode.
    EXPECT_EQ(m_engine.GetMeasMode(), 3);
    m_source.Stop();
    EXPECT_FALSE(m_source.IsOutputActive());
}

// A01 moves channels 0 and 1 together, C01 the other set-point table. Four steps are enough for
// both to reach their bounds: 0.5, 1.0, 1.2, 1.2 and 1.0, 2.0, 2.5, 2.5.
TEST_F(SourceCtrlTest, RegulationStepsWithinTheBoundsAndSendsTheTable) {
    m_source.SetRegulation(CSourceCtrl::Regulation::On);
    m_source.StartLoops(Loop::A01 | Loop::C01);
    m_source.SetSteps(Setpoint::A01, 0.5f);
    m_source.SetBounds(Setpoint::A01, 0.0f, 1.2f);
    m_source.SetSteps(Setpoint::C01, 1.0f);
    m_source.SetCeiling(Setpoint::C01, 2.5f);
    // Drops what was recorded so far, so that the count below covers the Regulate calls alone.
    m_driver.TakeRecords();
    for (int i = 0; i < 4; ++i) {
        m_source.Regulate();
    }
    EXPECT_FLOAT_EQ(Supply().GetValueA(0), 1.2f);
    EXPECT_FLOAT_EQ(Supply().GetValueA(1), 1.2f);
    EXPECT_FLOAT_EQ(Supply().GetValueC(0), 2.5f);
    // One write a call, including the fourth, which changes no value.
    EXPECT_EQ(m_driver.TakeWrites().size(), 4u);
    // Crossing bounds: the lower one wins.
    m_source.SetBounds(Setpoint::A01, 2.0f, 1.0f);
    // From 1.2 the step leads to 1.7, above the upper bound of 1.0 and below the lower one of 2.0.
    m_source.Regulate();
    EXPECT_FLOAT_EQ(Supply().GetValueA(0), 2.0f);
    m_driver.TakeRecords();
    m_source.SetRegulation(CSourceCtrl::Regulation::Off);
    m_source.Regulate();
    EXPECT_TRUE(m_driver.TakeWrites().empty());
}

// Tracking chooses its own step and does not take the 1.0 set here: 0.005 from 0.4 V and 0.01 from
// 1 V. The channel is set anew before the second call, so that step starts from exactly 1 V.
TEST_F(SourceCtrlTest, TrackingRaisesASmallSetpointSlowly) {
    m_source.SetRegulation(CSourceCtrl::Regulation::On);
    m_source.StartLoops(Loop::A2Track);
    m_source.SetCeiling(Setpoint::A2, 10.0f);
    m_source.SetSteps(Setpoint::A2, 1.0f);
    ASSERT_TRUE(Supply().SetChannel(2, {.voltageV = 0.4f, .absorbV = 0.0f, .currentA = 0.0f}));
    m_source.Regulate();
    EXPECT_NEAR(Supply().GetValueA(2), 0.405f, 1e-6);
    // No current bound: the smallest step, not a division by zero.
    ASSERT_TRUE(Supply().SetChannel(2, {.voltageV = 1.0f, .absorbV = 0.0f, .currentA = 0.0f}));
    m_source.Regulate();
    EXPECT_NEAR(Supply().GetValueA(2), 1.01f, 1e-6);
}

// The trip must switch off and clear the set-point in the same Regulate call that sees the flux
// leave the window, and drop the loop that would raise it again.
TEST_F(SourceCtrlTest, AFluxTripSwitchesOffOnceAndStopsTheVoltageLoops) {
    m_source.SetRegulation(CSourceCtrl::Regulation::On);
    m_source.StartLoops(Loop::A01);
    m_source.SetSteps(Setpoint::A01, 0.1f);
    m_source.SetCeiling(Setpoint::A01, 50.0f);
    m_source.ArmTrip();
    m_source.SetTripWindow({.low = -0.5f, .high = 0.5f});
    ASSERT_TRUE(Supply().SetChannel(0, {.voltageV = 5.0f, .absorbV = 0.0f, .currentA = 0.0f}));
    ASSERT_TRUE(Supply().Apply(EnabledOutputs::Both));
    // The probe writes the engine's flux directly, so no measurement has to run. 0.2 lies inside
    // the window of -0.5 to 0.5, and the loop makes its normal step from 5.0 to 5.1 V.
    AdcEngineProbe::Flux(m_engine) = 0.2f;
    m_source.Regulate();
    EXPECT_FALSE(m_source.HasTripped());
    EXPECT_NEAR(Supply().GetValueA(0), 5.1f, 1e-5);
    AdcEngineProbe::Flux(m_engine) = 0.6f;
    m_source.Regulate();
    EXPECT_TRUE(m_source.HasTripped());
    EXPECT_FLOAT_EQ(m_engine.GetFluxAtTrip(), 0.6f);
    EXPECT_FALSE(Supply().GetEnable1());
    EXPECT_FLOAT_EQ(Supply().GetValueA(0), 0.0f);
    EXPECT_FALSE(Has(m_source.GetLoops(), Loop::A01));
    EXPECT_FALSE(m_source.IsTripArmed());
    // Regulation itself is still on; if the loop had survived the trip, this call would raise the
    // output to 0.1 V.
    m_source.Regulate();
    EXPECT_FLOAT_EQ(Supply().GetValueA(0), 0.0f);
}

// ClearFlags ends regulation, ramp, voltage gate and loops but must not disarm the flux trip. Each
// flag is raised first, as a cleared flag proves nothing if it was never set.
TEST_F(SourceCtrlTest, ClearFlagsLeavesTheTripWatch) {
    ASSERT_EQ(m_source.Setup32A50V(Winding(1, 2, 0, 1.0f, 10.0f, 50.0f)), 20);
    m_source.SetRegulation(CSourceCtrl::Regulation::On);
    m_source.StartRamp(0.0f, 1.0f);
    m_source.GateOnLimitVoltage();
    ASSERT_TRUE(m_source.IsVoltageGated());
    m_source.StartLoops(Loop::Amplitude | Loop::FollowCurrent2);
    m_source.ArmTrip();
    m_source.ClearFlags();
    EXPECT_FALSE(m_source.IsRegulating() || m_source.IsRamping() || m_source.IsVoltageGated() ||
                 Has(m_source.GetLoops(), Loop::Amplitude) ||
                 Has(m_source.GetLoops(), Loop::FollowCurrent2));
    EXPECT_TRUE(m_source.IsTripArmed());
}

}  // namespace
