#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Terminal codes of the ratio records: one bit per terminal.
inline constexpr uint8_t TERM_H0 = 0x01;
inline constexpr uint8_t TERM_H1 = 0x02;
inline constexpr uint8_t TERM_H2 = 0x04;
inline constexpr uint8_t TERM_H3 = 0x08;
inline constexpr uint8_t TERM_X0 = 0x10;
inline constexpr uint8_t TERM_X1 = 0x20;
inline constexpr uint8_t TERM_X2 = 0x40;
inline constexpr uint8_t TERM_X3 = 0x80;

// Connection kinds of the ratio measurement.
inline constexpr int RATIO_KIND_Y = 0;
inline constexpr int RATIO_KIND_YN = 1;
inline constexpr int RATIO_KIND_D = 2;
inline constexpr int RATIO_KIND_Z = 3;
inline constexpr int RATIO_KIND_ZN = 4;
inline constexpr int RATIO_KIND_SINGLE = 5;

// The step angle of a step whose polarity could not be classed.
inline constexpr float RATIO_NO_ANGLE = -999.0f;
// m_nClockFound when the first step gave no angle.
inline constexpr uint8_t RATIO_NO_CLOCK = 0xFF;

// What the source feeds in one step: HV terminals A and B (and a third one joined to B, 0 for
// none) and LV terminals A and B. The zero bytes keep the record's layout.
struct RatioInjection {
    uint8_t nHvA = 0;
    uint8_t nHvPad = 0;
    uint8_t nHvB = 0;
    uint8_t nHvThird = 0;
    uint8_t nLvA = 0;
    uint8_t nLvPad = 0;
    uint8_t nLvB = 0;
    uint8_t nLvPad2 = 0;

    friend bool operator==(const RatioInjection&, const RatioInjection&) = default;
};

// The HV voltage between A and B measured against the LV voltage between A and B.
struct RatioQuad {
    uint8_t nHvA = 0;
    uint8_t nHvB = 0;
    uint8_t nLvA = 0;
    uint8_t nLvB = 0;

    friend bool operator==(const RatioQuad&, const RatioQuad&) = default;
};

struct RatioStep {
    RatioInjection inj;
    std::array<RatioQuad, 3> aQuad{};
    uint16_t nQuadCount = 0;
};

// Whether the second side of a run is open, so that it carries the voltage the injection
// induces, or shorted, as the short-circuit impedance has it, so that it carries none.
enum class SecondSide : uint8_t { Open, Shorted };

// One ratio sequence as the ratio step family plays it.
struct RatioSeq {
    float fVoltage = 0.0f;
    float fCurrent = 0.0f;
    float fFrequency = 0.0f;
    uint8_t bInverted = 0;
    uint8_t bGrounded = 0;
    uint8_t bSourceFloating = 0;
    uint8_t bSpare = 0;
    uint8_t bMbRun = 0;
    uint8_t bAutoRecord = 0;
    SecondSide secondSide = SecondSide::Open;
    float fStepSize = 0.0f;
    uint16_t nRampSteps = 0;
    uint8_t nKindHV = 0;
    uint8_t nKindLV = 0;
    uint8_t nClock = 0;
    uint8_t nConnSet = 0;
    std::array<RatioStep, 3> aStep{};
    uint8_t nStepCount = 0;
};

// The raw result of one measured quadruple; the names are the columns of the debug table.
struct RatioChannel {
    float RrD = 0.0f;
    float RrU = 0.0f;
    float CuD = 0.0f;
    float CuU = 0.0f;
    int8_t Inv = 0;
    float PhD = 0.0f;
    float PhU = 0.0f;
    uint8_t Phase = 0;
    float VRawH = 0.0f;
    float VRawX = 0.0f;
};

struct RatioStepResult {
    std::array<RatioChannel, 3> aCh{};
    float LineRatio = 0.0f;
    float PhaseRatio = 0.0f;
    float ScaledRatio = 0.0f;
    uint8_t Smallest = 0;
};

inline constexpr int RATIO_SEQS = 4;
inline constexpr int RATIO_STEPS = 3;
inline constexpr int RATIO_CONN_SETS = 19;

using RatioSeqResult = std::array<RatioStepResult, RATIO_STEPS>;
using RatioResults = std::array<RatioSeqResult, RATIO_SEQS>;
using RatioSeqs = std::array<RatioSeq, RATIO_SEQS>;

// A connection set: the three injections of a pair of winding connections and its factors.
struct RatioConnSet {
    std::array<RatioInjection, 3> aInj{};
    float fFactor1 = 0.0f;
    float fFactor2 = 0.0f;
};

// How the ratio family takes each reading: once it is stable, or when the operator asks for it.
enum class RatioRecording : uint8_t { ByKey, Automatic };
// Whether the test object is grounded; the source floats for one that is not.
enum class DutGrounding : uint8_t { Ungrounded, Grounded };
// Whether a zig-zag winding against another kind counts whole or as the leg on one limb.
enum class ZigZag : uint8_t { OneLeg, Complete };
// The application's request for compensated measuring; the instrument has no such mode and
// keeps the request with the run's parameters only.
enum class Compensation : uint8_t { Off, On };

// The alternating source of a ratio run: the test voltage, the most current the source may
// drive and the frequency, and how the readings are taken.
struct RatioSource {
    float voltageV = 0.0f;
    float currentA = 0.0f;
    float frequencyHz = 0.0f;
    RatioRecording recording = RatioRecording::ByKey;
};

