/*
 * Checks how CRatioMeas turns winding kinds and clock into a connection template, builds the step
 * sequences of its runs, evaluates readings, and writes texts and a raw table. The selection and
 * build tests go through the public setters and read the template or sequences back. The
 * evaluation tests put readings straight into the result array through RatioMeasProbe, call one
 * evaluation method and inspect what it derived, so no hardware takes part. Results, factors and
 * evaluation live in one CRatioMeas object, so a later call sees what an earlier one left there;
 * several tests plant a value first to show that it is overwritten or kept.
 */
#include "instrument/RatioMeas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/NoValue.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "testkit/RatioMeasProbe.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

// Leaves the second, sixth and eighth members 0. A third terminal of 0 stands for an injection
// that joins just one terminal to the return side, as in H1 against H0.
RatioInjection Inj(uint8_t hvA, uint8_t hvB, uint8_t third, uint8_t lvA, uint8_t lvB) {
    return RatioInjection{hvA, 0, hvB, third, lvA, 0, lvB, 0};
}

// One row of inputs and expected outcome. When ok is false the loop stops after the rejection
// checks, so set, phases, first and the factors of such a row are never compared.
struct SelectCase {
    const char* name;
    int kindHV;
    int kindLV;
    int clock;
    uint8_t completeZ;
    bool ok;
    int set;
    int phases;
    RatioInjection first;
    float factor1;
    float factor2;
};

// Each row gets its own CRatioMeas, so no template or factor carries over from the row before. The
// decimal factors are 1.7320508, the square root of 3, its reciprocal 0.57735026, and the
// fractions 2/3 and 3/2.
TEST(RatioMeasSelect, ConnectionSetsFromKindsAndClock) {
    const std::vector<SelectCase> cases{
        {"YY0", RATIO_KIND_Y, RATIO_KIND_Y, 0, 1, true, 0, 3,
         Inj(TERM_H1, TERM_H2, TERM_H3, TERM_X1, TERM_X2), 1.0f, 1.0f},
        // LV records start at record 11 / 2 mod 3 = 2, and 5 is odd: A and B exchanged.
        {"YnD11", RATIO_KIND_YN, RATIO_KIND_D, 11, 1, true, 7, 3,
         Inj(TERM_H1, TERM_H0, 0, TERM_X1, TERM_X3), 1.0f, 1.7320508f},
        {"DYn1", RATIO_KIND_D, RATIO_KIND_YN, 1, 1, true, 11, 3,
         Inj(TERM_H1, TERM_H2, 0, TERM_X0, TERM_X2), 1.0f, 0.57735026f},
        {"DYn2", RATIO_KIND_D, RATIO_KIND_YN, 2, 1, true, 11, 3,
         Inj(TERM_H1, TERM_H2, 0, TERM_X3, TERM_X0), 1.0f, 0.57735026f},
        {"SingleSingle", RATIO_KIND_SINGLE, RATIO_KIND_SINGLE, 0, 1, true, 6, 1,
         Inj(TERM_H1, TERM_H0, 0, TERM_X1, TERM_X0), 1.0f, 1.0f},
        {"ZnD", RATIO_KIND_ZN, RATIO_KIND_D, 0, 1, true, 17, 3,
         Inj(TERM_H1, TERM_H2, TERM_H3, TERM_X1, TERM_X2), 0.6666667f, 1.5f},
        // One zig-zag leg: factor 1 halved, factor 2 doubled (and the reverse on the LV side).
        {"ZYLeg", RATIO_KIND_Z, RATIO_KIND_Y, 0, 0, true, 15, 3,
         Inj(TERM_H1, TERM_H2, TERM_H3, TERM_X1, TERM_X2), 0.6666667f, 1.7320508f},
        {"YZLeg", RATIO_KIND_Y, RATIO_KIND_Z, 0, 0, true, 3, 3,
         Inj(TERM_H1, TERM_H2, TERM_H3, TERM_X1, TERM_X2), 2.0f, 0.57735026f},
        {"Clock12", RATIO_KIND_YN, RATIO_KIND_D, 12, 1, false, 0, 0, {}, 0, 0},
        {"Kind6", 6, RATIO_KIND_Y, 0, 1, false, 0, 0, {}, 0, 0},
        // A single-phase winding has no three-phase partner in the table.
        {"SingleY", RATIO_KIND_SINGLE, RATIO_KIND_Y, 0, 1, false, 0, 0, {}, 0, 0},
        {"YSingle", RATIO_KIND_Y, RATIO_KIND_SINGLE, 0, 1, false, 0, 0, {}, 0, 0},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRatioMeas ratio;
        ratio.SetConnections({.kindHV = static_cast<uint8_t>(c.kindHV),
                              .kindLV = static_cast<uint8_t>(c.kindLV),
                              .clock = static_cast<uint8_t>(c.clock),
                              .zigZag = c.completeZ != 0 ? ZigZag::Complete : ZigZag::OneLeg});
        // Plants a set number that no row expects. A rejected combination must leave 99 standing,
        // while an accepted one must replace it.
        RatioMeasProbe::Template(ratio).nConnSet = 99;
        // A reference, not a copy: the checks below see what SelectConnections writes after this
        // line.
        const RatioSeq& t = ratio.GetTemplate();
        ASSERT_EQ(ratio.SelectConnections(), c.ok);
        if (!c.ok) {
            // Rejection is visible in two ways besides the return value: the set number is
            // untouched and the template has no steps that a run could carry out.
            EXPECT_EQ(t.nConnSet, 99);
            EXPECT_EQ(t.nStepCount, 0);
            continue;
        }
        EXPECT_EQ(t.nConnSet, c.set);
        EXPECT_EQ(ratio.GetPhases(), c.phases);
        // The template holds one step per phase, so three for the three-phase sets and one for the
        // single-phase pair.
        EXPECT_EQ(t.nStepCount, c.phases);
        EXPECT_EQ(t.aStep[0].inj, c.first);
        EXPECT_FLOAT_EQ(ratio.GetFactor1(), c.factor1);
        EXPECT_FLOAT_EQ(ratio.GetFactor2(), c.factor2);
        const RatioStep& step = t.aStep[0];
        // A selected step measures one quad, and that quad is the injected pair itself. For YnD11
        // it is H1-H0 against X1-X3.
        EXPECT_EQ(step.nQuadCount, 1);
        EXPECT_EQ(step.aQuad[0],
                  (RatioQuad{c.first.nHvA, c.first.nHvB, c.first.nLvA, c.first.nLvB}));
        EXPECT_EQ(t.nRampSteps, 6);
        EXPECT_FLOAT_EQ(t.fStepSize, 2.0f);
    }
}

