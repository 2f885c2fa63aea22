/*
 * Turns the settings of a ratio run into injection and measuring steps, and the raw readings of
 * those steps into ratios, angles, a clock number and neutral checks. The setters fill one
 * template, which the setup methods copy into the sequences, so a setting has to be made before
 * the setup call. SelectConnections also fixes the connection set and the two factors that the
 * later calculations use. Readings enter through TakeResults; the evaluation methods then work on
 * them in place, and SelectPhaseSet supplies the line ratios from which phase and scaled ratios
 * are computed.
 */
#include "instrument/RatioMeas.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "foundation/NoValue.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"

namespace {

constexpr float kSqrt3 = 1.7320508f;
constexpr float kDegPerRad = 57.29578f;

// An injection from digits: HV terminal n is H<n> (1 << n), LV terminal n is X<n>.
constexpr uint8_t H(int n) {
    return static_cast<uint8_t>(1 << n);
}
constexpr uint8_t X(int n) {
    // LV terminals take the high four bits and HV terminals the low four: H(3) is 0x08 and X(3) is
    // 0x80. Codes for n from 0 to 3 therefore never collide, and a larger n would not fit the
    // byte.
    return static_cast<uint8_t>(0x10 << n);
}
// The fields are filled by position; a 0 stands for no terminal, which TerminalName turns into an
// empty name.
constexpr RatioInjection Inj(uint8_t hvA, uint8_t hvB, uint8_t third, uint8_t lvA, uint8_t lvB) {
    return RatioInjection{hvA, 0, hvB, third, lvA, 0, lvB, 0};
}

// Each step moves all terminals on by one phase. SelectConnections depends on this rotation when
// it takes the LV pair from a later step to follow the clock number.
constexpr std::array<RatioInjection, 3> kStandard{
    Inj(H(1), H(2), H(3), X(1), X(2)),
    Inj(H(2), H(3), H(1), X(2), X(3)),
    Inj(H(3), H(1), H(2), X(3), X(1)),
};

constexpr RatioConnSet Std(float f1, float f2) {
    return RatioConnSet{kStandard, f1, f2};
}

// Indexed by kindHV * 5 + kindLV, so D-Yn is 2 * 5 + 1 = 11; the order must not change. The first
// factor turns a line ratio into a phase ratio for the sets without a formula of their own in
// ComputeThreePhase, and the product of both gives the scaled ratio.
const std::array<RatioConnSet, RATIO_CONN_SETS> kConnSets{
    Std(1.0f, 1.0f),              // 0 Y-Y
    Std(1.0f, 1.0f),              // 1 Y-Yn
    Std(0.6666667f, 1.7320508f),  // 2 Y-D
    Std(1.0f, 1.1547005f),        // 3 Y-Z
    RatioConnSet{},               // 4 never chosen
    Std(1.0f, 1.0f),              // 5 Yn-Y
    RatioConnSet{{Inj(H(1), H(0), 0, X(1), X(0)), Inj(H(2), H(0), 0, X(2), X(0)),
                  Inj(H(3), H(0), 0, X(3), X(0))},
                 1.0f,
                 1.0f},  // 6 Yn-Yn
    RatioConnSet{{Inj(H(1), H(0), 0, X(1), X(2)), Inj(H(2), H(0), 0, X(2), X(3)),
                  Inj(H(3), H(0), 0, X(3), X(1))},
                 1.0f,
                 1.7320508f},  // 7 Yn-D
    Std(1.0f, 1.1547005f),     // 8 Yn-Z
    RatioConnSet{},            // 9 never chosen
    Std(2.0f, 0.57735026f),    // 10 D-Y
    RatioConnSet{{Inj(H(1), H(2), 0, X(0), X(2)), Inj(H(2), H(3), 0, X(0), X(3)),
                  Inj(H(3), H(1), 0, X(0), X(1))},
                 1.0f,
                 0.57735026f},  // 11 D-Yn
    RatioConnSet{{Inj(H(1), H(2), 0, X(1), X(2)), Inj(H(2), H(3), 0, X(2), X(3)),
                  Inj(H(3), H(1), 0, X(3), X(1))},
                 1.0f,
                 1.0f},           // 12 D-D
    Std(1.5f, 0.6666667f),        // 13 D-Z
    RatioConnSet{},               // 14 never chosen
    Std(1.3333334f, 0.8660254f),  // 15 Z-Y
    Std(1.3333334f, 0.8660254f),  // 16 Z-Yn
    Std(0.6666667f, 1.5f),        // 17 Z-D
    Std(1.0f, 1.0f),              // 18 Z-Z
};

// A measured pair of HV terminals and the LV pair of the same phases.
constexpr RatioQuad Pair(int a, int b) {
    return RatioQuad{H(a), H(b), X(a), X(b)};
}

// One step in terminal digits, where {3, 1} means H3-H1 together with X3-X1. The first measured
// pair in each table row is the injected pair itself, followed by the other two.
struct MbStep {
    std::array<int, 2> inj;
    std::array<std::array<int, 2>, 3> meas;
};
using MbRow = std::array<MbStep, 3>;

// Magnetic balance by injection mode (0, 1, then mode 2 at starting phases 0, 1, 2).
constexpr std::array<MbRow, 5> kMbRows{{
    {{{{3, 1}, {{{3, 1}, {1, 2}, {2, 3}}}},
      {{1, 2}, {{{1, 2}, {3, 1}, {2, 3}}}},
      {{2, 3}, {{{2, 3}, {1, 2}, {3, 1}}}}}},
    {{{{2, 0}, {{{2, 0}, {1, 0}, {3, 0}}}},
      {{1, 0}, {{{1, 0}, {2, 0}, {3, 0}}}},
      {{3, 0}, {{{3, 0}, {1, 0}, {2, 0}}}}}},
    {{{{1, 2}, {{{1, 2}, {3, 1}, {2, 3}}}},
      {{3, 1}, {{{3, 1}, {1, 2}, {2, 3}}}},
      {{2, 3}, {{{2, 3}, {3, 1}, {1, 2}}}}}},
    {{{{2, 3}, {{{2, 3}, {1, 2}, {3, 1}}}},
      {{1, 2}, {{{1, 2}, {2, 3}, {3, 1}}}},
      {{3, 1}, {{{3, 1}, {1, 2}, {2, 3}}}}}},
    {{{{3, 1}, {{{3, 1}, {2, 3}, {1, 2}}}},
      {{2, 3}, {{{2, 3}, {3, 1}, {1, 2}}}},
      {{1, 2}, {{{1, 2}, {2, 3}, {3, 1}}}}}},
}};

// Indexed by (3 * step + smallest channel) * 2 + polarity; a code counts 30-degree units. The two
// polarities of a channel differ by 6, which is 180 degrees, and bit 2 is set in exactly the
// inverted entries, which EvaluateRatio relies on.
constexpr std::array<uint8_t, 18> kAngleCode{0, 6, 8, 2, 4, 10, 4,  10, 0,
                                             6, 8, 2, 8, 2, 4,  10, 0,  6};

bool ValidSeq(int n) {
    return n >= 0 && n < RATIO_SEQS;
}

// A quotient with a zero denominator has no value; NaN carries that through the rest of a
// formula.
double Div(double a, double b) {
    return b != 0.0 ? a / b : std::numeric_limits<double>::quiet_NaN();
}

// A result that cannot be a measured value (a zero denominator on the way) has no value.
float ValueOrNone(double v) {
    return std::isfinite(v) ? static_cast<float>(v) : NO_VALUE_FLOAT;
}

}  // namespace

