#include "instrument/core/RefSteps.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/base/Format.h"

namespace {

// Reference 1: per range, the calibrator's four direct voltages and the cycles (of the range's
// count) at which each is set; the range ends after the last cycle.
constexpr int kRef1Prepare = 0x2001000;
constexpr int kRef1Wait = 0x2001001;
constexpr int kRef1Range0 = 0x2001110;
constexpr std::array<int, 4> kRef1PointCycles{10, 100, 125, 150};
constexpr int kRef1LastCycle = 175;
constexpr int kRefNoPoint = 5;
constexpr std::array<std::array<const char*, 4>, 4> kRef1Commands{{
    {"F0R7M+100.0O1=\n", "F0R7M+50.0O1=\n", "F0R6M+10.0O1=\n", "F0R6M+5.0O1=\n"},
    {"F0R6M+10.0O1=\n", "F0R6M+5.0O1=\n", "F0R5M+1.0O1=\n", "F0R5M+0.5O1=\n"},
    {"F0R5M+1.0O1=\n", "F0R5M+0.5O1=\n", "F0R5M+0.1O1=\n", "F0R5M+0.05O1=\n"},
    {"F0R5M+0.05O1=\n", "F0R5M+0.025O1=\n", "F0R5M+0.005O1=\n", "F0R5M+0.0025O1=\n"},
}};

// Current ranges: a range's block of steps (0x10 apart) starts with its own code and sets the
// range up at code + 8; the points of all ranges share the steps from kRef2Points on.
constexpr int kRef2RangeSetup = 8;
constexpr int kRef2Points = 0x2002010;
constexpr int kRef2MasksA = 0x2002011;
constexpr int kRef2OnA = 0x2002014;
constexpr int kRef2SourceA = 0x2002015;
constexpr int kRef2WaitA = 0x2002016;
constexpr int kRef2MasksB = 0x2002018;
constexpr int kRef2OnB = 0x200201B;
constexpr int kRef2SourceB = 0x200201C;
constexpr int kRef2WaitB = 0x200201D;
// Cycles every point runs before its reading may count as stable.
constexpr int kRef2PointCycles = 50;
constexpr int kRefPoints = 4;
constexpr float kRef2Idle = 4.0f;
// A channel that drives no point absorbs, at the idle voltage either way.
constexpr ChannelSetpoints kRef2IdleChannel{
    .voltageV = kRef2Idle, .absorbV = kRef2Idle, .currentA = CMainSupply::ABSORB_ONLY_A};
// The output stages' margin over the voltage they are set to.
constexpr float kSupplyMarginV = 3.5f;
// Above this a point's current is shared by channels 0 and 1.
constexpr float kRef2SingleChannelAmps = 8.0f;

// Per current range: the voltage pairs on its load, the supply's voltage and current of each
// point, the terminals of the first path (bus 2 to bus 0, channel 2 measures) and of the second
// (bus 3 to bus 1, channel 3), and the voltage channel that sees the load (path 1: voltage 0,
// path 2: voltage 1). Ranges 0 and 1 drive a current into 0.1 and 1 ohm; ranges 2 and 3 put a
// voltage on 100 ohm and 1 kohm, the current limit above what flows. A point counts only with
// at least a tenth of the least current the range's load takes: without a load the quotient
// of two readings of nothing can be as steady as a real one.
struct Ref2Range {
    std::array<int, 4> m_anMux;  // a low, a high, b low, b high
    std::array<float, kRefPoints> m_afVolts;
    std::array<float, kRefPoints> m_afAmps;
    uint8_t m_nFirstMask;
    uint8_t m_nSecondMask;
    int m_nPath;
    float m_fLeastAmps;
};
constexpr std::array<Ref2Range, 4> kRef2Ranges{{
    {{3, 2, 4, 4}, {4.0f, 4.0f, 4.0f, 4.0f}, {16.0f, 8.0f, 1.6f, 0.8f}, 0x02, 0x01, 1, 0.08f},
    {{1, 0, 4, 4}, {4.0f, 4.0f, 4.0f, 4.0f}, {1.6f, 0.8f, 0.16f, 0.08f}, 0x08, 0x04, 1, 0.008f},
    {{4, 4, 3, 2}, {16.0f, 8.0f, 1.6f, 0.8f}, {0.3f, 0.3f, 0.3f, 0.3f}, 0x20, 0x10, 2, 0.0008f},
    {{4, 4, 1, 0}, {16.0f, 8.0f, 1.6f, 0.8f}, {0.2f, 0.2f, 0.2f, 0.2f}, 0x80, 0x40, 2, 0.00008f},
}};

// The main supply's calibration: each sequence drives two points per channel with fixed codes
// and takes what the instrument measures. The codes are the supply's nominal conversion of the
// points the plausibility checks expect, so a supply without error measures them exactly:
//  - voltage code a = V x 140.4257: 140 and 2808 are 1 V and 20 V (every channel);
//  - current code c = (I + 0.179372) x 790.7812 on channels 0 and 1: 537 and 4096 are 0.5 A
//    and 5.0 A; (I + 0.269058) x 527.18744 on channel 2: 405 and 5414 are 0.5 A and 10.0 A.
constexpr std::array<uint16_t, 2> kRef3VoltCodes{140, 2808};
constexpr std::array<std::array<uint16_t, 2>, CMainSupply::CHANNEL_COUNT> kRef3AmpCodes{
    {{537, 4096}, {537, 4096}, {405, 5414}}};
// A sequence's steps from its entry: wait for the engine, then per pass its first point and
// the settling of both points.
constexpr int kRef3Ready = 1;
constexpr int kRef3FirstPoint = 2;
constexpr int kRef3SettleLow = 3;
constexpr int kRef3SettleHigh = 4;
constexpr int kRef3SettleCycles = 10;
// The limits of the supply's channels and outputs while a point is driven.
constexpr float kRef3Limit = 5.0f;
constexpr float kRef3VoltsCurrent = 0.5f;
constexpr ChannelSetpoints kRef3IdleChannel{
    .voltageV = kRef3Limit, .absorbV = kRef3Limit, .currentA = CMainSupply::ABSORB_ONLY_A};
constexpr float kRef3Output = 25.0f;
// Channels 0 and 2 have separate paths in source mode 0 (channel 0 over bus 2 to line A,
// channel 2 over bus 3 to line B) and are calibrated together; channel 1 shares bus 3 with
// channel 2 there, so it has a pass of its own in mode 1 on channel 0's path.
struct Ref3Pass {
    int m_nMode;
    std::array<bool, CMainSupply::CHANNEL_COUNT> m_abDriven;
};
constexpr std::array<Ref3Pass, 2> kRef3Passes{
    {{0, {true, false, true}}, {1, {false, true, false}}}};

// Alternating voltage: the cycles of the single step, and the calibrator's RMS per peak volt.
constexpr int kRef4SelectCycle = 5;
constexpr int kRef4CommandCycle = 100;
constexpr int kRef4MeasureCycle = 125;
constexpr int kRef4OffCycle = 126;
constexpr float kPeakToRms = 0.70710677f;

}  // namespace

