#pragma once

#include <string>
#include <vector>

namespace report {

// A linear axis over a range of values, with round ticks: steps of 1, 2, 2.5 or 5 times a power
// of ten, the ends on whole steps that take the range in.
class AxisScale {
public:
    // An empty range (low == high) is widened to show its one value in the middle; values that
    // are not finite are no part of a range.
    AxisScale(double low, double high);

    [[nodiscard]] double Low() const { return m_low; }
    [[nodiscard]] double High() const { return m_high; }
    [[nodiscard]] const std::vector<double>& Ticks() const { return m_ticks; }
    // The tick's value with as many decimals as the step needs, "-" for negatives, never "-0".
    [[nodiscard]] std::wstring TickText(double value) const;
    // Where `value` lies between the ends, 0 at Low() and 1 at High().
    [[nodiscard]] double Fraction(double value) const { return (value - m_low) / (m_high - m_low); }

private:
    double m_low = 0;
    double m_high = 1;
    int m_decimals = 0;
    std::vector<double> m_ticks;
};

}  // namespace report
