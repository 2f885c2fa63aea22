#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

// The AC bridge's generator. Per sample it advances 120 / (7 (divider + 2)) cycles, which is
// 3.3e7 / ((divider + 2) * 256) Hz at 240625/32 S/s. The phase is kept as an exact integer
// numerator over 7 (divider + 2), so it never drifts against the sample clock.
//
// The phases a divider's samples pass through repeat after at most 7 (divider + 2) samples (a
// second at 55 Hz), so each sine is taken once, in the order the samples meet it, and read
// back on every later round: the same value, bit for bit, for a library sine per sample.
class Generator {
public:
    static constexpr double kAmplitudeCodePerVolt = 1123.4056;
    // The longest round whose sines are kept (half a megabyte; only dividers for below some
    // 14 Hz make longer ones, which take the library's sine per sample).
    static constexpr std::size_t kMaxRound = 1u << 16;

    Generator() { StartRound(); }

    void SetDivider(uint16_t divider);
    void SetAmplitudeCode(uint16_t code);

    // The side amplitude's instantaneous value A sin(phase) of this sample, then one step on.
    double Step();
    // One step on without the value: the generator runs on while nothing reads it.
    void Skip();

    uint16_t Divider() const { return m_divider; }
    double FrequencyHz() const;
    double AmplitudeVolts() const { return m_amplitudeVolts; }

private:
    uint64_t Denominator() const { return 7u * (uint64_t{m_divider} + 2u); }
    // The sine of the present phase.
    double Sine();
    // Starts a round of kept sines at the present phase.
    void StartRound();

    uint16_t m_divider = 0;
    double m_amplitudeVolts = 0.0;
    uint64_t m_phase = 0;  // numerator over Denominator()
    // Samples per round of the phase, and this sample's place in it since the round's start;
    // the sines of the round's first m_sines.size() samples.
    std::size_t m_round = 0;
    std::size_t m_place = 0;
    std::vector<double> m_sines;
};

}  // namespace sim
