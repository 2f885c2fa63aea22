#pragma once

#include <array>
#include <cstddef>

#include "sim/CircuitPort.h"

namespace sim {

struct ThermalSpec {
    double ambientCelsius = 20.0;
    // Where the windings and the oil start (a heat run starts warm).
    double startWindingCelsius = 20.0;
    double startOilCelsius = 20.0;
    double windingTauSeconds = 8 * 60.0;
    double oilTauSeconds = 150 * 60.0;
    // Rated losses (W; 0 takes the windings' I^2 R at rated current and 0.1 % of the rated
    // power) and the temperature rises they give in the steady state: winding over mean oil for
    // the copper loss, mean oil over ambient for the total, core over oil for the iron loss.
    double copperLossWatts = 0.0;
    double ironLossWatts = 0.0;
    // The HV winding's part of the rated copper loss; the LV winding has the rest.
    double hvCopperShare = 0.5;
    double windingGradientK = 20.0;
    double oilRiseK = 45.0;
    double coreGradientK = 10.0;
    // External heating (the heat-run supply), its copper share, the rest into the core.
    double heatingWatts = 0.0;
    double heatingCopperShare = 0.85;
};

// Ambient, mean oil with its top and bottom, one node per winding (HV, LV) and the core, each
// a first-order lag towards the steady state its losses give, stepped every 100 ms.
class ThermalModel {
public:
    static constexpr std::size_t kHv = 0;
    static constexpr std::size_t kLv = 1;

    explicit ThermalModel(const ThermalSpec& spec);

    const ThermalSpec& Spec() const { return m_spec; }
    void SetAmbient(double celsius) { m_spec.ambientCelsius = celsius; }
    void SetHeating(double watts) { m_spec.heatingWatts = watts; }
    // Advances by `seconds` with the test current's mean I^2 R loss in each winding (W).
    void Step(double seconds, const std::array<double, 2>& windingWatts);

    double Winding(std::size_t winding) const { return m_winding[winding]; }
    double MeanOil() const { return m_oil; }
    double TopOil() const;
    double BottomOil() const;
    double Core() const { return m_core; }
    double At(ProbePosition position) const;

private:
    ThermalSpec m_spec;
    double m_oil;
    std::array<double, 2> m_winding;
    double m_core;
};

}  // namespace sim
