#include "instrument/core/RatioSteps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/base/Format.h"

namespace {

constexpr float kSampleRate = 7519.53125f;
// The supply's offset at the bridge may not exceed this before the feed is raised.
// The offset is read from the 10 ms value once the converters have taken this many samples
// after the source started (a full FIFO of 510 older rows, and the filter's settling), or after
// the cycle bound with what there is. In a run that keeps up they come long before cycle 6.
constexpr int kOffsetCycle = 6;
// The LV peak that makes a polarity check possible.
constexpr float kMinPolarityPeak = 0.25f;
// The ramp stops at this mean absolute current per RMS ampere of test current.
constexpr float kMeanAbsPerRms = 0.900316f;
// The polarity check scales its amplitude by the ratio of two LV readings; a reading below the
// floor is no reading, and the factor stays within these bounds, so that a lost lead cannot
// drive the full supply voltage onto the LV side.
constexpr float kPolarityReadingFloor = 0.01f;
constexpr float kPolarityMinFactor = 0.5f;
constexpr float kPolarityMaxFactor = 2.0f;
// The switch-off ends only once the current through the bridge has stopped falling: the
// magnetising inductance of a large HV winding is thousands of henries, so that the last
// milliamperes, absorbed at 10 V, take a second to go, and a relay that moves while they flow
// cuts them into the input clamps. The reading is taken as still once no new low lies this far
// below the last for the given cycles: briefly below 3 mA, longer below 10 mA, where a reading
// whose zero has drifted stays.
constexpr float kDischargeAbsorbV = 10.0f;
constexpr float kDischargedAmps = 0.003f;
constexpr float kNearlyDischargedAmps = 0.01f;
constexpr float kStillFallingAmps = 1e-5f;
constexpr int kDischargedTicks = 5;
constexpr int kNearlyDischargedTicks = 20;
// The channels absorb at this voltage while the bridge is prepared and fed.
constexpr float kBridgeAbsorbV = 5.0f;
// The ratio family ends a run through the reset step, after the feed is ramped down.
constexpr int kRatioEnd = CCoreCodes::STEP_RESET;
constexpr int kRampDown = CCoreCodes::STEP_RATIO_RAMP_DOWN;
// Whether a sine of RMS value `rms` peaks where the channel resolves it.
bool IsResolved(float rms, const CAdcChannel& channel) {
    return std::numbers::sqrt2_v<float> * rms >= channel.ResolutionFloor();
}

}  // namespace

void CRatioSteps::SetRatioRun(const RatioSeqs* seqs, int seqCount) {
    m_nSeqCount.store(std::clamp(seqCount, 0, RATIO_SEQS));
    m_pRatioSeq.store(seqs);
    // Until the family takes the start, a reader would otherwise still find the last run's.
    m_handover.Publish(RatioResults{});
}

float CRatioSteps::PolarityCheckAmplitude(float amplitude, float reference, float reading) {
    if (!(reading >= kPolarityReadingFloor)) {
        return amplitude;
    }
    return amplitude * std::clamp(reference / reading, kPolarityMinFactor, kPolarityMaxFactor);
}