void CRefSteps::DoRefSteps1() {
    const int step = Step();
    if (step >= STEP_REF1_RANGE0 && step < STEP_REF1_RANGE0 + 0x40 && (step & 0xF) == 0) {
        m_nCountA = 0;
        const int only = (step - STEP_REF1_RANGE0) >> 4;
        m_core.PushStep(STEP_RESET, 0);
        m_core.PushStep(kRef1Range0 + 0x10 * only, 0);
        m_adc.ClearVoltageRefTables(only);
        m_core.PushStep(kRef1Prepare, 0);
        return;
    }
    if (step == STEP_REF1_ALL) {
        m_nCountA = 0;
        m_core.PushStep(STEP_RESET, 0);
        for (int range = 3; range >= 0; --range) {
            m_core.PushStep(kRef1Range0 + 0x10 * range, 0);
            m_adc.ClearVoltageRefTables(range);
        }
        m_core.PushStep(kRef1Prepare, 0);
        return;
    }
    if (step == kRef1Prepare) {
        m_adc.Start(CAdcEngine::kCmdAcquire);
        m_adc.SetFilterShifts(8, 8);
        m_adc.SetMux({.m_nAHigh = 2, .m_nALow = 3, .m_nBHigh = 2, .m_nBLow = 3});
        m_core.PushStep(kRef1Wait, 0);
        return;
    }
    if (step == kRef1Wait) {
        if (!m_adc.IsIdle()) {
            m_core.PushCurrentStep();
        }
        return;
    }
    if (step >= kRef1Range0 && step < kRef1Range0 + 0x40 && (step & 0xF) == 0) {
        Ref1Range((step - kRef1Range0) >> 4);
        return;
    }
    m_core.PushStep(step + 1, 0);
}