CRatioMeas::CRatioMeas() = default;

const std::array<RatioConnSet, RATIO_CONN_SETS>& CRatioMeas::ConnSets() {
    return kConnSets;
}

void CRatioMeas::SetSource(const RatioSource& source) {
    m_template.fVoltage = source.voltageV;
    m_template.fCurrent = source.currentA;
    m_template.fFrequency = source.frequencyHz;
    m_template.bAutoRecord = source.recording == RatioRecording::Automatic ? 1 : 0;
}

void CRatioMeas::SetGrounding(DutGrounding grounding) {
    m_template.bGrounded = grounding == DutGrounding::Grounded ? 1 : 0;
}

void CRatioMeas::SetCompensation(Compensation compensation) {
    m_compensation = compensation;
}

void CRatioMeas::SetSecondSide(SecondSide side) {
    m_template.secondSide = side;
}

void CRatioMeas::SetConnections(const RatioConnections& pair) {
    m_template.nKindHV = pair.kindHV;
    m_template.nKindLV = pair.kindLV;
    m_template.nClock = pair.clock;
    m_zigZag = pair.zigZag;
}

void CRatioMeas::SetMbInjection(int mode, int middlePhase) {
    // The sequence builder takes the mode and phase from the template's kind and clock bytes; a
    // value outside 0..2 goes in as one outside the table, not cut to a byte that is in it.
    const auto byte = [](int value) {
        return static_cast<uint8_t>(value >= 0 && value <= 2 ? value : 0xFF);
    };
    // SetConnections writes the same two bytes, so the later of the two calls decides what they
    // mean.
    m_template.nKindHV = byte(mode);
    m_template.nClock = byte(middlePhase);
}

