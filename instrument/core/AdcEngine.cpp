/*
 * Runs the converters as a state machine: Tick carries out the present command, then NextCommand
 * picks the following one from the state stack, else from the command ring, else the default mode.
 * In the acquiring modes ReadSamples moves samples from the FIFO into the channels and
 * ProcessSamples feeds them to the records, the phase detector, the flux integral and the scope.
 * EvaluatePeriodic turns the records' filtered counts into physical values and EvaluateSlow builds
 * resistances from these, so the first has to run before the second. Range changes and nulling
 * ladders work through the stack, which gives back first what was pushed last.
 */
#include "instrument/core/AdcEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "foundation/ConfigIni.h"
#include "foundation/EventLog.h"
#include "foundation/NoValue.h"
#include "instrument/AdcRanges.h"
#include "instrument/core/PifPort.h"
#include "platform/base/Clock.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"

namespace {

// Converter register triples by channel.
constexpr std::array<uint8_t, ADC_CHANNELS> kTripleBase{0x27, 0x24, 0x2A, 0x2D};
constexpr uint8_t kControlRegister = 0x60;
constexpr uint8_t kSetupValue = 0x1F;
constexpr uint8_t kStartValue = 0x4F;
constexpr uint8_t kStopValue = 0x0F;

// Registers of one 14-word row of a sample block.
constexpr std::array<uint8_t, 14> kRowRegisters{149, 137, 138, 139, 140, 134, 135,
                                                136, 142, 143, 144, 146, 147, 148};
// Position of the least significant byte of each channel's sample in a row.
constexpr std::array<int, ADC_CHANNELS> kRowLsb{2, 5, 8, 11};
constexpr int kRowWords = 14;
constexpr int kBlockRows = 10;
// The words of a block read: the row's registers ten times over.
constexpr std::array<uint16_t, kBlockRows* kRowWords> kBlockRegisters = [] {
    std::array<uint16_t, kBlockRows * kRowWords> block{};
    for (int i = 0; i < kBlockRows * kRowWords; ++i) {
        block[i] = kRowRegisters[i % kRowWords];
    }
    return block;
}();
// The sample count of a converter whose FIFO holds its 510 rows: it is full, and rows that
// arrived since were dropped.
constexpr int kFullFifoCount = 255;

// Volts per count at a correction factor of 1, for ranges 0 to 3. At range 0 the 2^23 counts of a
// 24-bit sample's one side make 8388608 x 1.49e-5 = 125 V, which leaves room above the 100 V full
// scale.
constexpr std::array<double, ADC_MEAS_RANGES> kVoltageScale{
    1.4901162970204707e-5, 1.4901162970204707e-6, 1.4901162970204707e-7, 7.09579189057367e-9};
// Amperes per count at a correction factor of 1; at range 0, 8388608 counts make 31.25 A.
constexpr std::array<double, ADC_MEAS_RANGES> kCurrentScale{
    3.725290742551177e-6, 3.725290742551177e-7, 4.656613428188971e-8, 4.4703935949973624e-9};

// The voltage inputs draw one microampere per volt from the measured current.
constexpr float kInputCurrentPerVolt = 1e-6f;

// The numerator over the denominator, or no value when the denominator is 0 or the quotient is
// not finite: a resistance without current has no value rather than an infinite one.
float Quotient(float numerator, float denominator) {
    if (denominator == 0.0f) {
        return NO_VALUE_FLOAT;
    }
    const float q = numerator / denominator;
    // A very small denominator can overflow the quotient, and a NaN passes the comparison with 0
    // above; both end here as no value.
    return std::isfinite(q) ? q : NO_VALUE_FLOAT;
}

// A word read back carries its data in the high byte. Three of them, the lowest first from index
// `lsb`, make a 24-bit two's complement number: 0xFFFFFF is 16777215, and less 0x1000000 it
// becomes -1.
int64_t Sample24(const uint16_t* row, int lsb) {
    const auto byte = [&](int i) { return static_cast<uint32_t>(row[lsb + i] >> 8); };
    int32_t value = static_cast<int32_t>(byte(0) | (byte(1) << 8) | (byte(2) << 16));
    if (value & 0x800000) {
        value -= 0x1000000;
    }
    return value;
}

}  // namespace

// An offset-nulling ladder: per range it fills one block of samples and adds the block's means
// to the offsets of the records' channels at that range.
struct CAdcEngine::NullingLadder {
    // The present ranges, or every range from 0 up with the inputs at multiplexer position 3 and
    // then the ranges and the multiplexer as they were; only such a ladder is the one whose end
    // the core waits for and times the next by.
    enum class Ranges { Present, Every };

    // The code by which the ladder puts itself back on the stack to get its next step.
    Command command;
    std::array<int, 2> records;
    // The step that ends the ladder, once the frames of its last range change have run.
    int endStep;
    // With Every, the end of the ladder also restores ranges and multiplexer and sets the done
    // flag and the time.
    Ranges ranges;
};

namespace {

// Walks ranges 0 to 3 of both voltage channels. After the last block, steps 121 to 139 do nothing
// but pass, and 140 ends the ladder.
constexpr CAdcEngine::NullingLadder kVoltageNulling{
    CAdcEngine::kCmdNullVoltage, {0, 1}, 140, CAdcEngine::NullingLadder::Ranges::Every};
// Nulls both current channels at their present ranges and ends on the step right after the block.
constexpr CAdcEngine::NullingLadder kCurrentNulling{
    CAdcEngine::kCmdNullCurrent, {4, 5}, 121, CAdcEngine::NullingLadder::Ranges::Present};
// The steps of a ladder's range: it starts the converters, waits for the block, takes it.
constexpr int kNullingStartStep = 30;
// This step repeats until the block is full or the wait has run out, then jumps to the block step.
constexpr int kNullingWaitStep = 31;
constexpr int kNullingBlockStep = 120;
constexpr CAdcEngine::MuxNibbles kNullingMux{3, 3, 3, 3};

}  // namespace

CAdcEngine::CAdcEngine() {
    // The multiplexer frame carries the gain code of the channels' ranges from the first write.
    m_nGainCode = static_cast<uint8_t>(m_aChannels[0].GainCodeAt(0) + m_aChannels[1].GainCodeAt(0));
    // The channels start on range 0, so the current records take the limits of that range; the
    // over-current test thus has its bounds before the first SetGainsPair2.
    m_aRecords[4].SetLimit(m_aChannels[2].LimitAt(0));
    m_aRecords[5].SetLimit(m_aChannels[3].LimitAt(0));
}

void CAdcEngine::Log(std::wstring_view text) const {
    if (m_pLog != nullptr) {
        m_pLog->Add(text);
    }
}

// The configuration must be set before ComputeScaleFactors, which without one scales everything to
// 0. Start comes last: it puts the converters' start sequence on the freshly emptied stack. A null
// port makes the writes fail, and a null log drops the messages.
void CAdcEngine::Init(CPifPort* port, CConfigIni* config, CEventLog* log) {
    m_pPort = port;
    m_pConfig = config;
    m_pLog = log;
    m_nDefaultCommand = kCmdStop;
    m_nStackTop = -1;
    m_nRingWrite = 0;
    m_nRingRead = 0;
    m_anRing.fill(0);
    ComputeScaleFactors();
    m_bAutorange = false;
    Start(kCmdAcquire);
}

// Makes `mode` the default command, to which the engine returns when stack and ring are empty. The
// stack is dropped, so a ladder or range change still waiting there is lost; the ring is left
// alone. An unknown mode changes nothing.
bool CAdcEngine::Start(int mode) {
    if (mode != kCmdIdle && mode != kCmdAcquire && mode != kCmdAcquireAlt && mode != kCmdStop) {
        Log(plat::Sprintf(L"ADC Start: Unknown Mode %i", mode));
        return false;
    }
    m_nSeqStep = 0;
    m_nAltTick = 0;
    m_nStackTop = -1;
    m_nDefaultCommand = mode;
    if (mode == kCmdStop) {
        return WriteWord(kControlRegister, kStopValue);
    }
    if (mode == kCmdAcquireAlt) {
        for (int r = 0; r < 4; ++r) {
            m_aRecords[r].ResetRange();
        }
    }
    if (mode == kCmdAcquire || mode == kCmdAcquireAlt) {
        // The stack hands these back in reverse: the channel frame, the gain frame, and last the
        // start word, so that the converters start once they are configured.
        PushState(kCmdStartWord);
        PushState(kCmdGainFrame);
        PushState(kCmdChannelFrame);
    }
    return true;
}