// The winding pair of a run of selected connections: the connection kinds (RATIO_KIND_*; any
// other value has no connection set) and the clock number between them.
struct RatioConnections {
    uint8_t kindHV = 0;
    uint8_t kindLV = 0;
    uint8_t clock = 0;
    ZigZag zigZag = ZigZag::OneLeg;
};

// What the evaluations of a ratio run found: per step the angle, the ratio of the two other
// channels, the ratio and its values divided by factor 2 and by both factors, the angle code;
// the clock number of the first step; the line ratios of the three-phase evaluation; and the
// neutrals EvaluateRun finds: A when H1-H0 carries two thirds of H1-H2 (a star point at H0),
// B when the LV pairs against X0 agree with the line pairs (a star point at X0). The vector
// group store takes them as the primary and secondary neutral.
struct RatioEvaluation {
    std::array<float, 3> afAngle{};
    std::array<float, 3> afR{};
    std::array<float, 3> afRatio{};
    std::array<float, 3> afRatioF2{};
    std::array<float, 3> afRatioF12{};
    std::array<uint8_t, 3> anCode{};
    uint8_t nClockFound = RATIO_NO_CLOCK;
    std::array<float, 3> afLine{};
    uint8_t bConsistA = 0;
    uint8_t bConsistB = 0;
};

// Prepares and evaluates every ratio-type measurement (turns ratio, vector group, magnetic
// balance, short-circuit impedance): takes the request of a run into its template, chooses the
// connection set of a pair of windings, builds the sequences the ratio steps play, and turns
// their raw results into ratios, angles, the clock number and the three-phase ratios.
//
// Used on the user-interface thread; while a ratio run is active the hardware thread reads the
// sequences (GetSequences), and nothing changes them then. The raw results are those the ratio
// family has handed over (CRatioHandover), which the measurement system takes into it; the
// hardware thread measures into a copy of its own.
class CRatioMeas {
public:
    CRatioMeas();

    // The request of the next run, into the template the sequences are built from.
    void SetSource(const RatioSource& source);
    void SetGrounding(DutGrounding grounding);
    void SetCompensation(Compensation compensation);
    void SetSecondSide(SecondSide side);
    // The pair SelectConnections chooses the connection set of.
    void SetConnections(const RatioConnections& pair);
    // The magnetic balance's injection mode (0 star, 1 star with neutral, 2 delta) and, for
    // the delta, the phase of the middle limb (0..2); a mode or delta phase outside them builds
    // no injections.
    void SetMbInjection(int mode, int middlePhase);

    void ResetResults();
    // The raw results the ratio family handed over.
    void TakeResults(const RatioResults& results);
    void SetupTrRun();
    void SetupVgdRun();
    void SetupMbRun();
    // The template's sequence, as SelectConnections left it, the run's only sequence.
    void SetupConnectionsRun();
    // The single-phase sequence in the template from its kinds and clock number; false, and
    // nothing changed, for kinds or clock numbers outside the table, and for a single-phase kind
    // on one side only.
    [[nodiscard]] bool SelectConnections();

    void BuildSequence3Ph(int n);
    void BuildSequenceAlt(int n);
    void BuildSequence1Ph(int n);
    void BuildSequenceMb(int n);

    void EvaluateChannel(int seq, int step, int refSeq, int refStep);
    void EvaluateRatio(int seq);
    void EvaluateRun(int seqA, int seqB);
    void SelectPhaseSet(int mode);
    void ComputeThreePhase();
    void ScaleResults();

    // The two-character name of a terminal code ("H1", "X0"); empty for any other code.
    const char* TerminalName(uint8_t code);
    void FormatConnectionText();
    // The raw results as the 8-bit debug table; false when the file cannot be written.
    bool WriteRawDebugCsv(std::wstring_view path) const;

    // The table of connection sets.
    [[nodiscard]] static const std::array<RatioConnSet, RATIO_CONN_SETS>& ConnSets();

    [[nodiscard]] const RatioSeq& GetTemplate() const { return m_template; }
    // The sequences a run plays: the first GetSeqCount of them.
    [[nodiscard]] const RatioSeqs& GetSequences() const { return m_aSeq; }
    [[nodiscard]] int GetSeqCount() const { return m_nSeqCount; }
    [[nodiscard]] int GetPhases() const { return m_nPhases; }
    [[nodiscard]] float GetFactor1() const { return m_fFactor1; }
    [[nodiscard]] float GetFactor2() const { return m_fFactor2; }
    [[nodiscard]] ZigZag GetZigZag() const { return m_zigZag; }
    [[nodiscard]] Compensation GetCompensation() const { return m_compensation; }
    [[nodiscard]] const RatioResults& GetResults() const { return m_aResult; }
    [[nodiscard]] const RatioEvaluation& GetEvaluation() const { return m_eval; }
    [[nodiscard]] const std::string& GetConnectionText(int step) const {
        return m_aszConnText.at(step);
    }

private:
    // The tests set the state up as a run's connections and hand-over would have left it.
    friend struct RatioMeasProbe;

    // The common fields a builder takes from the template.
    void StartSequence(int n, uint8_t mbRun);

    RatioSeqs m_aSeq{};
    uint16_t m_nSeqCount = 0;
    RatioSeq m_template{};
    int m_nPhases = 3;
    float m_fFactor1 = 1.0f;
    float m_fFactor2 = 1.0f;
    ZigZag m_zigZag = ZigZag::OneLeg;
    Compensation m_compensation = Compensation::Off;
    RatioResults m_aResult{};
    RatioEvaluation m_eval;
    std::array<char, 3> m_szName{};
    std::array<std::string, 3> m_aszConnText;
};