void CRatioMeas::TakeResults(const RatioResults& results) {
    m_aResult = results;
}

// Clears the readings and line ratios only. Smallest, Phase and the phase and scaled ratios keep
// their last values until an evaluation writes them again.
void CRatioMeas::ResetResults() {
    for (auto& seq : m_aResult) {
        for (auto& step : seq) {
            for (auto& ch : step.aCh) {
                ch.RrD = ch.RrU = ch.CuD = ch.PhD = ch.VRawH = ch.VRawX = 0.0f;
            }
            step.LineRatio = 0.0f;
        }
    }
}

// The ramp values go into the template first because StartSequence copies them from there while
// the sequence is built.
void CRatioMeas::SetupTrRun() {
    m_template.fStepSize = 0.5f;
    m_template.nRampSteps = 5;
    BuildSequence3Ph(0);
    m_nSeqCount = 1;
}

void CRatioMeas::SetupVgdRun() {
    m_template.fStepSize = 0.5f;
    m_template.nRampSteps = 5;
    BuildSequence3Ph(0);
    BuildSequence1Ph(1);
    BuildSequenceAlt(2);
    m_nSeqCount = 2;
}

void CRatioMeas::SetupMbRun() {
    m_template.fStepSize = 2.0f;
    m_template.nRampSteps = 6;
    BuildSequenceMb(0);
    m_nSeqCount = 1;
}

// Copies the template whole, steps included, so SelectConnections must have succeeded beforehand.
void CRatioMeas::SetupConnectionsRun() {
    m_aSeq[0] = m_template;
    m_nSeqCount = 1;
}

// Each refusal returns before a member is written, so a failed call leaves the previous selection
// in place.
bool CRatioMeas::SelectConnections() {
    int kindHV = m_template.nKindHV;
    int kindLV = m_template.nKindLV;
    const int clock = m_template.nClock;
    if (kindHV > RATIO_KIND_SINGLE || kindLV > RATIO_KIND_SINGLE || clock > 11) {
        return false;
    }
    // A single-phase winding has no partner among the three-phase sets.
    if ((kindHV == RATIO_KIND_SINGLE) != (kindLV == RATIO_KIND_SINGLE)) {
        return false;
    }
    // A single-phase winding borrows the Yn-Yn set, whose first step is H1-H0 against X1-X0, and
    // the step count of 1 set below ends the sequence after it.
    if (kindHV == RATIO_KIND_SINGLE) {
        kindHV = kindLV = RATIO_KIND_YN;
        m_nPhases = 1;
    } else {
        m_nPhases = 3;
    }
    // The set table has no entries for a zigzag with neutral, so it shares those of the plain
    // zigzag; without this the index could leave the table or land on an empty set.
    if (kindHV == RATIO_KIND_ZN) {
        kindHV = RATIO_KIND_Z;
    }
    if (kindLV == RATIO_KIND_ZN) {
        kindLV = RATIO_KIND_Z;
    }
    const int set = kindHV * 5 + kindLV;
    m_template.nConnSet = static_cast<uint8_t>(set);
    const RatioConnSet& conn = kConnSets.at(set);
    // Two clock hours move the LV side by one step and swap its terminals. For a standard set at
    // clock 2, shift is 1 and step 0 takes X2-X3 reversed, X3-X2; at clock 6, shift is 3, which
    // leads back to X1-X2, reversed to X2-X1. An odd clock gives the same LV pairs as the even one
    // below it.
    const int shift = clock / 2;
    const bool exchange = shift % 2 != 0;
    for (int k = 0; k < RATIO_STEPS; ++k) {
        RatioInjection& inj = m_template.aStep[k].inj;
        const RatioInjection& hv = conn.aInj[k];
        const RatioInjection& lv = conn.aInj[(shift + k) % 3];
        inj = hv;
        inj.nLvA = exchange ? lv.nLvB : lv.nLvA;
        inj.nLvB = exchange ? lv.nLvA : lv.nLvB;
    }
    m_fFactor1 = conn.fFactor1;
    m_fFactor2 = conn.fFactor2;
    // With a zigzag on one side only, the factors change by 2 and 0.5 in opposite directions.
    // Their product stays the same, so this alters the phase ratios but not the scaled ones. Two
    // zigzag sides need no change.
    if (m_zigZag == ZigZag::OneLeg) {
        if (kindHV == RATIO_KIND_Z && kindLV != RATIO_KIND_Z) {
            m_fFactor1 *= 0.5f;
            m_fFactor2 *= 2.0f;
        } else if (kindHV != RATIO_KIND_Z && kindLV == RATIO_KIND_Z) {
            m_fFactor1 *= 2.0f;
            m_fFactor2 *= 0.5f;
        }
    }
    if (m_template.bGrounded == 0) {
        m_template.bSourceFloating = 1;
        m_template.bSpare = 1;
    } else {
        m_template.bInverted = 0;
        m_template.bSourceFloating = 0;
        m_template.bSpare = 0;
    }
    m_template.nRampSteps = 6;
    m_template.fStepSize = 2.0f;
    for (RatioStep& step : m_template.aStep) {
        // Clearing all measured pairs first leaves nothing behind from an earlier selection; each
        // step then measures only the pair it injects.
        step.aQuad = {};
        step.aQuad[0] = RatioQuad{step.inj.nHvA, step.inj.nHvB, step.inj.nLvA, step.inj.nLvB};
        step.nQuadCount = 1;
    }
    m_template.nStepCount = static_cast<uint8_t>(m_nPhases);
    return true;
}

