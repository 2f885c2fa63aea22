/*
 * Runs four self-checks of the instrument as step sequences: each call judges the readings that
 * earlier settings have produced, makes the next settings and pushes the step to run next. The
 * checks share the converter engine, the main supply and the switch board, so a relay mask, range
 * or set point stays in force until a later step changes it. All four begin with HwCheckFirstStep;
 * checks 1 to 3 then hold in HwCheckEngineReady until the converter engine is idle, and check 4
 * does its own waiting by counting cycles. Results are recorded in m_hwCheck, and the last step
 * condenses them through the group's evaluation before STEP_RESET is pushed.
 */
#include "instrument/core/HwCheckSteps.h"

#include <array>
#include <cmath>
#include <span>

namespace {

constexpr float kSampleRate = 7519.53125f;
// Holds only for a sine: an RMS of 9.9 V gives a peak of about 14 V, the value check 4 expects.
constexpr float kRmsToPeak = 1.414214f;
// Given to both outputs as their margin in checks 1 to 3. The delivered voltages expected in check
// 2 are built on it.
constexpr float kCheckMargin = 3.5f;
// A test flag written afresh, or kept true only while it passes again.
enum class Flag { Set, Kept };
// Relay-group masks in the order CCoreContext::SetGroupMasks takes them.
using Masks = std::array<uint8_t, 5>;
// A 0 bit opens a relay and a 1 bit closes it.
constexpr Masks kAllOpen{0x00, 0x00, 0x00, 0x00, 0x00};
constexpr Masks kAllClosed{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// |v / expected - 1| < tolerance; false for a reading that is no number.
bool Near(float v, float expected, float tolerance) {
    // The quotient keeps the sign, so +8 against -8 gives -1 and fails, while -8.5 against -8 is
    // off by 0.0625 and passes at 0.1. The tolerance is relative, so expected must not be zero:
    // the quotient would be infinite or no number, and the test would fail whatever was read.
    return std::fabs(v / expected - 1.0f) < tolerance;
}

// Check 1: the relays and current paths of the switch board. The line relays are judged
// against 15 mA (1 V across the whole 33.5 ohm shunt chain drives 30 mA), the terminal paths
// against 100 mA.
constexpr float kCheck1Volts = 10.0f;
constexpr float kLineAmps = 0.015f;
constexpr float kPathAmps = 0.1f;
// Steps of check 1 that measure or switch something. The numbers between them have no case and
// only push their successor, which is the settling time: after 0x1001023 six empty steps run
// before 0x100102a. Moving a number changes the wait before it and after it.
constexpr int kCheck1Supply = 0x1001004;
constexpr int kCheck1AllOpen = 0x1001009;
constexpr int kCheck1AllClosed = 0x1001010;
constexpr int kCheck1LinesOpen = 0x1001015;
constexpr int kCheck1LinesMiddle = 0x100101c;
constexpr int kCheck1LinesShort = 0x1001023;
constexpr int kCheck1Group0And1Open = 0x1001062;
constexpr int kCheck1Group2And3Open = 0x1001069;
constexpr int kCheck1Relay6Closed = 0x1001070;
constexpr int kCheck1Relay7Closed = 0x1001077;
constexpr int kCheck1Relay6Open = 0x100107e;
constexpr int kCheck1Relay4Closed = 0x1001085;
// Strings of CHwCheck: relays of groups 2, 0, 3 and 1.
constexpr int kGroup2Relays = 0;
constexpr int kGroup0Relays = 1;
constexpr int kGroup3Relays = 2;
constexpr int kGroup1Relays = 3;
// One terminal at a time joins bus 2 to bus 0 (line A) and bus 3 to bus 1 (line B); each point
// measures the two relays of each line that the point before closed, then closes the next.
struct Check1Point {
    // The step at which the pair closed by the row before is judged.
    int m_nStep;
    std::array<int, 2> m_anLineA;
    std::array<int, 2> m_anLineB;
    // Masks closed after the measurement; they must match the relays listed in the row that
    // follows.
    Masks m_next;
};
// Closes what the first row of kCheck1Points judges. The 0x01 bits belong to relays 22 and 20,
// character 0 of strings A and B, and the 0x80 bits to relays 27 and 25, character 7 of strings C
// and D.
constexpr Masks kCheck1FirstPath{0x01, 0x80, 0x01, 0x80, 0x80};
// Line A walks up the mask bits while line B walks down: after 0x02 and 0x40 the second row judges
// 18 and 16 (character 1) and 31 and 29 (character 6). The last row closes no further pair; its
// masks prepare the open test at kCheck1Group0And1Open, seven steps later.
constexpr std::array<Check1Point, 8> kCheck1Points{{
    {0x100102a, {22, 20}, {27, 25}, {0x02, 0x40, 0x02, 0x40, 0x40}},
    {0x1001031, {18, 16}, {31, 29}, {0x04, 0x20, 0x04, 0x20, 0x20}},
    {0x1001038, {14, 12}, {39, 37}, {0x08, 0x10, 0x08, 0x10, 0x10}},
    {0x100103f, {10, 8}, {35, 33}, {0x10, 0x08, 0x10, 0x08, 0x08}},
    {0x1001046, {34, 32}, {11, 9}, {0x20, 0x04, 0x20, 0x04, 0x04}},
    {0x100104d, {38, 36}, {15, 13}, {0x40, 0x02, 0x40, 0x02, 0x02}},
    {0x1001054, {30, 28}, {19, 17}, {0x80, 0x01, 0x80, 0x01, 0x01}},
    {0x100105b, {26, 24}, {23, 21}, {0xFF, 0xFF, 0x00, 0xFF, 0x00}},
}};

// Check 2: the supply's regulators and outputs, then the voltage and current ranges.
constexpr float kCheck2Volts = 5.0f;
// Per channel: reading a with the current sourced, and (as b) with it absorbed.
struct Setpoint {
    float m_fA;
    float m_fB;
};
// All six values lie further apart than the 5 % tolerance reaches, so a reading taken from the
// wrong channel or in the wrong direction fails. For instance 40 V accepts 38 to 42 V and 45 V
// accepts 42.75 to 47.25 V.
constexpr std::array<Setpoint, 3> kCheck2Setpoints{
    {{20.0f, 25.0f}, {30.0f, 35.0f}, {40.0f, 45.0f}}};
constexpr float kSetpointTolerance = 0.05f;
constexpr float kReferenceOhms = 100.0f;
// Accepts 99 to 101 ohm, limits excluded.
constexpr float kReferenceTolerance = 0.01f;
// Reading b of channels 0 and 2 against U + L of the outputs set to 11.5 V and then 44.5 V.
constexpr std::array<int, 2> kDeliveringChannels{0, 2};
constexpr float kLowOutput = 11.5f;
constexpr float kHighOutput = 44.5f;
// Output voltage plus kCheckMargin: 11.5 + 3.5 = 15 V here and 44.5 + 3.5 = 48 V below. A change
// of the margin or of an output voltage has to be carried over by hand.
constexpr float kLowDelivered = 15.0f;
constexpr float kHighDelivered = 48.0f;
constexpr float kDeliveredAbove = 5.0f;
// With every relay closed and both lines on their whole shunt chain.
constexpr float kChainAmps = 1.0f / 13.20132f;
// Expected at 0.66 V, which drives about 19.7 mA through the 33.5 ohm chain; with the 20 %
// tolerance 16 to 24 mA pass. At 2.5 V the chain carries about 75 mA, within the 60.6 to 90.9 mA
// allowed around kChainAmps.
constexpr float kSmallChainAmps = 0.02f;
constexpr float kChainTolerance = 0.2f;

// Check 4: the alternating-voltage path at 55 Hz and 7 V, seen as 14 V peak across the bridge.
constexpr int kCheck4Bridge = 0x1003001;
constexpr int kCheck4Measure = 0x1003002;
constexpr float kCheck4Hz = 55.0f;
constexpr float kCheck4Volts = 20.0f;
constexpr float kCheck4Amplitude = 7.0f;
constexpr float kCheck4Peak = 14.0f;
constexpr float kCheck4PeakTolerance = 0.5f;
constexpr float kCheck4AgreeTolerance = 0.05f;
constexpr float kCheck4IdleAmps = 0.3f;

// Check 3: the supply rails and the main supply's own readings. A lane is a channel of the
// supply and the rail group of the same number: its converter-status bit, its four rails,
// reading a negative and positive and both, reading b and reading c.
constexpr float kCheck3Volts = 20.0f;
// Byte positions within a lane. The rails take bytes 1 to 4, so the positions fill 0 to 9 without
// a gap, and EvaluateGroup3 needs each of these ten bytes to be non-zero.
constexpr int kLaneConverter = 0;
constexpr int kLaneRails = 1;
constexpr int kLaneNegative = 5;
constexpr int kLanePositive = 6;
constexpr int kLaneBoth = 7;
constexpr int kLaneReadingB = 8;
constexpr int kLaneReadingC = 9;
// An open interval: a reading exactly on a limit fails, and so does one that is no number.
struct Window {
    float m_fLow;
    float m_fHigh;
    [[nodiscard]] bool Holds(float v) const { return v > m_fLow && v < m_fHigh; }
};
// The order is that of the rail readings within a lane, since the position here is also the offset
// into them.
constexpr std::array<Window, 4> kRails{
    {{11.5f, 12.5f}, {-12.5f, -11.5f}, {3.05f, 3.25f}, {-2.1f, -1.9f}}};
constexpr Window kNegative10{-10.5f, -9.5f};
constexpr Window kPositive10{9.5f, 10.5f};
constexpr Window kDelivered15{14.5f, 15.5f};
constexpr Window kCurrent1{0.9f, 1.1f};

// Both outputs alike, on their small-current option.
OutputSetup CheckOutputs(float volts, float marginV) {
    const OutputStage stage{.voltageV = volts, .smallCurrent = 1, .marginV = marginV};
    return {.mode = StageMode::Apart, .out1 = stage, .out2 = stage};
}

}  // namespace

// Common start of all checks: clears alerts and error bits, starts acquisition on range 0, sets
// the output voltages while no output is enabled, and opens every relay. The masks and line states
// are set here without a board write, which HwCheckEngineReady does for checks 1 to 3 and check 4
// does itself. A refused source is logged and the sequence goes on.
void CHwCheckSteps::HwCheckFirstStep(const HwCheckStart& start) {
    m_nCountA = 0;
    m_nCountC = 0;
    m_safety.ResetAlerts();
    m_core.ClearErrorBits();
    m_adc.Start(CAdcEngine::kCmdAcquire);
    m_adc.SelectCurrentChannel(0, 0);
    if (start.m_bNullCurrents) {
        m_adc.RequestCommand214();
    }
    m_adc.SelectVoltageChannel(0, 0);
    m_adc.SetFilterShifts(6, 6);
    CMainSupply& supply = m_source.GetMainSupply();
    supply.SetOutputs(CheckOutputs(start.m_fVolts, start.m_fMargin));
    supply.Apply(EnabledOutputs::None);
    m_core.SetGroupMasks(kAllOpen);
    CSwitchBoard& board = m_source.GetSwitchBoard();
    board.SetLineA(start.m_nLineState);
    board.SetLineB(start.m_nLineState);
    if (!m_source.Select(start.m_nSource, 0)) {
        Log(L"Check: Source Select Refused");
    }
}

// Holds a check in its second step until the converter engine is idle. On false the current step
// has already been pushed again, so the caller must return without pushing another; on true the
// caller goes on and pushes the next step itself.
bool CHwCheckSteps::HwCheckEngineReady() {
    if (!m_adc.IsIdle()) {
        m_core.PushCurrentStep();
        return false;
    }
    m_source.GetSwitchBoard().Write(1, 1, 1);
    return true;
}

// Check 1: proves for each testable relay that it opens and that it closes, from the currents on
// lines A and B alone. A relay passes only with both bits, which are gathered at different steps,
// so the steps depend on the masks, line states and range left by those before. Each call pushes
// exactly one step.
void CHwCheckSteps::DoHwCheck1Steps() {
    CHwCheck& check = m_hwCheck;
    CMainSupply& supply = m_source.GetMainSupply();
    CSwitchBoard& board = m_source.GetSwitchBoard();
    const int step = Step();
    // A current either way: a reversed one still flows through the path.
    const float lineA = std::fabs(m_adc.GetRecord(4).Get10ms());
    const float lineB = std::fabs(m_adc.GetRecord(5).Get10ms());
    // Only ever adds bits. A failed test leaves the status byte as it was, so a relay fails by
    // lacking a bit, and a later measurement cannot take back a pass.
    const auto mark = [&](bool passed, std::span<const int> relays, uint8_t bit) {
        if (passed) {
            for (const int relay : relays) {
                check.RecordRelayPassed(relay, bit);
            }
        }
    };
    const auto opened = [&](int relay) {
        return (check.GetRelayStatus(relay) & CHwCheck::OPEN_PASSED) != 0;
    };
    const auto close = [&](const Masks& masks) {
        m_core.SetGroupMasks(masks);
        board.Write(1, 1, 1);
    };
    const auto setChannels = [&](const std::array<ChannelSetpoints, 3>& setpoints) {
        for (int k = 0; k < CMainSupply::CHANNEL_COUNT; ++k) {
            supply.SetChannel(k, setpoints.at(k));
        }
        supply.SendChannelTable();
    };
    // The outputs are off while the source mode changes and come back only afterwards, so the
    // change does not happen under drive.
    const auto switchSource = [&](int mode) {
        supply.Apply(EnabledOutputs::None);
        m_source.Stop();
        if (!m_source.Select(mode, 0)) {
            Log(L"Check: Source Select Refused");
        }
        supply.Apply(EnabledOutputs::Both);
    };
    // The eight terminal points differ only in their data, so they are handled here and return
    // before the switch, which has no case for them.
    for (const Check1Point& point : kCheck1Points) {
        if (point.m_nStep == step) {
            mark(lineA > kPathAmps, point.m_anLineA, CHwCheck::CLOSED_PASSED);
            mark(lineB > kPathAmps, point.m_anLineB, CHwCheck::CLOSED_PASSED);
            close(point.m_next);
            m_core.PushStep(step + 1, 0);
            return;
        }
    }
    switch (step) {
        case STEP_HW_CHECK1:
            m_core.SetStatus(STATUS_INITIALIZING);
            check.ResetGroup1();
            HwCheckFirstStep({.m_fVolts = kCheck1Volts,
                              .m_fMargin = kCheckMargin,
                              .m_nLineState = 3,
                              .m_bNullCurrents = true});
            break;
        case STEP_HW_CHECK1 + 1:
            if (!HwCheckEngineReady()) {
                return;
            }
            break;
        case kCheck1Supply:
            supply.Apply(EnabledOutputs::Both);
            supply.SetChannel(0, {.voltageV = 1.0f, .absorbV = 2.5f, .currentA = 0.1f});
            supply.SetChannel(1, {.voltageV = 2.5f, .absorbV = 2.5f, .currentA = 0.0f});
            supply.SetChannel(2, {.voltageV = 1.0f, .absorbV = 2.5f, .currentA = 0.1f});
            supply.StopGenerator();
            supply.SendChannelTable();
            break;
        case kCheck1AllOpen:
            // With every relay open neither line may carry 15 mA. A current here means some path
            // is closed on its own, which would make the later closed tests meaningless.
            check.RecordPreliminary(0, lineA < kLineAmps);
            check.RecordPreliminary(1, lineB < kLineAmps);
            if (!check.IsPreliminaryPassed(0) || !check.IsPreliminaryPassed(1)) {
                // Evaluating before the early end still builds the strings and marks the group as
                // evaluated. No relay has a bit yet, so the testable ones all read '0'.
                check.EvaluateGroup1();
                m_core.PushStep(STEP_RESET, 0);
                return;
            }
            close(kAllClosed);
            break;
        case kCheck1AllClosed:
            // The counterpart with every relay closed: without a current now, a missing current
            // later could not be blamed on a single relay.
            check.RecordPreliminary(2, lineA > kLineAmps);
            check.RecordPreliminary(3, lineB > kLineAmps);
            if (!check.IsPreliminaryPassed(2) || !check.IsPreliminaryPassed(3)) {
                check.EvaluateGroup1();
                m_core.PushStep(STEP_RESET, 0);
                return;
            }
            m_adc.SelectCurrentChannel(3, 3);
            break;
        case kCheck1LinesOpen:
            // The whole shunt chain carries the current; the most sensitive range reads its
            // last segment, which the line relays bridge when they close.
            mark(lineA > kLineAmps, std::array{3, 2}, CHwCheck::OPEN_PASSED);
            mark(lineB > kLineAmps, std::array{1, 0}, CHwCheck::OPEN_PASSED);
            // Line state 1 is judged at the next point through relays 2 and 0, and state 0 at the
            // one after through relays 3 and 1.
            board.SetLineA(1);
            board.SetLineB(1);
            board.Write(1, 1, 1);
            break;
        case kCheck1LinesMiddle:
            // A low reading counts as a closed relay only if the same line showed a current in the
            // open test; otherwise a line without any current would pass as bridged.
            mark(lineA < kLineAmps && opened(3), std::array{2}, CHwCheck::CLOSED_PASSED);
            mark(lineB < kLineAmps && opened(1), std::array{0}, CHwCheck::CLOSED_PASSED);
            board.SetLineA(0);
            board.SetLineB(0);
            board.Write(1, 1, 1);
            break;
        case kCheck1LinesShort:
            // Relay 2 stands in for the open test of line A here, as relay 3 did before. Both got
            // the bit from the same measurement, so either one tells whether the line had carried
            // current.
            mark(lineA < kLineAmps && opened(2), std::array{3}, CHwCheck::CLOSED_PASSED);
            mark(lineB < kLineAmps && opened(0), std::array{1}, CHwCheck::CLOSED_PASSED);
            // The terminal tests use set points of 0.5 A and a threshold of 100 mA, so the most
            // sensitive range gives way to range 0.
            m_adc.SelectCurrentChannel(0, 0);
            setChannels({{{.voltageV = 2.5f, .absorbV = 2.5f, .currentA = 0.5f},
                          {.voltageV = 5.0f, .absorbV = 5.0f, .currentA = 0.0f},
                          {.voltageV = 2.5f, .absorbV = 2.5f, .currentA = 0.5f}}});
            switchSource(1);
            // Prepares the first row of kCheck1Points; without it that row would judge relays that
            // were never closed.
            close(kCheck1FirstPath);
            supply.Apply(EnabledOutputs::Both);
            break;
        case kCheck1Group0And1Open:
            // One reading stands for eight relays: a low current marks the whole string, a higher
            // one marks none of it. A single relay that stays closed therefore leaves all eight
            // characters at '0'.
            mark(lineA < kPathAmps, CHwCheck::StringRelays(kGroup0Relays), CHwCheck::OPEN_PASSED);
            mark(lineB < kPathAmps, CHwCheck::StringRelays(kGroup1Relays), CHwCheck::OPEN_PASSED);
            close({0x00, 0x00, 0xFF, 0x00, 0xFF});
            break;
        case kCheck1Group2And3Open:
            mark(lineA < kPathAmps, CHwCheck::StringRelays(kGroup2Relays), CHwCheck::OPEN_PASSED);
            mark(lineB < kPathAmps, CHwCheck::StringRelays(kGroup3Relays), CHwCheck::OPEN_PASSED);
            mark(lineB < kPathAmps, std::array{4}, CHwCheck::OPEN_PASSED);
            // Channel 1 alone drives line A, through relay 6 and the X terminals; channel 2
            // drives line B through the H terminals.
            close({0xF0, 0x0F, 0xF0, 0x00, 0x0F});
            setChannels({{{.voltageV = 5.0f, .absorbV = 5.0f, .currentA = 0.0f},
                          {.voltageV = 2.5f, .absorbV = 2.5f, .currentA = 0.5f},
                          {.voltageV = 2.5f, .absorbV = 2.5f, .currentA = 0.5f}}});
            break;
        case kCheck1Relay6Closed:
            mark(lineA > kPathAmps, std::array{6}, CHwCheck::CLOSED_PASSED);
            // Relay 7 passes its open test by a current, as the line relays do, and not by the
            // lack of one. Its closed test follows at the next point on line A.
            mark(lineB > kPathAmps, std::array{7}, CHwCheck::OPEN_PASSED);
            switchSource(0);
            close({0x00, 0x0F, 0x0F, 0x00, 0x00});
            break;
        case kCheck1Relay7Closed:
            mark(lineA > kPathAmps, std::array{7}, CHwCheck::CLOSED_PASSED);
            close({0xFF, 0x00, 0xFF, 0x00, 0x00});
            break;
        case kCheck1Relay6Open:
            mark(lineA < kPathAmps, std::array{6}, CHwCheck::OPEN_PASSED);
            // Relay 4's path would need the board's line lock, which has no register: its
            // closed test cannot pass, and the evaluation shows the relay as not tested.
            close({0x00, 0x00, 0x00, 0x00, 0x08});
            break;
        case kCheck1Relay4Closed:
            mark(lineB > kPathAmps, std::array{4}, CHwCheck::CLOSED_PASSED);
            // The last bits are in, so the strings can be built; evaluating earlier would show
            // relays as failed whose second test was still to come.
            check.EvaluateGroup1();
            m_core.PushStep(STEP_RESET, 0);
            return;
        default:
            break;
    }
    m_core.PushStep(step + 1, 0);
}

// Check 2: fills the 28 bytes of group 2 in one pass through the supply's regulators, its outputs,
// the voltage ranges and paths, and the current ranges. One byte left at zero fails the group, so
// each byte has to be written by some step. A point judges the set points given by the point
// before, and the empty steps between them let the values settle.
void CHwCheckSteps::DoHwCheck2Steps() {
    CHwCheck& check = m_hwCheck;
    CMainSupply& supply = m_source.GetMainSupply();
    const int step = Step();
    const std::array<float, 2> volts{m_adc.GetRecord(0).Get10ms(), m_adc.GetRecord(1).Get10ms()};
    const std::array<float, 2> amps{m_adc.GetRecord(4).Get10ms(), m_adc.GetRecord(5).Get10ms()};
    // A run of Kept tests has to begin with a Set one: ResetGroup2 leaves the byte at 0, and Kept
    // can never raise it again.
    const auto record = [&](Flag how, int index, bool passed) {
        // A kept flag that failed once stays failed.
        const bool before = how == Flag::Set || check.GetGroup2Byte(index) != 0;
        check.RecordGroup2(index, before && passed);
    };
    const auto voltsAt = [&](Flag how, int first, float expected, float tolerance) {
        for (int k = 0; k < 2; ++k) {
            record(how, first + k, Near(volts[k], expected, tolerance));
        }
    };
    const auto ampsAt = [&](Flag how, float expected) {
        for (int k = 0; k < 2; ++k) {
            record(how, CHwCheck::GROUP2_CURRENT + k, Near(amps[k], expected, kChainTolerance));
        }
    };
    // Reading b follows the output voltage plus margin here, because the channels are set to 60 V,
    // well above both expected values.
    const auto deliveredAt = [&](Flag how, float expected) {
        for (int n = 0; n < 2; ++n) {
            const float b = supply.GetReadingB(kDeliveringChannels[n]);
            record(how, CHwCheck::GROUP2_DELIVERED + n, Near(b, expected, kSetpointTolerance));
        }
    };
    // The next point reads the regulators at the set points given here, so the channel table
    // goes out with every change.
    const auto setAll = [&](const ChannelSetpoints& setpoints) {
        for (int k = 0; k < CMainSupply::CHANNEL_COUNT; ++k) {
            supply.SetChannel(k, setpoints);
        }
        supply.SendChannelTable();
    };
    // The sign of the current picks the direction: +0.5 A brings reading a to the m_fA values,
    // -0.2 A to the negated m_fB values.
    const auto setpoints = [&](float currentA) {
        for (int k = 0; k < CMainSupply::CHANNEL_COUNT; ++k) {
            supply.SetChannel(k, {.voltageV = kCheck2Setpoints[k].m_fA,
                                  .absorbV = kCheck2Setpoints[k].m_fB,
                                  .currentA = currentA});
        }
        supply.SendChannelTable();
    };
    // Channels 0 and 2 drive the chain at 0.2 A.
    const auto chain = [&](float chainV, float absorbV) {
        const ChannelSetpoints driving{.voltageV = chainV, .absorbV = absorbV, .currentA = 0.2f};
        supply.SetChannel(0, driving);
        supply.SetChannel(1, {.voltageV = 5.0f, .absorbV = 5.0f, .currentA = 0.0f});
        supply.SetChannel(2, driving);
        supply.SendChannelTable();
    };
    // Changes channel 0 alone; channels 1 and 2 keep the absorbing set points given when the
    // voltage test began.
    const auto channel0 = [&](float channelV) {
        supply.SetChannel(0, {.voltageV = channelV, .absorbV = 5.0f, .currentA = 0.2f});
        supply.SendChannelTable();
    };
    switch (step) {
        case STEP_HW_CHECK2:
            m_core.SetStatus(STATUS_INITIALIZING);
            check.ResetGroup2();
            HwCheckFirstStep({.m_fVolts = kCheck2Volts, .m_fMargin = kCheckMargin});
            break;
        case STEP_HW_CHECK2 + 1:
            if (!HwCheckEngineReady()) {
                return;
            }
            break;
        case 0x1004004: {
            // The reference resistors of temperature channels 6 and 7 count only while their
            // modules report ready.
            const std::array<bool, 2> ready{m_safety.GetStatusA(), m_safety.GetStatusB()};
            for (int k = 0; k < 2; ++k) {
                const CTempChannel reference = m_core.GetTempSensors().GetChannel(6 + k);
                record(
                    Flag::Set, CHwCheck::GROUP2_REFERENCE + k,
                    ready[k] && Near(reference.m_fResistance, kReferenceOhms, kReferenceTolerance));
            }
            // These bytes start at 2 and the converter bits at 6, so there is room for four
            // channels; a fifth would run into the next group of bytes.
            for (int c = 0; c < ADC_CHANNELS; ++c) {
                record(Flag::Set, CHwCheck::GROUP2_PRESENT + c, m_adc.GetChannel(c).HasData());
            }
            for (int bit = 0; bit < 3; ++bit) {
                record(Flag::Set, CHwCheck::GROUP2_CONVERTER + bit,
                       m_safety.GetConverterLinkBit(bit));
            }
            setpoints(0.5f);
            break;
        }
        case 0x1004009:
            for (int k = 0; k < CMainSupply::CHANNEL_COUNT; ++k) {
                record(Flag::Set, CHwCheck::GROUP2_POSITIVE + k,
                       Near(supply.GetReadingA(k), kCheck2Setpoints[k].m_fA, kSetpointTolerance));
            }
            // Reverses the current for the next point, where channel 0 has to read about -25 V
            // instead of +20 V.
            setpoints(-0.2f);
            break;
        case 0x100400e:
            for (int k = 0; k < CMainSupply::CHANNEL_COUNT; ++k) {
                const bool negative =
                    Near(supply.GetReadingA(k), -kCheck2Setpoints[k].m_fB, kSetpointTolerance);
                record(Flag::Set, CHwCheck::GROUP2_NEGATIVE + k, negative);
                // Needs the positive result of the point before, so the two directions cannot be
                // judged in the opposite order.
                record(Flag::Set, CHwCheck::GROUP2_BOTH + k,
                       negative && check.GetGroup2Byte(CHwCheck::GROUP2_POSITIVE + k) != 0);
            }
            setAll({.voltageV = 60.0f, .absorbV = 5.0f, .currentA = 0.2f});
            supply.SetOutputs(CheckOutputs(kLowOutput, kCheckMargin));
            supply.Apply(EnabledOutputs::Both);
            break;
        case 0x1004013:
            deliveredAt(Flag::Set, kLowDelivered);
            for (int n = 0; n < 2; ++n) {
                // Tells a weak output from a missing one: 14 V misses the 5 % window around 15 V
                // but still sets this byte, while 3 V sets neither.
                record(Flag::Set, CHwCheck::GROUP2_ABOVE + n,
                       supply.GetReadingB(kDeliveringChannels[n]) > kDeliveredAbove);
            }
            supply.SetOutputs(CheckOutputs(kHighOutput, kCheckMargin));
            supply.Apply(EnabledOutputs::Both);
            break;
        case 0x1004018:
            deliveredAt(Flag::Kept, kHighDelivered);
            // Output 1 onto H1 and X1 against H0 and X0; both inputs read it.
            supply.Apply(EnabledOutputs::First);
            m_core.SetGroupMasks({0x22, 0x00, 0x11, 0x00, 0x00});
            m_source.GetSwitchBoard().Write(0, 0, 1);
            m_adc.SetMux({.m_nAHigh = 2, .m_nALow = 3, .m_nBHigh = 2, .m_nBLow = 3});
            supply.SetChannel(0, {.voltageV = 40.0f, .absorbV = 5.0f, .currentA = 0.2f});
            supply.SetChannel(1, {.voltageV = 5.0f, .absorbV = 5.0f, .currentA = -0.2f});
            supply.SetChannel(2, {.voltageV = 5.0f, .absorbV = 5.0f, .currentA = -0.2f});
            supply.SendChannelTable();
            break;
        case 0x100401d:
            // The first voltage test uses Set and starts both runs; from here on the two bytes of
            // each input are only kept.
            voltsAt(Flag::Set, CHwCheck::GROUP2_RANGE, 40.0f, 0.05f);
            voltsAt(Flag::Set, CHwCheck::GROUP2_PATH, 40.0f, 0.05f);
            channel0(8.0f);
            m_adc.SelectVoltageChannel(1, 1);
            // Swapping the high and low terminals reverses the sign, which is why the tests that
            // follow expect -8, -0.8 and -0.05 V from positive set points.
            m_adc.SetMux({.m_nAHigh = 3, .m_nALow = 2, .m_nBHigh = 3, .m_nBLow = 2});
            break;
        case 0x1004022:
            voltsAt(Flag::Kept, CHwCheck::GROUP2_RANGE, -8.0f, 0.1f);
            for (int k = 0; k < 2; ++k) {
                // The range byte now holds only if both +40 V and -8 V were read, that is, the
                // first terminals in both orders. This is what the path byte needs, and it has to
                // be copied before the smaller ranges add failures that say nothing about the
                // path.
                check.RecordGroup2(CHwCheck::GROUP2_PATH + k,
                                   check.GetGroup2Byte(CHwCheck::GROUP2_RANGE + k) != 0);
            }
            channel0(0.8f);
            m_adc.SelectVoltageChannel(2, 2);
            break;
        case 0x1004027:
            // The tolerance grows as the voltage falls: 10 % at 8 V, 15 % at 0.8 V and 50 % at
            // 0.05 V, where 25 to 75 mV still pass.
            voltsAt(Flag::Kept, CHwCheck::GROUP2_RANGE, -0.8f, 0.15f);
            channel0(0.05f);
            m_adc.SelectVoltageChannel(3, 3);
            break;
        case 0x100402c:
            voltsAt(Flag::Kept, CHwCheck::GROUP2_RANGE, -0.05f, 0.5f);
            // The other terminals, in both orders.
            m_core.SetGroupMasks({0x44, 0x00, 0x88, 0x00, 0x00});
            // Back to range 0, since 10 V follows the 50 mV of the last range test.
            m_adc.SelectVoltageChannel(0, 0);
            m_adc.SetMux({.m_nAHigh = 1, .m_nALow = 0, .m_nBHigh = 1, .m_nBLow = 0});
            m_source.GetSwitchBoard().Write(0, 0, 1);
            channel0(10.0f);
            break;
        case 0x1004031:
            voltsAt(Flag::Kept, CHwCheck::GROUP2_PATH, 10.0f, 0.1f);
            // Only the terminal order changes; the 10 V stay on, so the next point expects -10 V.
            m_adc.SetMux({.m_nAHigh = 0, .m_nALow = 1, .m_nBHigh = 0, .m_nBLow = 1});
            break;
        case 0x1004036: {
            voltsAt(Flag::Kept, CHwCheck::GROUP2_PATH, -10.0f, 0.1f);
            // Every relay closed, both lines on their whole shunt chain.
            chain(2.5f, 3.0f);
            m_core.SetGroupMasks(kAllClosed);
            CSwitchBoard& board = m_source.GetSwitchBoard();
            board.SetLineA(3);
            board.SetLineB(3);
            board.Write(1, 0, 1);
            supply.Apply(EnabledOutputs::Both);
            break;
        }
        case 0x100403b:
            // Starts the run for the current ranges. The same current of about 75 mA is then read
            // on ranges 1 and 2 as well, so a deviation there comes from the range and not from a
            // new set point.
            ampsAt(Flag::Set, kChainAmps);
            m_adc.SelectCurrentChannel(1, 1);
            break;
        case 0x1004040:
            ampsAt(Flag::Kept, kChainAmps);
            m_adc.SelectCurrentChannel(2, 2);
            break;
        case 0x1004045:
            ampsAt(Flag::Kept, kChainAmps);
            m_adc.SelectCurrentChannel(3, 3);
            // Range 3 is tested with a smaller current, so the voltage drops along with the change
            // of range and kSmallChainAmps becomes the expected value.
            chain(0.66f, 3.0f);
            break;
        case 0x100404a:
            ampsAt(Flag::Kept, kSmallChainAmps);
            check.EvaluateGroup2();
            m_core.PushStep(STEP_RESET, 0);
            return;
        default:
            break;
    }
    m_core.PushStep(step + 1, 0);
}

void CHwCheckSteps::Check3Lane(int lane, int byte, bool passed) {
    m_hwCheck.RecordGroup3(lane, byte, passed);
}

// Check 3: fills bytes 0 to 9 of the three lanes, first from the converter links and rail
// readings, then from the supply's readings a, b and c. The channels are driven to +10 V one after
// another while the others only absorb.
void CHwCheckSteps::DoHwCheck3Steps() {
    CMainSupply& supply = m_source.GetMainSupply();
    const int step = Step();
    // Unlike its namesake in check 2 this one does not send the channel table; every use has to be
    // followed by SendChannelTable.
    const auto setAll = [&](const ChannelSetpoints& setpoints) {
        for (int k = 0; k < CMainSupply::CHANNEL_COUNT; ++k) {
            supply.SetChannel(k, setpoints);
        }
    };
    // Reading a of one channel driven to +10 V; the channel passes when both signs did.
    const auto positive = [&](int lane) {
        const bool ok = kPositive10.Holds(supply.GetReadingA(lane));
        Check3Lane(lane, kLanePositive, ok);
        // Relies on the negative result recorded at 0x100200e for the same lane.
        Check3Lane(lane, kLaneBoth, ok && m_hwCheck.GetGroup3Byte(lane, kLaneNegative) != 0);
        // Puts the channel back to absorbing before the next one is driven. The table is not sent
        // here, so the caller has to send it.
        supply.SetChannel(
            lane, {.voltageV = 10.0f, .absorbV = 10.0f, .currentA = CMainSupply::ABSORB_ONLY_A});
    };
    switch (step) {
        case STEP_HW_CHECK3:
            m_core.SetStatus(STATUS_INITIALIZING);
            m_hwCheck.ResetGroup3();
            HwCheckFirstStep({.m_fVolts = kCheck3Volts, .m_fMargin = kCheckMargin});
            break;
        case STEP_HW_CHECK3 + 1:
            if (!HwCheckEngineReady()) {
                return;
            }
            break;
        case 0x1002004:
            for (int lane = 0; lane < CHwCheck::GROUP3_LANES; ++lane) {
                Check3Lane(lane, kLaneConverter, m_safety.GetConverterLinkBit(lane));
                for (int rail = 0; rail < 4; ++rail) {
                    // Rail readings are numbered through all lanes, four per lane: lane 2, rail 3
                    // is reading 2 * 4 + 3 = 11.
                    Check3Lane(lane, kLaneRails + rail,
                               kRails[rail].Holds(m_safety.GetRailReading(lane * 4 + rail)));
                }
            }
            setAll({.voltageV = 10.0f, .absorbV = 10.0f, .currentA = CMainSupply::ABSORB_ONLY_A});
            supply.StopGenerator();
            supply.SendChannelTable();
            break;
        case 0x100200e:
            for (int lane = 0; lane < CHwCheck::GROUP3_LANES; ++lane) {
                // All channels only absorb at this point, so reading a has to lie between -10.5
                // and -9.5 V in every lane.
                Check3Lane(lane, kLaneNegative, kNegative10.Holds(supply.GetReadingA(lane)));
            }
            supply.SetChannel(0, {.voltageV = 10.0f, .absorbV = 10.0f, .currentA = 0.2f});
            supply.SendChannelTable();
            break;
        case 0x1002018:
            positive(0);
            supply.SendChannelTable();
            break;
        case 0x100201d:
            supply.SetChannel(1, {.voltageV = 10.0f, .absorbV = 10.0f, .currentA = 0.2f});
            supply.SendChannelTable();
            break;
        case 0x1002027:
            positive(1);
            supply.SendChannelTable();
            break;
        case 0x100202c:
            supply.SetChannel(2, {.voltageV = 10.0f, .absorbV = 10.0f, .currentA = 0.2f});
            supply.SendChannelTable();
            break;
        case 0x1002036:
            positive(2);
            supply.SendChannelTable();
            break;
        case 0x100203b:
            supply.Apply(EnabledOutputs::Both);
            setAll({.voltageV = 15.0f, .absorbV = 10.0f, .currentA = 0.2f});
            supply.SendChannelTable();
            break;
        case 0x1002045:
            for (int lane = 0; lane < CHwCheck::GROUP3_LANES; ++lane) {
                // The channels are set to 15 V, below the outputs' 20 V plus margin, so this
                // reading follows the channel set point and not the output limit as in check 2.
                Check3Lane(lane, kLaneReadingB, kDelivered15.Holds(supply.GetReadingB(lane)));
            }
            setAll({.voltageV = 15.0f, .absorbV = 10.0f, .currentA = CMainSupply::ABSORB_ONLY_A});
            supply.SendChannelTable();
            break;
        case 0x1002047:
            // The relays close while the channels are still set to absorb only; the 1 A set point
            // follows three steps later.
            m_core.SetGroupMasks(kAllClosed);
            m_source.GetSwitchBoard().Write(1, 1, 1);
            break;
        case 0x100204a:
            supply.SetOutputs(CheckOutputs(5.0f, kCheckMargin));
            supply.Apply(EnabledOutputs::Both);
            setAll({.voltageV = 15.0f, .absorbV = 10.0f, .currentA = 1.0f});
            supply.SendChannelTable();
            break;
        case 0x1002054:
            for (int lane = 0; lane < CHwCheck::GROUP3_LANES; ++lane) {
                // Fills byte 9, the last one that counts towards the lane's result.
                Check3Lane(lane, kLaneReadingC, kCurrent1.Holds(supply.GetReadingC(lane)));
            }
            supply.Apply(EnabledOutputs::None);
            m_hwCheck.EvaluateGroup3();
            m_core.PushStep(STEP_RESET, 0);
            return;
        default:
            break;
    }
    m_core.PushStep(step + 1, 0);
}

// Check 4: measures the bridge with an alternating voltage in three steps. Each step is repeated
// and tells its phases apart by Cycle(), in contrast to the other checks, which spend a new step
// number on every wait. The offset has to be found and corrected before the amplitude is switched
// on.
void CHwCheckSteps::DoHwCheck4Steps() {
    CMainSupply& supply = m_source.GetMainSupply();
    switch (Step()) {
        case STEP_HW_CHECK4:
            m_core.SetStatus(STATUS_INITIALIZING);
            if (Cycle() == 0) {
                m_hwCheck.ResetGroup4();
                HwCheckFirstStep({.m_fVolts = kCheck4Volts, .m_fMargin = 0.0f, .m_nSource = 6});
                m_source.GetSwitchBoard().Write(1, 0, 0);
                m_adc.SetFluxDirection(CAdcEngine::FluxDirection::Forward);
                m_source.DisarmTrip();
                m_source.SetRegulation(CSourceCtrl::Regulation::Off);
                m_core.SetAllChannels({.absorbV = 5.0f, .currentA = CMainSupply::ABSORB_ONLY_A});
            } else if (Cycle() == 2) {
                m_adc.RequestCommand214();
            }
            // The command requested in cycle 2 has to be finished first, so the idle test counts
            // only from cycle 3 on; until then the same step is pushed again.
            m_core.PushStep(Cycle() >= 3 && m_adc.IsIdle() ? kCheck4Bridge : STEP_HW_CHECK4, 0);
            break;
        case kCheck4Bridge:
            if (Cycle() == 0) {
                m_core.SetGroupMasks({0x04, 0x08, 0x00, 0x08, 0x00});
                m_source.GetSwitchBoard().Write(0, 1, 1);
                m_adc.ConfigureRanges({.configA = {.pairA1 = 8, .pairA2 = 4}});
                m_adc.ApplyStoredMux();
            } else if (Cycle() == 3) {
                supply.Apply(EnabledOutputs::Both);
            } else if (Cycle() == 4) {
                supply.SetChannel(0, {.voltageV = kCheck4Volts, .absorbV = 5.0f, .currentA = 1.0f});
                supply.SetChannel(1, {.absorbV = 5.0f, .currentA = CMainSupply::ABSORB_ONLY_A});
                supply.SetChannel(2, {.voltageV = kCheck4Volts, .absorbV = 5.0f, .currentA = 1.0f});
                // No amplitude is given yet, so what the input reads next is the offset alone.
                supply.SetFrequency({.frequencyHz = kCheck4Hz});
                supply.SendChannelTable();
                if (!m_adc.SetAveraging(kCheck4Hz, kSampleRate, 1)) {
                    Log(L"Check: Averaging Refused");
                }
                m_adc.SetFilterShifts(6, 6);
                m_adc.ClearPeaks();
                m_adc.SetEvaluationMode(CAdcEngine::PeakCheck::On, 1.25f, 1.25f);
                // Started after the set points, filters and evaluation mode are in place, so that
                // the wait for the offset reading is counted from the final settings.
                m_offset.Start(m_adc.GetSamplesTaken(), Cycle());
            } else if (Cycle() >= 14 && m_offset.IsReady(m_adc.GetSamplesTaken(), Cycle())) {
                const bool idle = std::fabs(supply.GetReadingC(0)) < kCheck4IdleAmps &&
                                  std::fabs(supply.GetReadingC(2)) < kCheck4IdleAmps;
                const float offset = m_adc.GetRecord(0).Get10ms();
                const bool centred = CSupplyOffset::IsCorrectable(offset);
                m_hwCheck.RecordGroup4(0, idle);
                m_hwCheck.RecordGroup4(1, centred);
                // The amplitude is applied only when channels 0 and 2 each carry less than 0.3 A
                // and the offset can be corrected.
                if (idle && centred) {
                    // The offset is added to channel 0 alone: with an accepted reading of 0.2 V it
                    // goes to 20.2 V while channel 2 stays at 20 V.
                    supply.SetChannel(
                        0, {.voltageV = kCheck4Volts + offset, .absorbV = 5.0f, .currentA = 1.0f});
                    supply.SetFrequency({.frequencyHz = kCheck4Hz, .amplitudeV = kCheck4Amplitude});
                    supply.SendChannelTable();
                    m_core.PushStep(kCheck4Measure, 0);
                } else {
                    // This way out does not evaluate group 4, so the error bit reports the
                    // failure; bytes 0 and 1 tell which of the two conditions was missed.
                    m_core.SetErrorBits(ERR_AC_OFFSET);
                    m_core.PushStep(STEP_RESET, 0);
                }
                break;
            }
            m_core.PushCurrentStep();
            break;
        case kCheck4Measure:
            m_core.SetStatus(STATUS_MEASURING);
            if (Cycle() == 1) {
                m_nCountA = 0;
                m_adc.SetFilterShifts(10, 10);
            } else if (Cycle() == 6) {
                if (!m_adc.SetSignalFrequency(kCheck4Hz, kSampleRate, 2.0f)) {
                    Log(L"Check: Detector Refused");
                }
            } else if (Cycle() >= 7 && m_nCountA < m_adc.GetDetector().GetWindowCount()) {
                m_adc.EvaluatePeriodic(2);
                m_adc.ComputeRatioPhase();
                m_source.SetPolarityReference(m_adc.GetRecord(1).GetAvgAbs());
                const float a0 = m_adc.GetDetector().GetA0();
                const float peak = kRmsToPeak * m_adc.GetRecord(0).GetRms();
                // Two ways of finding the peak have to meet 14 V within 0.5 V and each other
                // within 0.05 V. Values of 14.03 and 13.99 V pass; 14.10 and 14.00 V fail although
                // each is close enough to 14 V.
                const bool ok = std::fabs(a0 - kCheck4Peak) < kCheck4PeakTolerance &&
                                std::fabs(peak - kCheck4Peak) < kCheck4PeakTolerance &&
                                std::fabs(a0 - peak) < kCheck4AgreeTolerance;
                m_hwCheck.RecordGroup4(2, ok);
                m_nCountA = m_adc.GetDetector().GetWindowCount();
                m_hwCheck.EvaluateGroup4();
                // Cleared before the push, as clearing afterwards would drop the reset step too.
                m_core.ClearStepStack();
                m_core.PushStep(STEP_RESET, 0);
                break;
            }
            m_core.PushCurrentStep();
            break;
        default:
            break;
    }
}