void CRefSteps::Ref1Range(int range) {
    const int t = m_nCountA;
    if (t == 0) {
        m_adc.SetRefSlot(kRefNoPoint);
        m_adc.SelectVoltageChannel(range, range);
    }
    for (std::size_t point = 0; point < kRef1PointCycles.size(); ++point) {
        if (t == kRef1PointCycles[point]) {
            m_adc.SetRefSlot(static_cast<int>(point));
            m_core.GetCmdPort().WriteAscii(kRef1Commands.at(range)[point]);
        }
    }
    if (t > kRef1LastCycle) {
        m_nCountA = 0;
        m_core.GetCmdPort().WriteAscii(CCoreContext::CALIBRATOR_OFF);
        return;
    }
    if (t > kRef1PointCycles[0]) {
        m_adc.UpdateRefRatios();
    }
    m_core.Announce(InstrEvent::CoreSequenceStep);
    ++m_nCountA;
    m_core.PushCurrentStep();
}

void CRefSteps::DoRefSteps2() {
    const int step = Step();
    const int range = m_adc.GetRefRange();
    CSwitchBoard& board = m_source.GetSwitchBoard();
    CMainSupply& supply = m_source.GetMainSupply();
    if (step == STEP_REF2_ALL) {
        for (int k = 3; k >= 0; --k) {
            m_core.PushStep(STEP_REF2_RANGE0 + 0x10 * k, 0);
        }
        return;
    }
    if (step >= STEP_REF2_RANGE0 && step < STEP_REF2_RANGE0 + 0x40) {
        const int k = (step - STEP_REF2_RANGE0) >> 4;
        const int code = (step - STEP_REF2_RANGE0) & 0xF;
        if (code == 0) {
            m_adc.Start(CAdcEngine::kCmdAcquire);
            m_adc.SelectCurrentChannel(k, k);
            m_adc.SetRefRange(k);
            m_adc.ClearChannelRefTables(k);
            if (!m_source.Select(1, 0)) {
                Log(L"Reference: Source Select Refused");
            }
            board.SetLineA(k);
            board.SetLineB(k);
            m_core.SetGroupMasks({0, 0, 0, 0, 0});
            board.Write(1, 1, 1);
            m_core.PushStep(STEP_RESET, 0);
        } else if (code == kRef2RangeSetup) {
            Ref2Setup(k);
            m_core.PushStep(kRef2Points, 0);
            return;
        }
        m_core.PushStep(step + 1, 0);
        return;
    }
    const Ref2Range& r = kRef2Ranges.at(range);
    switch (step) {
        case kRef2Points:
            if (!m_source.Select(1, 0)) {
                Log(L"Reference: Source Select Refused");
            }
            m_adc.SetMeasMode(r.m_nPath == 1 ? CAdcEngine::kModeFirstVoltageBoth
                                             : CAdcEngine::kModeSecondVoltageBoth);
            supply.SetOutputs(
                {.mode = StageMode::Apart,
                 .out1 = {.voltageV = r.m_afVolts[0], .smallCurrent = 1, .marginV = kSupplyMarginV},
                 .out2 = {
                     .voltageV = r.m_afVolts[0], .smallCurrent = 1, .marginV = kSupplyMarginV}});
            supply.Apply(EnabledOutputs::None);
            m_nCountA = 0;
            break;
        case kRef2MasksA:
            if (!m_adc.IsIdle()) {
                m_core.PushCurrentStep();
                return;
            }
            m_core.SetGroupMasks({r.m_nFirstMask, 0, r.m_nSecondMask, 0, 0});
            board.Write(1, 1, 1);
            break;
        case kRef2OnA:
            supply.Apply(EnabledOutputs::First);
            break;
        case kRef2SourceA:
            Ref2PointSource(1);
            break;
        case kRef2WaitA:
            Ref2PointWait(1);
            return;
        case kRef2MasksB:
            m_core.SetGroupMasks({0, r.m_nFirstMask, 0, r.m_nFirstMask, r.m_nSecondMask});
            board.Write(1, 1, 1);
            break;
        case kRef2OnB:
            supply.Apply(EnabledOutputs::Second);
            break;
        case kRef2SourceB:
            Ref2PointSource(2);
            break;
        case kRef2WaitB:
            Ref2PointWait(2);
            return;
        default:
            break;
    }
    m_core.PushStep(step + 1, 0);
}