// Copies the drive settings from the template but leaves the steps and their count alone, so the
// caller has to fill both. The callers check n first, as at() would throw.
void CRatioMeas::StartSequence(int n, uint8_t mbRun) {
    RatioSeq& seq = m_aSeq.at(n);
    seq.fVoltage = m_template.fVoltage;
    seq.fCurrent = m_template.fCurrent;
    seq.fFrequency = m_template.fFrequency;
    seq.bAutoRecord = m_template.bAutoRecord;
    seq.secondSide = m_template.secondSide;
    seq.fStepSize = m_template.fStepSize;
    seq.nRampSteps = m_template.nRampSteps;
    seq.bInverted = 0;
    seq.bSpare = 0;
    seq.bMbRun = mbRun;
    seq.bSourceFloating = m_template.bGrounded == 0 ? 1 : 0;
}

void CRatioMeas::BuildSequence3Ph(int n) {
    if (!ValidSeq(n)) {
        return;
    }
    StartSequence(n, 0);
    RatioSeq& seq = m_aSeq[n];
    for (int k = 0; k < RATIO_STEPS; ++k) {
        RatioStep& step = seq.aStep[k];
        step.inj = kStandard[k];
        // The order of the LV pairs is fixed: the channel number that reads smallest selects the
        // angle code in EvaluateRatio and the comparison channels in EvaluateRun.
        step.aQuad = {RatioQuad{step.inj.nHvA, step.inj.nHvB, X(1), X(2)},
                      RatioQuad{step.inj.nHvA, step.inj.nHvB, X(2), X(3)},
                      RatioQuad{step.inj.nHvA, step.inj.nHvB, X(3), X(1)}};
        step.nQuadCount = 3;
    }
    seq.nStepCount = 3;
}

// The three-phase sequence with the third HV terminal left out of each injection.
void CRatioMeas::BuildSequenceAlt(int n) {
    if (!ValidSeq(n)) {
        return;
    }
    BuildSequence3Ph(n);
    for (RatioStep& step : m_aSeq[n].aStep) {
        step.inj.nHvThird = 0;
    }
}

// Both steps inject H1-H2 with H3 as the third terminal. Step 0 measures the LV terminals against
// X0 and so tests the secondary neutral; step 1 measures H1-H0 against the LV line pairs and tests
// the primary one. EvaluateRun expects them in this order.
void CRatioMeas::BuildSequence1Ph(int n) {
    if (!ValidSeq(n)) {
        return;
    }
    StartSequence(n, 0);
    RatioSeq& seq = m_aSeq[n];
    seq.aStep[0].inj = kStandard[0];
    seq.aStep[0].aQuad = {RatioQuad{H(1), H(2), X(1), X(0)}, RatioQuad{H(1), H(2), X(2), X(0)},
                          RatioQuad{H(1), H(2), X(3), X(0)}};
    seq.aStep[0].nQuadCount = 3;
    seq.aStep[1].inj = kStandard[0];
    seq.aStep[1].aQuad = {RatioQuad{H(1), H(0), X(1), X(2)}, RatioQuad{H(1), H(0), X(2), X(3)},
                          RatioQuad{H(1), H(0), X(3), X(1)}};
    seq.aStep[1].nQuadCount = 3;
    seq.nStepCount = 2;
}

