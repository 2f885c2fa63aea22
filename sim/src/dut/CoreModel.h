#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/DutParams.h"
#include "sim/src/circuit/MagneticCore.h"
#include "sim/src/dut/PlayHysteresis.h"

namespace sim {

// The flux-driven magnetisation of one or three limbs: per limb H = H_an(B) + sum k_i s_i(B),
// a piecewise-linear anhysteretic curve into deep saturation plus a sum of stop operators.
// Three limbs meet at the yokes; the outer ones have longer paths, and a linear zero-sequence
// path takes the flux the limbs do not return. Fluxes and stop states live as long as the
// model, so remanence carries from one measurement to the next.
//
// Per step the network is linearised about the present point, phi = P (F - c); P changes only
// when a limb moves to another segment of its curve or a stop turns, and that is SegmentKey().
class CoreModel final : public MagneticCore {
public:
    // fluxBase: limb flux at the rated peak (Wb); mmfBase: the middle limb's MMF for one unit
    // of H (ampere-turns). limbs: 1 or 3.
    CoreModel(const CoreParams& params, int limbs, double fluxBase, double mmfBase);

    int LimbCount() const override { return static_cast<int>(m_limbs.size()); }
    std::span<const double> Permeance() const override { return m_permeance; }
    void Advance(std::span<const double> limbMmf) override;
    uint64_t SegmentKey() const override { return m_key; }
    double Flux(int limb) const override;
    std::span<const double> FluxCorrection() const override { return m_correction; }

    // Per-unit flux density and field of a limb.
    double Induction(int limb) const { return Limb(limb).b; }
    double Field(int limb) const;
    // Remanence a major loop leaves (per unit).
    double MajorRemanence() const;

private:
    struct LimbState {
        double pathFactor = 1.0;
        double b = 0.0;
        int segment = 0;
        PlayHysteresis hysteresis;
    };

    // H_an(B), per unit.
    double Anhysteretic(double b) const;
    int SegmentOf(double b) const;
    double SegmentSlope(int segment) const;
    const LimbState& Limb(int limb) const { return m_limbs[static_cast<std::size_t>(limb)]; }
    // Puts a limb on the descending branch of a loop that crosses H = 0 at b.
    void SetRemanence(LimbState& limb, double b) const;
    void Linearise();

    double m_fluxBase;
    double m_mmfBase;
    double m_knee;
    double m_zeroSeqGain;
    std::vector<LimbState> m_limbs;
    std::vector<double> m_permeance;
    std::vector<double> m_offset;  // c: the MMF where each limb's line reaches zero flux
    std::vector<double> m_mmf;
    std::vector<double> m_correction;
    std::vector<double> m_gain;
    std::vector<double> m_slope;
    // The anhysteretic curve's breaks for this knee, and its field at each of them (the last
    // entry at the last break): H_an(B) is one segment's term past these sums.
    std::array<double, 8> m_breakAt{};
    std::array<double, 9> m_fieldAt{};
    uint64_t m_key = 0;
    uint64_t m_factoredKey = ~uint64_t{0};
};

}  // namespace sim
