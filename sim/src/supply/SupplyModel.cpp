/*
 * Turns register writes into per-sample regulator states and circuit results into readings. Table
 * bytes only wait in m_table until EndTransfer decodes them into targets, while stage, control and
 * mode registers act at once. Sample moves the lagged setpoints toward those targets, clips them
 * with the cached stage limits and steps the generator. Observe then stores the circuit's results,
 * from which ModuleReading and StageLossWatts work.
 */
#include "sim/src/supply/SupplyModel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "sim/src/util/SampleClock.h"

namespace sim {
namespace {

constexpr double kVoltsCode = 140.4257;
constexpr std::array<double, kSupplyChannelCount> kCurrentCode{790.7812, 790.7812, 527.18744};
constexpr std::array<double, kSupplyChannelCount> kCurrentZero{0.179372, 0.179372, 0.269058};
constexpr std::array<double, kSupplyChannelCount> kCurrentMax{8.5, 8.5, 17.0};
constexpr double kReadingVolts = 0.005651576;
constexpr std::array<double, kSupplyChannelCount> kReadingAmps{0.0010172836, 0.0010172836,
                                                               0.0015259255};
// Setpoints follow the table with a 1 ms first-order lag.
const double kLagFactor = 1.0 - std::exp(-SampleClock::kSamplePeriod / 1e-3);
// The modules read the delivered voltage and current through a 5 ms filter: a single sample
// of an inductive load carries the solver's sample-to-sample ripple, and the low-power switch
// sets its constant voltage to this reading.
const double kReadingFactor = 1.0 - std::exp(-SampleClock::kSamplePeriod / 5e-3);

// Clamps before the cast, because converting a double outside int16_t's range is undefined; with
// the voltage unit, readings saturate near 185 V.
int16_t Reading(double value, double unit) {
    return static_cast<int16_t>(std::clamp(std::round(value / unit), -32768.0, 32767.0));
}

}  // namespace

SupplyModel::SupplyModel(const HardwareConfig& config, ProtocolTrace& trace)
    : m_revision(config.revision), m_acOffsetVolts(config.acOffsetVolts), m_trace(trace) {
    // Without the flag EndTransfer would return at once. Decoding the all-zero table gives
    // slightly negative currents, and the lag starts from these rather than from its default
    // zeros.
    m_tableWritten = true;
    EndTransfer();
    m_lagged = m_target;
    UpdateStageLimits();
}

// Low byte first: bytes 0x34, 0x12 read as 0x1234. The register after reg must still lie within
// the table.
uint16_t SupplyModel::TableWord(std::size_t reg) const {
    return static_cast<uint16_t>(m_table[reg] | (m_table[reg + 1] << 8));
}

void SupplyModel::EndTransfer() {
    if (!m_tableWritten)
        return;
    m_tableWritten = false;
    // Targets may have moved, so Sample has to run the lag again.
    m_lagSettled = false;
    m_generator.SetAmplitudeCode(TableWord(1));
    m_generator.SetDivider(TableWord(3));
    for (std::size_t ch = 0; ch < kSupplyChannelCount; ++ch) {
        // Six bytes per channel after the generator's two words: channel 2 has its words at 17, 19
        // and 21, the last ending on the table's final byte, 22.
        const std::size_t base = 5 + 6 * ch;
        Setpoint& sp = m_target[ch];
        sp.a = std::min(110.0, TableWord(base) / kVoltsCode);
        sp.b = std::min(110.0, TableWord(base + 2) / kVoltsCode);
        // Only the upper side is bounded: words up to 141 give a negative current on each channel,
        // -0.179 A for word 0 on channel 0.
        sp.c = std::min(kCurrentMax[ch], TableWord(base + 4) / kCurrentCode[ch] - kCurrentZero[ch]);
    }
}

bool SupplyModel::Write(int64_t n, uint8_t reg, uint8_t value) {
    if (reg <= 0x16) {
        m_table[reg] = value;
        m_tableWritten = true;
        return true;
    }
    switch (reg) {
        case 0x17:
            m_stages[0].SetVoltageCode(value);
            UpdateStageLimits();
            return true;
        case 0x18:
            m_stages[1].SetVoltageCode(value);
            UpdateStageLimits();
            return true;
        case 0x19:
            m_stages[0].SetMarginCode(value);
            UpdateStageLimits();
            return true;
        case 0x23:
            m_stages[1].SetMarginCode(value);
            UpdateStageLimits();
            return true;
        case 0x65:
            // Stored before the limits are recomputed, since Combined() reads bit 7 from it.
            m_outputControl = value;
            m_stages[0].SetEnabled((value & 0x01) != 0);
            m_stages[1].SetEnabled((value & 0x02) != 0);
            UpdateStageLimits();
            return true;
        case 0x34:
        case 0x35: {
            // A mismatch is only traced; the value is not kept, and the register still counts as
            // handled.
            const uint8_t expected = m_revision >= 5 ? 197 : 230;
            if (value != expected)
                m_trace.Add(
                    n, fmt::format("supply register 0x{:02X} := {} but revision {} expects {}", reg,
                                   value, m_revision, expected));
            return true;
        }
        case 0x64:
            if (value == 0x71)
                m_mode = SupplyMode::AcBridge;
            else if (value == 0x01)
                m_mode = SupplyMode::Dc;
            else
                m_trace.Add(n, fmt::format("supply mode 0x64 := 0x{:02X} ignored", value));
            return true;
        default:
            return false;
    }
}

void SupplyModel::UpdateStageLimits() {
    for (std::size_t k = 0; k < kOutputStageCount; ++k)
        m_stageLimits[k] = m_stages[k].LimitVolts(Combined(), m_revision);
}

// Clears the enable flags alone. Codes, control byte and cached limits stay, so one write to 0x65
// brings the stages back.
void SupplyModel::DisableOutputs() {
    for (OutputStage& stage : m_stages)
        stage.SetEnabled(false);
}

void SupplyModel::Sample(bool hardwareDisabled, CircuitInputs& inputs) {
    std::array<bool, kOutputStageCount> sources{};
    std::array<double, kOutputStageCount> limits{};
    for (std::size_t k = 0; k < kOutputStageCount; ++k) {
        sources[k] = m_stages[k].Enabled() && !hardwareDisabled;
        limits[k] = sources[k] ? StageLimitVolts(k) : 0.0;
    }
    // Skipping the lag once settled changes no result, as another step would leave each setpoint
    // as it is.
    if (!m_lagSettled) {
        bool moved = false;
        for (std::size_t ch = 0; ch < kSupplyChannelCount; ++ch) {
            Setpoint& lag = m_lagged[ch];
            const Setpoint& target = m_target[ch];
            const Setpoint before = lag;
            lag.a += (target.a - lag.a) * kLagFactor;
            lag.b += (target.b - lag.b) * kLagFactor;
            lag.c += (target.c - lag.c) * kLagFactor;
            // The exact comparison is deliberate: near the target the increments become too small
            // to change the double, so the lag does come to rest without a tolerance.
            moved = moved || lag.a != before.a || lag.b != before.b || lag.c != before.c;
        }
        // A step that moves no setpoint leaves them where they are until the targets move.
        m_lagSettled = !moved;
    }
    for (std::size_t ch = 0; ch < kSupplyChannelCount; ++ch) {
        const Setpoint& lag = m_lagged[ch];
        // Channels 0 and 1 hang on stage 0, channel 2 on stage 1.
        const std::size_t stage = ch < 2 ? 0 : 1;
        SupplyChannelState& out = inputs.channels[ch];
        out.voltageA = lag.a;
        out.voltageB = lag.b;
        out.currentC = lag.c;
        // A stage that is off or forbidden to source lowers only this ceiling to 0; the setpoints
        // above are passed on regardless.
        out.voltageMax = sources[stage] ? std::min(lag.a, limits[stage]) : 0.0;
    }
    inputs.mode = m_mode;
    // In DC mode the bridge, and with it the generator's output, is out of the circuit.
    if (m_mode == SupplyMode::AcBridge) {
        inputs.ac.generatorVolts = m_generator.Step();
    } else {
        // Keeps the phase advancing, so a return to the bridge mode finds it where uninterrupted
        // running would have put it.
        m_generator.Skip();
        inputs.ac.generatorVolts = 0.0;
    }
    inputs.ac.offsetVolts = m_acOffsetVolts;
    inputs.ac.sideLimitVolts = limits;
    // Channels 0 and 1 add up, and channel 2 bounds their sum: 2 A, 3 A and 4 A give 4 A. Negative
    // setpoints count as 0.
    inputs.ac.currentLimitAmps = std::min(
        std::max(m_lagged[0].c, 0.0) + std::max(m_lagged[1].c, 0.0), std::max(m_lagged[2].c, 0.0));
}

// Stage values are kept raw for the heat calculation, whereas channel values go into running
// averages that start from 0.
void SupplyModel::Observe(const CircuitOutputs& outputs) {
    m_lastStageAmps = outputs.stageAmps;
    m_lastStageVolts = outputs.stageVolts;
    for (std::size_t c = 0; c < kSupplyChannelCount; ++c) {
        m_meanVolts[c] += kReadingFactor * (outputs.channelVolts[c] - m_meanVolts[c]);
        m_meanAmps[c] += kReadingFactor * (outputs.channelAmps[c] - m_meanAmps[c]);
    }
}

// Index 0 comes from the lagged setpoint, not from a measurement; any index above 1 yields the
// current.
int16_t SupplyModel::ModuleReading(std::size_t channel, std::size_t index) const {
    switch (index) {
        case 0: {
            // The regulator's own voltage: a while it drives a current, -b while it absorbs.
            const Setpoint& sp = m_lagged[channel];
            return Reading(sp.c > 0.0 ? sp.a : -sp.b, kReadingVolts);
        }
        case 1:
            return Reading(m_meanVolts[channel], kReadingVolts);
        default:
            return Reading(m_meanAmps[channel], kReadingAmps[channel]);
    }
}

// A sourcing stage drops the difference between its limit and its output: 2 A at 20 V under a 30 V
// limit is 20 W. A sinking one takes the whole output voltage: -2 A at 20 V is 40 W.
double SupplyModel::StageLossWatts() const {
    double watts = 0.0;
    for (std::size_t k = 0; k < kOutputStageCount; ++k) {
        const double amps = m_lastStageAmps[k];
        const double volts = m_lastStageVolts[k];
        if (amps > 0.0)
            watts += amps * std::max(0.0, StageLimitVolts(k) - volts);
        else
            watts += -amps * std::fabs(volts);
    }
    return watts;
}

}  // namespace sim
