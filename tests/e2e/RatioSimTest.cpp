// Ratio-type runs (turns ratio, vector group, magnetic balance, short-circuit impedance) through
// the measurement system on the simulated transformer presets, on the virtual clock, set up and
// taken into the result stores as the applications do it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "apps/ratio/AppMBLive.h"
#include "apps/ratio/AppSCILive.h"
#include "apps/ratio/AppTRLive.h"
#include "apps/ratio/AppVGDLive.h"
#include "instrument/RatioMeas.h"
#include "testkit/MeasSystemProbe.h"
#include "testkit/RatioMeasProbe.h"
#include "testrecord/DutData.h"
#include "testrecord/MeasDataMB.h"
#include "testrecord/MeasDataSCI.h"
#include "testrecord/MeasDataVGD.h"
#include "testrecord/SetupData.h"
#include "tests/e2e/MeasRig.h"

namespace {

// Connection codes of the device-under-test definition.
constexpr int kCodeYn = 3;
constexpr int kCodeSingle = 6;

// Turns per phase of the YNd11 preset at a tap position: nominal 9, 1.25 % per step.
double OltcTurns(int position) {
    return 3.0242 * (1.0 + (9 - position) * 0.0125);
}

class RatioOnSim : public ::testing::Test, protected e2e::MeasRig {
protected:
    explicit RatioOnSim(std::string_view scenario) : e2e::MeasRig(scenario) {}