void CRatioMeas::BuildSequenceMb(int n) {
    if (!ValidSeq(n)) {
        return;
    }
    StartSequence(n, 1);
    const int mode = m_template.nKindHV;
    const int phase = m_template.nClock;
    int row = -1;
    if (mode == 0 || mode == 1) {
        row = mode;
    } else if (mode == 2 && phase >= 0 && phase <= 2) {
        // Mode 2 has a row for each starting phase: phase 1 gives row 3, which begins with H2-H3.
        row = 2 + phase;
    }
    RatioSeq& seq = m_aSeq[n];
    if (row < 0) {
        // Without injections the sequence has no steps, and the start refuses it: the steps an
        // earlier run left in it are no magnetic balance.
        seq.aStep = {};
        seq.nStepCount = 0;
        return;
    }
    for (int k = 0; k < RATIO_STEPS; ++k) {
        const MbStep& mb = kMbRows[row][k];
        RatioStep& step = seq.aStep[k];
        step.inj = Inj(H(mb.inj[0]), H(mb.inj[1]), 0, X(mb.inj[0]), X(mb.inj[1]));
        for (int q = 0; q < 3; ++q) {
            step.aQuad[q] = Pair(mb.meas[q][0], mb.meas[q][1]);
        }
        step.nQuadCount = 3;
    }
    seq.nStepCount = 3;
}

// Finds the channel with the smallest ratio, refers all ratios to the smallest one of the
// reference step and sorts the channels by polarity. When the reference is another step, that step
// must have been evaluated before, because its Smallest is read here.
void CRatioMeas::EvaluateChannel(int seq, int step, int refSeq, int refStep) {
    if (!ValidSeq(seq) || !ValidSeq(refSeq) || step < 0 || step >= RATIO_STEPS || refStep < 0 ||
        refStep >= RATIO_STEPS) {
        return;
    }
    RatioStepResult& res = m_aResult[seq][step];
    uint8_t smallest = 0;
    for (uint8_t c = 1; c < 3; ++c) {
        // The strict comparison leaves a tie with the lower channel, and all-zero readings with
        // channel 0.
        if (std::fabs(res.aCh[c].RrD) < std::fabs(res.aCh[smallest].RrD)) {
            smallest = c;
        }
    }
    // Stored before the reference is read, since both may be the same step.
    res.Smallest = smallest;
    const RatioStepResult& ref = m_aResult[refSeq][refStep];
    const float refRatio = ref.aCh[ref.Smallest].RrD;
    // Without a reference reading the referred ratios cannot be formed; 0 keeps every later
    // window test false instead of carrying infinities into the angles.
    const float g = refRatio != 0.0f && std::isfinite(refRatio) ? 1.0f / refRatio : 0.0f;
    for (RatioChannel& ch : res.aCh) {
        ch.RrU = ch.RrD * g;
        // Within 5 degrees of 0 a channel counts as in phase, within 5 degrees of 180 as inverted,
        // limits excluded; anything else is 2, undecided.
        if (ch.PhD > -5.0f && ch.PhD < 5.0f) {
            ch.Phase = 0;
        } else if (ch.PhD > 175.0f && ch.PhD < 185.0f) {
            ch.Phase = 1;
            ch.RrU = -ch.RrU;
        } else {
            ch.Phase = 2;
        }
    }
    // Undecided channels get a negative sign when the channel that was smallest in the reference
    // step is in phase here. Ratios of 10, 20 and 20 with phases of 0, 120 and -120 degrees become
    // 1, -2 and -2.
    if (res.aCh[ref.Smallest].Phase == 0) {
        for (RatioChannel& ch : res.aCh) {
            if (ch.Phase == 2) {
                ch.RrU = -ch.RrU;
            }
        }
    }
}