void CRatioSteps::DoRatioSteps() {
    using S = CRatioSteps;
    // A stop ramps the feed down before the reset step ends the run.
    static constexpr auto kRows = std::to_array<StepRow<S>>({
        {STEP_START_RATIO, STATUS_KEEP, OnStop::Ignore, 0, &S::StartRatio},
        {STEP_RATIO_NEXT_SEQ, STATUS_KEEP, OnStop::Ignore, 0, &S::RatioNextSeq},
        {STEP_RATIO_NEXT_STEP, STATUS_KEEP, OnStop::Ignore, 0, &S::RatioNextStep},
        {STEP_RATIO_NEXT_QUAD, STATUS_MEASURING, OnStop::Unwind, kRampDown, &S::RatioNextQuad},
        {STEP_RATIO_INIT, STATUS_INITIALIZING, OnStop::Unwind, 0, &S::RatioInit},
        {STEP_RATIO_ENERGISE, STATUS_CHARGING, OnStop::Unwind, kRampDown, &S::RatioEnergise},
        {STEP_RATIO_POL_ENERGISE, STATUS_CHARGING, OnStop::Unwind, kRampDown,
         &S::RatioPolarityEnergise},
        {STEP_RATIO_MEASURE, STATUS_MEASURING, OnStop::Unwind, kRampDown, &S::RatioMeasure},
        {STEP_RATIO_POL_MEASURE, STATUS_MEASURING, OnStop::Unwind, kRampDown,
         &S::RatioPolarityMeasure},
        {STEP_RATIO_RAMP_DOWN, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::RatioRampDown},
        {STEP_RATIO_SWITCH_OFF, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::RatioSwitchOff},
    });
    RunRows(*this, kRows, kRatioEnd, OtherSteps::Next);
}

void CRatioSteps::StartRatio() {
    m_aWork = RatioResults{};
    m_nRatioSeqIndex.store(-1);
    m_core.PushStep(STEP_RESET, 0);
    m_core.PushStep(STEP_RATIO_NEXT_SEQ, 1);
}

void CRatioSteps::RatioNextSeq() {
    const RatioSeqs* seqs = m_pRatioSeq.load();
    // The index counts up before the test, so that a finished run leaves it at the count.
    const int index = m_nRatioSeqIndex.load() + 1;
    m_nRatioSeqIndex.store(index);
    if (seqs == nullptr || index >= m_nSeqCount.load()) {
        return;
    }
    m_pRatioCurSeq = &(*seqs)[index];
    m_pSeqResult = &m_aWork[index];
    const RatioSeq& seq = *m_pRatioCurSeq;
    const RatioSetup setup{.voltageV = seq.fVoltage,
                           .currentA = seq.fCurrent,
                           .frequencyHz = seq.fFrequency,
                           .floating = seq.bSourceFloating != 0 ? RatioSetup::Floating::Yes
                                                                : RatioSetup::Floating::No};
    if (m_source.SetupRatio(setup) == CSourceCtrl::SETUP_REFUSED) {
        // Nothing is energised between two sequences: the run ends through the reset step.
        Log(plat::Sprintf(L"Ratio Sequence %i Refused", index));
        return;
    }
    m_bRatioAutoRecord = seq.bAutoRecord != 0;
    m_nRatioStepIndex.store(-1);
    m_core.PushStep(STEP_RATIO_NEXT_SEQ, 1);
    m_core.PushStep(STEP_RATIO_NEXT_STEP, 1);
}

void CRatioSteps::RatioNextStep() {
    const RatioSeq& seq = *m_pRatioCurSeq;
    const int index = m_nRatioStepIndex.load() + 1;
    // The steps before this one are complete. They are handed over before the counter says so,
    // so that a reader who reads the counter first finds at least the steps it counts.
    m_handover.Publish(m_aWork);
    m_nRatioStepIndex.store(index);
    if (index >= std::min<int>(seq.nStepCount, RATIO_STEPS)) {
        return;
    }
    m_pRatioCurStep = &seq.aStep[index];
    m_pStepResult = &(*m_pSeqResult)[index];
    m_nRatioQuadIndex.store(-1);
    m_core.PushStep(STEP_RATIO_NEXT_STEP, 1);
    m_core.PushStep(STEP_RATIO_NEXT_QUAD, 1);
    m_core.PushStep(STEP_RATIO_ENERGISE, 0);
    if (index == 0 && m_nRatioSeqIndex.load() == 0) {
        m_core.PushStep(STEP_RATIO_INIT, 0);
    }
}