    bool ReachStandby() {
        return RunUntil([&] { return m_system.GetRunState() == RUN_STANDBY; }, 10'000);
    }

    // Waits for a started run to pass through its work and come back to standby switched off;
    // `eachPoll` as for RunToStandby.
    void RunRatioToStandby(const std::function<void()>& eachPoll = {}) {
        RunToStandby(300'000, eachPoll);
        EXPECT_EQ(m_core.GetErrorBits(), 0);
        ExpectHardwareReset();
    }

    // The test voltage and current the ratio applications use by default. The runs of selected
    // connections take the grounding with their request; the vector group and the magnetic
    // balance run with the one the ratio measurement holds, as an earlier run left it.
    void PrepareSource(uint8_t grounded) {
        m_request = {
            .source = {.voltageV = 67.0f,
                       .currentA = 0.8f,
                       .frequencyHz = 50.0f,
                       .recording = RatioRecording::Automatic},
            .grounding = grounded != 0 ? DutGrounding::Grounded : DutGrounding::Ungrounded};
        MeasSystemProbe::Ratio(m_system).SetGrounding(m_request.grounding);
    }

    // The single-phase sequence of an impedance or turns-ratio run for two connection kinds.
    bool SelectConnections(int kindHV, int kindLV, int clock) {
        return m_system.SelectRatioConnections({.kindHV = static_cast<uint8_t>(kindHV),
                                                .kindLV = static_cast<uint8_t>(kindLV),
                                                .clock = static_cast<uint8_t>(clock),
                                                .zigZag = ZigZag::Complete});
    }
    // The run of the selected connections on the prepared source.
    [[nodiscard]] int StartOfConnections() { return m_system.StartRatioOfConnections(m_request); }

    RatioRequest m_request;

    CDutData m_dut;
    CSetupData m_setup;
    CStoreContext m_context{m_dut, m_setup};
};

// --- Turns ratio ----------------------------------------------------------------------------

struct TurnsRatioCase {
    const char* name;
    const char* scenario;
    // A panel line that moves the tap changer one step before the run, or none.
    const char* panel;
    int kindHV;
    int kindLV;
    int clock;
    int phases;
    double turns;
};

class TurnsRatioOnSim : public RatioOnSim, public ::testing::WithParamInterface<TurnsRatioCase> {
protected:
    TurnsRatioOnSim() : RatioOnSim(GetParam().scenario) {}
};

TEST_P(TurnsRatioOnSim, MeasuresTheTurnsOfEveryPhaseInPhase) {
    const TurnsRatioCase& c = GetParam();
    ASSERT_TRUE(ReachStandby());
    if (c.panel != nullptr) {
        // As the tap-change pop-up does: clear the feedback, move, wait for the feedback.
        m_system.InitSafety();
        ASSERT_NO_FATAL_FAILURE(Switch(c.panel));
        ASSERT_TRUE(RunUntil([&] { return m_system.GetCoreFlag(); }, 30'000));
    }
    PrepareSource(1);
    ASSERT_TRUE(SelectConnections(c.kindHV, c.kindLV, c.clock));
    ASSERT_EQ(StartOfConnections(), 1);
    ASSERT_NO_FATAL_FAILURE(RunRatioToStandby());
    // One sequence of a step per phase, one quadruple each, every loop run out.
    EXPECT_EQ(m_system.GetRatioSeqIndex(), 1);
    EXPECT_EQ(m_system.GetRatioStepIndex(), c.phases);
    EXPECT_EQ(m_system.GetRatioQuadIndex(), 1);
    const TrLiveBlock block = TakeTrLiveBlock(m_system, false, 0);
    for (size_t p = 0; p < static_cast<size_t>(c.phases); ++p) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(block.RatioTurns[p], c.turns, c.turns * 0.0005);
        EXPECT_LT(std::fabs(block.Phase[p]), 0.1f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Presets, TurnsRatioOnSim,
    ::testing::Values(
        TurnsRatioCase{"YNd11_tap9", "ynd11_oltc", nullptr, RATIO_KIND_YN, RATIO_KIND_D, 11, 3,
                       OltcTurns(9)},
        TurnsRatioCase{"YNd11_tap1", "preset=ynd11_oltc\noltc.position=1", nullptr, RATIO_KIND_YN,
                       RATIO_KIND_D, 11, 3, OltcTurns(1)},
        TurnsRatioCase{"YNd11_tap17", "preset=ynd11_oltc\noltc.position=17", nullptr, RATIO_KIND_YN,
                       RATIO_KIND_D, 11, 3, OltcTurns(17)},
        TurnsRatioCase{"YNd11_tap10_moved_by_the_motor", "ynd11_oltc", "tap=up", RATIO_KIND_YN,
                       RATIO_KIND_D, 11, 3, OltcTurns(10)},
        TurnsRatioCase{"Dyn5", "dyn5_dist", nullptr, RATIO_KIND_D, RATIO_KIND_YN, 5, 3, 86.603},
        TurnsRatioCase{"single_phase", "single_phase", nullptr, RATIO_KIND_SINGLE,
                       RATIO_KIND_SINGLE, 0, 1, 26.087},
        // The smallest voltage the ratio calibration induces on its reference.
        TurnsRatioCase{"ratio_reference_1_to_10000", "preset=ratio_reference\noltc.position=37",
                       nullptr, RATIO_KIND_SINGLE, RATIO_KIND_SINGLE, 0, 1, 10000.0}),
    [](const auto& row) { return std::string(row.param.name); });

class ThreePhaseRatioOnSim : public RatioOnSim {
protected:
    ThreePhaseRatioOnSim() : RatioOnSim("ynd11_oltc") {}
};

// While the run goes on, the values so far are those of the phases it has completed, as the
// whole run then gives them; the phases to come have none.
TEST_F(ThreePhaseRatioOnSim, TheValuesSoFarAreThoseOfTheCompletedPhases) {
    ASSERT_TRUE(ReachStandby());
    PrepareSource(1);
    ASSERT_TRUE(SelectConnections(RATIO_KIND_YN, RATIO_KIND_D, 11));
    ASSERT_EQ(StartOfConnections(), 1);
    std::array<float, 3> seen{};
    int polls = 0;
    ASSERT_NO_FATAL_FAILURE(RunRatioToStandby([&] {
        const int done = std::clamp(m_system.GetRatioStepIndex(), 0, 3);
        const TrLiveBlock block = TakeTrLiveBlockSoFar(m_system, false, 0);
        for (int p = 0; p < 3; ++p) {
            if (p < done) {
                seen[static_cast<size_t>(p)] = block.RatioRaw[static_cast<size_t>(p)];
            } else {
                EXPECT_EQ(block.RatioRaw[static_cast<size_t>(p)], 0.0f) << p;
            }
        }
        ++polls;
    }));
    ASSERT_GT(polls, 0);
    const TrLiveBlock final = TakeTrLiveBlock(m_system, false, 0);
    for (size_t p = 0; p < 3; ++p) {
        EXPECT_NEAR(seen[p], OltcTurns(9), OltcTurns(9) * 0.001) << p;
        EXPECT_EQ(seen[p], final.RatioRaw[p]) << p;
    }
}

// The results of a step reach the user-interface side whole once the step is complete. With
// manual recording each step is measured until the next request: while the hardware measures the
// second step, the results the poll has taken hold the first step as the run ends with it and
// nothing of the second.
TEST_F(ThreePhaseRatioOnSim, TheResultsTakenAreThoseOfTheCompletedSteps) {
    ASSERT_TRUE(ReachStandby());
    PrepareSource(1);
    m_request.source.recording = RatioRecording::ByKey;
    ASSERT_TRUE(SelectConnections(RATIO_KIND_YN, RATIO_KIND_D, 11));
    ASSERT_EQ(StartOfConnections(), 1);
    const auto measureStep = [&](int step) {
        ASSERT_TRUE(RunUntil(
            [&] {
                return m_system.GetRatioStepIndex() == step &&
                       m_system.GetRunState() == RUN_MEASURING;
            },
            60'000));
        // Long enough for several windows of the detector.
        RunUntil([] { return false; }, 10'000);
        ASSERT_GT(m_core.GetAdc().GetDetRatio(), 1.0f);
    };
    ASSERT_NO_FATAL_FAILURE(measureStep(0));
    for (const RatioStepResult& step : m_system.GetRatio().GetResults()[0]) {
        EXPECT_EQ(step.aCh[0].RrD, 0.0f);
    }
    m_system.RequestNext();
    ASSERT_NO_FATAL_FAILURE(measureStep(1));
    const RatioSeqResult during = m_system.GetRatio().GetResults()[0];
    EXPECT_GT(during[0].aCh[0].RrD, 1.0f);
    EXPECT_EQ(during[1].aCh[0].RrD, 0.0f);
    EXPECT_EQ(during[1].aCh[0].VRawH, 0.0f);
    m_system.RequestNext();
    ASSERT_NO_FATAL_FAILURE(measureStep(2));
    m_system.RequestNext();
    ASSERT_NO_FATAL_FAILURE(RunRatioToStandby());

    const RatioSeqResult& after = m_system.GetRatio().GetResults()[0];
    for (const auto field : {&RatioChannel::RrD, &RatioChannel::PhD, &RatioChannel::CuD,
                             &RatioChannel::VRawH, &RatioChannel::VRawX}) {
        EXPECT_EQ(after[0].aCh[0].*field, during[0].aCh[0].*field);
    }
    EXPECT_GT(after[1].aCh[0].RrD, 1.0f);
    EXPECT_GT(after[2].aCh[0].RrD, 1.0f);
}

// The mixed-polarity test of the evaluation follows the last step the run measured, whichever
// step that is; the other steps' polarity classes do not switch it.
TEST_F(ThreePhaseRatioOnSim, MixedPolarityFollowsTheLastStepOfTheRun) {
    ASSERT_TRUE(ReachStandby());
    PrepareSource(1);
    ASSERT_TRUE(SelectConnections(RATIO_KIND_YN, RATIO_KIND_D, 11));
    ASSERT_EQ(StartOfConnections(), 1);
    ASSERT_NO_FATAL_FAILURE(RunRatioToStandby());
    ASSERT_EQ(m_system.GetRatioStepIndex(), 3);

    RatioSeqResult& steps = RatioMeasProbe::Results(MeasSystemProbe::Ratio(m_system))[0];
    const float direct = steps[0].aCh[0].RrD;
    ASSERT_GT(direct, 1.0f);
    for (RatioStepResult& step : steps) {
        step.aCh[0].RrU = step.aCh[0].RrD + 1.0f;
        step.aCh[0].Phase = 1;
    }
    struct Case {
        int unclassedStep;
        float lineRatio;
    };
    const Case cases[] = {{2, direct + 0.5f}, {1, direct}, {0, direct}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unclassedStep);
        for (int s = 0; s < 3; ++s) {
            steps[static_cast<size_t>(s)].aCh[0].Phase = s == c.unclassedStep ? 2 : 1;
        }
        m_system.EvaluateTrResults();
        EXPECT_FLOAT_EQ(m_system.GetRatioResults().ratio[0], c.lineRatio);
    }
}

// --- Vector group -----------------------------------------------------------------------------

// The run's two consistency flags are its neutral tests, one per side: every combination of a
// star point at H0 and at X0 has a row.
struct VectorGroupCase {
    const char* name;
    const char* scenario;
    int clock;
    bool primaryNeutral;
    bool secondaryNeutral;
};

class VectorGroupOnSim : public RatioOnSim, public ::testing::WithParamInterface<VectorGroupCase> {
protected:
    VectorGroupOnSim() : RatioOnSim(GetParam().scenario) {}
};

TEST_P(VectorGroupOnSim, FindsTheClockAndTheNeutrals) {
    const VectorGroupCase& c = GetParam();
    ASSERT_TRUE(ReachStandby());
    PrepareSource(1);
    ASSERT_EQ(m_system.StartVectorGroup(m_request.source), 1);
    // The application compares its progress code, step + 10 x sequence, at every change of the
    // run state and acts on the codes 0..22.
    std::vector<int> progress;
    int state = m_system.GetRunState();
    ASSERT_NO_FATAL_FAILURE(RunRatioToStandby([&] {
        if (m_system.GetRunState() == state) {
            return;
        }
        state = m_system.GetRunState();
        const int code = m_system.GetRatioStepIndex() + 10 * m_system.GetRatioSeqIndex();
        if (code >= 0 && code <= 22 && (progress.empty() || progress.back() != code)) {
            progress.push_back(code);
        }
    }));
    // The phase shifts (three steps of three quadruples), then the two neutral steps: it sees
    // each step begin, 10 once the shifts are done, 11 once the secondary neutral is, and a
    // finished run leaves the progress at 22, all five steps done.
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2, 10, 11, 22}));
    EXPECT_EQ(m_system.GetRatioSeqIndex(), 2);
    EXPECT_EQ(m_system.GetRatioStepIndex(), 2);
    EXPECT_EQ(m_system.GetRatioQuadIndex(), 3);
    EXPECT_EQ(m_system.GetRatioStepIndex() + 10 * m_system.GetRatioSeqIndex(), 22);
    CMeasDataVGD store(m_context, nullptr);
    store.TakeLiveValues(TakeVgdLiveValues(m_system));
    EXPECT_EQ(store.Evaluate(), c.clock);
    EXPECT_EQ(store.HasPrimaryNeutral(), c.primaryNeutral);
    EXPECT_EQ(store.HasSecondaryNeutral(), c.secondaryNeutral);
    // Every step sees the same phase displacement.
    for (int step = 0; step < 3; ++step) {
        const double off =
            std::remainder(m_system.GetRatioResults().vgd.afAngle[step] - 30.0 * c.clock, 360.0);
        EXPECT_LT(std::fabs(off), 0.05) << step;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Presets, VectorGroupOnSim,
    ::testing::Values(
        VectorGroupCase{"YNd11", "ynd11_oltc", 11, true, false},
        VectorGroupCase{"Dyn5", "dyn5_dist", 5, false, true},
        VectorGroupCase{"YNyn0", "preset=ynd11_oltc\ndut.lv.connection=yn\ndut.clock=0", 0, true,
                        true},
        VectorGroupCase{"Yd11", "preset=ynd11_oltc\ndut.hv.connection=y", 11, false, false}),
    [](const auto& row) { return std::string(row.param.name); });

// --- Magnetic balance -------------------------------------------------------------------------

class MagneticBalanceOnSim : public RatioOnSim {
protected:
    MagneticBalanceOnSim() : RatioOnSim("ynd11_oltc") {}
};

// Injections between each phase terminal and the neutral, the middle limb first: the flux of an
// injected limb returns through the other two in inverse proportion to their paths.
TEST_F(MagneticBalanceOnSim, ThreeLimbPatternOfStarInjections) {
    ASSERT_TRUE(ReachStandby());
    PrepareSource(1);
    // Injection mode 1: phase to neutral; the middle phase is 1.
    ASSERT_EQ(m_system.StartMagneticBalance(m_request.source, 1, 1), 1);
    ASSERT_NO_FATAL_FAILURE(RunRatioToStandby());
    // One sequence of three injections, three readings each, every loop run out.
    EXPECT_EQ(m_system.GetRatioSeqIndex(), 1);
    EXPECT_EQ(m_system.GetRatioStepIndex(), 3);
    EXPECT_EQ(m_system.GetRatioQuadIndex(), 3);

    CMeasDataMB store(m_context, nullptr);
    store.SetMode(kCodeYn, 1);
    store.ClearPending();
    store.BuildNames(TakeMbLiveValues(m_system));
    const CMBRecord& result = store.GetPending();

    struct Cell {
        int injection;
        int position;
        float minPercent;
        float maxPercent;
    };
    // Injection 0 feeds the middle limb (positions 1, 2: the outer ones); injection 1 the left
    // limb (position 1 the middle, 2 the far right one); injection 2 the right limb (position 1
    // the far left, 2 the middle).
    const Cell cells[] = {
        {0, 0, 99.99f, 100.01f}, {0, 1, 40.0f, 60.0f}, {0, 2, 40.0f, 60.0f},
        {1, 0, 99.99f, 100.01f}, {1, 1, 60.0f, 90.0f}, {1, 2, 10.0f, 40.0f},
        {2, 0, 99.99f, 100.01f}, {2, 1, 10.0f, 40.0f}, {2, 2, 60.0f, 90.0f},
    };
    for (const Cell& cell : cells) {
        SCOPED_TRACE(testing::Message()
                     << "injection " << cell.injection << " position " << cell.position);
        const auto j = static_cast<size_t>(cell.injection);
        const auto k = static_cast<size_t>(cell.position);
        const float percent = 100.0f * result.Ratio[j][k];
        EXPECT_GE(percent, cell.minPercent);
        EXPECT_LE(percent, cell.maxPercent);
        EXPECT_NEAR(result.Reading[j][0][0], 67.0f, 0.67f);
    }
    // The two outer limbs are alike: the left and right injections mirror each other.
    EXPECT_NEAR(result.Ratio[1][1], result.Ratio[2][2], 0.002f);
    EXPECT_NEAR(result.Ratio[1][2], result.Ratio[2][1], 0.002f);
}

// --- Short-circuit impedance ------------------------------------------------------------------

struct ImpedanceCase {
    const char* name;
    const char* scenario;
    // The kind both windings are handed over as: delta for every three-phase connection.
    int kind;
    int code;
    int phases;
    float ratedVolts;
    float ratedVa;
    // The model: its short-circuit reactance in per cent, the winding resistances of a phase and
    // the turns between them.
    double reactancePercent;
    double hvOhms;
    double lvOhms;
    double turns;
};

void PrintTo(const ImpedanceCase& c, std::ostream* os) {
    *os << c.name;
}

// The short-circuit impedance of the model in per cent of the rated impedance: the leakage
// reactance with both winding resistances referred to the HV side.
double ModelUk(const ImpedanceCase& c) {
    const double zBase = static_cast<double>(c.ratedVolts) * c.ratedVolts / c.ratedVa;
    const double ohms = c.hvOhms + c.lvOhms * c.turns * c.turns;
    return std::hypot(c.reactancePercent, 100.0 * ohms / zBase);
}

// Where the run's first step falls past a whole second (ms). The amplitude ramp steps once per
// averaging period, one period of the source, so every step meets the wave at the same point,
// and in the shorted transformer the steps build a direct current whose size and sign follow
// that point. From some of these starts it lifts the current's maximum past the 1.25 A of the
// peak check; the run must not end as over-current for it.
constexpr std::array<int, 5> kStartOffsetsMs{0, 130, 270, 410, 730};

class ImpedanceOnSim : public RatioOnSim,
                       public ::testing::WithParamInterface<std::tuple<ImpedanceCase, int>> {
protected:
    ImpedanceOnSim() : RatioOnSim(std::get<0>(GetParam()).scenario) {}
};

TEST_P(ImpedanceOnSim, ShortCircuitVoltageOfTheModelFromAnyStart) {
    const auto& [c, startOffsetMs] = GetParam();
    const bool single = c.kind == RATIO_KIND_SINGLE;
    ASSERT_TRUE(ReachStandby());
    RunUntil([] { return false; }, (1'000 - m_clock.Tick32() % 1'000) % 1'000 + startOffsetMs);
    ASSERT_NO_FATAL_FAILURE(Switch("lv_short=on"));
    PrepareSource(0);
    m_request.secondSide = SecondSide::Shorted;
    ASSERT_TRUE(SelectConnections(c.kind, c.kind, 0));
    ASSERT_EQ(StartOfConnections(), 1);
    ASSERT_NO_FATAL_FAILURE(RunRatioToStandby());
    // One sequence of a step per phase, one quadruple each, every loop run out.
    EXPECT_EQ(m_system.GetRatioSeqIndex(), 1);
    EXPECT_EQ(m_system.GetRatioStepIndex(), c.phases);
    EXPECT_EQ(m_system.GetRatioQuadIndex(), 1);

    m_dut.SetConnection(0, c.code);
    m_dut.SetNominalVoltage(0, c.ratedVolts);
    m_dut.SetRatedPower(0, c.ratedVa);
    m_dut.SetVoltagesAvailable(true);
    CMeasDataSCI store(m_context, nullptr);
    store.ClearPending();
    store.SetResultModeFlag(single);
    store.BuildNames(0, GetSciTerminalCodes(m_system));
    store.SetWindingPair(0);
    store.Evaluate(TakeSciLiveValues(m_system));
    const CSCIRecord& result = store.GetPending();

    const double uk = ModelUk(c);
    for (size_t p = 0; p < static_cast<size_t>(c.phases); ++p) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(result.Epsilon[p], uk, uk * 0.005);
        // Below the test voltage the source holds the test current.
        EXPECT_NEAR(result.Current[p], 0.8f, 0.016f);
    }
    EXPECT_NEAR(result.ThreePhaseEpsilon, uk, uk * 0.005);
}

INSTANTIATE_TEST_SUITE_P(
    Presets, ImpedanceOnSim,
    ::testing::Combine(
        ::testing::Values(ImpedanceCase{"YNd11", "ynd11_oltc", RATIO_KIND_D, kCodeYn, 3, 110e3f,
                                        40e6f, 12.0, 0.600, 0.070, 3.0242},
                          // The winding resistances alone are 3.7 % of the rated impedance.
                          ImpedanceCase{"single_phase", "single_phase", RATIO_KIND_SINGLE,
                                        kCodeSingle, 1, 6000.0f, 25e3f, 3.5, 18.0, 0.052, 26.087}),
        ::testing::ValuesIn(kStartOffsetsMs)),
    [](const auto& row) {
        return std::string(std::get<0>(row.param).name) + "_" +
               std::to_string(std::get<1>(row.param)) + "ms";
    });

// --- No transformer on the terminals ----------------------------------------------------------

// The ratio runs, each started as its application starts it.
enum class RatioRun { TurnsRatio, VectorGroup, MagneticBalance, Impedance };

const char* RunName(RatioRun run) {
    switch (run) {
        case RatioRun::TurnsRatio:
            return "turns_ratio";
        case RatioRun::VectorGroup:
            return "vector_group";
        case RatioRun::MagneticBalance:
            return "magnetic_balance";
        case RatioRun::Impedance:
            return "impedance";
    }
    return "";
}

struct NoTransformerCase {
    const char* scenario;
    RatioRun run;
};

void PrintTo(const NoTransformerCase& c, std::ostream* os) {
    *os << c.scenario << " " << RunName(c.run);
}

// Terminals with no transformer on them: nothing connected, the resistor box and the two
// calibration fixtures, under the turns ratio and the vector group; and the magnetic balance and
// the short-circuit impedance, which take the same steps, with nothing connected.
std::vector<NoTransformerCase> NoTransformerCases() {
    std::vector<NoTransformerCase> cases;
    for (const char* scenario : {"no_dut", "resistor_box", "cal_current", "cal_voltage"}) {
        for (const RatioRun run : {RatioRun::TurnsRatio, RatioRun::VectorGroup}) {
            cases.push_back({scenario, run});
        }
    }
    cases.push_back({"no_dut", RatioRun::MagneticBalance});
    cases.push_back({"no_dut", RatioRun::Impedance});
    return cases;
}

class NoTransformerOnSim : public RatioOnSim,
                           public ::testing::WithParamInterface<NoTransformerCase> {
protected:
    NoTransformerOnSim() : RatioOnSim(GetParam().scenario) {}

    [[nodiscard]] int Start(RatioRun run) {
        switch (run) {
            case RatioRun::TurnsRatio:
                PrepareSource(1);
                return SelectConnections(RATIO_KIND_YN, RATIO_KIND_D, 11) ? StartOfConnections()
                                                                          : 0;
            case RatioRun::VectorGroup:
                PrepareSource(1);
                return m_system.StartVectorGroup(m_request.source);
            case RatioRun::MagneticBalance:
                PrepareSource(1);
                return m_system.StartMagneticBalance(m_request.source, 1, 1);
            case RatioRun::Impedance:
                PrepareSource(0);
                m_request.secondSide = SecondSide::Shorted;
                return SelectConnections(RATIO_KIND_D, RATIO_KIND_D, 0) ? StartOfConnections() : 0;
        }
        return 0;
    }
};

// The first step drives no current the converters resolve, or induces no voltage they resolve on
// the second side: whatever the detector divides, it is no ratio. The run ends there with the
// current too low, switched off, and the step's readings never reach the user-interface side.
TEST_P(NoTransformerOnSim, TheFirstStepEndsTheRunWithTheCurrentTooLow) {
    ASSERT_TRUE(ReachStandby());
    ASSERT_EQ(Start(GetParam().run), 1);
    ASSERT_NO_FATAL_FAILURE(RunToStandby());
    EXPECT_EQ(m_core.GetErrorBits(), CInstrCore::ERR_CURRENT_LOW);
    ExpectHardwareReset();
    EXPECT_EQ(m_system.GetRatioSeqIndex(), 0);
    EXPECT_EQ(m_system.GetRatioStepIndex(), 0);
    for (const RatioSeqResult& seq : m_system.GetRatio().GetResults()) {
        for (const RatioStepResult& step : seq) {
            for (const RatioChannel& channel : step.aCh) {
                EXPECT_EQ(channel.VRawH, 0.0f);
                EXPECT_EQ(channel.RrD, 0.0f);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NoTransformerOnSim, ::testing::ValuesIn(NoTransformerCases()),
                         [](const auto& row) {
                             return std::string(row.param.scenario) + "_" + RunName(row.param.run);
                         });

}  // namespace