// Does the work of one command and then selects the next, so the returned code is what the coming
// tick will do. Frames pushed by the command run in the following ticks, one per tick.
int CAdcEngine::Tick() {
    const int command = m_nCurrentCommand;
    if (command >= kCmdFirstOperation) {
        // Whatever is not an acquiring mode delivers no data in this tick; ProcessSamples sets the
        // value again when samples arrive.
        m_nDataFlow = 0;
    }
    switch (command) {
        case kCmdAcquire:
            AcquireStep();
            break;
        case kCmdAcquireAlt:
            AcquireStepAlt();
            break;
        case kCmdNullVoltage:
            StepNulling(kVoltageNulling);
            break;
        case kCmdNullCurrent:
            StepNulling(kCurrentNulling);
            break;
        case kCmdGainsPair2:
            SetGainsPair2(m_aChannels[2].GetStagedRange(), m_aChannels[3].GetStagedRange());
            break;
        case kCmdGainsPair1:
            SetGainsPair1(m_aChannels[0].GetStagedRange(), m_aChannels[1].GetStagedRange());
            // The records keep a range of their own, by which RecordScale scales them, so they
            // must follow the channels' new ranges.
            ApplyGainCorrection(0, m_aChannels[0].GetStagedRange());
            ApplyGainCorrection(1, m_aChannels[1].GetStagedRange());
            break;
        case kCmdMux:
            SetMuxSettings(m_stagedMux, MuxWrite::Now);
            break;
        case kCmdGainFrame:
            WriteGainFrame();
            break;
        case kCmdChannelFrame:
            WriteChannelFrame();
            break;
        case kCmdRangeFrame:
            WriteRangeFrame();
            break;
        case kCmdModeFrame:
            WriteModeFrame();
            break;
        case kCmdControlFrame:
            WriteControlFrame();
            break;
        case kCmdStartWord:
            // The start word flushes the FIFO: the row counter goes on from wherever it stands.
            m_nLastRow = -1;
            WriteWord(kControlRegister, kStartValue);
            break;
        default:
            break;
    }
    NextCommand();
    return m_nCurrentCommand;
}

// Puts a command at the end of the ring. A 0 marks a free slot, so it cannot be queued itself, and
// a slot still holding a code at the write index means the ring is full. A refused command is
// logged and lost.
bool CAdcEngine::QueueCommand(int code) {
    if (code == 0) {
        Log(L"ADC Command 0 Refused");
        return false;
    }
    if (m_anRing[m_nRingWrite] != 0) {
        Log(plat::Sprintf(L"ADC Command Ring Full: %i Refused", code));
        return false;
    }
    m_anRing[m_nRingWrite] = code;
    m_nRingWrite = (m_nRingWrite + 1) % kRingSize;
    m_bIdle = false;
    return true;
}

// A state pushed here runs before whatever waits in the ring. When a command pushes several, the
// last one pushed runs first.
bool CAdcEngine::PushState(int code) {
    if (m_nStackTop >= kStackSize - 1) {
        Log(plat::Sprintf(L"ADC State Stack Full: %i Refused", code));
        return false;
    }
    m_anStack[++m_nStackTop] = code;
    return true;
}

// The stack goes first, so a sequence of frames is finished before the next ring command begins.
// Codes below kCmdFirstOperation are modes and go through Start, which changes the default
// command; the others become the present command.
void CAdcEngine::NextCommand() {
    if (m_nStackTop >= 0) {
        const int code = m_anStack[m_nStackTop];
        if (code >= kCmdFirstOperation) {
            --m_nStackTop;
            m_nCurrentCommand = code;
        } else {
            // Start empties the stack, the mode code with it.
            if (!Start(code)) {
                // A refused code is still on top; left there, it would be tried again at each tick
                // and block the ring behind it.
                --m_nStackTop;
            }
        }
        return;
    }
    const int code = m_anRing[m_nRingRead];
    if (code == 0) {
        m_nCurrentCommand = static_cast<int>(m_nDefaultCommand);
        m_bIdle = true;
        return;
    }
    m_anRing[m_nRingRead] = 0;
    m_nRingRead = (m_nRingRead + 1) % kRingSize;
    if (code >= kCmdFirstOperation) {
        m_nCurrentCommand = code;
    } else {
        Start(code);
    }
}

// Lets ranges 0 to 4 through. Another value is logged and replaced by the channel's present range,
// so that a wrong request leaves the range as it is instead of indexing past the tables.
int CAdcEngine::CheckedRange(int channel, int range, std::string_view what) const {
    if (range >= 0 && range < ADC_RANGES) {
        return range;
    }
    Log(plat::Sprintf(L"ADC %s: Range %i of Channel %i Refused", what, range, channel));
    return m_aChannels[channel].GetRange();
}

// The range waits in the channel until the queued gain command takes it. Without a choice the
// present range is staged. A second selection made before that command has run overwrites the
// first.
void CAdcEngine::StageRange(int channel, RangeChoice range, std::string_view what) {
    CAdcChannel& c = m_aChannels[channel];
    c.StageRange(range ? CheckedRange(channel, *range, what) : c.GetRange());
}

// Autoranging has to be off, or a later acquisition tick would change the chosen ranges again. The
// default mode is queued behind the gain command so that Start runs the converters' start sequence
// after the switch.
void CAdcEngine::SelectVoltageChannel(RangeChoice range0, RangeChoice range1) {
    m_bAutorange = false;
    StageRange(0, range0, "SelectVoltageChannel");
    StageRange(1, range1, "SelectVoltageChannel");
    QueueCommand(kCmdGainsPair1);
    QueueCommand(m_nDefaultCommand);
}

// Autoranging may stay on here, since it changes the voltage channels' ranges and not those of the
// currents.
void CAdcEngine::SelectCurrentChannel(RangeChoice range2, RangeChoice range3) {
    StageRange(2, range2, "SelectCurrentChannel");
    StageRange(3, range3, "SelectCurrentChannel");
    QueueCommand(kCmdGainsPair2);
    QueueCommand(m_nDefaultCommand);
}

// There is one staged setting: of two calls made before the command runs, both commands write the
// later one.
void CAdcEngine::SetMux(const MuxNibbles& mux) {
    m_stagedMux = mux;
    QueueCommand(kCmdMux);
}

bool CAdcEngine::SetMuxSettings(const MuxNibbles& mux, MuxWrite write) {
    m_mux = mux;
    // With MuxWrite::Later the setting is just stored and waits for the next WriteMuxFrame, such
    // as the one in SetGainsPair1.
    return write == MuxWrite::Now ? WriteMuxFrame() : true;
}

bool CAdcEngine::RestoreMux(MuxWrite write) {
    return SetMuxSettings(m_savedMux, write);
}

void CAdcEngine::ApplyStoredMux() {
    SetMux(m_muxConfigA);
}

// Stores both terminal configurations as multiplexer nibbles without writing them. Configuration A
// is used by ApplyStoredMux and by the first half of the alternating cycle, B by its second half.
void CAdcEngine::ConfigureRanges(const AdcRangeConfig& config) {
    m_bFourWire.store(config.fourWire);
    const auto nibbles = [](const AdcTerminalPairs& t) {
        return MuxNibbles{AdcTerminalCode(t.pairA1), AdcTerminalCode(t.pairA2),
                          AdcTerminalCodeSecond(t.pairB1), AdcTerminalCodeSecond(t.pairB2)};
    };
    m_muxConfigA = nibbles(config.configA);
    m_muxConfigB = nibbles(config.configB);
}

// Switches the ranges of the voltage channels; an empty choice keeps the present one. The gain
// code goes out at once with the multiplexer frame, the register frames follow from the stack,
// mode frame first. The caller has to bring the records along with ApplyGainCorrection.
bool CAdcEngine::SetGainsPair1(RangeChoice range0, RangeChoice range1) {
    if (range0) {
        m_aChannels[0].SetRange(CheckedRange(0, *range0, "SetGainsPair1"));
    }
    if (range1) {
        m_aChannels[1].SetRange(CheckedRange(1, *range1, "SetGainsPair1"));
    }
    const CAdcChannel& c0 = m_aChannels[0];
    const CAdcChannel& c1 = m_aChannels[1];
    m_nGainCode = static_cast<uint8_t>(c0.GainCodeAt(c0.GetRange()) + c1.GainCodeAt(c1.GetRange()));
    m_aRecords[0].StartBlock(c0.OffsetAt(c0.GetRange()));
    m_aRecords[1].StartBlock(c1.OffsetAt(c1.GetRange()));
    const bool written = WriteMuxFrame();
    PushState(kCmdRangeFrame);
    PushState(kCmdModeFrame);
    return written;
}

// The limits change together with the ranges: 17 A at range 0 becomes 1.7 A at range 1, and an old
// limit would let the over-current test judge the new range wrongly. The multiplexer's gain code
// holds the voltage channels alone, so no multiplexer frame is needed.
void CAdcEngine::SetGainsPair2(RangeChoice range2, RangeChoice range3) {
    if (range2) {
        m_aChannels[2].SetRange(CheckedRange(2, *range2, "SetGainsPair2"));
        m_aRecords[4].SetLimit(m_aChannels[2].LimitAt(m_aChannels[2].GetRange()));
    }
    if (range3) {
        m_aChannels[3].SetRange(CheckedRange(3, *range3, "SetGainsPair2"));
        m_aRecords[5].SetLimit(m_aChannels[3].LimitAt(m_aChannels[3].GetRange()));
    }
    PushState(kCmdRangeFrame);
    PushState(kCmdModeFrame);
}