void CRefSteps::Ref2Setup(int range) {
    const Ref2Range& r = kRef2Ranges.at(range);
    m_adc.RequestCommand214();
    m_adc.SetFilterShifts(12, 12);
    m_adc.SetTolerance(0.0001f, CAdcEngine::StableFlags::On);
    m_adc.SetHold(CAdcEngine::Ranging::Follow);
    m_adc.SetMux({.m_nAHigh = r.m_anMux[1],
                  .m_nALow = r.m_anMux[0],
                  .m_nBHigh = r.m_anMux[3],
                  .m_nBLow = r.m_anMux[2]});
    m_adc.SetRefVoltageSelector(r.m_nPath);
    m_adc.SetRefSlot(0);
}

void CRefSteps::Ref2PointSource(int path) {
    const Ref2Range& r = kRef2Ranges.at(m_adc.GetRefRange());
    const int point = m_adc.GetRefSlot();
    const float volts = r.m_afVolts.at(point);
    const float amps = r.m_afAmps.at(point);
    CMainSupply& supply = m_source.GetMainSupply();
    if (path == 1) {
        if (amps > kRef2SingleChannelAmps) {
            supply.SetChannel(0,
                              {.voltageV = volts, .absorbV = kRef2Idle, .currentA = amps / 2.0f});
            supply.SetChannel(1,
                              {.voltageV = volts, .absorbV = kRef2Idle, .currentA = amps / 2.0f});
        } else {
            supply.SetChannel(0, {.voltageV = volts, .absorbV = kRef2Idle, .currentA = amps});
            supply.SetChannel(1, {.voltageV = volts, .absorbV = kRef2Idle, .currentA = 0.0f});
        }
        supply.SetChannel(2, kRef2IdleChannel);
    } else {
        supply.SetChannel(0, kRef2IdleChannel);
        supply.SetChannel(1, kRef2IdleChannel);
        supply.SetChannel(2, {.voltageV = volts, .absorbV = kRef2Idle, .currentA = amps});
    }
    supply.StopGenerator();
    supply.SendChannelTable();
    m_nCountA = 0;
    m_nCountC = 0;
    m_adc.ClearHistory();
}

void CRefSteps::Ref2PointWait(int path) {
    m_adc.UpdateChannelRatios(path);
    m_core.Announce(InstrEvent::CoreSequenceStep);
    if (m_nCountA < kRef2PointCycles) {
        ++m_nCountA;
        m_core.PushCurrentStep();
        return;
    }
    const Ref2Range& r = kRef2Ranges.at(m_adc.GetRefRange());
    // Records 4 and 5: the currents of lines A and B.
    const float amps = m_adc.GetRecord(3 + path).Get10ms();
    if (!m_adc.IsStable(path - 1) || !(amps >= r.m_fLeastAmps)) {
        // Without a load, or with a load that does not settle, the point would wait for ever
        // with the supply on.
        if (++m_nCountC > REF2_STABLE_WAIT_CYCLES) {
            Log(plat::Sprintf(L"Reference: Range %i Point %i Not Settled", m_adc.GetRefRange(),
                              m_adc.GetRefSlot()));
            Ref2ChannelsIdle(true);
            m_core.RaiseError(ERR_CURRENT_LOW);
            m_core.ClearStepStack();
            m_core.PushStep(STEP_RESET, 0);
            return;
        }
        m_core.PushCurrentStep();
        return;
    }
    m_nCountA = 0;
    const int next = m_adc.GetRefSlot() + 1;
    if (next < kRefPoints) {
        m_adc.SetRefSlot(next);
        m_core.PushStep(path == 1 ? kRef2SourceA : kRef2SourceB, 0);
        return;
    }
    m_adc.SetRefSlot(0);
    Ref2ChannelsIdle(path == 2);
    if (path == 1) {
        m_core.PushStep(kRef2MasksB, 0);
    }
}

void CRefSteps::Ref2ChannelsIdle(bool off) {
    CMainSupply& supply = m_source.GetMainSupply();
    for (int ch = 0; ch < CMainSupply::CHANNEL_COUNT; ++ch) {
        supply.SetChannel(ch, kRef2IdleChannel);
    }
    supply.SendChannelTable();
    if (off) {
        supply.Apply(EnabledOutputs::None);
    }
}