void CRatioSteps::RatioNextQuad() {
    const RatioStep& step = *m_pRatioCurStep;
    const int count = std::min<int>(step.nQuadCount, static_cast<int>(step.aQuad.size()));
    const int index = m_nRatioQuadIndex.load() + 1;
    m_nRatioQuadIndex.store(index);
    if (index < count) {
        m_pChannelResult = &m_pStepResult->aCh[index];
        m_pRatioCurQuad = &step.aQuad[index];
        m_core.PushStep(STEP_RATIO_NEXT_QUAD, 1);
        m_core.PushStep(STEP_RATIO_MEASURE, 0);
        return;
    }
    if (!RatioStepExcited(count)) {
        return;
    }
    // The feed is ramped down and switched off before the polarity check feeds the LV side.
    if (count == 1 && m_pRatioCurSeq->bInverted != 0 && m_pStepResult->aCh[0].Phase == 1) {
        m_core.PushStep(STEP_RATIO_RAMP_DOWN, 0);
        m_core.PushStep(STEP_RATIO_POL_MEASURE, 0);
        m_core.PushStep(STEP_RATIO_POL_ENERGISE, 0);
    }
    m_core.PushStep(STEP_RATIO_RAMP_DOWN, 0);
}

void CRatioSteps::RatioInit() {
    if (Cycle() == 0) {
        const SourceRequest& r = m_source.GetRequest();
        CSwitchBoard& board = m_source.GetSwitchBoard();
        m_nCountA = 0;
        m_safety.ResetAlerts();
        m_core.ClearErrorBits();
        m_adc.SetEvaluationMode(CAdcEngine::PeakCheck::Off, 1.25f, 1.25f);
        m_adc.DisableSignalDetector();
        m_adc.Start(CAdcEngine::kCmdAcquire);
        m_adc.SelectCurrentChannel(r.m_nCurrentRange, r.m_nCurrentRange2);
        m_adc.SelectVoltageChannel(r.m_nVoltageRange, 0);
        m_adc.SetFilterShifts(6, 6);
        if (!m_source.Select(r.m_nSourceSelect, 0)) {
            Log(L"Ratio: Source Select Refused");
        }
        board.SetLineA(r.m_nCurrentRange);
        board.SetLineB(r.m_nCurrentRange2);
        board.Write(1, 0, 0);
        m_adc.SetFluxDirection(CAdcEngine::FluxDirection::Forward);
        m_source.DisarmTrip();
        m_source.ClearFlags();
        m_core.SetAllChannels({.absorbV = kBridgeAbsorbV, .currentA = CMainSupply::ABSORB_ONLY_A});
    } else if (Cycle() == 2) {
        m_adc.RequestCommand214();
    }
    if (Cycle() < 3 || !m_adc.IsIdle()) {
        m_core.PushCurrentStep();
    }
}

void CRatioSteps::RatioStartSource(float u1, float u2) {
    m_offset.Start(m_adc.GetSamplesTaken(), Cycle());
    m_nOffsetCycle = -1;
    const SourceRequest& r = m_source.GetRequest();
    CMainSupply& supply = m_source.GetMainSupply();
    supply.SetChannel(0,
                      {.voltageV = u1, .absorbV = kBridgeAbsorbV, .currentA = r.m_fQuarterCurrent});
    supply.SetChannel(1, {.absorbV = kBridgeAbsorbV, .currentA = CMainSupply::ABSORB_ONLY_A});
    supply.SetChannel(2, {.voltageV = u2, .absorbV = kBridgeAbsorbV, .currentA = r.m_fHalfCurrent});
    m_source.StopLoops(Loop::Amplitude);
    supply.SetFrequency({.frequencyHz = r.m_fFrequency});
    supply.SendChannelTable();
    if (!m_adc.SetAveraging(supply.GetActualFrequency(), kSampleRate, 1)) {
        Log(L"Ratio: Averaging Refused");
    }
    m_adc.SetFilterShifts(6, 6);
    m_adc.ClearPeaks();
    m_adc.SetEvaluationMode(CAdcEngine::PeakCheck::On, 1.25f, 1.25f);
}

void CRatioSteps::RatioFailReading() {
    m_core.RaiseError(ERR_ADC_INIT);
    m_core.Unwind(kRatioEnd, kRampDown);
}