// Tells a record the range its channel now has, with the scales before and after it. Range 4 is
// accepted, but its scale is 0. If this call were left out after a change of a voltage range,
// counts of the new range would be scaled by the old factor.
void CAdcEngine::ApplyGainCorrection(int record, int newRange) {
    if (record < 0 || record >= kRecords || newRange < 0 || newRange >= ADC_RANGES) {
        Log(plat::Sprintf(L"ADC ApplyGainCorrection: Record %i Range %i Refused", record,
                          newRange));
        return;
    }
    CAdcRecord& rec = m_aRecords[record];
    const CAdcChannel& channel = m_aChannels[rec.GetChannelIndex()];
    rec.ChangeRange(newRange, channel.ScaleAt(rec.GetRange()), channel.ScaleAt(newRange));
}

void CAdcEngine::EnableVoltageOutputs(VoltageOutput gate0, VoltageOutput gate1) {
    m_abGate[0] = gate0 == VoltageOutput::On;
    m_abGate[1] = gate1 == VoltageOutput::On;
}

// Both flags are cleared before the ladder is queued, so that a caller polling them does not see
// the result of an earlier one. The default mode queued behind it brings acquisition back.
void CAdcEngine::StartOffsetNulling() {
    m_bNullingDone = false;
    m_bNullingFailed = false;
    QueueCommand(kCmdNullVoltage);
    QueueCommand(m_nDefaultCommand);
}

// The done flag stays as it is, since the current ladder does not set it at its end.
void CAdcEngine::RequestCommand214() {
    m_bNullingFailed = false;
    QueueCommand(kCmdNullCurrent);
    QueueCommand(m_nDefaultCommand);
}

// Gives the ladder's next step: the same one while the block fills, or the block step when it is
// full. If the block is still short after kNullingBlockTicks waits, the failure is noted and the
// block step is taken all the same, so that the ladder leaves by its usual way and restores what
// it changed.
int CAdcEngine::WaitForNullingBlock() {
    ReadSamples();
    if (IsBlockComplete()) {
        return kNullingBlockStep;
    }
    if (++m_nNullingWaitTicks < kNullingBlockTicks) {
        return kNullingWaitStep;
    }
    m_nNullingWaitTicks = 0;
    m_bNullingFailed = true;
    Log(plat::Sprintf(L"Offset Nulling Failed: %i of %i Samples", m_nBlockCount, kBlockSamples));
    return kNullingBlockStep;
}

void CAdcEngine::ClearBlockSums() {
    for (auto& record : m_aRecords) {
        record.StartBlock(0);
    }
    m_nBlockCount = 0;
    m_nNullingWaitTicks = 0;
}

// Does one step of a ladder per call. For the voltages: step 0 saves and selects, 30 starts the
// converters, 31 waits for the block and 120 takes it; ranges 0 to 2 then go back to step 1 for
// the next range, and range 3 goes on to the end at 140.
void CAdcEngine::StepNulling(const NullingLadder& ladder) {
    const bool everyRange = ladder.ranges == NullingLadder::Ranges::Every;
    const int step = m_nSeqStep;
    if (step < ladder.endStep) {
        // The ladder goes on the stack before the frames this step may push, so they run first and
        // the ladder goes on after them.
        PushState(ladder.command);
    }
    int next = step + 1;
    if (step == 0) {
        ClearBlockSums();
        if (everyRange) {
            m_savedMux = m_mux;
            m_aChannels[0].SaveRange();
            m_aChannels[1].SaveRange();
            // Set before SetGainsPair1, whose multiplexer frame carries it to the hardware.
            m_mux = kNullingMux;
            SetGainsPair1(0, 0);
        }
    } else if (step == kNullingStartStep) {
        // Pushed in reverse: the control frame goes out first, then the start word, then the
        // ladder resumes at the wait step.
        PushState(kCmdStartWord);
        PushState(kCmdControlFrame);
    } else if (step == kNullingWaitStep) {
        next = WaitForNullingBlock();
    } else if (step == kNullingBlockStep) {
        // A failed block nulls nothing and ends the ladder.
        const bool failed = m_bNullingFailed;
        if (!failed) {
            AccumulateAverages(ladder.records);
        }
        const int range0 = m_aChannels[0].GetRange();
        if (everyRange && !failed && range0 < ADC_MEAS_RANGES - 1) {
            SetGainsPair1(range0 + 1, m_aChannels[1].GetRange() + 1);
            // Back to step 1, not 0: step 0 would save the nulling ranges and multiplexer over the
            // ones to be restored.
            next = 1;
        } else if (everyRange) {
            // The write can wait because SetGainsPair1 on the next line sends the multiplexer
            // frame with the restored setting.
            RestoreMux(MuxWrite::Later);
            SetGainsPair1(m_aChannels[0].GetSavedRange(), m_aChannels[1].GetSavedRange());
        }
    } else if (step >= ladder.endStep) {
        next = 0;
        if (everyRange) {
            m_nNullingTime = plat::TheClock().Tick32();
            // The time is taken for a failed ladder as well, but done is reported for a ladder
            // without a failed block.
            m_bNullingDone = !m_bNullingFailed;
        }
        PushState(kCmdControlFrame);
    }
    m_nSeqStep = next;
}

// Multiplies the calibration's correction factors by the constants per range and gives the
// products to the channels. A correction of 1.002 at voltage range 1 gives 1.002 x 1.49e-6 V per
// count. The ratio corrections are loaded in the same go.
void CAdcEngine::ComputeScaleFactors() {
    CCalibValues values;
    if (m_pConfig != nullptr) {
        values = m_pConfig->GetValues();
    } else {
        // Without calibration nothing is scaled: no value pretends to be calibrated.
        values.m_afU1GainCorr.fill(0.0f);
        values.m_afU2GainCorr.fill(0.0f);
        values.m_afI1GainCorr.fill(0.0f);
        values.m_afI2GainCorr.fill(0.0f);
    }
    const std::array<const std::array<float, 4>*, ADC_CHANNELS> keys{
        &values.m_afU1GainCorr, &values.m_afU2GainCorr, &values.m_afI1GainCorr,
        &values.m_afI2GainCorr};
    for (int c = 0; c < ADC_CHANNELS; ++c) {
        const auto& constants = c < 2 ? kVoltageScale : kCurrentScale;
        std::array<float, ADC_MEAS_RANGES> scales{};
        for (int r = 0; r < ADC_MEAS_RANGES; ++r) {
            scales[r] = static_cast<float>(static_cast<double>((*keys[c])[r]) * constants[r]);
        }
        m_aChannels[c].Calibrate(scales);
    }
    m_corrections.Set(values.m_afRatioAmp, values.m_afRatioPhase);
}

// Brings the corrections held here into the configuration; writing them to the file is left to the
// caller.
bool CAdcEngine::CopyCalibTables() {
    if (m_pConfig == nullptr) {
        return false;
    }
    CRatioTable amp{};
    CRatioTable phase{};
    m_corrections.Get(amp, phase);
    return m_pConfig->SetRatioCorrections(amp, phase);
}

// Stores each voltage reading with its calibration factor divided out, in the table of its channel
// at the present slot and range: 10.05 V read with a correction of 1.005 is kept as 10 V. Range 4
// has no factor and stores nothing.
void CAdcEngine::UpdateRefRatios() {
    if (m_pConfig == nullptr || m_nRefSlot < 0 || m_nRefSlot >= 4) {
        Log(plat::Sprintf(L"ADC UpdateRefRatios: Slot %i Ignored", m_nRefSlot));
        return;
    }
    const CCalibValues& values = m_pConfig->GetValues();
    const int r0 = m_aChannels[0].GetRange();
    const int r1 = m_aChannels[1].GetRange();
    if (r0 < ADC_MEAS_RANGES) {
        m_aRefTables[0][m_nRefSlot][r0] =
            Quotient(m_aRecords[0].Get10ms(), values.m_afU1GainCorr[r0]);
    }
    if (r1 < ADC_MEAS_RANGES) {
        m_aRefTables[1][m_nRefSlot][r1] =
            Quotient(m_aRecords[1].Get10ms(), values.m_afU2GainCorr[r1]);
    }
}

// `which` 1 stands for channel 2 with record 4 and tables 2 and 3, 2 for channel 3 with record 5
// and tables 4 and 5. The first table of a pair takes the voltage chosen by m_nRefSelector, the
// second the current reading with its correction divided out.
void CAdcEngine::UpdateChannelRatios(int which) {
    if (m_pConfig == nullptr || m_nRefSlot < 0 || m_nRefSlot >= 4 || (which != 1 && which != 2)) {
        Log(plat::Sprintf(L"ADC UpdateChannelRatios: Slot %i Channel %i Ignored", m_nRefSlot,
                          which));
        return;
    }
    const CCalibValues& values = m_pConfig->GetValues();
    const int channel = which + 1;
    const int range = m_aChannels[channel].GetRange();
    if (range >= ADC_MEAS_RANGES) {
        return;
    }
    const auto& gain = which == 1 ? values.m_afI1GainCorr : values.m_afI2GainCorr;
    const int table = which == 1 ? 2 : 4;
    m_aRefTables[table][m_nRefSlot][range] =
        m_nRefSelector == 1 ? m_aRecords[0].Get10ms() : m_aRecords[1].Get10ms();
    m_aRefTables[table + 1][m_nRefSlot][range] =
        Quotient(m_aRecords[channel + 2].Get10ms(), gain[range]);
}

