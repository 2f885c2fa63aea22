#pragma once

#include <cstdint>

namespace sim {

// The AC bridge's generator. Per sample it advances 120 / (7 (divider + 2)) cycles, which is
// 3.3e7 / ((divider + 2) * 256) Hz at 240625/32 S/s. The phase is kept as an exact integer
// numerator over 7 (divider + 2), so it never drifts against the sample clock.
class Generator {
public:
    static constexpr double kAmplitudeCodePerVolt = 1123.4056;

    void SetDivider(uint16_t divider);
    void SetAmplitudeCode(uint16_t code) { m_amplitudeCode = code; }

    // The side amplitude's instantaneous value A sin(phase) of this sample, then one step on.
    double Step();
    // One step on without the value: the generator runs on while nothing reads it.
    void Skip() { m_phase = (m_phase + 120) % Denominator(); }

    uint16_t Divider() const { return m_divider; }
    double FrequencyHz() const;
    double AmplitudeVolts() const;

private:
    uint64_t Denominator() const { return 7u * (uint64_t{m_divider} + 2u); }

    uint16_t m_divider = 0;
    uint16_t m_amplitudeCode = 0;
    uint64_t m_phase = 0;  // numerator over Denominator()
};

}  // namespace sim
