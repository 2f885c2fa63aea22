/*
 * Runs two hardware self-checks and a voltage reference calibration as sequences of short steps.
 * Each pass asks CheckGuard first, then acts on the current step number and pushes what follows
 * onto a stack: the step pushed last runs first, and a step that pushes nothing hands over to the
 * one below it. Check 3 counts its step number up and uses the gaps as waiting time, while check 4
 * waits on m_nCycle and the reference on m_nCountA. Verdicts of the checks are collected as bytes
 * in m_hwCheck and evaluated when a check completes.
 */
#include <array>
#include <cmath>

#include "instrument/InstrCore.h"

// The hardware checks test the measuring paths on the instrument's own internal wiring, without
// a test object. They put supply voltage on the terminals, so every step first makes sure that
// the interlock still permits it and that the operator has not asked to stop.

namespace {

constexpr float kSampleRate = 7519.53125f;
// This is pi/4. The mean magnitude of a sine is 2/pi of its peak, so the product is half the peak:
// a 14 V peak averages about 8.91 V, and 8.91 times 0.7854 gives 7.0 V.
constexpr float kAbsToPeak = 0.7853982f;
constexpr float kRmsToPeak = 1.414214f;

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
constexpr float kMaxOffsetVolts = 0.8f;

// Check 3: the supply rails and the main supply's own readings. A lane is a channel of the
// supply and the rail group of the same number: its converter-status bit, its four rails,
// reading a negative and positive and both, reading b and reading c.
constexpr float kCheck3Volts = 20.0f;
constexpr float kCheckMargin = 3.5f;
constexpr int kLaneConverter = 0;
// The four rails fill bytes 1 to 4 (kLaneRails + rail), which is why the next constant is 5.
constexpr int kLaneRails = 1;
constexpr int kLaneNegative = 5;
constexpr int kLanePositive = 6;
constexpr int kLaneBoth = 7;
constexpr int kLaneReadingB = 8;
constexpr int kLaneReadingC = 9;
// An open interval: a value equal to a limit fails, and so does NaN, because its comparisons are
// false.
struct Window {
    float m_fLow;
    float m_fHigh;
    [[nodiscard]] bool Holds(float v) const { return v > m_fLow && v < m_fHigh; }
};
// Indexed by rail number. For negative rails the more negative limit comes first, since Holds
// needs m_fLow below m_fHigh.
constexpr std::array<Window, 4> kRails{
    {{11.5f, 12.5f}, {-12.5f, -11.5f}, {3.05f, 3.25f}, {-2.1f, -1.9f}}};
constexpr Window kNegative10{-10.5f, -9.5f};
constexpr Window kPositive10{9.5f, 10.5f};
constexpr Window kDelivered15{14.5f, 15.5f};
constexpr Window kCurrent1{0.9f, 1.1f};

constexpr const char* kCalibratorOff = "O0=\n";
// Reference 1: per range, the calibrator's four direct voltages and the cycles (of the range's
// count) at which each is set; the range ends after the last cycle.
constexpr int kRef1Prepare = 0x2001000;
constexpr int kRef1Wait = 0x2001001;
constexpr int kRef1Range0 = 0x2001110;
// The position in this array is also the reference slot and the column in kRef1Commands, so both
// tables must keep the same length and order. The cycles must rise, because the first entry also
// marks where the ratio updates begin.
constexpr std::array<int, 4> kRef1PointCycles{10, 100, 125, 150};
constexpr int kRef1LastCycle = 175;
// Lies outside the point slots 0 to 3; it is selected from cycle 0 until the first voltage is set
// at cycle 10.
constexpr int kRefNoPoint = 5;
constexpr std::array<std::array<const char*, 4>, 4> kRef1Commands{{
    {"F0R7M+100.0O1=\n", "F0R7M+50.0O1=\n", "F0R6M+10.0O1=\n", "F0R6M+5.0O1=\n"},
    {"F0R6M+10.0O1=\n", "F0R6M+5.0O1=\n", "F0R5M+1.0O1=\n", "F0R5M+0.5O1=\n"},
    {"F0R5M+1.0O1=\n", "F0R5M+0.5O1=\n", "F0R5M+0.1O1=\n", "F0R5M+0.05O1=\n"},
    {"F0R5M+0.05O1=\n", "F0R5M+0.025O1=\n", "F0R5M+0.005O1=\n", "F0R5M+0.0025O1=\n"},
}};

}  // namespace

