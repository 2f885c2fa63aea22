#pragma once

#include <bit>
#include <cstdint>
#include <span>

#include "sim/src/circuit/MnaSystem.h"

namespace sim {

enum class StepKind : uint8_t { Trapezoidal, BackwardEuler };

// One integration step: its rule and its length in seconds.
struct StepParams {
    StepKind kind = StepKind::Trapezoidal;
    double h = 0.0;
};

// A circuit element. Its matrix stamp may depend only on its topology, parameters and discrete
// state, never on time or source values, so that one factorisation serves many samples; anything
// that changes the stamp calls Changed() (or shows in MatrixKey()).
class Element {
public:
    enum Trait : unsigned {
        kRhs = 1,      // stamps the right-hand side every step
        kHistory = 2,  // keeps state from step to step (Commit)
        kKeyed = 4,    // its stamp varies with MatrixKey() without a topology change
        kSwitch = 8,   // opens and closes; its state is a bit of the netlist's switch image
    };

    virtual ~Element() = default;

    virtual unsigned Traits() const { return 0; }
    virtual int ExtraUnknowns() const { return 0; }
    virtual void StampMatrix(MnaSystem& system) const = 0;
    virtual void StampRhs(MnaSystem& system, const StepParams& step) {}
    // Takes the accepted solution of a step as the history of the next.
    virtual void Commit(std::span<const double> x, const StepParams& step) {}
    virtual uint64_t MatrixKey() const { return 0; }
    // The state of a kSwitch element.
    virtual bool SwitchClosed() const { return false; }

    // Row of the first extra unknown, valid while the element belongs to a netlist.
    int FirstExtra() const { return m_extra; }

protected:
    // A structural change: a new topology that no cached factorisation knows.
    void Changed() {
        if (m_version != nullptr) {
            ++*m_version;
        }
        Moved();
    }
    // A switch that opens or closes keeps the topology; a configuration seen before finds its
    // factorisation again.
    void Switched(bool closed) {
        if (m_switchWord != nullptr) {
            const uint64_t word =
                closed ? (*m_switchWord | m_switchBit) : (*m_switchWord & ~m_switchBit);
            if (word != *m_switchWord) {
                *m_switchWord = word;
                Moved();
            }
        }
    }
    // Any change of what keys the matrix short of the topology: a segment, a MatrixKey().
    void Moved() {
        if (m_epoch != nullptr) {
            ++*m_epoch;
        }
    }
    // Any change of a value that the element stamps into the right-hand side or that its next
    // segment depends on, other than its history: a source's volts, a channel's limits.
    void DriveMoved() {
        if (m_drive != nullptr) {
            ++*m_drive;
        }
    }
    // A new value that stamps other bits than the old (0.0 and -0.0 among them).
    static bool Differs(double a, double b) {
        return std::bit_cast<uint64_t>(a) != std::bit_cast<uint64_t>(b);
    }

private:
    friend class Netlist;
    uint64_t* m_version = nullptr;
    uint64_t* m_epoch = nullptr;
    uint64_t* m_drive = nullptr;
    uint64_t* m_switchWord = nullptr;
    uint64_t m_switchBit = 0;
    int m_extra = -1;
};

}  // namespace sim
