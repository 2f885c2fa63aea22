#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/CircuitPort.h"
#include "sim/src/circuit/FactorCache.h"
#include "sim/src/circuit/MnaSystem.h"
#include "sim/src/circuit/Netlist.h"

namespace sim {

// Modified nodal analysis of the netlist, one step per converter sample. Trapezoidal
// integration keeps the AC phase exact; after a discrete event (topology, segment state, core
// segment) two backward-Euler half steps damp the ringing the trapezoidal rule would keep.
class MnaSolver {
public:
    static constexpr double kSampleSeconds = sim::kSampleSeconds;
    // Conductance from every node to earth, so that a floating island still has a solution.
    static constexpr double kLeakSiemens = 1e-9;
    // Re-solves of one step while segment states keep changing; one element moves per solve.
    static constexpr int kMaxStateSolves = 8;

    // Once a step has moved no unknown by more than kSettledRelative of its value (or
    // kSettledFloor near zero), and while the matrix and every stamp of the next step stay
    // exactly as they were, the solution stands without a solve: the samples of a settled DC
    // circuit come from its settled solution. Each move of a source, a switch or an element
    // value (a winding's resistance following its temperature) solves again. kSettledRelative
    // is far below what a converter sample resolves, and what is left of a slow settling when
    // it stops is that times the settling's steps (1e-7 of the value for a time constant of ten
    // seconds).
    static constexpr double kSettledRelative = 1e-12;
    static constexpr double kSettledFloor = 1e-12;  // V or A
    enum class Settled { Reuse, SolveEachStep };

    explicit MnaSolver(Netlist& netlist, double dt = kSampleSeconds,
                       Settled settled = Settled::Reuse);

    // Advances one step. False when the matrix is singular; the previous solution then stays.
    [[nodiscard]] bool Step();

    double Dt() const { return m_dt; }
    // The solution at the end of the last step.
    std::span<const double> Solution() const { return m_x; }
    // The solution averaged over the last step, as the integration rule has it run: what an
    // integrating converter makes of that step.
    std::span<const double> StepMean() const { return m_mean; }
    double NodeVoltage(NodeId node) const { return MnaSystem::Voltage(m_x, node); }
    const FactorCache& Cache() const { return m_cache; }
    uint64_t Factorisations() const { return m_factorisations; }
    // Steps that the settled solution stood for.
    uint64_t SettledSteps() const { return m_settledSteps; }

private:
    [[nodiscard]] bool Solve(const StepParams& step);
    [[nodiscard]] bool Prepare();
    void BuildKey();
    // The key BuildKey would build now is m_currentKey's.
    bool KeyUnchanged();
    void StampRhs(const StepParams& step);
    // A step that the settled solution stands for.
    bool StandSettled();

    Netlist& m_netlist;
    double m_dt;
    MnaSystem m_system;
    FactorCache m_cache;
    FactorCache::Key m_key;
    FactorCache::Key m_currentKey;
    // The netlist's epoch when m_key was built, and when m_currentKey was last found current:
    // while it stands, nothing in the key has moved.
    uint64_t m_keyEpoch = 0;
    uint64_t m_currentEpoch = 0;
    // The netlist version whose right-hand-side rows alone may be nonzero in m_system's.
    uint64_t m_rhsVersion = 0;
    const DenseLu* m_lu = nullptr;
    std::vector<double> m_x;
    size_t m_nodeUnknowns = 0;
    std::vector<double> m_trial;
    std::vector<double> m_mean;
    bool m_eventPending = true;
    // The key was found unchanged and nothing has moved since; Prepare need not compare it.
    bool m_keyChecked = false;
    uint64_t m_factorisations = 0;
    Settled m_settled;
    // The right-hand side that gave the settled solution; empty while not settled.
    std::vector<double> m_settledRhs;
    // The netlist's drive epoch when the settled right-hand side was last stamped and found
    // unchanged, with no segment to move to.
    uint64_t m_settledDrive = 0;
    // m_mean holds m_x (a settled step's mean).
    bool m_meanIsX = false;
    uint64_t m_settledSteps = 0;
};

}  // namespace sim