bool CRatioSteps::RatioStepExcited(int count) {
    float current = 0.0f;
    float induced = 0.0f;
    for (int q = 0; q < count; ++q) {
        const RatioChannel& channel = m_pStepResult->aCh[static_cast<size_t>(q)];
        current = std::max(current, channel.CuD);
        induced = std::max(induced, channel.VRawX);
    }
    // The readings are those of records 5 (CuD) and 1 (VRawX).
    const auto resolved = [this](float rms, int record) {
        return IsResolved(rms, m_adc.GetChannel(m_adc.GetRecord(record).GetChannelIndex()));
    };
    if (resolved(current, 5) &&
        (m_pRatioCurSeq->secondSide == SecondSide::Shorted || resolved(induced, 1))) {
        return true;
    }
    Log(plat::Sprintf(L"Ratio: Current is too low in Step %i: %.6f A, %.6f V",
                      m_nRatioStepIndex.load(), static_cast<double>(current),
                      static_cast<double>(induced)));
    m_core.RaiseError(ERR_CURRENT_LOW);
    m_core.Unwind(kRatioEnd, kRampDown);
    return false;
}

bool CRatioSteps::RatioStartDetector() {
    if (m_adc.SetSignalFrequency(m_source.GetMainSupply().GetActualFrequency(), kSampleRate,
                                 m_pRatioCurSeq->fStepSize)) {
        return true;
    }
    Log(L"Ratio: Detector Refused");
    RatioFailReading();
    return false;
}

bool CRatioSteps::RatioHasReading() {
    if (!m_adc.IsDetReadingEmpty()) {
        return true;
    }
    Log(plat::Sprintf(L"Ratio: No Reading in Step %i", m_nRatioStepIndex.load()));
    RatioFailReading();
    return false;
}

CRatioSteps::Offset CRatioSteps::RatioCompensateOffset(int record, float limit) {
    if (!m_offset.IsReady(m_adc.GetSamplesTaken(), Cycle())) {
        m_core.PushCurrentStep();
        return Offset::Waiting;
    }
    const float offset = m_adc.GetRecord(record).Get10ms();
    if (!CSupplyOffset::IsCorrectable(offset)) {
        Log(plat::Sprintf(L"Ratio: Supply Offset %.3f V", static_cast<double>(offset)));
        m_core.SetErrorBits(ERR_AC_OFFSET);
        m_core.Unwind(kRatioEnd, kRampDown);
        return Offset::Refused;
    }
    m_source.StartRamp(limit - CSupplyOffset::kMaxVolts, limit + CSupplyOffset::kMaxVolts);
    m_source.GetMainSupply().SetChannel(0, {.voltageV = limit + offset,
                                            .absorbV = kBridgeAbsorbV,
                                            .currentA = m_source.GetRequest().m_fQuarterCurrent});
    m_nOffsetCycle = Cycle();
    return Offset::Taken;
}