// Selects twice on one object, so the grounded half also proves that flags set by the ungrounded
// half are taken back. bSpare takes the same value as bSourceFloating in both halves.
TEST(RatioMeasSelect, GroundingDecidesFloatingSource) {
    CRatioMeas ratio;
    const RatioSeq& t = ratio.GetTemplate();
    // Starting from 1 makes the difference visible: the flag is still 1 after the ungrounded
    // selection and 0 after the grounded one.
    RatioMeasProbe::Template(ratio).bInverted = 1;
    ratio.SetGrounding(DutGrounding::Ungrounded);
    ASSERT_TRUE(ratio.SelectConnections());
    EXPECT_EQ(t.bSourceFloating, 1);
    EXPECT_EQ(t.bSpare, 1);
    EXPECT_EQ(t.bInverted, 1);
    ratio.SetGrounding(DutGrounding::Grounded);
    ASSERT_TRUE(ratio.SelectConnections());
    EXPECT_EQ(t.bSourceFloating, 0);
    EXPECT_EQ(t.bSpare, 0);
    EXPECT_EQ(t.bInverted, 0);
}

// The source settings must reach the built sequence: 10 V, 55 Hz, and automatic recording as
// bAutoRecord 1. They are set before SetupVgdRun, which builds the sequences from them.
TEST(RatioMeasBuild, SequencesOfTheRuns) {
    CRatioMeas ratio;
    ratio.SetSource({.voltageV = 10.0f,
                     .currentA = 0.0f,
                     .frequencyHz = 55.0f,
                     .recording = RatioRecording::Automatic});
    ratio.SetGrounding(DutGrounding::Grounded);
    ratio.SetupVgdRun();
    // The count is 2 although the third entry is filled as well; the last check of this test reads
    // it by index.
    EXPECT_EQ(ratio.GetSeqCount(), 2);
    const RatioSeq& three = ratio.GetSequences()[0];
    EXPECT_EQ(three.nStepCount, 3);
    EXPECT_FLOAT_EQ(three.fVoltage, 10.0f);
    EXPECT_FLOAT_EQ(three.fFrequency, 55.0f);
    EXPECT_EQ(three.bAutoRecord, 1);
    EXPECT_EQ(three.bSourceFloating, 0);
    EXPECT_EQ(three.nRampSteps, 5);
    EXPECT_FLOAT_EQ(three.fStepSize, 0.5f);
    // Step 1 is step 0 with the terminals moved on by one: H2 against H3 and H1, with X2-X3. Its
    // third quad keeps the high-voltage pair H2-H3 but moves the low-voltage pair to X3-X1, so a
    // step can measure more than the pair it injects.
    EXPECT_EQ(three.aStep[1].inj, Inj(TERM_H2, TERM_H3, TERM_H1, TERM_X2, TERM_X3));
    EXPECT_EQ(three.aStep[1].aQuad[2], (RatioQuad{TERM_H2, TERM_H3, TERM_X3, TERM_X1}));
    EXPECT_EQ(three.aStep[1].nQuadCount, 3);

    const RatioSeq& single = ratio.GetSequences()[1];
    EXPECT_EQ(single.nStepCount, 2);
    // The two steps put the 0 terminal on opposite sides: H1-H2 is measured against X2-X0 in step
    // 0, and H1-H0 against X1-X2 in step 1.
    EXPECT_EQ(single.aStep[0].aQuad[1], (RatioQuad{TERM_H1, TERM_H2, TERM_X2, TERM_X0}));
    EXPECT_EQ(single.aStep[1].aQuad[0], (RatioQuad{TERM_H1, TERM_H0, TERM_X1, TERM_X2}));

    const RatioSeq& alt = ratio.GetSequences()[2];
    EXPECT_EQ(alt.aStep[2].inj, Inj(TERM_H3, TERM_H1, 0, TERM_X3, TERM_X1));
}