void CAdcEngine::ClearVoltageRefTables(int range) {
    ClearRefTables(0, 1, range);
}

void CAdcEngine::ClearChannelRefTables(int range) {
    ClearRefTables(2, 5, range);
}

// Clears one range in all slots of the tables from `first` to `last`, both included: 0 and 1 hold
// the voltages, 2 to 5 the current channels. The other ranges keep their points.
void CAdcEngine::ClearRefTables(int first, int last, int range) {
    if (range < 0 || range >= ADC_MEAS_RANGES) {
        return;
    }
    for (int table = first; table <= last; ++table) {
        for (auto& slot : m_aRefTables[table]) {
            slot[range] = 0.0f;
        }
    }
}

float CAdcEngine::GetAcNominalPeak(int point, int range) {
    // The points of a range step down from its largest calibrated peak, the same in every
    // range, so that the linearity of all four ranges is seen on one scale.
    static constexpr std::array<float, ADC_MEAS_RANGES> kLargest{100.0f, 10.0f, 1.0f, 0.05f};
    static constexpr std::array<float, kAcPoints> kShare{1.0f,  0.9f,  0.8f,  0.7f,  0.6f,  0.5f,
                                                         0.4f,  0.3f,  0.25f, 0.2f,  0.15f, 0.1f,
                                                         0.08f, 0.06f, 0.05f, 0.04f, 0.03f};
    if (point < 0 || point >= kAcPoints || range < 0 || range >= ADC_MEAS_RANGES) {
        return 0.0f;
    }
    // Point 5 has a share of 0.5: 50 V at range 0, 5 V at range 1 and 0.025 V at range 3.
    return kLargest[range] * kShare[point];
}

// Here m_nRefSlot counts the points of the alternating calibration, so it may go beyond the four
// slots of the reference tables. The rms values are those last published by EvaluatePeriodic(2),
// which must have run since the source settled.
void CAdcEngine::StoreAcPeaks() {
    const int point = m_nRefSlot;
    const int range = m_nRefRange;
    if (point < 0 || point >= kAcPoints || range < 0 || range >= ADC_MEAS_RANGES) {
        Log(plat::Sprintf(L"ADC StoreAcPeaks: Point %i Range %i Ignored", point, range));
        return;
    }
    constexpr float kRmsToPeak = 1.4142135f;
    for (int record = 0; record < 2; ++record) {
        // The table is flat with four ranges to a point: point 2 at range 1 lies at index 9. The
        // factor from rms to peak holds for a sine.
        m_aAcPeaks[record][point * ADC_MEAS_RANGES + range] =
            kRmsToPeak * m_aRecords[record].GetRms();
    }
}

float CAdcEngine::GetAcPeak(int record, int point, int range) const {
    if (point < 0 || point >= kAcPoints || range < 0 || range >= ADC_MEAS_RANGES) {
        return 0.0f;
    }
    // A point or range outside the table gives 0, but a wrong record number throws.
    return m_aAcPeaks.at(record)[point * ADC_MEAS_RANGES + range];
}

float CAdcEngine::GetRefTable(int table, int slot, int range) const {
    return m_aRefTables.at(table).at(slot).at(range);
}

// A word has the register in its low byte and the value in its high byte: 0x4F for register 0x60
// is 0x4F60. Without a port the write counts as failed.
bool CAdcEngine::WriteWord(uint8_t reg, uint8_t value) {
    const std::array<uint16_t, 1> word{static_cast<uint16_t>(reg | (value << 8))};
    return m_pPort != nullptr && m_pPort->Write(word);
}

// Builds one frame for the four channels: up to three consecutive registers from each channel's
// base, then the control register. Three registers per channel fill the 13 words exactly, so
// `registersPerChannel` must not exceed 3. `third` alone differs between channels.
bool CAdcEngine::WriteTripleFrame(uint8_t first, uint8_t second,
                                  const std::array<uint8_t, 4>& third, int registersPerChannel) {
    std::array<uint16_t, 13> frame{};
    int n = 0;
    for (int c = 0; c < ADC_CHANNELS; ++c) {
        const std::array<uint8_t, 3> values{first, second, third[c]};
        for (int i = 0; i < registersPerChannel; ++i) {
            frame[n++] = static_cast<uint16_t>((kTripleBase[c] + i) | (values[i] << 8));
        }
    }
    frame[n++] = static_cast<uint16_t>(kControlRegister | (kSetupValue << 8));
    return m_pPort != nullptr && m_pPort->Write(std::span<const uint16_t>(frame.data(), n));
}

bool CAdcEngine::WriteGainFrame() {
    return WriteTripleFrame(0x50, 0x00, {0x06, 0x06, 0x06, 0x06}, 3);
}

bool CAdcEngine::WriteChannelFrame() {
    return WriteTripleFrame(0x53, 0x00, {0xD0, 0xD0, 0xD0, 0xD0}, 3);
}

bool CAdcEngine::WriteRangeFrame() {
    std::array<uint8_t, 4> gains{};
    for (int c = 0; c < ADC_CHANNELS; ++c) {
        gains[c] = m_aChannels[c].GetGain();
    }
    return WriteTripleFrame(0x52, 0x00, gains, 3);
}

bool CAdcEngine::WriteModeFrame() {
    std::array<uint8_t, 4> inputs{};
    for (int c = 0; c < ADC_CHANNELS; ++c) {
        inputs[c] = m_aChannels[c].GetInput();
    }
    return WriteTripleFrame(0x51, 0x00, inputs, 3);
}

bool CAdcEngine::WriteControlFrame() {
    return WriteTripleFrame(0x00, 0x00, {}, 1);
}

// Sends gain code and multiplexer nibbles in one frame. With both voltage channels on range 0 the
// code is 0x11 and the first word 0x111F; nibbles 3 and 3 make the byte 0x33.
bool CAdcEngine::WriteMuxFrame() {
    const auto pair = [](int high, int low) { return static_cast<uint8_t>(high * 16 + low); };
    const std::array<uint16_t, 4> frame{
        static_cast<uint16_t>(0x1F | (m_nGainCode << 8)),
        static_cast<uint16_t>(0x21 | (pair(m_mux.m_nAHigh, m_mux.m_nALow) << 8)),
        static_cast<uint16_t>(0x20 | (pair(m_mux.m_nBHigh, m_mux.m_nBLow) << 8)),
        static_cast<uint16_t>(0x63 | (0x01 << 8))};
    return m_pPort != nullptr && m_pPort->Write(frame);
}

// Reads the FIFO counts, then whole blocks of ten samples, and leaves them in the channels with
// their offsets removed. Returns the samples decoded, 0 when the port is missing or fails. Along
// the way it notes whether rows were lost, which later voids open windows.
int CAdcEngine::ReadSamples() {
    std::array<uint16_t, 4> counts{137, 133, 141, 145};
    const bool ok = m_pPort != nullptr && m_pPort->Read(counts);
    const uint32_t now = plat::TheClock().Tick32();
    m_nReadInterval = now - m_nLastReadTick;
    m_nLastReadTick = now;
    int n = 0;
    bool lost = false;
    for (int c = 0; c < ADC_CHANNELS; ++c) {
        const int count = ok ? counts[c] >> 8 : 0;
        m_aChannels[c].NoteFifo(ok ? std::optional<int>(count) : std::nullopt);
        // A count stands for two samples, and the fullest channel decides how much is read: a
        // count of 27 means 54 samples, so five blocks are read and four samples wait for the next
        // tick.
        n = std::max(n, ok ? 2 * count : 0);
        lost = lost || count == kFullFifoCount;
    }
    m_bPair01 = m_aChannels[0].HasData() && m_aChannels[1].HasData();
    m_bPair23 = m_aChannels[2].HasData() && m_aChannels[3].HasData();
    m_bAllPresent = m_bPair01 && m_bPair23;

    // A block is read only while a whole one still fits the 120 samples of a tick; the rest
    // stays in the converters' buffer for the next tick, so a backlog cannot stall the grid.
    int decoded = 0;
    std::array<int64_t, ADC_CHANNELS> offsets{};
    for (int c = 0; c < ADC_CHANNELS; ++c) {
        offsets[c] = m_aChannels[c].OffsetAt(m_aChannels[c].GetRange());
    }
    std::array<uint16_t, kBlockRows * kRowWords> block{};
    while (n >= 10 && decoded < ADC_MAX_SAMPLES - 2) {
        // The read replaces the register numbers with data, so the list has to be filled in again
        // before each block.
        block = kBlockRegisters;
        if (m_pPort == nullptr || !m_pPort->Read(block)) {
            break;
        }
        n -= 10;
        for (int row = 0; row < kBlockRows; ++row) {
            const uint16_t* words = block.data() + row * kRowWords;
            // Rows follow each other by one on the counter; a jump is where the FIFO dropped
            // rows because it was read too late.
            const int rowCounter = words[0] >> 8;
            // The counter has eight bits, so 0 after 255 is no jump; -1 means that no row has been
            // seen since the last start word.
            lost = lost || (m_nLastRow >= 0 && rowCounter != ((m_nLastRow + 1) & 0xFF));
            m_nLastRow = rowCounter;
            for (int c = 0; c < ADC_CHANNELS; ++c) {
                // Samples are kept as counts x 65536, which leaves 16 bits for fractions in the
                // offsets and the filters. The product of a 24-bit sample needs 40 bits and fits
                // with room to spare.
                m_aChannels[c].PutSample(decoded, Sample24(words, kRowLsb[c]) * 65536 - offsets[c]);
            }
            ++decoded;
        }
    }
    m_nSampleCount = decoded;
    m_nSamplesTaken += static_cast<uint64_t>(decoded);
    // Logged on the first read of a run of losses, so that a lasting backlog does not flood the
    // log.
    if (lost && !m_bRowsLost) {
        Log(L"ADC: Samples lost, the converters were read too late");
    }
    m_bRowsLost = lost;
    m_nSecondSamples += decoded;
    return decoded;
}

