#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/CircuitPort.h"
#include "sim/HardwareConfig.h"
#include "sim/src/supply/Generator.h"
#include "sim/src/supply/OutputStage.h"
#include "sim/src/util/ProtocolTrace.h"

namespace sim {

// The measurement supply: three channels set by the channel table, two output stages set by
// the output message, the AC generator and the mode word. It turns register bytes into the
// regulators' states for the circuit and the circuit's answers into the module readings.
class SupplyModel {
public:
    struct Setpoint {
        double a = 0.0;  // V
        double b = 0.0;  // V
        double c = 0.0;  // A
    };

    SupplyModel(const HardwareConfig& config, ProtocolTrace& trace);

    // Registers 0x00..0x19, 0x23, 0x34, 0x35, 0x64, 0x65; false for any other.
    bool Write(int64_t n, uint8_t reg, uint8_t value);
    // The channel table takes effect as a whole once its transfer has ended, so a generator
    // divider or a setpoint never passes through the half-written value of its two bytes.
    void EndTransfer();

    // The regulators at sample n. `hardwareDisabled`: the safety board forbids sourcing.
    void Sample(bool hardwareDisabled, CircuitInputs& inputs);
    // Takes the circuit's answer at the same sample, for readings and heat.
    void Observe(const CircuitOutputs& outputs);

    // Module readings 0..2 of group g = channel g: regulator voltage, delivered voltage, current.
    int16_t ModuleReading(std::size_t channel, std::size_t index) const;
    // Power the output stages turn into heat at the last observed sample (W).
    double StageLossWatts() const;

    // The board reset leaves both stages off until the next output message.
    void DisableOutputs();
    void SetAcOffset(double volts) { m_acOffsetVolts = volts; }

    Setpoint Target(std::size_t channel) const { return m_target[channel]; }
    Setpoint Lagged(std::size_t channel) const { return m_lagged[channel]; }
    double StageLimitVolts(std::size_t stage) const { return m_stageLimits[stage]; }
    bool StageEnabled(std::size_t stage) const { return m_stages[stage].Enabled(); }
    bool Combined() const { return (m_outputControl & 0x80) != 0; }
    SupplyMode Mode() const { return m_mode; }
    const Generator& Gen() const { return m_generator; }

private:
    uint16_t TableWord(std::size_t reg) const;
    // After any write that moves a stage's voltage or margin or the combined bit: the limits
    // are read every sample.
    void UpdateStageLimits();

    int m_revision;
    double m_acOffsetVolts;
    ProtocolTrace& m_trace;
    std::array<uint8_t, 23> m_table{};
    bool m_tableWritten = false;
    std::array<Setpoint, kSupplyChannelCount> m_target{};
    std::array<Setpoint, kSupplyChannelCount> m_lagged{};
    // The lag's last step moved no setpoint (each has reached its target, or the nearest
    // double the lag's step leaves unmoved).
    bool m_lagSettled = false;
    std::array<OutputStage, kOutputStageCount> m_stages{};
    uint8_t m_outputControl = 0;
    std::array<double, kOutputStageCount> m_stageLimits{};
    SupplyMode m_mode = SupplyMode::Dc;
    Generator m_generator;
    // The output stages' current and voltage of the last sample.
    std::array<double, kOutputStageCount> m_lastStageAmps{};
    std::array<double, kOutputStageCount> m_lastStageVolts{};
    // What the modules measure: the delivered voltage and current, averaged.
    std::array<double, kSupplyChannelCount> m_meanVolts{};
    std::array<double, kSupplyChannelCount> m_meanAmps{};
};

}  // namespace sim