void CRatioSteps::RatioEnergise() {
    const RatioInjection& inj = m_pRatioCurStep->inj;
    const SourceRequest& r = m_source.GetRequest();
    CMainSupply& supply = m_source.GetMainSupply();
    CSwitchBoard& board = m_source.GetSwitchBoard();
    if (Cycle() == 0) {
        uint8_t group2 = inj.nHvB | inj.nHvThird;
        if (m_pRatioCurSeq->bSpare != 0) {
            group2 |= inj.nLvB | inj.nLvPad2;
        }
        const auto hvA = static_cast<uint8_t>(inj.nHvA | inj.nHvPad);
        m_core.SetGroupMasks({group2, hvA, 0, hvA, 0});
        board.Write(0, 1, 1);
        m_nMinusMask = group2;
        m_nControlB = 1;
        m_adc.SelectVoltageChannel(r.m_nVoltageRange, 0);
        m_adc.ConfigureRanges({.configA = {inj.nHvA, inj.nHvB, inj.nLvA, inj.nLvB}});
        m_adc.ApplyStoredMux();
    } else if (Cycle() == 3) {
        supply.SetOutputs(
            {.mode = r.m_nOutputMode,
             .out1 = {.voltageV = r.m_fAppliedVoltage, .smallCurrent = r.m_nOutput1Opt},
             .out2 = {.voltageV = r.m_fOut2VoltageSet, .smallCurrent = r.m_nOutput2Opt}});
        supply.Apply(EnabledOutputs::Both);
    } else if (Cycle() == 4) {
        RatioStartSource(r.m_fVoltageLimitP, r.m_fOut2VoltageP);
    } else if (Cycle() >= kOffsetCycle && m_nOffsetCycle < 0) {
        if (RatioCompensateOffset(0, r.m_fVoltageLimitP) != Offset::Taken) {
            return;
        }
        supply.SendChannelTable();
        m_source.SetBounds(Setpoint::B01, 0.1f, r.m_fAmplitude);
        m_source.SetSteps(Setpoint::B01, 0.0f);
        m_source.SetCeiling(Setpoint::C2, kMeanAbsPerRms * r.m_fTestCurrent);
        m_source.StartLoops(Loop::Amplitude | Loop::AmplitudeRamp);
        m_source.SetRegulation(CSourceCtrl::Regulation::On);
    }
    if (m_nOffsetCycle >= 0 && Cycle() > m_nOffsetCycle &&
        (supply.GetAmplitude() == r.m_fAmplitude ||
         !Has(m_source.GetLoops(), Loop::AmplitudeRamp))) {
        m_source.StopLoops(Loop::Amplitude | Loop::AmplitudeRamp);
        m_source.SetRegulation(CSourceCtrl::Regulation::Off);
        return;
    }
    m_core.PushCurrentStep();
}

void CRatioSteps::RatioMeasure() {
    const RatioSeq& seq = *m_pRatioCurSeq;
    const RatioQuad& quad = *m_pRatioCurQuad;
    RatioChannel& result = *m_pChannelResult;
    if (Cycle() == 0) {
        m_nCountA = 0;
        m_adc.ConfigureRanges({.configA = {quad.nHvA, quad.nHvB, quad.nLvA, quad.nLvB}});
        m_adc.ApplyStoredMux();
    } else if (Cycle() == 1) {
        m_adc.SetFilterShifts(10, 10);
    } else if (Cycle() == 3) {
        m_adc.AutoRange(1);
        int range = m_adc.GetProposedRange(1);
        if (range == 1) {
            range = 0;
        }
        m_adc.SelectVoltageChannel(m_source.GetRequest().m_nVoltageRange, range);
    }
    if (Cycle() == seq.nRampSteps) {
        if (!RatioStartDetector()) {
            return;
        }
    } else if (Cycle() > seq.nRampSteps) {
        const int windows = m_adc.GetDetector().GetWindowCount();
        if (m_nCountA < windows) {
            m_adc.EvaluatePeriodic(2);
            m_adc.ComputeRatioPhase();
            if (!RatioHasReading()) {
                return;
            }
            result.VRawH = m_adc.GetRecord(0).GetRms();
            result.VRawX = m_adc.GetRecord(1).GetRms();
            result.RrD = m_adc.GetDetRatio();
            result.PhD = m_adc.GetDetPhase();
            result.CuD = m_adc.GetRecord(5).GetRms();
            m_source.SetPolarityReference(m_adc.GetRecord(1).GetAvgAbs());
            result.Phase = m_source.GetRequest().m_fPolarityAmplitude >= kMinPolarityPeak ? 1 : 0;
            m_nCountA = windows;
        }
        const int needed = seq.bMbRun != 0 ? 2 : 1;
        if (seq.bMbRun != 0 && m_nCountA == 1 && m_nRatioQuadIndex.load() == 0) {
            // The magnetic balance compares the phases at one excitation: the supply's offset
            // is trimmed out between the two evaluations.
            CMainSupply& supply = m_source.GetMainSupply();
            const float offset = std::clamp(m_adc.GetRecord(0).Get10ms(), -0.2f, 0.2f);
            ChannelSetpoints channel0 = supply.GetChannel(0);
            channel0.voltageV += 0.25f * offset;
            supply.SetChannel(0, channel0);
            supply.SendChannelTable();
        }
        if (m_nCountA >= needed && m_bRatioAutoRecord) {
            m_core.RequestNext();
        }
    }
    // A request to move on waits for the step's reading: without it the step would be handed
    // over as read 0.
    if (m_nCountA > 0 && m_core.IsNextRequested()) {
        m_adc.SelectVoltageChannel(m_source.GetRequest().m_nVoltageRange, 0);
        m_core.ClearNextRequest();
        return;
    }
    m_core.PushCurrentStep();
}