// Gate in front of every pass. On false the pending steps are already replaced by a single
// interlock or reset step, so the caller must return without pushing anything. If the interlock is
// open and a stop is requested as well, the interlock step wins.
bool CInstrCore::CheckGuard(bool calibrator) {
    const bool ready = m_safety.IsReady();
    if (ready && !m_bStopRequest.load()) {
        return true;
    }
    if (calibrator) {
        // Up to 100 V would otherwise stay on the inputs after the run.
        m_cmdPort.WriteAscii(kCalibratorOff);
    }
    // Clear before pushing, or the replacement step would be thrown away with the old sequence.
    ClearStepStack();
    if (!ready) {
        m_source.GetMainSupply().Apply(false, false);
        PushStep(STEP_INTERLOCK, 0);
    } else {
        PushStep(STEP_RESET, 0);
    }
    return false;
}

// Common starting state of checks 3 and 4: alerts, error bits and counters cleared, the converter
// started, the supply preset but switched off, and the switch masks at zero. It calls no Write on
// the switch board; check 3 does that in HwCheckEngineReady and check 4 straight after this call.
void CInstrCore::HwCheckFirstStep(float volts, float margin, int source) {
    m_nCountA = 0;
    m_nCountC = 0;
    m_safety.ResetAlerts();
    m_nErrorBits.store(0);
    m_adc.Start(2);
    m_adc.SelectCurrentChannel(true, 0, true, 0);
    m_adc.SelectVoltageChannel(true, 0, true, 0);
    m_adc.SetFilterShifts(6, 6);
    CMainSupply& supply = m_source.GetMainSupply();
    supply.SetOutputs(1, volts, 1, volts, 1, margin, margin);
    supply.Apply(false, false);
    CSwitchBoard& board = m_source.GetSwitchBoard();
    board.SetGroup2Mask(0);
    board.SetGroup3LowMask(0);
    board.SetGroup0Mask(0);
    board.SetGroup3HighMask(0);
    board.SetGroup1Mask(0);
    board.SetLineA(0);
    board.SetLineB(0);
    // A refused source is only logged; the check goes on and its readings decide the verdict.
    if (!m_source.Select(source, 0)) {
        Log(L"Check: Source Select Refused");
    }
}

// On false the current step has been queued again, so the caller must leave without pushing step +
// 1, or the sequence would advance before the converter is idle.
bool CInstrCore::HwCheckEngineReady() {
    if (!m_adc.IsIdle()) {
        PushCurrentStep();
        return false;
    }
    m_source.GetSwitchBoard().Write(1, 1, 1);
    return true;
}

void CInstrCore::Check3Lane(int lane, int byte, bool passed) {
    m_hwCheck.Group3Byte(lane, byte) = passed ? 1 : 0;
}

