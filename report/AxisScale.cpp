#include "report/AxisScale.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <array>
#include <cmath>

namespace report {

namespace {

// Enough ticks to read a value off, few enough for their texts to stand apart.
constexpr int kMostSteps = 7;

}  // namespace

AxisScale::AxisScale(double low, double high) {
    if (!std::isfinite(low) || !std::isfinite(high)) {
        low = 0;
        high = 1;
    }
    if (low > high) {
        std::swap(low, high);
    }
    if (high == low) {
        const double half = low == 0 ? 1 : std::abs(low) * 0.02;
        low -= half;
        high += half;
    }
    const double span = high - low;
    // Ends that are whole steps up to rounding errors of the division stay where they are.
    constexpr double kSlack = 1e-9;
    const auto first = [&](double step) { return std::floor(low / step + kSlack); };
    const auto last = [&](double step) { return std::ceil(high / step - kSlack); };
    double power = std::pow(10.0, std::floor(std::log10(span / kMostSteps)));
    double step = 0;
    int extraDecimals = 0;
    while (step == 0) {
        constexpr std::array<double, 4> kMantissas{1, 2, 2.5, 5};
        for (double mantissa : kMantissas) {
            if (last(mantissa * power) - first(mantissa * power) <= kMostSteps) {
                step = mantissa * power;
                extraDecimals = mantissa == 2.5 ? 1 : 0;
                break;
            }
        }
        power *= 10;
    }
    m_low = first(step) * step;
    m_high = last(step) * step;
    m_decimals = std::max(0, extraDecimals - int(std::floor(std::log10(step) + kSlack)));
    for (double n = first(step); n <= last(step); ++n) {
        m_ticks.push_back(n * step);
    }
}

std::wstring AxisScale::TickText(double value) const {
    std::wstring text = fmt::format(L"{:.{}f}", value, m_decimals);
    // A value that rounds to zero prints without its sign.
    if (text.starts_with(L'-') && text.find_first_not_of(L"-0.") == std::wstring::npos) {
        text.erase(0, 1);
    }
    return text;
}

}  // namespace report
