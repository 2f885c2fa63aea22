#pragma once

#include <array>
#include <cstddef>

#include "sim/CircuitPort.h"
#include "sim/DutParams.h"

namespace sim {

// Ambient, mean oil with its top and bottom, one node per winding (HV, LV) and the core, each
// a first-order lag towards the steady state its losses give, stepped every 100 ms.
//
// The rated losses give the rated rises. A transformer whose rated losses are small for its
// size (a ratio reference built for low losses) still has the surface and the mass of its
// size: the oil (the body of a dry unit) and each winding then give off heat through their
// surface by convection and radiation, and store it in their mass, so that a test current
// far above the rated one heats them to temperatures such a body reaches, not to thousands of
// degrees.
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
    // How a node gives off its heat to what surrounds it.
    struct HeatPath {
        // The rated loss and the rise it gives; a loss of 0 gives no rise.
        double ratedWatts = 0.0;
        double ratedRise = 0.0;
        // The lag of the rated conductance, as the scenario gives it.
        double ratedTauSeconds = 0.0;
        // m^2 through which it gives off heat by its size, and its heat capacity (J/K); 0
        // when the rated values hold.
        double surfaceSquareMetres = 0.0;
        double joulesPerKelvin = 0.0;
    };

    // W/K at the rated rise; 0 without a rated loss.
    static double RatedConductance(const HeatPath& path);
    static HeatPath MakePath(double ratedWatts, double ratedRise, double tauSeconds, double surface,
                             double joulesPerKelvin);
    // The node `seconds` on, heated by `watts`, in surroundings at `around`.
    static double Advance(const HeatPath& path, double celsius, double around, double watts,
                          double seconds);

    ThermalParams m_params;
    double m_oil;
    std::array<double, 2> m_winding;
    double m_core;
    HeatPath m_oilPath;
    std::array<HeatPath, 2> m_windingPaths;
};

}  // namespace sim