// Every pass ends by pushing step + 1, so case labels are points in time: numbers without a case
// only let a pass go by. A setting made at 0x1002004, for example, is read ten passes later at
// 0x100200e. New cases must keep such distances, as the readings are compared with narrow windows.
void CInstrCore::DoHwCheck3Steps() {
    if (!CheckGuard(false)) {
        return;
    }
    CMainSupply& supply = m_source.GetMainSupply();
    const int step = m_nStep.load();
    const auto setAll = [&](float a, float b, float c) {
        for (int k = 0; k < CMainSupply::CHANNEL_COUNT; ++k) {
            supply.SetChannel(k, a, b, c);
        }
    };
    // Reading a of one channel driven to +10 V; the channel passes when both signs did.
    const auto positive = [&](int lane) {
        // Relies on the negative verdict stored at 0x100200e, so that step has to come first. If
        // +10 V passes but -10 V failed, kLanePositive becomes 1 and kLaneBoth stays 0.
        const bool ok = kPositive10.Holds(supply.GetReadingA(lane));
        Check3Lane(lane, kLanePositive, ok);
        Check3Lane(lane, kLaneBoth, ok && m_hwCheck.Group3Byte(lane, kLaneNegative) != 0);
        // Put the channel back to the -1.0 setting before the next one is driven, so that one
        // channel at a time is tested at +10 V.
        supply.SetChannel(lane, 10.0f, 10.0f, -1.0f);
    };
    switch (step) {
        case STEP_HW_CHECK3:
            m_nStatus.store(STATUS_INITIALIZING);
            m_hwCheck.ResetGroup3();
            HwCheckFirstStep(kCheck3Volts, kCheckMargin, 0);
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
                    // Rail readings lie in one flat list, four per lane: lane 1, rail 2 is reading
                    // 6 and goes to byte 3 of lane 1.
                    Check3Lane(lane, kLaneRails + rail,
                               kRails[rail].Holds(m_safety.GetRailReading(lane * 4 + rail)));
                }
            }
            // With -1.0 as the last value, reading a is expected near -10 V; the later steps use
            // 0.2 to bring it near +10 V.
            setAll(10.0f, 10.0f, -1.0f);
            supply.SetFrequency(0, 0, 0);
            supply.SendChannelTable();
            break;
        case 0x100200e:
            for (int lane = 0; lane < CHwCheck::GROUP3_LANES; ++lane) {
                Check3Lane(lane, kLaneNegative, kNegative10.Holds(supply.GetReadingA(lane)));
            }
            supply.SetChannel(0, 10.0f, 10.0f, 0.2f);
            supply.SendChannelTable();
            break;
        case 0x1002018:
            positive(0);
            supply.SendChannelTable();
            break;
        case 0x100201d:
            supply.SetChannel(1, 10.0f, 10.0f, 0.2f);
            supply.SendChannelTable();
            break;
        case 0x1002027:
            positive(1);
            supply.SendChannelTable();
            break;
        case 0x100202c:
            supply.SetChannel(2, 10.0f, 10.0f, 0.2f);
            supply.SendChannelTable();
            break;
        case 0x1002036:
            positive(2);
            supply.SendChannelTable();
            break;
        case 0x100203b:
            // From here on the main supply is switched on, because reading b is to show the 15 V
            // set on the channels.
            supply.Apply(true, true);
            setAll(15.0f, 10.0f, 0.2f);
            supply.SendChannelTable();
            break;
        case 0x1002045:
            for (int lane = 0; lane < CHwCheck::GROUP3_LANES; ++lane) {
                Check3Lane(lane, kLaneReadingB, kDelivered15.Holds(supply.GetReadingB(lane)));
            }
            setAll(15.0f, 10.0f, -1.0f);
            supply.SendChannelTable();
            break;
        case 0x1002047: {
            CSwitchBoard& board = m_source.GetSwitchBoard();
            // The masks change only after the channels went back to -1.0 two passes earlier, and
            // three passes before the 1.0 setting follows.
            board.SetGroup2Mask(0xFF);
            board.SetGroup3LowMask(0xFF);
            board.SetGroup0Mask(0xFF);
            board.SetGroup3HighMask(0xFF);
            board.SetGroup1Mask(0xFF);
            board.Write(1, 1, 1);
            break;
        }
        case 0x100204a:
            // The outputs drop from 20 V to 5 V for this part, in which reading c must settle
            // between 0.9 and 1.1.
            supply.SetOutputs(1, 5.0f, 1, 5.0f, 1, kCheckMargin, kCheckMargin);
            supply.Apply(true, true);
            setAll(15.0f, 10.0f, 1.0f);
            supply.SendChannelTable();
            break;
        case 0x1002054:
            for (int lane = 0; lane < CHwCheck::GROUP3_LANES; ++lane) {
                Check3Lane(lane, kLaneReadingC, kCurrent1.Holds(supply.GetReadingC(lane)));
            }
            supply.Apply(false, false);
            m_hwCheck.EvaluateGroup3();
            PushStep(STEP_RESET, 0);
            // Leave here, past the push of step + 1 below, which would otherwise run on top of the
            // reset step.
            return;
        default:
            break;
    }
    PushStep(step + 1, 0);
}