void CRefSteps::DoRefSteps3() {
    const int step = Step();
    const bool voltage = step >= STEP_REF3_VOLTAGE;
    const int entry = voltage ? STEP_REF3_VOLTAGE : STEP_REF3_CURRENT;
    switch (step - entry) {
        case 0:
            Ref3Start(voltage);
            break;
        case kRef3Ready:
            if (!m_adc.IsIdle()) {
                m_core.PushCurrentStep();
                return;
            }
            m_source.GetSwitchBoard().Write(1, 1, 1);
            break;
        case kRef3FirstPoint:
            Ref3Drive(voltage, 0);
            break;
        case kRef3SettleLow:
        case kRef3SettleHigh: {
            if (++m_nCountA < kRef3SettleCycles) {
                m_core.PushCurrentStep();
                return;
            }
            const int point = step - entry - kRef3SettleLow;
            Ref3Take(voltage, point);
            if (point == 0) {
                Ref3Drive(voltage, 1);
                break;
            }
            if (++m_nCountC < static_cast<int>(kRef3Passes.size())) {
                m_core.PushStep(entry + kRef3FirstPoint, 0);
                return;
            }
            CMainSupply& supply = m_source.GetMainSupply();
            for (int ch = 0; ch < CMainSupply::CHANNEL_COUNT; ++ch) {
                supply.SetChannel(ch, kRef3IdleChannel);
            }
            supply.SendChannelTable();
            supply.Apply(EnabledOutputs::None);
            if (voltage) {
                supply.CheckGain2();
                m_core.PushStep(STEP_RESET, 0);
            } else {
                supply.CheckGain1();
                m_core.PushStep(STEP_REF3_VOLTAGE, 0);
            }
            return;
        }
        default:
            break;
    }
    m_core.PushStep(step + 1, 0);
}

void CRefSteps::Ref3Start(bool voltage) {
    m_core.SetStatus(STATUS_INITIALIZING);
    m_nCountA = 0;
    m_nCountC = 0;
    CMainSupply& supply = m_source.GetMainSupply();
    supply.ClearChecks(voltage ? CMainSupply::Check::Voltage : CMainSupply::Check::Current);
    m_safety.ResetAlerts();
    m_core.ClearErrorBits();
    m_adc.Start(CAdcEngine::kCmdAcquire);
    m_adc.SelectCurrentChannel(0, 0);
    m_adc.RequestCommand214();
    m_adc.SelectVoltageChannel(0, 0);
    if (voltage) {
        m_adc.SetMux({.m_nAHigh = 2, .m_nALow = 3, .m_nBHigh = 2, .m_nBLow = 3});
    } else {
        m_adc.ApplyStoredMux();
    }
    m_adc.SetFilterShifts(6, 6);
    if (!m_source.Select(0, 0)) {
        Log(L"Reference: Source Select Refused");
    }
    Ref3Masks(voltage);
    if (voltage) {
        m_adc.SetFluxDirection(CAdcEngine::FluxDirection::Forward);
        m_adc.EnableVoltageOutputs(CAdcEngine::VoltageOutput::On, CAdcEngine::VoltageOutput::On);
        m_source.SetRegulation(CSourceCtrl::Regulation::Off);
    }
}

void CRefSteps::Ref3Masks(bool voltage) {
    CSwitchBoard& board = m_source.GetSwitchBoard();
    board.SetLineA(0);
    board.SetLineB(0);
    if (voltage) {
        // Buses 2 and 0 on H1 and H0, buses 3 and 1 on X1 and X0: each voltage channel sees
        // one supply channel on open terminals.
        m_core.SetGroupMasks({0x02, 0, 0x01, 0x20, 0x10});
    } else {
        // Every HV terminal joins buses 2 and 0, every LV terminal buses 3 and 1: each line's
        // shunt carries one channel's current through a short.
        m_core.SetGroupMasks({0x0F, 0, 0x0F, 0xF0, 0xF0});
    }
}

