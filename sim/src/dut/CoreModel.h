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
// A step finds a limb's segment from the one it left, by comparisons against the breaks alone.
class CoreModel final : public MagneticCore {
public:
    static constexpr std::size_t kMaxLimbs = 3;

    // fluxBase: limb flux at the rated peak (Wb); mmfBase: the middle limb's MMF for one unit
    // of H (ampere-turns). limbs: 1 or 3.
    CoreModel(const CoreParams& params, int limbs, double fluxBase, double mmfBase);

    int LimbCount() const override { return static_cast<int>(m_count); }
    std::span<const double> Permeance() const override {
        return std::span<const double>(m_permeance).first(m_count * m_count);
    }
    void Advance(std::span<const double> limbMmf) override;
    uint64_t SegmentKey() const override { return m_key; }
    double Flux(int limb) const override;
    std::span<const double> FluxCorrection() const override {
        return std::span<const double>(m_correction).first(m_count);
    }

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

    // H_an(B), per unit; `near` is a segment to start the search from.
    double Anhysteretic(double b, int near = 0) const;
    // The segment of b's curve, searched from `near`.
    int SegmentOf(double b, int near = 0) const;
    double SegmentSlope(int segment) const;
    const LimbState& Limb(int limb) const { return m_limbs[static_cast<std::size_t>(limb)]; }
    // Puts a limb on the descending branch of a loop that crosses H = 0 at b.
    void SetRemanence(LimbState& limb, double b) const;
    void Linearise();
    template <std::size_t N>
    void AdvanceLimbs(std::span<const double> limbMmf);
    template <std::size_t N>
    void LineariseLimbs();

    double m_fluxBase;
    double m_mmfBase;
    double m_knee;
    double m_zeroSeqGain;
    std::size_t m_count = 0;
    std::vector<LimbState> m_limbs;
    std::array<double, kMaxLimbs * kMaxLimbs> m_permeance{};
    std::array<double, kMaxLimbs>
        m_offset{};  // c: the MMF where each limb's line reaches zero flux
    std::array<double, kMaxLimbs> m_mmf{};
    std::array<double, kMaxLimbs> m_correction{};
    std::array<double, kMaxLimbs> m_gain{};
    std::array<double, kMaxLimbs> m_slope{};
    // The anhysteretic curve's breaks for this knee, and its field at each of them (the last
    // entry at the last break): H_an(B) is one segment's term past these sums.
    std::array<double, 8> m_breakAt{};
    std::array<double, 9> m_fieldAt{};
    // The least |B| whose ratio to the knee reaches each break: a segment is the number of them
    // at or below |B|, as the ratio's comparison with the breaks would count it.
    std::array<double, 8> m_segmentFrom{};
    uint64_t m_key = 0;
    uint64_t m_factoredKey = ~uint64_t{0};
};

}  // namespace sim