void CRatioSteps::RatioPolarityEnergise() {
    const RatioInjection& inj = m_pRatioCurStep->inj;
    const SourceRequest& r = m_source.GetRequest();
    CMainSupply& supply = m_source.GetMainSupply();
    CSwitchBoard& board = m_source.GetSwitchBoard();
    if (Cycle() == 0) {
        const float u = std::max(r.m_fPolarityAmplitude + 2.5f, 10.0f);
        m_source.SetOutputVoltages(u, u);
        const auto lvA = static_cast<uint8_t>(inj.nLvA | inj.nLvPad);
        const auto lvB = static_cast<uint8_t>(inj.nLvB | inj.nLvPad2 | inj.nHvB | inj.nHvThird);
        m_core.SetGroupMasks({lvB, lvA, 0, lvA, 0});
        board.Write(0, 0, 1);
        m_nMinusMask = lvB;
        m_nControlB = 0;
    } else if (Cycle() == 3) {
        supply.SetOutputs(
            {.mode = r.m_nOutputMode,
             .out1 = {.voltageV = r.m_fVoltageLimit, .smallCurrent = r.m_nOutput1Opt},
             .out2 = {.voltageV = r.m_fOut2Voltage, .smallCurrent = r.m_nOutput2Opt}});
        supply.Apply(EnabledOutputs::Both);
    } else if (Cycle() == 4) {
        RatioStartSource(r.m_fVoltageLimit, r.m_fOut2Voltage);
    } else if (Cycle() >= kOffsetCycle && m_nOffsetCycle < 0) {
        if (RatioCompensateOffset(1, r.m_fVoltageLimit) != Offset::Taken) {
            return;
        }
        supply.SetFrequency({.frequencyHz = r.m_fFrequency, .amplitudeV = r.m_fPolarityAmplitude});
        supply.SendChannelTable();
    } else if (m_nOffsetCycle >= 0 && Cycle() == m_nOffsetCycle + 1) {
        const float reading = m_adc.GetRecord(1).GetAvgAbs();
        const float amplitude =
            PolarityCheckAmplitude(r.m_fPolarityAmplitude, r.m_fPolarityReference, reading);
        if (reading < kPolarityReadingFloor) {
            Log(L"Ratio: Polarity Check Without LV Reading");
        }
        supply.SetFrequency({.frequencyHz = r.m_fFrequency, .amplitudeV = amplitude});
        supply.SendChannelTable();
        return;
    }
    m_core.PushCurrentStep();
}

void CRatioSteps::RatioPolarityMeasure() {
    RatioChannel& result = *m_pChannelResult;
    if (Cycle() == 0) {
        m_nCountA = 0;
        m_adc.SetFilterShifts(10, 10);
    } else if (Cycle() == 4) {
        if (!RatioStartDetector()) {
            return;
        }
    } else if (Cycle() > 4) {
        const int windows = m_adc.GetDetector().GetWindowCount();
        if (m_nCountA < windows) {
            m_adc.ComputeRatioPhase();
            m_adc.EvaluatePeriodic(2);
            if (!RatioHasReading()) {
                return;
            }
            result.RrU = m_adc.GetDetRatio();
            result.PhU = m_adc.GetDetPhase();
            result.CuU = m_adc.GetRecord(5).GetRms();
            result.Phase = 2;
            m_nCountA = windows;
            if (m_bRatioAutoRecord) {
                m_core.RequestNext();
            }
        }
    }
    if (m_nCountA > 0 && m_core.IsNextRequested()) {
        m_core.ClearNextRequest();
        return;
    }
    m_core.PushCurrentStep();
}

