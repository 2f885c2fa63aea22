#include "sim/src/dut/ThermalModel.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

// Top and bottom oil lie this far above and below the mean oil's rise over ambient.
constexpr double kTopShare = 1.2;
constexpr double kBottomShare = 0.8;

// Natural convection in air and the radiation of a painted or varnished surface.
constexpr double kConvectionWattsPerSquareMetreKelvin = 8.0;
constexpr double kEmissivity = 0.9;
constexpr double kStefanBoltzmann = 5.670e-8;
constexpr double kZeroCelsiusKelvin = 273.15;
// Each winding gives its heat to the body through half its surface; the windings' copper is
// a tenth of the mass each, the rest iron.
constexpr double kWindingSurfaceShare = 0.5;
constexpr double kWindingMassShare = 0.1;
constexpr double kCopperJoulesPerKilogramKelvin = 385.0;
constexpr double kIronJoulesPerKilogramKelvin = 450.0;

double Towards(double value, double target, double seconds, double tau) {
    return target + (value - target) * std::exp(-seconds / tau);
}

double Rise(double watts, double ratedWatts, double ratedRise) {
    return ratedWatts > 0.0 ? watts / ratedWatts * ratedRise : 0.0;
}

// W/(m^2 K) a surface at `celsius` gives off into surroundings at `around`.
double SurfaceTransfer(double celsius, double around) {
    const double t = celsius + kZeroCelsiusKelvin;
    const double a = around + kZeroCelsiusKelvin;
    return kConvectionWattsPerSquareMetreKelvin +
           kEmissivity * kStefanBoltzmann * (t * t + a * a) * (t + a);
}

}  // namespace

double ThermalModel::RatedConductance(const HeatPath& path) {
    return path.ratedWatts > 0.0 && path.ratedRise > 0.0 ? path.ratedWatts / path.ratedRise : 0.0;
}

ThermalModel::HeatPath ThermalModel::MakePath(double ratedWatts, double ratedRise,
                                              double tauSeconds, double surface,
                                              double joulesPerKelvin) {
    HeatPath path{.ratedWatts = ratedWatts, .ratedRise = ratedRise, .ratedTauSeconds = tauSeconds};
    // The surface takes over only where it gives off more than the rated values say at rest.
    constexpr double kRoomCelsius = 20.0;
    const double rated = RatedConductance(path);
    if (surface * SurfaceTransfer(kRoomCelsius, kRoomCelsius) > rated) {
        path.surfaceSquareMetres = surface;
        path.joulesPerKelvin = std::max(joulesPerKelvin, rated * tauSeconds);
    }
    return path;
}

double ThermalModel::Advance(const HeatPath& path, double celsius, double around, double watts,
                             double seconds) {
    if (path.surfaceSquareMetres <= 0.0) {
        return Towards(celsius, around + Rise(watts, path.ratedWatts, path.ratedRise), seconds,
                       path.ratedTauSeconds);
    }
    const double conductance = std::max(
        RatedConductance(path), path.surfaceSquareMetres * SurfaceTransfer(celsius, around));
    return Towards(celsius, around + watts / conductance, seconds,
                   path.joulesPerKelvin / conductance);
}

ThermalModel::ThermalModel(const ThermalParams& params)
    : m_params(params),
      m_oil(params.startOilCelsius.value_or(params.ambientCelsius)),
      m_winding{params.startWindingCelsius.value_or(params.ambientCelsius),
                params.startWindingCelsius.value_or(params.ambientCelsius)},
      m_core(m_oil) {
    const double mass = params.massKilograms;
    m_oilPath = MakePath(params.copperLossWatts + params.ironLossWatts, params.oilRiseK,
                         params.oilTauSeconds, params.surfaceSquareMetres,
                         mass * kIronJoulesPerKilogramKelvin);
    for (std::size_t w : {kHv, kLv}) {
        const double share = w == kHv ? params.hvCopperShare : 1.0 - params.hvCopperShare;
        m_windingPaths[w] =
            MakePath(params.copperLossWatts * share, params.windingGradientK,
                     params.windingTauSeconds, params.surfaceSquareMetres * kWindingSurfaceShare,
                     mass * kWindingMassShare * kCopperJoulesPerKilogramKelvin);
    }
}

void ThermalModel::Step(double seconds, const std::array<double, 2>& windingWatts) {
    const double heatCopper = m_params.heatingWatts * m_params.heatingCopperShare;
    const double heatIron = m_params.heatingWatts - heatCopper;
    const double total = windingWatts[kHv] + windingWatts[kLv] + heatCopper + heatIron;
    m_oil = Advance(m_oilPath, m_oil, m_params.ambientCelsius, total, seconds);
    // The external copper loss shares out as the rated loss does, and each winding reaches the
    // rated gradient at its own rated loss.
    for (std::size_t w : {kHv, kLv}) {
        const double share = w == kHv ? m_params.hvCopperShare : 1.0 - m_params.hvCopperShare;
        m_winding[w] = Advance(m_windingPaths[w], m_winding[w], m_oil,
                               windingWatts[w] + heatCopper * share, seconds);
    }
    m_core = Towards(m_core, m_oil + Rise(heatIron, m_params.ironLossWatts, m_params.coreGradientK),
                     seconds, m_params.windingTauSeconds);
}

// The oil stratifies under its own heat: top and bottom straddle the mean by the share of its
// rise over the room. Oil colder than the room (a room warmed after the start) has no such
// rise, and every part of it stands at the mean.
double ThermalModel::TopOil() const {
    return m_oil + (kTopShare - 1.0) * std::max(0.0, m_oil - m_params.ambientCelsius);
}

double ThermalModel::BottomOil() const {
    return m_oil - (1.0 - kBottomShare) * std::max(0.0, m_oil - m_params.ambientCelsius);
}

double ThermalModel::At(ProbePosition position) const {
    switch (position) {
        case ProbePosition::Oil:
        case ProbePosition::RadiatorTop:
            return TopOil();
        case ProbePosition::RadiatorBottom:
            return BottomOil();
        case ProbePosition::Winding:
            return m_winding[kHv];
        case ProbePosition::Core:
            return m_core;
        case ProbePosition::Ambient:
        case ProbePosition::Others:
            break;
    }
    return m_params.ambientCelsius;
}

}  // namespace sim
