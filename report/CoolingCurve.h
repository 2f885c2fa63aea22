#pragma once

#include <optional>
#include <vector>

namespace report {

// A winding's cooling curve after shutdown: its resistance at instants since the recording
// began. The winding cools towards the oil's temperature along an exponential, so the curve is
// fitted as ln R = a + b t by least squares, and the fit extrapolated back to the instant of
// shutdown gives the resistance, and through it the winding's mean temperature, at that
// instant.
class CoolingCurve {
public:
    // One sample; a resistance of 0 or less is no sample.
    void Add(double seconds, double ohms);

    [[nodiscard]] const std::vector<double>& Seconds() const { return m_seconds; }
    [[nodiscard]] const std::vector<double>& Ohms() const { return m_ohms; }

    // The fitted resistance at `seconds`; none with fewer than two samples at different
    // instants.
    [[nodiscard]] std::optional<double> FittedAt(double seconds) const;
    // The winding's mean temperature where its resistance is `ohms`, from its resistance `coldOhms`
    // at `coldC` and the temperature constant of its wire.
    [[nodiscard]] static double TemperatureAt(double ohms, double coldOhms, double coldC,
                                              double constant);

private:
    std::vector<double> m_seconds;
    std::vector<double> m_ohms;
};

}  // namespace report