// One tick of normal acquisition: read, filter into records 0 and 1 and the current records, and
// step the voltage ranges if autoranging is on. The time it took is kept in m_nAcquireMs.
void CAdcEngine::AcquireStep() {
    const int64_t start = plat::TheClock().MonotonicMs();
    ReadSamples();
    ProcessSamples(0, 1);
    if (m_bAutorange) {
        AutoRangePair1();
    }
    m_nAcquireMs = static_cast<uint32_t>(plat::TheClock().MonotonicMs() - start);
}

// Measures two terminal configurations in turn through the same voltage channels, in a cycle of
// 230 steps. Step 0 selects configuration A, 14 restarts the converters and 15 to 114 fill records
// 0 and 1; 115 selects B, 129 restarts and 130 to 229 fill records 2 and 3. The restart flushes
// the FIFO, so that samples taken before it do not enter the other configuration's records.
void CAdcEngine::AcquireStepAlt() {
    const int t = m_nAltTick;
    if (t == 0 || t == 115) {
        const int first = t == 0 ? 0 : 2;
        if (t == 115) {
            // Pushed before the frames of SetGainsPair1, so it runs after them.
            PushState(kCmdStartWord);
        }
        if (m_bAutorange) {
            AutoRange(first);
            AutoRange(first + 1);
        }
        m_mux = t == 0 ? m_muxConfigA : m_muxConfigB;
        // With autoranging off, the last proposals are applied again, which gives each
        // configuration its own ranges back.
        SetGainsPair1(m_anProposed[first], m_anProposed[first + 1]);
        ApplyGainCorrection(first, m_anProposed[first]);
        ApplyGainCorrection(first + 1, m_anProposed[first + 1]);
    } else if (t == 14 || t == 129) {
        PushState(kCmdStartWord);
    } else if (t >= 15 && t <= 114) {
        ReadSamples();
        ProcessSamples(0, 1);
    } else if (t >= 130) {
        ReadSamples();
        ProcessSamples(2, 3);
    }
    m_nAltTick = t >= 229 ? 0 : t + 1;
}

// Runs the present read sample by sample through the filters. `recordA` and `recordB` are the
// voltage records to fill, 0 and 1 or, in the alternating mode, 2 and 3; the current records 4 and
// 5 are filled in both cases. The shifts are copied first, so that one read is filtered with one
// setting.
void CAdcEngine::ProcessSamples(int recordA, int recordB) {
    m_bNewAverage = false;
    const int k1 = m_nK1;
    const int k2 = m_nK2;
    CAdcRecord& a = m_aRecords.at(recordA);
    CAdcRecord& b = m_aRecords.at(recordB);
    CAdcRecord& r0 = m_aRecords[0];
    CAdcRecord& r1 = m_aRecords[1];
    CAdcRecord& r4 = m_aRecords[4];
    CAdcRecord& r5 = m_aRecords[5];
    const auto& x0 = m_aChannels[0].GetSamples();
    const auto& x1 = m_aChannels[1].GetSamples();
    const auto& x2 = m_aChannels[2].GetSamples();
    const auto& x3 = m_aChannels[3].GetSamples();
    const auto& xa = m_aChannels[a.GetChannelIndex()].GetSamples();
    const auto& xb = m_aChannels[b.GetChannelIndex()].GetSamples();
    const bool detector = m_detector.IsEnabled();
    // A read in which a voltage channel delivered nothing decodes that channel's samples as
    // zeros: every window that takes them reads nothing there. Rows lost before the read leave
    // a hole in the open window, which is then no reading either, and in the flux integral.
    const bool gap = m_nSampleCount > 0 && !m_bPair01;
    m_bDetGap = m_bDetGap || gap || m_bRowsLost;
    const bool flux = m_bFluxOn;
    if (flux && m_bRowsLost) {
        m_bFluxGap = true;
    }
    const bool scope = m_scope.IsCapturing();

    for (int n = 0; n < m_nSampleCount; ++n) {
        a.Smooth(xa[n], k1);
        b.Smooth(xb[n], k1);
        r4.Smooth(x2[n], k1);
        r5.Smooth(x3[n], k1);

        const int64_t v0 = x0[n] >> 16;
        const int64_t v1 = x1[n] >> 16;
        const int64_t v3 = x3[n] >> 16;
        r0.AddToDeviationAverage(v0);
        r1.AddToDeviationAverage(v1);
        r5.AddToMagnitudeAverage(v3);
        r5.TrackExtremes(v3);
        // Records 0, 1 and 5 share one counter, so their averages cover the same samples. A window
        // may close in the middle of a read; m_bNewAverage then stays set until the next call.
        if (++m_nAvgCounter >= m_nAvgCount) {
            for (int r : {0, 1, 5}) {
                m_aRecords[r].TakeAverage(RecordScale(r), m_dInvAvgCount);
            }
            m_nAvgCounter = 0;
            m_bNewAverage = true;
        }

        const int64_t da = xa[n] - a.GetSmoothed();
        const int64_t db = xb[n] - b.GetSmoothed();
        a.AddSquare(da, k2);
        b.AddSquare(db, k2);
        // The product of both deviations from the smoothed values goes through three filter stages
        // in a row; the last one is the mean product from which ComputeRatioPhase gets its angle.
        const int64_t p = CAdcRecord::ReducedDeviation(da) * CAdcRecord::ReducedDeviation(db);
        CAdcRecord::Stage(m_nC1, p, k2);
        CAdcRecord::Stage(m_nC2, m_nC1, k2);
        CAdcRecord::Stage(m_nC3, m_nC2, k2);
        r5.AddSquare(x3[n] - r5.GetSmoothed(), k2);

        if (detector && m_detector.Step(static_cast<float>(v0), static_cast<float>(v1))) {
            ComputeMagnitudePhase();
            m_bDetWindowGap = m_bDetGap;
            // The rest of this read follows the lost rows: the next window starts after them.
            m_bDetGap = gap;
        }
        if (flux) {
            StepFlux();
        }
        if (scope && IsScopePointDue()) {
            ScopeStep();
        }
    }
    m_nDataFlow = m_nSampleCount > 0 ? 2 : 0;
}

// Adds one sample to the flux, the integral of the voltage less the drop over the winding's
// resistance. With 10 V, 2 A and 1 ohm, 8 V remain, and 8 / 7519.5 adds about 0.00106 Vs. Both
// current channels count together, with the sign of the present direction.
void CAdcEngine::StepFlux() {
    const float u =
        ChannelValue(m_bFluxFirstPath ? 0 : 1, m_aRecords[m_bFluxFirstPath ? 0 : 1].GetSmoothed());
    const float i = (ChannelValue(4, m_aRecords[4].GetSmoothed()) +
                     ChannelValue(5, m_aRecords[5].GetSmoothed())) *
                    m_fFluxSign;
    const float d = u - i * m_fDemagResistance;
    m_fFluxU = u;
    m_fFluxI = i;
    m_fFluxD = d;
    // One sample lasts exactly one period of the converters' clock.
    m_fFlux = m_fFlux + static_cast<float>(d / ADC_SAMPLE_RATE);
}

float CAdcEngine::FluxSign(FluxDirection direction) {
    return direction == FluxDirection::Forward ? 1.0f : -1.0f;
}

void CAdcEngine::ArmDemagWatch(const DemagWatch& watch) {
    m_fDemagEndRel = watch.m_fEndRel;
    m_fDemagEndAbs = watch.m_fEndAbs;
    m_bFluxFirstPath = watch.m_path == FluxPath::First;
}

