#pragma once

#include <vector>

#include "sim/src/circuit/MagneticCore.h"

namespace sim {

// A core without saturation: one or three limbs of constant reluctance. With three limbs the
// fluxes meet at the yokes, and a zero-sequence path (through air and tank) takes what the
// limbs do not return, so an unbalanced excitation sees the outer limbs' longer paths.
class LinearCore final : public MagneticCore {
public:
    // Reluctances in 1/H; the zero-sequence path is ignored with one limb.
    LinearCore(std::vector<double> limbReluctance, double zeroSequenceReluctance);

    int LimbCount() const override { return static_cast<int>(m_flux.size()); }
    std::span<const double> Permeance() const override { return m_permeance; }
    void Advance(std::span<const double> limbMmf) override;
    uint32_t SegmentKey() const override { return 0; }
    double Flux(int limb) const override { return m_flux[static_cast<size_t>(limb)]; }

private:
    std::vector<double> m_permeance;
    std::vector<double> m_flux;
};

}  // namespace sim