// Each row names one step of the sequence built for a mode and middle phase, with the pair
// injected there and the quad measured last.
TEST(RatioMeasBuild, MagneticBalanceByModeAndPhase) {
    struct Case {
        int mode;
        int phase;
        int step;
        RatioQuad injected;
        RatioQuad lastMeasured;
    };
    // The second half of an expected quad is its first half shifted left by four bits, so a code
    // of 1 would give 16. In this run both halves therefore come from the same two terminals.
    const auto pair = [](uint8_t a, uint8_t b) {
        return RatioQuad{a, b, static_cast<uint8_t>(a << 4), static_cast<uint8_t>(b << 4)};
    };
    const std::vector<Case> cases{
        {0, 0, 0, pair(TERM_H3, TERM_H1), pair(TERM_H2, TERM_H3)},
        {1, 0, 0, pair(TERM_H2, TERM_H0), pair(TERM_H3, TERM_H0)},
        {2, 0, 2, pair(TERM_H2, TERM_H3), pair(TERM_H1, TERM_H2)},
        {2, 1, 1, pair(TERM_H1, TERM_H2), pair(TERM_H3, TERM_H1)},
        {2, 2, 0, pair(TERM_H3, TERM_H1), pair(TERM_H1, TERM_H2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.phase << "/" << c.step);
        CRatioMeas ratio;
        ratio.SetMbInjection(c.mode, c.phase);
        // Mode and phase have to be set before this call, because the sequence is built from them
        // here.
        ratio.SetupMbRun();
        const RatioSeq& seq = ratio.GetSequences()[0];
        EXPECT_EQ(seq.bMbRun, 1);
        EXPECT_EQ(seq.nStepCount, 3);
        const RatioInjection& inj = seq.aStep[c.step].inj;
        EXPECT_EQ((RatioQuad{inj.nHvA, inj.nHvB, inj.nLvA, inj.nLvB}), c.injected);
        // The first quad repeats the injection and the third is the last of the other pairs. For
        // mode 2, phase 1, step 1 that means injecting H1-H2 and finishing on H3-H1.
        EXPECT_EQ(seq.aStep[c.step].aQuad[0], c.injected);
        EXPECT_EQ(seq.aStep[c.step].aQuad[2], c.lastMeasured);
    }
    // A mode or middle phase outside the table has no injections: the sequence has no steps,
    // whatever an earlier run left in it.
    CRatioMeas ratio;
    ratio.SetupTrRun();
    // Makes sure the leftover steps really exist; without them the zero count below would prove
    // nothing.
    ASSERT_EQ(ratio.GetSequences()[0].nStepCount, 3);
    // Phase 3 is one past the largest middle phase, 2, that the rows above use with mode 2.
    ratio.SetMbInjection(2, 3);
    ratio.BuildSequenceMb(0);
    EXPECT_EQ(ratio.GetSequences()[0].nStepCount, 0);
    EXPECT_EQ(ratio.GetSequences()[0].aStep[0].inj, RatioInjection{});
}

// Holds one CRatioMeas per test and gives tests write access to its readings through the probe,
// while checks read through the public getters.
class RatioEval : public ::testing::Test {
protected:
    // Writes RrD and PhD alone. RrU, the phase class and the line ratio keep their former values,
    // so a test that needs a particular RrU must set it after this call.
    void SetStep(int seq, int step, std::array<float, 3> rrd, std::array<float, 3> phd) {
        for (int c = 0; c < 3; ++c) {
            Result(seq, step).aCh[c].RrD = rrd[c];
            Result(seq, step).aCh[c].PhD = phd[c];
        }
    }
    // The raw results as the hand-over leaves them, and as the evaluations change them.
    RatioStepResult& Result(int seq, int step) {
        return RatioMeasProbe::Results(m_ratio)[seq][step];
    }
    const RatioChannel& Ch(int seq, int step, int c) {
        return m_ratio.GetResults()[seq][step].aCh[c];
    }
    const RatioEvaluation& Eval() const { return m_ratio.GetEvaluation(); }
    CRatioMeas m_ratio;
};

// The rows pin the limits of the classes. Less than 5 degrees from 0 gives class 0 and less than 5
// degrees from 180 gives class 1; the limits themselves, 5, 175 and 185, already fall into class
// 2.
TEST_F(RatioEval, ChannelPolarityClasses) {
    struct Case {
        float phd;
        uint8_t phase;
        float sign;
    };
    const std::vector<Case> cases{{0.0f, 0, 1.0f},   {-4.9f, 0, 1.0f},   {5.0f, 2, 1.0f},
                                  {175.0f, 2, 1.0f}, {180.0f, 1, -1.0f}, {184.9f, 1, -1.0f},
                                  {185.0f, 2, 1.0f}, {90.0f, 2, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phd);
        // Channel 0 is the smallest, in phase, and the reference.
        SetStep(0, 0, {1.0f, 2.0f, 3.0f}, {0.0f, c.phd, 0.0f});
        m_ratio.EvaluateChannel(0, 0, 0, 0);
        EXPECT_EQ(m_ratio.GetResults()[0][0].Smallest, 0);
        EXPECT_EQ(Ch(0, 0, 1).Phase, c.phase);
        // Unclassed channels are turned over when the reference channel is in phase.
        const float expected = c.phase == 2 ? -2.0f : 2.0f * c.sign;
        // The size 2 is the reading 2.0 over the smallest reading 1.0. At 180 degrees the result
        // is -2, at 0 degrees it is 2.
        EXPECT_FLOAT_EQ(Ch(0, 0, 1).RrU, expected);
    }
}

// The smallest channel is chosen by magnitude, so -1 beats 2, and on a tie the lower index wins.
// The sign survives the division: 2 over -1 gives -2.
TEST_F(RatioEval, SmallestKeepsTheFirstOfEqualChannels) {
    SetStep(0, 0, {2.0f, -2.0f, 2.0f}, {0, 0, 0});
    m_ratio.EvaluateChannel(0, 0, 0, 0);
    EXPECT_EQ(m_ratio.GetResults()[0][0].Smallest, 0);
    SetStep(0, 0, {2.0f, -1.0f, 1.0f}, {0, 0, 0});
    m_ratio.EvaluateChannel(0, 0, 0, 0);
    EXPECT_EQ(m_ratio.GetResults()[0][0].Smallest, 1);
    EXPECT_FLOAT_EQ(Ch(0, 0, 0).RrU, -2.0f);
}

TEST_F(RatioEval, AngleRatioAndClock) {
    // Step 0: channel 0 smallest and in phase, code 0: angle 30 degrees, clock 1.
    SetStep(0, 0, {1.0f, 2.0f, 2.0f}, {0, 0, 0});
    // Step 1: the smallest channel is unclassed.
    SetStep(0, 1, {1.0f, 2.0f, 2.0f}, {90.0f, 0, 0});
    // Step 2: the smallest reading is 0, so nothing can be referred to it.
    SetStep(0, 2, {1.0f, 2.0f, 0.0f}, {0, 0, 0});
    // Two different factors show which one divides which result. Since their product is 1,
    // afRatioF12 comes back to the plain ratio q: about 1.155, then 2.309 after dividing by 0.5,
    // then 1.155 after dividing by 2.
    RatioMeasProbe::SetFactors(m_ratio, 2.0f, 0.5f);
    m_ratio.EvaluateRatio(0);
    EXPECT_NEAR(Eval().afAngle[0], 30.0f, 1e-4);
    EXPECT_FLOAT_EQ(Eval().afR[0], 1.0f);
    EXPECT_EQ(Eval().anCode[0], 0);
    const float q = std::sqrt(4.0f / 3.0f);
    EXPECT_FLOAT_EQ(Eval().afRatio[0], q);
    EXPECT_FLOAT_EQ(Eval().afRatioF2[0], q / 0.5f);
    EXPECT_FLOAT_EQ(Eval().afRatioF12[0], q / 0.5f / 2.0f);
    // The clock is found from step 0 even though the other two steps have no angle.
    EXPECT_EQ(Eval().nClockFound, 1);
    EXPECT_FLOAT_EQ(Eval().afAngle[1], RATIO_NO_ANGLE);
    EXPECT_FLOAT_EQ(Eval().afAngle[2], RATIO_NO_ANGLE);
    EXPECT_FALSE(IsDefinedFloat(Eval().afRatio[2]));
    // The zero reading must not leave an infinity in RrU, which a plain division by the smallest
    // reading would do.
    for (const RatioChannel& ch : m_ratio.GetResults()[0][2].aCh) {
        EXPECT_TRUE(std::isfinite(ch.RrU));
    }
}

// Angle and ratio fail independently. A smallest channel at 90 degrees has no class, hence no
// angle and no clock; three equal readings keep the 30 degree angle but make the ratio undefined,
// since 1 x 1 - 1 x 1 is 0.
TEST_F(RatioEval, NoAngleGivesNoClockAndEqualRatiosNoValue) {
    SetStep(0, 0, {1.0f, 2.0f, 2.0f}, {90.0f, 0, 0});
    m_ratio.EvaluateRatio(0);
    EXPECT_EQ(Eval().nClockFound, RATIO_NO_CLOCK);

    // RrD(a) x RrD(b) = RrD(z)^2: the ratio's denominator is 0.
    SetStep(0, 0, {1.0f, 1.0f, 1.0f}, {0, 0, 0});
    m_ratio.EvaluateRatio(0);
    EXPECT_NEAR(Eval().afAngle[0], 30.0f, 1e-4);
    EXPECT_FALSE(IsDefinedFloat(Eval().afRatio[0]));
    EXPECT_FALSE(IsDefinedFloat(Eval().afRatioF12[0]));
}

TEST_F(RatioEval, RunConsistencyWithoutReadingsIsFalse) {
    // Both flags start at 1, so the zeros below must have been written by EvaluateRun.
    RatioMeasProbe::Evaluation(m_ratio).bConsistA = 1;
    RatioMeasProbe::Evaluation(m_ratio).bConsistB = 1;
    m_ratio.EvaluateRun(1, 0);
    EXPECT_EQ(Eval().bConsistA, 0);
    EXPECT_EQ(Eval().bConsistB, 0);
}

// The secondary neutral's flag (B) needs the first step of sequence A only: it is known while
// the second step, which the primary neutral's flag (A) compares, has no readings yet.
TEST_F(RatioEval, EachRunConsistencyFlagNeedsOnlyItsOwnReadings) {
    // Reference step: channel 0 the smallest; referred ratios -2/3 (c1) and 2/3 (c2).
    SetStep(0, 0, {0.1f, 1.0f, 1.0f}, {0, 0, 0});
    Result(0, 0).aCh[1].RrU = 2.0f / 3.0f;
    Result(0, 0).aCh[2].RrU = -2.0f / 3.0f;
    // Step 0 of sequence A: referred ratios 2 (c3, c4), so p = 3 = x4 and q = -3 = x5.
    SetStep(1, 0, {0.2f, 0.2f, 0.0f}, {0, 0, 0});
    // The referred ratio 2 is the reading 0.2 over the smallest reading of the reference step,
    // 0.1.
    m_ratio.EvaluateRun(1, 0);
    EXPECT_EQ(Eval().bConsistB, 1);
    EXPECT_EQ(Eval().bConsistA, 0);
    // Step 1: referred ratios 1 / y of the reference, -4/9 (c1) and 4/9 (c2).
    SetStep(1, 1, {0.0f, 0.4f / 9.0f, -0.4f / 9.0f}, {0, 0, 0});
    // Evaluating again after more readings arrive is allowed: flag A turns to 1 and flag B is
    // found again. Here 0.4 / 9 over 0.1 gives the size 4/9.
    m_ratio.EvaluateRun(1, 0);
    EXPECT_EQ(Eval().bConsistB, 1);
    EXPECT_EQ(Eval().bConsistA, 1);
}

// All rows run on one object, so each rewrites the set number, the factors and all three line
// ratios before computing.
TEST_F(RatioEval, ThreePhaseRatiosBySet) {
    struct Case {
        int set;
        std::array<float, 3> line;
        std::array<float, 3> phase;
    };
    constexpr float kNone = NO_VALUE_FLOAT;
    const std::vector<Case> cases{
        {0, {1, 1, 1}, {1, 1, 1}},
        {2, {1, 1, 1}, {2.0f / 3, 2.0f / 3, 2.0f / 3}},
        {10, {1, 1, 1}, {2, 2, 2}},
        {12, {1, 2, 3}, {1, 2, 3}},
        {4, {1, 1, 1}, {-1, -1, -1}},
        {9, {1, 1, 1}, {-1, -1, -1}},
        {14, {1, 1, 1}, {-1, -1, -1}},
        // Unusable readings: no value rather than infinities.
        {10, {0, 1, 1}, {kNone, kNone, kNone}},
        {2, {0, 0, 0}, {kNone, kNone, kNone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        // Writes the set number directly instead of selecting connections, so that the factors set
        // next are the test's own values.
        RatioMeasProbe::Template(m_ratio).nConnSet = static_cast<uint8_t>(c.set);
        RatioMeasProbe::SetFactors(m_ratio, 1.0f, 3.0f);
        for (int s = 0; s < 3; ++s) {
            Result(0, s).LineRatio = c.line[s];
        }
        m_ratio.ComputeThreePhase();
        // Scaling multiplies the line ratio by factor 2, not the phase ratio: in set 12 a line
        // ratio of 2 becomes 6.
        m_ratio.ScaleResults();
        for (int s = 0; s < 3; ++s) {
            // EXPECT_FLOAT_EQ never accepts a NaN, so the no-value marker has to be a number that
            // compares equal to itself.
            EXPECT_FLOAT_EQ(m_ratio.GetResults()[0][s].PhaseRatio, c.phase[s]) << s;
            EXPECT_FLOAT_EQ(Eval().afLine[s], c.line[s]);
            EXPECT_FLOAT_EQ(m_ratio.GetResults()[0][s].ScaledRatio, 3.0f * c.line[s]);
        }
    }
}

// Channel 0 reads 2.0 at 180 degrees and is the smallest, so its RrU is -1. Mode 0 takes the
// reading 2.0, mode 1 takes RrU, and mode 2 gives 0.5, the reciprocal of the reading.
TEST_F(RatioEval, PhaseSetModesAndReset) {
    SetStep(0, 0, {2.0f, 3.0f, 4.0f}, {180.0f, 0, 0});
    m_ratio.EvaluateChannel(0, 0, 0, 0);
    ASSERT_FLOAT_EQ(Ch(0, 0, 0).RrU, -1.0f);
    m_ratio.SelectPhaseSet(0);
    EXPECT_FLOAT_EQ(m_ratio.GetResults()[0][0].LineRatio, 2.0f);
    m_ratio.SelectPhaseSet(1);
    EXPECT_FLOAT_EQ(m_ratio.GetResults()[0][0].LineRatio, -1.0f);
    m_ratio.SelectPhaseSet(2);
    EXPECT_FLOAT_EQ(m_ratio.GetResults()[0][0].LineRatio, 0.5f);
    m_ratio.ResetResults();
    EXPECT_FLOAT_EQ(Ch(0, 0, 0).RrD, 0.0f);
    EXPECT_FLOAT_EQ(Ch(0, 0, 0).PhD, 0.0f);
    EXPECT_FLOAT_EQ(m_ratio.GetResults()[0][0].LineRatio, 0.0f);
}

TEST(RatioMeasText, TerminalNamesAndConnectionTexts) {
    CRatioMeas ratio;
    EXPECT_EQ(std::string(ratio.TerminalName(TERM_H0)), "H0");
    EXPECT_EQ(std::string(ratio.TerminalName(TERM_X3)), "X3");
    // Codes that belong to no terminal give an empty text rather than a null pointer, from which a
    // std::string could not be built.
    EXPECT_EQ(std::string(ratio.TerminalName(3)), "");
    EXPECT_EQ(std::string(ratio.TerminalName(0)), "");
    ASSERT_TRUE(ratio.SelectConnections());
    // The texts come from the template's steps, so a selection has to precede each formatting. A
    // third terminal is appended to the second, as in H2H3.
    ratio.FormatConnectionText();
    EXPECT_EQ(ratio.GetConnectionText(0), "H1-H2H3 : X1-X2");
    EXPECT_EQ(ratio.GetConnectionText(2), "H3-H1H2 : X3-X1");
    ratio.SetConnections({.kindHV = RATIO_KIND_YN, .kindLV = RATIO_KIND_YN});
    ASSERT_TRUE(ratio.SelectConnections());
    ratio.FormatConnectionText();
    EXPECT_EQ(ratio.GetConnectionText(1), "H2-H0 : X2-X0");
}

// The data root scope makes the device path \SDCard land in the card folder of the temporary
// directory, where the file is read back.
TEST(RatioMeasText, RawDebugTable) {
    testkit::TempFolder folder;
    plat::DataRoot root(folder.Path());
    ASSERT_TRUE(root.Prepare());
    plat::DataRootScope scope(root);
    CRatioMeas ratio;
    RatioChannel& ch = RatioMeasProbe::Results(ratio)[1][2].aCh[0];
    ch.CuD = 1.5f;
    ch.RrD = -2.0f;
    ch.Inv = 2;
    ch.Phase = 1;
    ASSERT_TRUE(ratio.WriteRawDebugCsv(L"\\SDCard\\Ratio.csv"));
    const auto text = plat::ReadFile(folder.Path() / "card" / "Ratio.csv");
    ASSERT_TRUE(text);
    std::vector<std::string> lines;
    size_t start = 0;
    // Collects only text that ends in a newline, so the line count below also requires the last
    // row to be terminated.
    for (size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text->substr(start, end - start));
    }
    // Three heading lines and 36 rows. With three channels per step and three steps per sequence,
    // sequence 1, step 2, channel 0 is row 1 x 9 + 2 x 3 + 0 = 15.
    ASSERT_EQ(lines.size(), 39u);
    EXPECT_EQ(lines[0], "Quenzel Vellurithon Debug File");
    EXPECT_EQ(lines[2],
              "nSeq; nReq; nMeas; CuD; CuU; PhD; PhU; RrD; RrU; VRawH; VRawX; Inv; Phase");
    EXPECT_EQ(lines[3 + 15],
              "1;2;0;1.500000e+00;0.000000e+00;0.000000e+00;0.000000e+00;-2.000000e+00;"
              "0.000000e+00;0.000000e+00;0.000000e+00;2;1");
    // A path that climbs out of the card folder with .. is refused.
    EXPECT_FALSE(ratio.WriteRawDebugCsv(L"\\SDCard\\..\\x.csv"));
}

}  // namespace