void CAdcEngine::SetFluxDirection(FluxDirection direction) {
    m_fFluxSign = FluxSign(direction);
}

void CAdcEngine::RestartFlux() {
    m_fFlux = 0.0f;
    m_bFluxGap = false;
}

// The direction is set before the integral restarts from zero; AimReversal is the variant that
// keeps the flux gathered so far.
void CAdcEngine::PrepareFlux(FluxDirection direction) {
    SetFluxDirection(direction);
    RestartFlux();
    m_bFluxPrepared = true;
}

void CAdcEngine::BeginDemag() {
    PrepareFlux(FluxDirection::Forward);
    m_bDemagDone = false;
}

void CAdcEngine::NoteSaturation() {
    m_fSaturationCurrent = GetCurrentA();
    NoteFluxTrip(m_fFlux);
}

// Takes the flux integrated over a swing and moves its zero to the middle: -4 Vs gives an
// amplitude of 2 Vs and lets the integral go on from -2. It also resets what AdjustDemagFactor
// carries from one pass to the next.
float CAdcEngine::TakeSwing() {
    const float amplitude = -0.5f * m_fFlux;
    m_fFluxAmplitude = amplitude;
    m_fFlux = -amplitude;
    // A previous flux so large that the first AdjustDemagFactor changes nothing: its bounds become
    // -5e9 and 2.5e9.
    m_fPrevFlux = -1e10f;
    m_fDemagFactor = -0.15f;
    // A swing that is no number cannot be demagnetised either.
    m_bMagnetisationLow = !(amplitude >= 0.1f);
    return amplitude;
}

// Compares the remaining flux with both bounds; meeting either one ends the demagnetisation. With
// a relative bound of 0.02 and an amplitude of 2 Vs the flux must be below 0.04 Vs. A NaN flux
// meets neither and so is not taken as done.
float CAdcEngine::JudgeDemagEnd() {
    const float flux = m_fFlux;
    m_fFluxAtStart = flux;
    m_bFluxPrepared = false;
    const bool rel = std::fabs(flux) < m_fDemagEndRel * m_fFluxAmplitude;
    const bool abs = std::fabs(flux) < m_fDemagEndAbs;
    m_bDemagDoneRel = rel;
    m_bDemagDoneAbs = abs;
    m_bDemagDone = rel || abs;
    return flux;
}

// Corrects the factor by how the flux moved since the last pass. From -2 Vs, a flux below -1
// lowers it by 1 because too much is left on the same side, one above 0.5 raises it by 1 because
// it went too far across, and one in between leaves it. A positive flux is treated as the mirror
// image.
float CAdcEngine::AdjustDemagFactor(float flux) {
    const float previous = m_fPrevFlux;
    float factor = m_fDemagFactor;
    if (previous < 0.0f) {
        if (flux < 0.5f * previous) {
            factor -= 1.0f;
        }
        if (flux > -0.25f * previous) {
            factor += 1.0f;
        }
    } else {
        if (flux > 0.5f * previous) {
            factor -= 1.0f;
        }
        if (flux < -0.25f * previous) {
            factor += 1.0f;
        }
    }
    m_fDemagFactor = factor;
    m_fPrevFlux = flux;
    return factor;
}

// Sets the flux at which the next reversal trips, and the current's sign for it, without touching
// the running integral.
void CAdcEngine::AimReversal(float tripFlux, FluxDirection direction) {
    m_fTripFlux = tripFlux;
    SetFluxDirection(direction);
    m_bFluxPrepared = true;
}

// Adds the present read to the nulling block of the four channels and tells when kBlockSamples are
// in it. Samples of the read beyond that are dropped.
bool CAdcEngine::IsBlockComplete() {
    for (int n = 0; n < m_nSampleCount; ++n) {
        // The very first sample of a block is left out.
        if (n == 0 && m_nBlockCount == 0) {
            continue;
        }
        m_aRecords[0].AddToBlock(m_aChannels[0].GetSamples()[n]);
        m_aRecords[1].AddToBlock(m_aChannels[1].GetSamples()[n]);
        m_aRecords[4].AddToBlock(m_aChannels[2].GetSamples()[n]);
        m_aRecords[5].AddToBlock(m_aChannels[3].GetSamples()[n]);
        if (++m_nBlockCount >= kBlockSamples) {
            return true;
        }
    }
    return false;
}

// ReadSamples already subtracts the present offset, so the block's mean is added to it instead of
// replacing it. The sums are cleared at the end, or a second call would add the same mean again.
void CAdcEngine::AccumulateAverages(std::span<const int> records) {
    for (int r : records) {
        const CAdcRecord& record = m_aRecords.at(r);
        m_aChannels[record.GetChannelIndex()].AddToOffset(record.GetBlockSum() / kBlockSamples);
    }
    ClearBlockSums();
}

// Just works out a proposal for one of the voltage records 0 to 3; AcquireStepAlt applies it at
// the start of the configuration's half.
void CAdcEngine::AutoRange(int record) {
    if (record < 0 || record >= 4) {
        return;
    }
    m_anProposed[record] =
        AdcProposeRange(m_aRecords[record].GetRange(), m_aRecords[record].PeakEstimate());
}

// Steps the ranges of both voltage channels by their records' peaks. Returns true while a change
// is due or has just been made, false when both ranges fit.
bool CAdcEngine::AutoRangePair1() {
    const int range0 = m_aChannels[0].GetRange();
    const int range1 = m_aChannels[1].GetRange();
    const int new0 = AdcStepRange(range0, m_aRecords[0].PeakEstimate());
    const int new1 = AdcStepRange(range1, m_aRecords[1].PeakEstimate());
    const uint32_t now = plat::TheClock().Tick32();
    if (new0 == range0 && new1 == range1) {
        m_nNoChangeTick = now;
        return false;
    }
    // A change must be wanted for at least 101 clock ticks since the last pass without one, so
    // that a short peak does not switch the range. The unsigned difference stays right when the
    // clock wraps.
    if (now - m_nNoChangeTick < 101) {
        return true;
    }
    // Pushed below the frames of SetGainsPair1, so that acquisition resumes after they have gone
    // out.
    PushState(m_nCurrentCommand);
    SetGainsPair1(new0 != range0 ? RangeChoice(new0) : kKeepRange,
                  new1 != range1 ? RangeChoice(new1) : kKeepRange);
    if (new0 != range0) {
        ApplyGainCorrection(0, new0);
    }
    if (new1 != range1) {
        ApplyGainCorrection(1, new1);
    }
    return true;
}

// Two voltage records can share one channel at different ranges in the alternating mode, so
// records 0 to 3 scale by their own range. The current records follow the range their channel has
// now.
float CAdcEngine::RecordScale(int record) const {
    const CAdcRecord& rec = m_aRecords[record];
    const CAdcChannel& channel = m_aChannels[rec.GetChannelIndex()];
    return record < 4 ? channel.ScaleAt(rec.GetRange()) : channel.Scale();
}

float CAdcEngine::ChannelValue(int record, int64_t stage) const {
    return RecordScale(record) * static_cast<float>(stage >> 16);
}

