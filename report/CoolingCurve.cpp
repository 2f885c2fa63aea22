/*
 * Keeps the samples in two parallel vectors and, on each call of FittedAt, fits a line to the
 * logarithms of the resistances afresh, so Add may follow a fit.
 */
#include "report/CoolingCurve.h"

#include <cmath>

namespace report {

void CoolingCurve::Add(double seconds, double ohms) {
    if (ohms > 0 && std::isfinite(ohms) && std::isfinite(seconds)) {
        m_seconds.push_back(seconds);
        m_ohms.push_back(ohms);
    }
}

std::optional<double> CoolingCurve::FittedAt(double seconds) const {
    const auto n = static_cast<double>(m_seconds.size());
    if (m_seconds.size() < 2) {
        return std::nullopt;
    }
    double st = 0;
    double sy = 0;
    for (size_t i = 0; i < m_seconds.size(); ++i) {
        st += m_seconds[i];
        sy += std::log(m_ohms[i]);
    }
    const double meanT = st / n;
    const double meanY = sy / n;
    double stt = 0;
    double sty = 0;
    for (size_t i = 0; i < m_seconds.size(); ++i) {
        const double dt = m_seconds[i] - meanT;
        stt += dt * dt;
        sty += dt * (std::log(m_ohms[i]) - meanY);
    }
    // Without any spread in time the samples share one instant, and the slope would divide by
    // zero.
    if (stt <= 0) {
        return std::nullopt;
    }
    const double slope = sty / stt;
    return std::exp(meanY + slope * (seconds - meanT));
}

double CoolingCurve::TemperatureAt(double ohms, double coldOhms, double coldC, double constant) {
    if (coldOhms <= 0) {
        return std::nan("");
    }
    // With 1.2 ohms against 1 ohm at 20 °C and a constant of 235, 1.2 * 255 - 235 gives 71 °C.
    return ohms / coldOhms * (constant + coldC) - constant;
}

}  // namespace report
