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

    explicit MnaSolver(Netlist& netlist, double dt = kSampleSeconds);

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

private:
    [[nodiscard]] bool Solve(const StepParams& step);
    [[nodiscard]] bool Prepare();
    void BuildKey();

    Netlist& m_netlist;
    double m_dt;
    MnaSystem m_system;
    FactorCache m_cache;
    FactorCache::Key m_key;
    FactorCache::Key m_currentKey;
    const DenseLu* m_lu = nullptr;
    std::vector<double> m_x;
    size_t m_nodeUnknowns = 0;
    std::vector<double> m_trial;
    std::vector<double> m_mean;
    bool m_eventPending = true;
    uint64_t m_factorisations = 0;
};

}  // namespace sim
