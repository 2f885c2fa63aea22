#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/src/util/ProtocolTrace.h"

namespace sim {

// The external reference source on the calibrator line. It understands direct voltage
// ("F0R<5-7>M<+-v>O1=\n"), 55 Hz alternating voltage by RMS ("F1H55R0M<v>O1=\n") and off
// ("O0=\n"); its output settles with a 50 ms time constant.
class CalibratorModel {
public:
    static constexpr std::size_t kKept = 256;
    explicit CalibratorModel(ProtocolTrace& trace) : m_trace(trace) {}

    // Any other text is logged and ignored. The last kKept texts received are kept, oldest
    // first.
    void Command(int64_t n, std::string_view text);
    const std::vector<std::string>& Received() const { return m_received; }
    // The open-circuit output at the next sample.
    double Step();

    bool On() const { return m_on; }
    bool Alternating() const { return m_alternating; }
    double TargetVolts() const { return m_target; }  // DC value or AC peak

private:
    ProtocolTrace& m_trace;
    bool m_on = false;
    bool m_alternating = false;
    double m_target = 0.0;
    double m_level = 0.0;
    uint64_t m_phase = 0;
    std::vector<std::string> m_received;  // numerator over 48125: 55 Hz advances 352 per sample
};

}  // namespace sim
