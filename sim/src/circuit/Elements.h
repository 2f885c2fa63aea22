#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim/src/circuit/Element.h"
#include "sim/src/circuit/MagneticCore.h"

namespace sim {

// A resistor between two nodes; also a relay contact or a conductor that can be opened (an open
// one is left out of the matrix altogether).
class Resistor final : public Element {
public:
    enum class State : uint8_t { Open, Closed };

    Resistor(NodeId a, NodeId b, double ohms, State state = State::Closed);

    void SetOhms(double ohms);
    void SetClosed(bool closed);
    void Rewire(NodeId a, NodeId b);
    bool IsClosed() const { return m_state == State::Closed; }
    double Ohms() const { return m_ohms; }
    NodeId A() const { return m_a; }
    NodeId B() const { return m_b; }
    // Current from A to B.
    double Current(std::span<const double> x) const;

    unsigned Traits() const override { return kSwitch; }
    bool SwitchClosed() const override { return IsClosed(); }
    void StampMatrix(MnaSystem& system) const override;

private:
    NodeId m_a;
    NodeId m_b;
    double m_ohms;
    State m_state;
};

// An ideal voltage source, v(plus) - v(minus) = Volts(). Disabled, it carries no current and
// fixes nothing.
class VoltageSource final : public Element {
public:
    VoltageSource(NodeId plus, NodeId minus);

    void SetVolts(double volts) {
        if (Differs(volts, m_volts)) {
            m_volts = volts;
            DriveMoved();
        }
    }
    void SetEnabled(bool enabled);
    double Volts() const { return m_volts; }
    bool IsEnabled() const { return m_enabled; }
    // Current delivered out of the plus terminal into the circuit.
    double Current(std::span<const double> x) const { return x[static_cast<size_t>(FirstExtra())]; }

    unsigned Traits() const override { return kRhs; }
    int ExtraUnknowns() const override { return 1; }
    void StampMatrix(MnaSystem& system) const override;
    void StampRhs(MnaSystem& system, const StepParams& step) override;

private:
    NodeId m_plus;
    NodeId m_minus;
    double m_volts = 0.0;
    bool m_enabled = true;
};

// One winding of a coupled block: the current flows inside from `from` to `to`; with a core,
// the winding links limb `limb` with `turns` (signed: negative turns reverse the winding).
struct WindingBranch {
    NodeId from = kEarth;
    NodeId to = kEarth;
    double ohms = 0.0;
    double leakageHenry = 0.0;
    int limb = -1;
    double turns = 0.0;
};

// Windings coupled through a magnetic core, v = R i + d(lambda)/dt with
// lambda = L_leak i + N^T phi(N i). Integrated as a Norton companion: the matrix
// (2L/dt + R)^-1 is the same for a trapezoidal step of dt and a backward-Euler step of dt/2, so
// the step kind only changes the history term. Without a core the block is a set of uncoupled
// R-L branches.
class CoupledInductors final : public Element {
public:
    CoupledInductors(std::vector<WindingBranch> branches, MagneticCore* core, double dt);

    int BranchCount() const { return static_cast<int>(m_branches.size()); }
    const WindingBranch& Branch(int k) const { return m_branches[static_cast<size_t>(k)]; }
    void SetBranch(int k, double ohms, double leakageHenry, double turns);
    double Current(int k) const { return m_current[static_cast<size_t>(k)]; }
    double Voltage(int k) const { return m_voltage[static_cast<size_t>(k)]; }

    unsigned Traits() const override { return kRhs | kHistory | kKeyed; }
    void StampMatrix(MnaSystem& system) const override;
    void StampRhs(MnaSystem& system, const StepParams& step) override;
    void Commit(std::span<const double> x, const StepParams& step) override;
    uint64_t MatrixKey() const override;

private:
    void Refresh();

    std::vector<WindingBranch> m_branches;
    MagneticCore* m_core;
    double m_dt;
    uint32_t m_revision = 0;
    uint64_t m_segment = 0;
    // Branch x branch, each column m_stride long (the branch count rounded up to a multiple of
    // four, the rows beyond it zero), so that the products take two or four rows at a time:
    // Norton conductance, 2L/dt and 2L/dt - R.
    size_t m_stride = 0;
    std::vector<double> m_g;
    std::vector<double> m_k;
    std::vector<double> m_kMinusR;
    // Per branch, m_stride long.
    std::vector<double> m_current;
    std::vector<double> m_voltage;
    std::vector<double> m_history;
    std::vector<double> m_scratch;
    // 2/dt times the turns of each branch on a limb, 0 off the core.
    std::vector<double> m_fluxGain;
    std::vector<double> m_mmf;
    // Per branch: the rows of its nodes (-1 for earth), and its limb (-1 off the core).
    std::vector<int> m_fromRow;
    std::vector<int> m_toRow;
    std::vector<int> m_limb;
    // The branches on a limb, in order.
    std::vector<size_t> m_onCore;
};

}  // namespace sim