// Three phases: set up and wait for the converter, measure offset and idle current with the sine
// amplitude at zero, then apply the sine and judge one detector window. Within a phase m_nCycle
// tells the passes apart, and the phase queues itself until it is done.
void CInstrCore::DoHwCheck4Steps() {
    if (!CheckGuard(false)) {
        return;
    }
    CMainSupply& supply = m_source.GetMainSupply();
    switch (m_nStep.load()) {
        case STEP_HW_CHECK4:
            m_nStatus.store(STATUS_INITIALIZING);
            if (m_nCycle == 0) {
                m_hwCheck.ResetGroup4();
                HwCheckFirstStep(kCheck4Volts, 0.0f, 6);
                m_source.GetSwitchBoard().Write(1, 0, 0);
                m_adc.m_fFluxSign.store(1.0f);
                m_source.m_bTripEnable = false;
                m_source.m_bTripped = false;
                m_source.m_bRegulate = false;
                for (int k = 0; k < CMainSupply::CHANNEL_COUNT; ++k) {
                    supply.SetChannel(k, 0.0f, 5.0f, -1.0f);
                }
                supply.SetFrequency(0, 0, 0);
                supply.SendChannelTable();
            } else if (m_nCycle == 2) {
                m_adc.RequestCommand214();
            }
            // At least three cycles must pass even if the converter is idle at once, so that the
            // request made in cycle 2 has gone out before the bridge is switched.
            PushStep(m_nCycle >= 3 && m_adc.IsIdle() ? kCheck4Bridge : STEP_HW_CHECK4, 0);
            break;
        case kCheck4Bridge:
            if (m_nCycle == 0) {
                CSwitchBoard& board = m_source.GetSwitchBoard();
                board.SetGroup2Mask(0x04);
                board.SetGroup3LowMask(0x08);
                board.SetGroup0Mask(0);
                board.SetGroup3HighMask(0x08);
                board.SetGroup1Mask(0);
                board.Write(0, 1, 1);
                m_adc.ConfigureRanges(8, 4, 0, 0, 0, 0, 0, 0, 0);
                m_adc.ApplyStoredMux();
            } else if (m_nCycle == 3) {
                supply.Apply(true, true);
            } else if (m_nCycle == 4) {
                supply.SetChannel(0, kCheck4Volts, 5.0f, 1.0f);
                supply.SetChannel(1, 0.0f, 5.0f, -1.0f);
                supply.SetChannel(2, kCheck4Volts, 5.0f, 1.0f);
                // The frequency is set but the amplitude stays zero, so that cycle 14 sees the
                // pure offset.
                supply.SetFrequency(kCheck4Hz, 0, 0);
                supply.SendChannelTable();
                if (!m_adc.SetAveraging(kCheck4Hz, kSampleRate, 1)) {
                    Log(L"Check: Averaging Refused");
                }
                m_adc.SetFilterShifts(6, 6);
                m_adc.ClearPeaks();
                m_adc.SetEvaluationMode(true, 1.25f, 1.25f);
            } else if (m_nCycle == 14) {
                // Both bytes are stored before the decision, so a failed check still shows which
                // of the two conditions was missed. The offset limits are inclusive, and a NaN
                // offset counts as not centred.
                const bool idle = std::fabs(supply.GetReadingC(0)) < kCheck4IdleAmps &&
                                  std::fabs(supply.GetReadingC(2)) < kCheck4IdleAmps;
                const float offset = m_adc.GetRecord(0).m_f10ms.load();
                const bool centred = offset >= -kMaxOffsetVolts && offset <= kMaxOffsetVolts;
                m_hwCheck.Group4Byte(0) = idle ? 1 : 0;
                m_hwCheck.Group4Byte(1) = centred ? 1 : 0;
                if (idle && centred) {
                    // Channel 0 is shifted by the measured offset to balance the bridge before the
                    // sine starts: with an offset of 0.3 V it is set to 20.3 V.
                    supply.SetChannel(0, kCheck4Volts + offset, 5.0f, 1.0f);
                    supply.SetFrequency(kCheck4Hz, kCheck4Amplitude, 0);
                    supply.SendChannelTable();
                    PushStep(kCheck4Measure, 0);
                } else {
                    m_nErrorBits.store(ERR_AC_OFFSET);
                    PushStep(STEP_RESET, 0);
                }
                // Skip the PushCurrentStep below, which would run this phase again before the step
                // just pushed.
                break;
            }
            PushCurrentStep();
            break;
        case kCheck4Measure:
            m_nStatus.store(STATUS_MEASURING);
            if (m_nCycle == 1) {
                m_nCountA = 0;
                m_adc.SetFilterShifts(10, 10);
            } else if (m_nCycle == 6) {
                if (!m_adc.SetSignalFrequency(kCheck4Hz, kSampleRate, 2.0f)) {
                    Log(L"Check: Detector Refused");
                }
            } else if (m_nCycle >= 7 && m_nCountA < m_adc.GetDetector().GetWindowCount()) {
                // Reached from cycle 7 on, once the detector has counted a window beyond
                // m_nCountA, which cycle 1 set to zero. The records and the detector are read
                // below only after these two calls.
                m_adc.EvaluatePeriodic(2);
                m_adc.ComputeRatioPhase();
                m_source.m_fPolarityReference = m_adc.GetRecord(1).m_fAvgAbs.load();
                m_source.m_fPolarityAmplitude = kAbsToPeak * m_source.m_fPolarityReference;
                const float a0 = m_adc.GetDetector().GetA0();
                const float peak = kRmsToPeak * m_adc.GetRecord(0).m_fRms.load();
                // Two independent ways to the peak must both lie within 0.5 V of 14 V and within
                // 0.05 V of each other. A detector value of 14.20 with 10.02 V RMS (peak 14.17)
                // passes; with 10.00 V RMS (peak 14.14) the two are 0.06 apart and fail.
                const bool ok = std::fabs(a0 - kCheck4Peak) < kCheck4PeakTolerance &&
                                std::fabs(peak - kCheck4Peak) < kCheck4PeakTolerance &&
                                std::fabs(a0 - peak) < kCheck4AgreeTolerance;
                m_hwCheck.Group4Byte(2) = ok ? 1 : 0;
                m_nCountA = m_adc.GetDetector().GetWindowCount();
                m_hwCheck.EvaluateGroup4();
                ClearStepStack();
                PushStep(STEP_RESET, 0);
                break;
            }
            PushCurrentStep();
            break;
        default:
            break;
    }
}

