#include "sim/src/dut/ThermalModel.h"

#include <cmath>

namespace sim {
namespace {

// Top and bottom oil lie this far above and below the mean oil's rise over ambient.
constexpr double kTopShare = 1.2;
constexpr double kBottomShare = 0.8;

double Towards(double value, double target, double seconds, double tau) {
    return target + (value - target) * std::exp(-seconds / tau);
}

double Rise(double watts, double ratedWatts, double ratedRise) {
    return ratedWatts > 0.0 ? watts / ratedWatts * ratedRise : 0.0;
}

}  // namespace

ThermalModel::ThermalModel(const ThermalParams& params)
    : m_params(params),
      m_oil(params.startOilCelsius),
      m_winding{params.startWindingCelsius, params.startWindingCelsius},
      m_core(params.startOilCelsius) {}

void ThermalModel::Step(double seconds, const std::array<double, 2>& windingWatts) {
    const double heatCopper = m_params.heatingWatts * m_params.heatingCopperShare;
    const double heatIron = m_params.heatingWatts - heatCopper;
    const double ratedTotal = m_params.copperLossWatts + m_params.ironLossWatts;
    const double total = windingWatts[kHv] + windingWatts[kLv] + heatCopper + heatIron;
    m_oil = Towards(m_oil, m_params.ambientCelsius + Rise(total, ratedTotal, m_params.oilRiseK),
                    seconds, m_params.oilTauSeconds);
    // The external copper loss shares out as the rated loss does, and each winding reaches the
    // rated gradient at its own rated loss.
    for (std::size_t w : {kHv, kLv}) {
        const double share = w == kHv ? m_params.hvCopperShare : 1.0 - m_params.hvCopperShare;
        const double watts = windingWatts[w] + heatCopper * share;
        const double target =
            m_oil + Rise(watts, m_params.copperLossWatts * share, m_params.windingGradientK);
        m_winding[w] = Towards(m_winding[w], target, seconds, m_params.windingTauSeconds);
    }
    m_core = Towards(m_core, m_oil + Rise(heatIron, m_params.ironLossWatts, m_params.coreGradientK),
                     seconds, m_params.windingTauSeconds);
}

double ThermalModel::TopOil() const {
    return m_params.ambientCelsius + kTopShare * (m_oil - m_params.ambientCelsius);
}

double ThermalModel::BottomOil() const {
    return m_params.ambientCelsius + kBottomShare * (m_oil - m_params.ambientCelsius);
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