// Derives angle and ratio for each step of a sequence from its own smallest channel, then the
// clock number from the first step. SelectConnections must have set the factors before.
void CRatioMeas::EvaluateRatio(int seq) {
    if (!ValidSeq(seq)) {
        return;
    }
    for (int s = 0; s < RATIO_STEPS; ++s) {
        EvaluateChannel(seq, s, seq, s);
        const RatioStepResult& res = m_aResult[seq][s];
        const int i = res.Smallest;
        const int c = res.aCh[i].Phase;
        if (c >= 2) {
            m_eval.afAngle[s] = RATIO_NO_ANGLE;
            continue;
        }
        // Step 1 with channel 2 smallest and inverted gives index (3 + 2) * 2 + 1 = 11 and code 2.
        const uint8_t code = kAngleCode[(3 * s + i) * 2 + c];
        m_eval.anCode[s] = code;
        const int m = code / 2 + s;
        // For every table entry m % 3 is the smallest channel again, so z is that channel and a
        // and b are the next two in rotation. Code 2 in step 1 gives m = 2, hence z = 2, a = 0 and
        // b = 1.
        const RatioChannel& a = res.aCh[(m + 1) % 3];
        const RatioChannel& b = res.aCh[(m + 2) % 3];
        const RatioChannel& z = res.aCh[m % 3];
        if (b.RrU == 0.0f) {
            m_eval.afR[s] = NO_VALUE_FLOAT;
            m_eval.afAngle[s] = RATIO_NO_ANGLE;
            m_eval.afRatio[s] = m_eval.afRatioF2[s] = m_eval.afRatioF12[s] = NO_VALUE_FLOAT;
            continue;
        }
        m_eval.afR[s] = a.RrU / b.RrU;
        const bool inverted = (code & 2) != 0;
        const bool inWindow =
            inverted ? (z.RrU > -1.05f && z.RrU < -0.95f) : (z.RrU > 0.95f && z.RrU < 1.05f);
        if (!inWindow) {
            continue;
        }
        // At R = -0.5 the angle reaches its limit of 90 degrees.
        const float den = 2.0f * m_eval.afR[s] + 1.0f;
        const float offset = den != 0.0f ? std::atan(kSqrt3 / den) * kDegPerRad : 90.0f;
        // The code gives the coarse angle and R the part between: R = 1 gives atan(1.732 / 3) = 30
        // degrees, so code 0 ends at 30 and code 8 at 270.
        m_eval.afAngle[s] = offset + 30.0f * code;
        const double ab = static_cast<double>(a.RrD) * b.RrD;
        const double z2 = static_cast<double>(z.RrD) * z.RrD;
        // For a = b = 20 and z = 10 this is 100 * 400 / 300 = 133.3, with a root of 11.55. A zero
        // difference is replaced by -1 to take the same no-value path as a negative radicand.
        const double radicand = ab - z2 != 0.0 ? z2 * ab / (ab - z2) : -1.0;
        const float q = radicand >= 0.0 ? ValueOrNone(std::sqrt(radicand)) : NO_VALUE_FLOAT;
        m_eval.afRatio[s] = q;
        if (!IsDefinedFloat(q) || m_fFactor2 == 0.0f || m_fFactor1 == 0.0f) {
            m_eval.afRatioF2[s] = m_eval.afRatioF12[s] = NO_VALUE_FLOAT;
        } else {
            m_eval.afRatioF2[s] = q / m_fFactor2;
            m_eval.afRatioF12[s] = q / m_fFactor2 / m_fFactor1;
        }
    }
    // Only the first step decides the clock, rounded to the nearest hour: 44 degrees gives 1 and
    // 46 gives 2.
    const float angle = m_eval.afAngle[0];
    m_eval.nClockFound =
        angle == RATIO_NO_ANGLE || !std::isfinite(angle)
            ? RATIO_NO_CLOCK
            : static_cast<uint8_t>(static_cast<int>(std::floor(angle / 30.0f + 0.5f)));
}

