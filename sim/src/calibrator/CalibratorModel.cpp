/*
 * Turns command texts into a target and produces the output one sample at a time. Command sets the
 * on state, the waveform and the target; Step lets the level settle towards that target and, for
 * alternating voltage, shapes it with a sine.
 */
#include "sim/src/calibrator/CalibratorModel.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "sim/src/util/SampleClock.h"

namespace sim {
namespace {

// The phase is counted in whole 48125ths of a cycle, so no rounding accumulates: 4375 samples
// advance it by exactly 32 cycles.
constexpr uint64_t kPhaseDenominator = 48125;
constexpr uint64_t kPhaseStep = 352;  // 55 Hz * 32 / 240625 = 352 / 48125 cycles per sample
const double kSettleFactor = 1.0 - std::exp(-SampleClock::kSamplePeriod / 0.050);

// A number as the command texts carry it, with an optional sign; nothing unless it is the whole
// text and finite.
std::optional<double> ParseNumber(std::string_view text) {
    // std::from_chars takes a minus sign but refuses a plus.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", hence the finite test.
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

void CalibratorModel::Command(int64_t n, std::string_view text) {
    constexpr std::string_view kOn = "O1=\n";
    if (m_received.size() == kKept)
        m_received.erase(m_received.begin());
    m_received.emplace_back(text);
    if (text == "O0=\n") {
        m_on = false;
        // The level drops at once, so the next command that switches on settles from zero.
        m_level = 0.0;
        return;
    }
    std::optional<double> value;
    bool alternating = false;
    if (text.ends_with(kOn)) {
        const std::string_view body = text.substr(0, text.size() - kOn.size());
        // The length test comes first so that body[5] exists. The sign stays with the number:
        // F0R6M+1.5 gives +1.5.
        if (body.size() > 5 && body.starts_with("F0R") && body[3] >= '5' && body[3] <= '7' &&
            body[4] == 'M' && (body[5] == '+' || body[5] == '-')) {
            value = ParseNumber(body.substr(5));
        } else if (body.starts_with("F1H55R0M")) {
            value = ParseNumber(body.substr(8));
            alternating = true;
        }
    }
    if (!value) {
        m_trace.Add(n, fmt::format("calibrator text {:?} ignored", std::string(text)));
        return;
    }
    m_on = true;
    m_alternating = alternating;
    // The text carries RMS: 10 V becomes a peak of about 14.14 V.
    m_target = alternating ? *value * std::numbers::sqrt2 : *value;
}

double CalibratorModel::Step() {
    if (!m_on)
        return 0.0;
    m_level += (m_target - m_level) * kSettleFactor;
    if (!m_alternating)
        return m_level;
    const double phase = static_cast<double>(m_phase) / static_cast<double>(kPhaseDenominator);
    m_phase = (m_phase + kPhaseStep) % kPhaseDenominator;
    return m_level * std::sin(2.0 * std::numbers::pi * phase);
}

}  // namespace sim