// Publishes the records' values in physical units. Kind 0 gives the slow values and the steadiness
// of the currents, 1 the fast values, the selected currents and the over-current state, 2 the rms
// values and the mean product, 3 the last raw sample.
void CAdcEngine::EvaluatePeriodic(int kind) {
    if (kind == 0) {
        for (int r = 0; r < kRecords; ++r) {
            m_aRecords[r].Publish1s(ChannelValue(r, m_aRecords[r].GetSlow()));
        }
        // Both records are updated before the mode is looked at, so that the one not in use keeps
        // its history current as well.
        const bool stable4 = m_aRecords[4].UpdateSteadiness();
        const bool stable5 = m_aRecords[5].UpdateSteadiness();
        const int mode = m_nMeasMode;
        if (mode == 0 || mode == 1) {
            m_bStableA = stable4;
            m_bStableB = stable5;
        } else if (mode == kModeSum) {
            m_bStableA = m_bStableB = stable4 && stable5;
        } else if (mode == kModeFirstCurrent) {
            m_bStableA = m_bStableB = stable4;
        } else if (mode == kModeSecondCurrent) {
            m_bStableA = m_bStableB = stable5;
        }
    } else if (kind == 1) {
        for (int r = 0; r < kRecords; ++r) {
            m_aRecords[r].Publish10ms(ChannelValue(r, m_aRecords[r].GetSmoothed()));
        }
        CAdcRecord& r5 = m_aRecords[5];
        const float scale5 = RecordScale(5);
        r5.PublishExtremes(scale5);
        // A voltage whose gate is off is shown as 0, while the record behind it goes on measuring.
        m_afVoltage[0] = m_abGate[0] ? m_aRecords[0].Get10ms() : 0.0f;
        m_afVoltage[1] = m_abGate[1] ? m_aRecords[1].Get10ms() : 0.0f;
        m_afVoltage[2] = m_aRecords[2].Get10ms();
        m_afVoltage[3] = m_aRecords[3].Get10ms();
        const float i4 = m_aRecords[4].Get10ms();
        const float i5 = m_aRecords[5].Get10ms();
        const int mode = m_nMeasMode;
        if (mode == kModeSum) {
            m_fIa = m_fIb = i4 + i5;
        } else if (mode == kModeFirstCurrent) {
            m_fIa = m_fIb = i4;
        } else if (mode == kModeSecondCurrent) {
            m_fIa = m_fIb = i5;
        } else {
            m_fIa = i4;
            m_fIb = i5;
        }
        m_bOverCurrent = i4 > m_aRecords[4].GetLimit() || i5 > m_aRecords[5].GetLimit();
        // The peak of the alternating current, half the span of the extremes: a step of the
        // amplitude ramp into a shorted winding starts a direct current that decays with the
        // winding's time constant, and it alone must not end a run as over-current.
        m_bPeak = m_bPeakCheck && r5.IsPeakOverThreshold();
        if (m_bOverCurrent) {
            // The latch needs ten evaluations in a row above a limit; the count stops at 10, and
            // one evaluation below both limits clears it.
            m_nOverCurrentTicks = std::min(m_nOverCurrentTicks + 1, 10);
            if (m_nOverCurrentTicks > 9) {
                m_bOverCurrentLatched = true;
            }
        } else {
            m_nOverCurrentTicks = 0;
            m_bOverCurrentLatched = false;
        }
    } else if (kind == 2) {
        for (int r : {0, 1, 5}) {
            m_aRecords[r].PublishRms(RippleRms(r));
        }
        // The mean product of two voltages needs the scales of both channels, here in volts
        // squared.
        m_fCross = static_cast<float>(m_nC3 >> 16) * RecordScale(1) * RecordScale(0);
    } else if (kind == 3) {
        const int last = m_nSampleCount - 1;
        // A read without samples leaves the last published values in place.
        if (last < 0) {
            return;
        }
        constexpr std::array<std::pair<int, int>, 4> kTargets{{{0, 0}, {1, 1}, {2, 4}, {3, 5}}};
        for (const auto& [channel, record] : kTargets) {
            const CAdcChannel& c = m_aChannels[channel];
            m_aRecords[record].PublishLast(c.Scale() *
                                           static_cast<float>(c.GetSamples()[last] >> 16));
        }
    }
}

// Kind 0 works out resistances from the slow values and puts them into the stability history; kind
// 1 refreshes the live resistances from the fast ones. The measuring mode decides which voltage is
// divided by which current.
void CAdcEngine::EvaluateSlow(int kind) {
    const int mode = m_nMeasMode;
    if (kind == 0) {
        const float u0 = m_aRecords[0].Get1s();
        const float u1 = m_aRecords[1].Get1s();
        const float u0b = m_aRecords[2].Get1s();
        const float u1b = m_aRecords[3].Get1s();
        const float i2 = m_aRecords[4].Get1s();
        const float i3 = m_aRecords[5].Get1s();
        // What the voltage input itself draws does not flow through the winding. At 10 V and 10 mA
        // it takes 10 microamperes, so the resistance is 10 / 0.00999 = 1001 ohms and not 1000.
        const float c0 = kInputCurrentPerVolt * u0;
        const float c1 = kInputCurrentPerVolt * u1;
        std::array<float, 4> h{};
        // The voltage record behind each history.
        std::array<int, 4> voltage{0, 1, 2, 3};
        int count = 0;
        if (mode == 0 || mode == 1) {
            h = {Quotient(u0, i2 - c0), Quotient(u1, i3 - c1)};
            count = 2;
        } else if (mode == kModeSum) {
            const float s = i2 + i3;
            h = {Quotient(u0, s - c0), Quotient(u1, s - c1), Quotient(u0b, s), Quotient(u1b, s)};
            count = 4;
        } else if (mode == kModeFirstCurrent || mode == kModeSecondCurrent) {
            const float i = mode == kModeFirstCurrent ? i2 : i3;
            h = {Quotient(u0, i - c0), Quotient(u1, i - c1), Quotient(u0b, i), Quotient(u1b, i)};
            count = 4;
        } else if (mode == kModeFirstVoltageBoth) {
            h = {Quotient(u0, i2 - c0), Quotient(u0, i3 - c0)};
            voltage = {0, 0};
            count = 2;
        } else if (mode == kModeSecondVoltageBoth) {
            h = {Quotient(u1, i2 - c1), Quotient(u1, i3 - c1)};
            voltage = {1, 1};
            count = 2;
        }
        // A voltage that swings about its mean by more than the mean itself passes through zero:
        // much of the second its samples stood against the current, as a winding's do while it
        // gives back what its flux holds, and its mean over the current is no resistance.
        for (int k = 0; k < count; ++k) {
            const int r = voltage[static_cast<std::size_t>(k)];
            if (RippleRms(r) > std::fabs(m_aRecords[r].Get1s())) {
                h[static_cast<std::size_t>(k)] = NO_VALUE_FLOAT;
            }
        }
        // A second that read no samples gives no entry: its smoothed values are the last
        // second's again, which the histories would take for a resistance at rest. They start
        // anew, so that only seconds read after the gap can make a value stable. Rows lost
        // within a second still leave it fresh values, which the tolerances judge.
        if (m_nSecondSamples == 0) {
            m_history.Clear();
        } else {
            m_history.Add(h, count);
        }
        m_nSecondSamples = 0;
        for (int k = 0; k < 4; ++k) {
            m_afPrevLiveR[k] = static_cast<float>(m_afLiveR[k]);
        }
    } else if (kind == 1) {
        const float u0 = m_aRecords[0].Get10ms();
        const float u1 = m_aRecords[1].Get10ms();
        const float u0b = m_aRecords[2].Get10ms();
        const float u1b = m_aRecords[3].Get10ms();
        const float c0 = kInputCurrentPerVolt * u0;
        const float c1 = kInputCurrentPerVolt * u1;
        const float ia = m_fIa;
        const float ib = m_fIb;
        const float i4 = m_aRecords[4].Get10ms();
        const float i5 = m_aRecords[5].Get10ms();
        // Starts from the present values, so that a mode which works out two resistances leaves
        // the other two unchanged.
        std::array<float, 4> r{m_afLiveR[0], m_afLiveR[1], m_afLiveR[2], m_afLiveR[3]};
        if (mode == 0 || mode == 1) {
            r = {Quotient(u0, ia - c0), Quotient(u1, ib - c1), Quotient(u0b, ia),
                 Quotient(u1b, ib)};
        } else if (mode == kModeSum || mode == kModeFirstCurrent || mode == kModeSecondCurrent) {
            r = {Quotient(u0, ia - c0), Quotient(u1, ia - c1), Quotient(u0b, ia),
                 Quotient(u1b, ia)};
        } else if (mode == kModeFirstVoltageBoth) {
            r[0] = Quotient(u0, i4 - c0);
            r[1] = Quotient(u0, i5 - c0);
        } else if (mode == kModeSecondVoltageBoth) {
            r[0] = Quotient(u1, i4 - c1);
            r[1] = Quotient(u1, i5 - c1);
        }
        for (int k = 0; k < 4; ++k) {
            m_afLiveR[k] = r[k];
        }
        ++m_nLiveReadings;
    }
}

// The rms of the deviation from the smoothed value, so a steady voltage gives close to 0 whatever
// its level.
float CAdcEngine::RippleRms(int record) const {
    const CAdcRecord& rec = m_aRecords.at(record);
    return static_cast<float>(std::sqrt(static_cast<double>(rec.GetMeanSquare() >> 16))) *
           RecordScale(record);
}

// The shifts are applied to 64-bit values, for which a negative shift or one of 64 and more is
// undefined; hence the clamp.
void CAdcEngine::SetFilterShifts(int k1, int k2) {
    m_nK1 = std::clamp(k1, 0, 62);
    m_nK2 = std::clamp(k2, 0, 62);
}

// Sets the averaging window to whole periods of the signal, cut down to whole samples: 50 Hz,
// 7519.53 samples per second and 10 periods give 1503.9, so 1503. Refused values leave the former
// window in use.
bool CAdcEngine::SetAveraging(float frequency, float sampleRate, int periods) {
    const double samples = static_cast<double>(sampleRate) /
                           (static_cast<double>(frequency) / static_cast<double>(periods));
    // The negated comparisons refuse a NaN as well, and the upper bound keeps the conversion to
    // int from overflowing.
    if (!(frequency > 0.0f) || !(sampleRate > 0.0f) || periods <= 0 || !(samples >= 1.0) ||
        samples > 1e9) {
        Log(plat::Sprintf(L"ADC SetAveraging: %f Hz, %f S/s, %i Periods Refused", frequency,
                          sampleRate, periods));
        return false;
    }
    m_nAvgCount = static_cast<int>(samples);
    m_dInvAvgCount = 1.0 / m_nAvgCount;
    m_nAvgCounter = 0;
    for (auto& record : m_aRecords) {
        record.ClearAverage();
    }
    return true;
}

