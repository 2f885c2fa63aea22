#pragma once

#include <cstdint>
#include <span>

namespace sim {

// The magnetic circuit behind a block of coupled windings, seen from the windings: the limb
// fluxes respond to the limb magnetomotive forces through an incremental permeance matrix. A
// linear core has one constant matrix; a saturating or hysteretic core changes it per segment and
// tells so through SegmentKey(), so that the circuit refactorises only then.
class MagneticCore {
public:
    virtual ~MagneticCore() = default;

    virtual int LimbCount() const = 0;
    // dPhi/dF in henries, row-major LimbCount() x LimbCount(), symmetric.
    virtual std::span<const double> Permeance() const = 0;
    // Takes the accepted limb MMFs (ampere-turns) of a step.
    virtual void Advance(std::span<const double> limbMmf) = 0;
    virtual uint32_t SegmentKey() const = 0;
    virtual double Flux(int limb) const = 0;
};

}  // namespace sim