void CRefSteps::Ref3Drive(bool voltage, int point) {
    const Ref3Pass& pass = kRef3Passes.at(m_nCountC);
    CMainSupply& supply = m_source.GetMainSupply();
    if (point == 0) {
        supply.Apply(EnabledOutputs::None);
        // A selection opens the group relays: the sequence's terminals are set again.
        if (!m_source.Select(pass.m_nMode, 0)) {
            Log(L"Reference: Source Select Refused");
        }
        Ref3Masks(voltage);
        m_source.GetSwitchBoard().Write(1, 1, 1);
    }
    for (int ch = 0; ch < CMainSupply::CHANNEL_COUNT; ++ch) {
        if (!pass.m_abDriven.at(ch)) {
            supply.SetChannel(ch, kRef3IdleChannel);
        } else if (voltage) {
            supply.SetChannel(
                ch, {.voltageV = kRef3Limit, .absorbV = kRef3Limit, .currentA = kRef3VoltsCurrent});
            supply.SetRawVoltageCode(ch, kRef3VoltCodes.at(point));
        } else {
            supply.SetChannel(ch,
                              {.voltageV = kRef3Limit, .absorbV = kRef3Limit, .currentA = 0.0f});
            supply.SetRawCurrentCode(ch, kRef3AmpCodes.at(ch).at(point));
        }
    }
    supply.SendChannelTable();
    if (point == 0) {
        supply.SetOutputs({.mode = StageMode::Apart,
                           .out1 = {.voltageV = kRef3Output, .marginV = kSupplyMarginV},
                           .out2 = {.voltageV = kRef3Output, .marginV = kSupplyMarginV}});
        supply.Apply(EnabledOutputs::Both);
    }
    m_nCountA = 0;
}

void CRefSteps::Ref3Take(bool voltage, int point) {
    const Ref3Pass& pass = kRef3Passes.at(m_nCountC);
    CMainSupply& supply = m_source.GetMainSupply();
    for (int ch = 0; ch < CMainSupply::CHANNEL_COUNT; ++ch) {
        if (!pass.m_abDriven.at(ch)) {
            continue;
        }
        // Channel 2 is on the second path (line B, voltage 1); 0 and 1 on the first.
        const bool second = ch == 2;
        float value = 0.0f;
        if (voltage) {
            value = m_adc.GetRecord(second ? 1 : 0).Get10ms();
        } else {
            value = second ? m_adc.GetCurrentB() : m_adc.GetCurrentA();
        }
        supply.RecordCheckReading(
            voltage ? CMainSupply::Check::Voltage : CMainSupply::Check::Current, ch, point, value);
    }
}

void CRefSteps::DoRefSteps4() {
    const int step = Step();
    if (step != STEP_REF4) {
        m_core.PushStep(step + 1, 0);
        return;
    }
    const int point = m_adc.GetRefSlot();
    const int range = m_adc.GetRefRange();
    switch (Cycle()) {
        case 0:
            m_adc.Start(CAdcEngine::kCmdAcquire);
            m_adc.SetFilterShifts(10, 10);
            m_adc.SetMux({.m_nAHigh = 2, .m_nALow = 3, .m_nBHigh = 2, .m_nBLow = 3});
            m_adc.SetRefSlot(0);
            m_adc.SetRefRange(0);
            break;
        case kRef4SelectCycle:
            m_adc.SelectVoltageChannel(range, range);
            break;
        case kRef4CommandCycle: {
            const float rms = CAdcEngine::GetAcNominalPeak(point, range) * kPeakToRms;
            std::array<char, 30> text{};
            std::snprintf(text.data(), text.size(), "F1H55R0M%.6EO1=\n", static_cast<double>(rms));
            m_core.GetCmdPort().WriteAscii(text.data());
            break;
        }
        case kRef4MeasureCycle:
            m_adc.EvaluatePeriodic(2);
            m_adc.StoreAcPeaks();
            if (point < CAdcEngine::kAcPoints - 1) {
                m_adc.SetRefSlot(point + 1);
                m_core.SetCycle(kRef4CommandCycle - 1);
            } else if (range < ADC_MEAS_RANGES - 1) {
                m_adc.SetRefSlot(0);
                m_adc.SetRefRange(range + 1);
                m_core.SetCycle(kRef4SelectCycle - 1);
            }
            break;
        case kRef4OffCycle:
            m_core.GetCmdPort().WriteAscii(CCoreContext::CALIBRATOR_OFF);
            m_core.PushStep(STEP_RESET, 0);
            return;
        default:
            break;
    }
    m_core.PushCurrentStep();
}