// Compares the two neutral steps of seqA with the first step of seqB. That step must have been
// evaluated before, as its smallest channel and referred ratios are used here but not computed.
void CRatioMeas::EvaluateRun(int seqA, int seqB) {
    if (!ValidSeq(seqA) || !ValidSeq(seqB)) {
        return;
    }
    EvaluateChannel(seqA, 0, seqB, 0);
    EvaluateChannel(seqA, 1, seqB, 0);
    // The row is the reference's smallest channel, and each row is the one before moved on by a
    // channel. The first two entries are the other two channels, used for the reference and the
    // second neutral step; the last two belong to the first neutral step.
    static constexpr std::array<std::array<int, 4>, 3> kChannels{
        {{2, 1, 1, 0}, {0, 2, 2, 1}, {1, 0, 0, 2}}};
    const int i = m_aResult[seqB][0].Smallest;
    const std::array<int, 4> c = i < 3 ? kChannels[i] : std::array<int, 4>{};
    auto r = [this](int seq, int step, int ch) {
        return static_cast<double>(m_aResult[seq][step].aCh[ch].RrU);
    };
    const double b1 = r(seqB, 0, c[0]);
    const double b2 = r(seqB, 0, c[1]);
    const double a4 = r(seqA, 0, c[3]);
    const double a3 = r(seqA, 0, c[2]);
    const double w1d = r(seqA, 1, c[0]);
    const double w2d = r(seqA, 1, c[1]);
    // A zero ratio gives no comparison, and no consistency. Each flag compares only its own
    // readings: the secondary neutral (B) is known once the first step of sequence A is, before
    // the second step that the primary neutral (A) needs.
    m_eval.bConsistA = 0;
    m_eval.bConsistB = 0;
    if (b1 == 0.0 || b2 == 0.0) {
        return;
    }
    if (a4 != 0.0 && a3 != 0.0) {
        // Reciprocal ratios behave like LV voltages, so the neutral readings can be combined into
        // line values. With b1 = b2 = -2, a4 = 2 and a3 = -2, u is 1 and v is -1; p and q are then
        // 1, equal to x4 and x5.
        const double x4 = -2.0 / b1;
        const double x5 = -2.0 / b2;
        const double u = 2.0 / a4;
        const double v = 2.0 / a3;
        const double p = 2.0 * u + v;
        const double q = -2.0 * v - u;
        m_eval.bConsistB = std::fabs(p - x4) < 0.05 && std::fabs(q - x5) < 0.05 ? 1 : 0;
    }
    if (w1d != 0.0 && w2d != 0.0) {
        // Expects the ratio against H0 to be two thirds of the line ratio: for b1 = -2, y1 is
        // -0.75, which a w1d near -1.333 meets.
        const double y1 = 1.0 / (b1 * 0.666666);
        const double y2 = 1.0 / (b2 * 0.666666);
        const double w1 = 1.0 / w1d;
        const double w2 = 1.0 / w2d;
        m_eval.bConsistA = std::fabs(w1 - y1) < 0.05 && std::fabs(w2 - y2) < 0.05 ? 1 : 0;
    }
}

// Takes the line ratio from channel 0 as the direct ratio, the referred one or their mean; another
// mode leaves it unchanged. It has to run before ComputeThreePhase and ScaleResults.
void CRatioMeas::SelectPhaseSet(int mode) {
    for (RatioStepResult& step : m_aResult[0]) {
        const RatioChannel& ch = step.aCh[0];
        if (mode == 0) {
            step.LineRatio = ch.RrD;
        } else if (mode == 1) {
            step.LineRatio = ch.RrU;
        } else if (mode == 2) {
            step.LineRatio = (ch.RrD + ch.RrU) * 0.5f;
        }
    }
}

