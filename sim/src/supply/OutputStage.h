#pragma once

#include <cstdint>

namespace sim {

// One of the two output stages behind the supply channels: a voltage U and a margin L from the
// output message, clipping its channels at U + L.
class OutputStage {
public:
    static constexpr double kVoltageCodePerVolt = 1.4079387;

    void SetVoltageCode(uint8_t code) { m_voltageCode = code; }
    void SetMarginCode(uint8_t code) { m_marginCode = code; }
    void SetEnabled(bool on) { m_enabled = on; }

    bool Enabled() const { return m_enabled; }
    double Volts(bool combined, int revision) const;
    double MarginVolts(int revision) const;
    // The highest voltage the stage lets its channels reach.
    double LimitVolts(bool combined, int revision) const;

private:
    uint8_t m_voltageCode = 0;
    uint8_t m_marginCode = 0;
    bool m_enabled = false;
};

}  // namespace sim