void CRatioSteps::RatioRampDown() {
    m_core.SetStatus(STATUS_DISCHARGING);
    if (Cycle() == 0) {
        const float amplitude = m_source.GetMainSupply().GetAmplitude();
        m_source.SetBounds(Setpoint::B01, 0.0f, 100.0f);
        m_source.SetSteps(Setpoint::B01, std::clamp(-0.01f * amplitude, -100.0f, -0.01f));
        m_source.StartLoops(Loop::Amplitude);
        m_source.StopLoops(Loop::AmplitudeRamp);
        m_source.SetRegulation(CSourceCtrl::Regulation::On);
    } else if (m_source.GetMainSupply().GetAmplitude() == 0.0f) {
        m_source.StopLoops(Loop::Amplitude);
        m_source.SetRegulation(CSourceCtrl::Regulation::Off);
        m_core.PushStep(STEP_RATIO_SWITCH_OFF, 0);
        return;
    }
    m_core.PushCurrentStep();
}

void CRatioSteps::RatioSwitchOff() {
    m_core.SetStatus(STATUS_DISCHARGING);
    if (Cycle() == 0) {
        CMainSupply& supply = m_source.GetMainSupply();
        // Cutting the feed off a winding may end in a short over-voltage; each step of the run
        // gets its own count of those, as the discharge of a resistance run does.
        m_safety.ResetOvpCount();
        m_adc.ClearPeaks();
        m_adc.SetEvaluationMode(CAdcEngine::PeakCheck::Off, 1.25f, 1.25f);
        supply.Apply(EnabledOutputs::None);
        m_adc.SetFilterShifts(6, 6);
        m_adc.SelectVoltageChannel(0, 0);
        m_adc.DisableSignalDetector();
        m_source.ClearFlags();
        m_core.SetAllChannels(
            {.absorbV = kDischargeAbsorbV, .currentA = CMainSupply::ABSORB_ONLY_A});
        // The count of still cycles starts afresh, as in the other discharges.
        m_nCountA = 0;
        m_fLowestAmps = kNearlyDischargedAmps;
        m_bTieReleased = false;
        m_core.PushCurrentStep();
        return;
    }
    const float current = std::fabs(m_adc.GetRecord(5).Get10ms());
    if (current < kNearlyDischargedAmps) {
        if (current < m_fLowestAmps - kStillFallingAmps) {
            m_fLowestAmps = current;
            m_nCountA = 0;
        } else {
            ++m_nCountA;
        }
        const int still = current < kDischargedAmps ? kDischargedTicks : kNearlyDischargedTicks;
        if (m_nCountA > still) {
            if (!RatioReleaseTie()) {
                return;
            }
            // What ran in the tie now runs through the bridge: watched until still as well.
            m_nCountA = 0;
            m_fLowestAmps = kNearlyDischargedAmps;
        }
    }
    m_core.PushCurrentStep();
}

bool CRatioSteps::RatioReleaseTie() {
    const auto pair = CSwitchBoard::SplitPair(m_nMinusMask);
    if (m_bTieReleased || !pair) {
        return false;
    }
    // The bridge's current is still, so the plus side's terminals carry none: they are let go,
    // and one terminal of the pair takes their place in the same write.
    m_core.SetGroupMasks({pair->kept, pair->moved, 0, pair->moved, 0});
    m_source.GetSwitchBoard().Write(0, m_nControlB, 1);
    m_nMinusMask = pair->kept;
    m_bTieReleased = true;
    return true;
}
