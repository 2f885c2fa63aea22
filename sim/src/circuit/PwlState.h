#pragma once

#include <cstdint>
#include <span>

#include "sim/src/circuit/Element.h"

namespace sim {

// The segment a supply channel or a clamp works on: a fixed voltage at its upper or lower limit,
// a fixed current, or no current at all.
enum class PwlState : uint8_t { PlusCv, Cc, MinusCv, Open };

// A two-terminal element whose characteristic is a monotone staircase of linear segments. It has
// one extra unknown, the current j delivered out of its plus terminal into the circuit; on a
// voltage segment its row fixes v(plus) - v(minus), on a current segment it fixes j. After a
// solve the element looks at the free variable and names the segment the solution points at.
//
// The kinds are the three below, and the solve asks each for its next segment and its target
// every step: it tells them apart by a tag instead of a virtual call.
class PwlElement : public Element {
public:
    enum class Kind : uint8_t { Supply, Clamp, Foldback };

    PwlElement(NodeId plus, NodeId minus, uint8_t initial, Kind kind);

    // The present segment, in the derived element's own numbering.
    uint8_t Segment() const { return m_segment; }
    // Connects the element elsewhere; it starts over on its resting segment.
    void Rewire(NodeId plus, NodeId minus);
    // Back to the resting segment.
    void Reset() { SetSegment(Rest()); }
    // Moves to the segment the solution points at; true when it changed.
    bool UpdateState(std::span<const double> x);
    double Current(std::span<const double> x) const { return x[static_cast<size_t>(FirstExtra())]; }
    double Voltage(std::span<const double> x) const {
        return MnaSystem::Voltage(x, m_plus) - MnaSystem::Voltage(x, m_minus);
    }

    // Adds each element's target to its own row of the right-hand side.
    static void StampTargets(std::span<PwlElement* const> elements, std::span<double> rhs);
    // Moves the first of `elements` that the solution x points to another segment, and only
    // that one; false when none moves.
    static bool MoveFirst(std::span<PwlElement* const> elements, std::span<const double> x);

    // Elements of a higher rank move only once those below have settled: a source held at its
    // current limit drives an inductive load to absurd voltages in the first solve, which must
    // not trip a clamp before the source has found its own segment.
    static constexpr int kRankCount = 2;
    virtual int Rank() const { return 0; }

    unsigned Traits() const override { return kRhs; }
    int ExtraUnknowns() const override { return 1; }
    void StampMatrix(MnaSystem& system) const override;
    void StampRhs(MnaSystem& system, const StepParams& step) override;

protected:
    // Each kind has, not virtual:
    // uint8_t Next(uint8_t segment, double v, double i) const: the segment for a solution
    //   found on `segment` with terminal voltage v and current i;
    // double Target(uint8_t segment) const: the voltage or current the segment fixes.
    virtual bool FixesVoltage(uint8_t segment) const = 0;
    // The segment of an element that has just been connected.
    virtual uint8_t Rest() const = 0;
    void Force(uint8_t segment) { SetSegment(segment); }

private:
    void SetSegment(uint8_t segment) {
        if (segment != m_segment) {
            m_segment = segment;
            Moved();
        }
    }
    // Defined in the one file that calls them, for its per-step loops.
    inline uint8_t NextSegment(double v, double i) const;
    inline double SegmentTarget() const;

    NodeId m_plus;
    NodeId m_minus;
    uint8_t m_segment;
    Kind m_kind;
};

// A two-quadrant supply channel: it drives its current toward max(c, 0) with a terminal voltage
// in [-b, vmax] and a current that cannot reverse. Constant voltage at vmax while the load takes
// less than c, constant current at c, absorbing at -b while the current is above c (an inductive
// load discharging), open once the current has died away.
class SupplyChannel final : public PwlElement {
public:
    struct Drive {
        double vmax = 0.0;    // upper voltage limit, 0 while the stage may not source
        double amps = 0.0;    // current setpoint c
        double absorb = 0.0;  // b >= 0: the channel absorbs at -b
    };

    SupplyChannel(NodeId plus, NodeId minus);

    void SetDrive(const Drive& drive) {
        if (Differs(drive.vmax, m_drive.vmax) || Differs(drive.amps, m_drive.amps) ||
            Differs(drive.absorb, m_drive.absorb)) {
            m_drive = drive;
            DriveMoved();
        }
    }
    const Drive& GetDrive() const { return m_drive; }
    // An inactive channel is held open (its terminals are used by the AC bridge).
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    PwlState State() const { return static_cast<PwlState>(Segment()); }

protected:
    bool FixesVoltage(uint8_t segment) const override;
    uint8_t Rest() const override;

private:
    friend class PwlElement;
    uint8_t Next(uint8_t segment, double v, double i) const;
    double Target(uint8_t segment) const;
    PwlState NextState(PwlState state, double v, double i) const;

    Drive m_drive;
    bool m_active = true;
};

// A symmetric voltage clamp: open inside +-limit, conducting at the limit outside it.
class Clamp final : public PwlElement {
public:
    Clamp(NodeId plus, NodeId minus, double limit);

    PwlState State() const { return static_cast<PwlState>(Segment()); }
    int Rank() const override { return 1; }

protected:
    bool FixesVoltage(uint8_t segment) const override;
    uint8_t Rest() const override;

private:
    friend class PwlElement;
    uint8_t Next(uint8_t segment, double v, double i) const;
    double Target(uint8_t segment) const;

    double m_limit;
};

// One side of the AC bridge: a voltage source whose current the foldback holds within
// +-limit; beyond it the side delivers the limit and its voltage gives way, but no further than
// +-bound, where its output stage absorbs what an inductive load drives into it (as a supply
// channel absorbs at -b) until the current is back within the limit.
class FoldbackSource final : public PwlElement {
public:
    enum class State : uint8_t { Voltage, CurrentHigh, CurrentLow, Off, AbsorbHigh, AbsorbLow };

    FoldbackSource(NodeId plus, NodeId minus);

    void SetDrive(double volts, double limitAmps, double boundVolts);
    // Inactive, the side carries no current (its terminals serve the DC channels).
    void SetActive(bool active);
    State GetState() const { return static_cast<State>(Segment()); }

protected:
    bool FixesVoltage(uint8_t segment) const override;
    uint8_t Rest() const override;

private:
    friend class PwlElement;
    uint8_t Next(uint8_t segment, double v, double i) const;
    double Target(uint8_t segment) const;

    double m_volts = 0.0;
    double m_limit = 0.0;
    double m_bound = 0.0;
    bool m_active = true;
};

}  // namespace sim