void CRatioMeas::ComputeThreePhase() {
    RatioSeqResult& res = m_aResult[0];
    const double l1 = res[0].LineRatio;
    const double l2 = res[1].LineRatio;
    const double l3 = res[2].LineRatio;
    m_eval.afLine = {res[0].LineRatio, res[1].LineRatio, res[2].LineRatio};
    // Every formula may meet a zero denominator with unusable readings; such a phase ratio has
    // no value.
    double p1 = -1.0;
    double p2 = -1.0;
    double p3 = -1.0;
    switch (m_template.nConnSet) {
        case 0:
        case 1:
        case 5: {
            // Here e and f are the ratios of phases 2 and 3 relative to phase 1. Three equal line
            // ratios L give e = f = 1 and x = L.
            const double a = l1 - 2.0 * l3;
            const double b = 2.0 * l1 - l2;
            const double d = Div(1.0, 2.0 * l1 * l1 - b * a);
            const double e = (4.0 * l2 * l1 - b * l3) * d;
            const double f = (l3 * l1 - 2.0 * a * l2) * d;
            const double x = Div((2.0 * f + e) * l1, (e + 1.0) * f + e);
            p1 = x;
            p2 = x * e;
            p3 = x * f;
            break;
        }
        case 2: {
            // Three equal line ratios L make s, t and w equal and x = 2L / 3, in line with this
            // set's first factor.
            const double p = l3 * l2;
            const double q = l2 * l1;
            const double r = l3 * l1;
            const double s = p - q + r;
            const double t = q - p + r;
            const double w = (l3 + l1) * l2 - r;
            const double x = Div((w + s) * l1, (Div(t, s) + 1.0) * w + t);
            p3 = x;
            p1 = Div(x * t, s);
            p2 = Div(x * w, s);
            break;
        }
        case 10:
            // Equal line ratios L give 2L, again the set's first factor; a zero line ratio turns
            // into NaN and ends as no value.
            p1 = Div(2.0, Div(1.0, l1) + Div(1.0, l2) - Div(1.0, l3));
            p2 = Div(2.0, Div(1.0, l3) + Div(1.0, l2) - Div(1.0, l1));
            p3 = Div(2.0, Div(1.0, l1) - Div(1.0, l2) + Div(1.0, l3));
            break;
        case 3:
        case 6:
        case 7:
        case 8:
        case 11:
        case 12:
        case 13:
        case 15:
        case 16:
        case 17:
        case 18:
            p1 = m_fFactor1 * l1;
            p2 = m_fFactor1 * l2;
            p3 = m_fFactor1 * l3;
            break;
        default:
            break;
    }
    res[0].PhaseRatio = ValueOrNone(p1);
    res[1].PhaseRatio = ValueOrNone(p2);
    res[2].PhaseRatio = ValueOrNone(p3);
}

void CRatioMeas::ScaleResults() {
    for (RatioStepResult& step : m_aResult[0]) {
        step.ScaledRatio = m_fFactor1 * m_fFactor2 * step.LineRatio;
    }
}

// The name lies in a member buffer that the next call overwrites, so it must be copied first. A
// code that matches no terminal gives an empty string.
const char* CRatioMeas::TerminalName(uint8_t code) {
    m_szName = {};
    for (int n = 0; n < 4; ++n) {
        if (code == H(n) || code == X(n)) {
            m_szName[0] = code == H(n) ? 'H' : 'X';
            m_szName[1] = static_cast<char>('0' + n);
        }
    }
    return m_szName.data();
}

// Reads the template's steps, so SelectConnections comes first. A standard step reads "H1-H2H3 :
// X1-X2"; without a third terminal that part is missing.
void CRatioMeas::FormatConnectionText() {
    for (int k = 0; k < RATIO_STEPS; ++k) {
        const RatioInjection& inj = m_template.aStep[k].inj;
        std::string row = TerminalName(inj.nHvA);
        row += "-";
        row += TerminalName(inj.nHvB);
        row += TerminalName(inj.nHvThird);
        row += " : ";
        row += TerminalName(inj.nLvA);
        row += "-";
        row += TerminalName(inj.nLvB);
        m_aszConnText[k] = row;
    }
}

bool CRatioMeas::WriteRawDebugCsv(std::wstring_view path) const {
    std::string text =
        "Quenzel Vellurithon Debug File\nQM7405 Turns Ratio Raw Results\n"
        "nSeq; nReq; nMeas; CuD; CuU; PhD; PhU; RrD; RrU; VRawH; VRawX; Inv; Phase\n";
    for (int seq = 0; seq < RATIO_SEQS; ++seq) {
        for (int step = 0; step < RATIO_STEPS; ++step) {
            for (int c = 0; c < 3; ++c) {
                const RatioChannel& ch = m_aResult[seq][step].aCh[c];
                // Every slot gets a row, measured or not, and the values must follow the column
                // order of the heading.
                text += plat::Sprintf(std::string_view("%i;%i;%i"), seq, step, c);
                for (float v :
                     {ch.CuD, ch.CuU, ch.PhD, ch.PhU, ch.RrD, ch.RrU, ch.VRawH, ch.VRawX}) {
                    text += plat::Sprintf(std::string_view(";%e"), static_cast<double>(v));
                }
                text += plat::Sprintf(std::string_view(";%i;%i\n"), static_cast<int>(ch.Inv),
                                      static_cast<int>(ch.Phase));
            }
        }
    }
    // False when the path cannot be resolved or the write fails.
    const auto host = plat::TheDataRoot().Resolve(path);
    return host && plat::WriteFileAtomic(*host, text).ok();
}