// The start steps only lay out the stack; the work is done by the prepare, wait and range steps.
// All of them pass the guard with calibrator set, so a stop or an open interlock at any point also
// switches the calibrator output off.
void CInstrCore::DoRefSteps1() {
    if (!CheckGuard(true)) {
        return;
    }
    const int step = m_nStep.load();
    if (step >= STEP_REF1_RANGE0 && step < STEP_REF1_RANGE0 + 0x40 && (step & 0xF) == 0) {
        // A run that was cut short leaves this counter where it stood, and Ref1Range needs it at
        // zero to begin.
        m_nCountA = 0;
        // The range sits in the second hexadecimal digit: an offset of 0x20 gives range 2, which
        // runs as step 0x2001130.
        const int only = (step - STEP_REF1_RANGE0) >> 4;
        PushStep(STEP_RESET, 0);
        PushStep(kRef1Range0 + 0x10 * only, 0);
        m_adc.ClearVoltageRefTables(only);
        PushStep(kRef1Prepare, 0);
        return;
    }
    if (step == STEP_REF1_ALL) {
        m_nCountA = 0;
        PushStep(STEP_RESET, 0);
        // Pushed from 3 down to 0, so that range 0 ends up on top and the ranges run in ascending
        // order.
        for (int range = 3; range >= 0; --range) {
            PushStep(kRef1Range0 + 0x10 * range, 0);
            m_adc.ClearVoltageRefTables(range);
        }
        PushStep(kRef1Prepare, 0);
        return;
    }
    if (step == kRef1Prepare) {
        m_adc.Start(2);
        m_adc.SetFilterShifts(8, 8);
        m_adc.SetMux(true, 3, 2, true, 3, 2);
        PushStep(kRef1Wait, 0);
        return;
    }
    if (step == kRef1Wait) {
        // Once the converter is idle nothing is pushed, and the first range step below comes up.
        if (!m_adc.IsIdle()) {
            PushCurrentStep();
        }
        return;
    }
    if (step >= kRef1Range0 && step < kRef1Range0 + 0x40 && (step & 0xF) == 0) {
        Ref1Range((step - kRef1Range0) >> 4);
        return;
    }
    PushStep(step + 1, 0);
}

// Handles one pass of a range, counted by m_nCountA. The caller's bounds keep range within 0 to 3.
// Slot 0 is active from count 10 to 99, slot 1 to 124, slot 2 to 149 and slot 3 to 175.
void CInstrCore::Ref1Range(int range) {
    const int t = m_nCountA;
    if (t == 0) {
        m_adc.SetRefSlot(kRefNoPoint);
        m_adc.SelectVoltageChannel(true, range, true, range);
    }
    for (std::size_t point = 0; point < kRef1PointCycles.size(); ++point) {
        if (t == kRef1PointCycles[point]) {
            m_adc.SetRefSlot(static_cast<int>(point));
            m_cmdPort.WriteAscii(kRef1Commands.at(range)[point]);
        }
    }
    if (t > kRef1LastCycle) {
        // At count 176 the range is finished. The zero is what lets the next range on the stack
        // start from its beginning, as all ranges share this counter.
        m_nCountA = 0;
        m_cmdPort.WriteAscii(kCalibratorOff);
        return;
    }
    // No ratios are taken up to and including count 10, the pass in which the first voltage is
    // set.
    if (t > kRef1PointCycles[0]) {
        m_adc.UpdateRefRatios();
    }
    if (m_broadcast) {
        m_broadcast(WM_CORE_SEQ_STEP);
    }
    ++m_nCountA;
    PushCurrentStep();
}
