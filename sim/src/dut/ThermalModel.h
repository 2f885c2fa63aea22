#pragma once

#include <array>
#include <cstddef>

#include "sim/CircuitPort.h"
#include "sim/DutParams.h"

namespace sim {

// Ambient, mean oil with its top and bottom, one node per winding (HV, LV) and the core, each
// a first-order lag towards the steady state its losses give, stepped every 100 ms.
class ThermalModel {
public:
    static constexpr std::size_t kHv = 0;
    static constexpr std::size_t kLv = 1;

    explicit ThermalModel(const ThermalParams& params);

    const ThermalParams& Params() const { return m_params; }
    void SetAmbient(double celsius) { m_params.ambientCelsius = celsius; }
    void SetHeating(double watts) { m_params.heatingWatts = watts; }
    // Advances by `seconds` with the test current's mean I^2 R loss in each winding (W).
    void Step(double seconds, const std::array<double, 2>& windingWatts);

    double Winding(std::size_t winding) const { return m_winding[winding]; }
    double MeanOil() const { return m_oil; }
    double TopOil() const;
    double BottomOil() const;
    double Core() const { return m_core; }
    double At(ProbePosition position) const;

private:
    ThermalParams m_params;
    double m_oil;
    std::array<double, 2> m_winding;
    double m_core;
};

}  // namespace sim
