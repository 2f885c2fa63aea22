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

ThermalModel::ThermalModel(const ThermalSpec& spec)
    : m_spec(spec),
      m_oil(spec.startOilCelsius),
      m_winding{spec.startWindingCelsius, spec.startWindingCelsius},
      m_core(spec.startOilCelsius) {}

void ThermalModel::Step(double seconds, const std::array<double, 2>& windingWatts) {
    const double heatCopper = m_spec.heatingWatts * m_spec.heatingCopperShare;
    const double heatIron = m_spec.heatingWatts - heatCopper;
    const double ratedTotal = m_spec.copperLossWatts + m_spec.ironLossWatts;
    const double total = windingWatts[kHv] + windingWatts[kLv] + heatCopper + heatIron;
    m_oil = Towards(m_oil, m_spec.ambientCelsius + Rise(total, ratedTotal, m_spec.oilRiseK),
                    seconds, m_spec.oilTauSeconds);
    // The external copper loss shares out as the rated loss does, and each winding reaches the
    // rated gradient at its own rated loss.
    for (std::size_t w : {kHv, kLv}) {
        const double share = w == kHv ? m_spec.hvCopperShare : 1.0 - m_spec.hvCopperShare;
        const double watts = windingWatts[w] + heatCopper * share;
        const double target =
            m_oil + Rise(watts, m_spec.copperLossWatts * share, m_spec.windingGradientK);
        m_winding[w] = Towards(m_winding[w], target, seconds, m_spec.windingTauSeconds);
    }
    m_core = Towards(m_core, m_oil + Rise(heatIron, m_spec.ironLossWatts, m_spec.coreGradientK),
                     seconds, m_spec.windingTauSeconds);
}

double ThermalModel::TopOil() const {
    return m_spec.ambientCelsius + kTopShare * (m_oil - m_spec.ambientCelsius);
}

double ThermalModel::BottomOil() const {
    return m_spec.ambientCelsius + kBottomShare * (m_oil - m_spec.ambientCelsius);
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
    return m_spec.ambientCelsius;
}

}  // namespace sim
