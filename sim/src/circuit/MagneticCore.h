#pragma once

#include <cstdint>
#include <span>

namespace sim {

// The magnetic circuit behind a block of coupled windings, seen from the windings: the limb
// fluxes respond to the limb magnetomotive forces through an incremental permeance matrix. A
// saturating or hysteretic core changes the matrix per segment and tells so through
// SegmentKey(), so that the circuit refactorises only then.
class MagneticCore {
public:
    virtual ~MagneticCore() = default;

    virtual int LimbCount() const = 0;
    // dPhi/dF in henries, row-major LimbCount() x LimbCount(), symmetric.
    virtual std::span<const double> Permeance() const = 0;
    // Takes the accepted limb MMFs (ampere-turns) of a step.
    virtual void Advance(std::span<const double> limbMmf) = 0;
    virtual uint64_t SegmentKey() const = 0;
    virtual double Flux(int limb) const = 0;
    // Flux per limb (Wb) that the next step adds to Permeance() x its MMF change. It is not
    // zero only after a step that crossed into a new segment with the old one's permeance: it
    // brings the fluxes back onto the magnetisation curve instead of letting the error stand.
    virtual std::span<const double> FluxCorrection() const = 0;
};

}  // namespace sim