void CAdcEngine::SetTolerance(float tolerance, StableFlags flags) {
    m_history.SetTolerance(tolerance, flags);
    ClearHistory();
}

// The count of passes and the previous live resistances restart with the history, so that nothing
// from before is compared with new readings.
void CAdcEngine::ClearHistory() {
    m_history.Clear();
    m_nSecondPasses = 0;
    for (int k = 0; k < 4; ++k) {
        m_afPrevLiveR[k] = 0.0f;
    }
}

// True on each fifth call, counted from the last true or from ClearHistory.
bool CAdcEngine::CountStepPass() {
    constexpr int kPassesPerSecond = 5;
    if (++m_nSecondPasses < kPassesPerSecond) {
        return false;
    }
    m_nSecondPasses = 0;
    return true;
}

void CAdcEngine::SetEvaluationMode(PeakCheck peakCheck, float recordFourValue, float threshold) {
    m_bPeakCheck = peakCheck == PeakCheck::On;
    m_fRecordFourValue = recordFourValue;
    m_aRecords[5].SetPeakThreshold(threshold);
}

void CAdcEngine::ClearPeaks() {
    for (int r : {4, 5}) {
        m_aRecords[r].ClearExtremes();
    }
}

// The trigger level is set relative to the latest published reading of the chosen source, so
// EvaluatePeriodic(1) has to have run before. An unknown source falls back to the first voltage
// with a reference of 0.
void CAdcEngine::SetScopeTriggerLevels(int source, float pretrigger, int mode, float level) {
    const float i4 = m_aRecords[4].Get10ms();
    const float i5 = m_aRecords[5].Get10ms();
    int trace = CScopeCapture::Voltage1;
    float reference = 0.0f;
    if (source == 0) {
        reference = m_aRecords[0].Get10ms();
    } else if (source == 1) {
        trace = CScopeCapture::Voltage2;
        reference = m_aRecords[1].Get10ms();
    } else if (source == 2 || source == 3) {
        trace = GetSelectedCurrentTrace(source == 3 ? SelectedCurrent::B : SelectedCurrent::A);
        reference = trace == CScopeCapture::CurrentSum ? i4 + i5
                    : trace == CScopeCapture::Current1 ? i4
                                                       : i5;
    }
    m_scope.SetTriggerLevels(trace, reference, pretrigger, mode, level);
}

// Picks the trace that matches the selected current of the present mode, as EvaluatePeriodic does
// for its two currents: in a sum mode both are the sum, in a single-current mode both are that
// current, and otherwise A is the first and B the second.
int CAdcEngine::GetSelectedCurrentTrace(SelectedCurrent current) const {
    const int measMode = m_nMeasMode;
    if (measMode == kModeSum) {
        return CScopeCapture::CurrentSum;
    }
    const bool first = current == SelectedCurrent::B ? measMode == kModeFirstCurrent
                                                     : measMode != kModeSecondCurrent;
    return first ? CScopeCapture::Current1 : CScopeCapture::Current2;
}

// The present voltages are handed over when arming, so they should be fresh at that moment.
bool CAdcEngine::ScopeArm(ScopeInputs inputs) {
    m_scope.Arm(inputs != ScopeInputs::Currents, inputs != ScopeInputs::Voltages,
                {m_aRecords[0].Get10ms(), m_aRecords[1].Get10ms()});
    Log(plat::Sprintf(L"ADC Scope Armed: Level %.3f (%.3f %.3f) \u00A6 Channel %i",
                      m_scope.GetLevel(), m_scope.GetLower(), m_scope.GetUpper(),
                      m_scope.GetSourceTrace()));
    return true;
}

bool CAdcEngine::ScopeForceTrigger() {
    m_scope.ForceTrigger();
    return true;
}

bool CAdcEngine::ScopeReset() {
    m_scope.Reset();
    return true;
}

// Adds the share of a grid step that one converter sample covers and reports a point when a whole
// step is reached. With a share of 0.4 that happens at the third sample, at 1.2, and the remaining
// 0.2 is carried over so that no drift builds up.
bool CAdcEngine::IsScopePointDue() {
    // The converters run faster than the recorder's grid: a sample is taken when the grid has
    // reached it, so that every point lies less than one converter sample after its time.
    m_dScopeGrid += CScopeCapture::kPointRate / ADC_SAMPLE_RATE;
    if (m_dScopeGrid < 1.0) {
        return false;
    }
    m_dScopeGrid -= 1.0;
    return true;
}

// The recorder gets the smoothed values, so the filter shift set by SetFilterShifts shapes the
// traces too.
void CAdcEngine::ScopeStep() {
    const auto event = m_scope.Step(
        ChannelValue(0, m_aRecords[0].GetSmoothed()), ChannelValue(1, m_aRecords[1].GetSmoothed()),
        ChannelValue(4, m_aRecords[4].GetSmoothed()), ChannelValue(5, m_aRecords[5].GetSmoothed()));
    if (event == CScopeCapture::StepEvent::Triggered) {
        Log(L"ADC Scope Triggered");
    } else if (event == CScopeCapture::StepEvent::Finished) {
        Log(L"ADC Scope Capture Finished");
    }
}

bool CAdcEngine::ScopeComputeRatio() {
    m_scope.ComputeRatio();
    return true;
}

// Writes the chosen traces to a file below the data root. A path that does not resolve and a
// failed write both end in the log and return false. A trace number of 4 or more throws.
bool CAdcEngine::ScopeWriteMat(std::wstring_view path,
                               std::initializer_list<CScopeCapture::Trace> traces) {
    std::array<bool, 4> select{};
    for (CScopeCapture::Trace trace : traces) {
        select.at(trace) = true;
    }
    std::string error;
    const auto host = plat::TheDataRoot().Resolve(path);
    if (!host) {
        error = host.error().message;
    } else if (m_scope.WriteMat(host->string(), select, error)) {
        return true;
    }
    Log(plat::Sprintf(L"ADC Scope File Not Written: %s (%s)", path, error));
    return false;
}

// The gap flags are cleared first, so a gap noted under the former frequency does not void the
// first new window.
bool CAdcEngine::SetSignalFrequency(float f, float fs, float duration) {
    m_bDetGap = false;
    m_bDetWindowGap = false;
    if (!m_detector.SetSignalFrequency(f, fs, duration)) {
        Log(plat::Sprintf(L"ADC SetSignalFrequency: %f Hz, %f S/s, %f s Refused", f, fs, duration));
        return false;
    }
    return true;
}

// The detector is fed with plain counts, so the channels' scales come in here, at the close of a
// window. The ranges must therefore not have changed within it.
void CAdcEngine::ComputeMagnitudePhase() {
    m_detector.ComputeMagnitudePhase(m_aChannels[0].Scale(), m_aChannels[1].Scale());
}

// Gets ratio and phase in two ways: from the rms values and the mean product, and from the
// detector's amplitudes and phases. Both use the same corrections, looked up by the channels'
// ranges and the detector's amplitudes.
void CAdcEngine::ComputeRatioPhase() {
    const auto [c0, c1] =
        m_corrections.InterpolatePair({m_aChannels[0].GetRange(), m_aChannels[1].GetRange()},
                                      {m_detector.GetA0(), m_detector.GetA1()});
    const float a0 = c0.m_fAmplitude;
    const float p0 = c0.m_fPhase;
    const float a1 = c1.m_fAmplitude;
    const float p1 = c1.m_fPhase;
    m_fAmpCorr = a1;
    m_fPhaseCorr = p1;
    const float rms0 = m_aRecords[0].GetRms();
    const float rms1 = m_aRecords[1].GetRms();
    m_fRmsRatio = Quotient(rms0 + a0, rms1 + a1);
    const float q = Quotient(m_fCross, rms1 * rms0);
    // Rounding can push the quotient slightly beyond 1, where acos has no value, so it is clamped.
    // The arc cosine gives 0 to 180 degrees without a sign, unlike the detector's phase.
    m_fRmsPhase = IsDefinedFloat(q) ? std::acos(std::clamp(q, -1.0f, 1.0f)) * 57.29578f + p0 - p1
                                    : NO_VALUE_FLOAT;
    // A window that lacks samples of a voltage channel, or has no amplitude on one, is no
    // reading: its ratio would come out as 0 or without bound.
    if (m_bDetWindowGap || !(m_detector.GetA0() > 0.0f) || !(m_detector.GetA1() > 0.0f)) {
        m_fDetRatio = NO_VALUE_FLOAT;
        m_fDetPhase = NO_VALUE_FLOAT;
        return;
    }
    m_fDetRatio = Quotient(m_detector.GetA0() + a0, m_detector.GetA1() + a1);
    float phase = (m_detector.GetP0() - m_detector.GetP1()) + p0 - p1;
    // Moves phases below -90 degrees up by a full turn: -170 becomes 190, while -90 stays as it
    // is.
    if (phase < -90.0f) {
        phase += 360.0f;
    }
    m_fDetPhase = phase;
}
