#include "sim/src/circuit/MnaSolver.h"

#include <algorithm>
#include <cmath>

#include "sim/src/circuit/Elements.h"
#include "sim/src/circuit/PwlState.h"
#include "sim/src/circuit/SolveKernels.h"

namespace sim {
namespace {

// One element moves per solve. Channels in parallel that sit at the edge of current limiting (a
// discharge that follows the winding current) would all move at once and swap their roles for
// ever, and a solve with all of them let go leaves the winding current no path: kilovolts where
// the clamps should have held.
bool MoveOneSegment(Netlist& netlist, std::span<const double> x) {
    return PwlElement::MoveFirst(netlist.PwlElementsByRank(), x);
}

}  // namespace

MnaSolver::MnaSolver(Netlist& netlist, double dt, Settled settled)
    : m_netlist(netlist), m_dt(dt), m_settled(settled) {}

void MnaSolver::BuildKey() {
    // The step kind is not part of the key: every stamp here is the same for a trapezoidal step
    // of dt and a backward-Euler step of dt/2.
    m_keyEpoch = m_netlist.Epoch();
    m_key.clear();
    m_key.push_back(m_netlist.Version());
    const std::span<const uint64_t> switches = m_netlist.SwitchImage();
    m_key.insert(m_key.end(), switches.begin(), switches.end());
    for (const PwlElement* pwl : m_netlist.PwlElements()) {
        m_key.push_back(static_cast<uint64_t>(pwl->Segment()));
    }
    for (const Element* keyed : m_netlist.KeyedElements()) {
        m_key.push_back(keyed->MatrixKey());
    }
}

bool MnaSolver::KeyUnchanged() {
    if (!m_currentKey.empty() && m_netlist.Epoch() == m_currentEpoch) {
        return true;
    }
    // BuildKey's entries in its order, compared where they stand instead of gathered first (an
    // entry that moved and came back leaves the key as it was).
    const std::span<const uint64_t> switches = m_netlist.SwitchImage();
    const std::vector<PwlElement*>& pwls = m_netlist.PwlElements();
    const std::vector<Element*>& keyed = m_netlist.KeyedElements();
    if (m_currentKey.size() != 1 + switches.size() + pwls.size() + keyed.size() ||
        m_currentKey[0] != m_netlist.Version()) {
        return false;
    }
    size_t k = 1;
    for (const uint64_t word : switches) {
        if (m_currentKey[k++] != word) {
            return false;
        }
    }
    for (const PwlElement* pwl : pwls) {
        if (m_currentKey[k++] != static_cast<uint64_t>(pwl->Segment())) {
            return false;
        }
    }
    for (const Element* element : keyed) {
        if (m_currentKey[k++] != element->MatrixKey()) {
            return false;
        }
    }
    m_currentEpoch = m_netlist.Epoch();
    return true;
}

bool MnaSolver::Prepare() {
    const bool checked = m_keyChecked;
    m_keyChecked = false;
    if (m_lu != nullptr && (checked || KeyUnchanged())) {
        return true;
    }
    BuildKey();
    m_lu = m_cache.Find(m_key);
    if (m_lu == nullptr) {
        const int n = m_netlist.Unknowns();
        m_system.ResetMatrix(n);
        for (const auto& element : m_netlist.Elements()) {
            element->StampMatrix(m_system);
        }
        for (NodeId node = 1; node < m_netlist.NodeCount(); ++node) {
            m_system.AddConductance(node, kEarth, kLeakSiemens);
        }
        DenseLu& slot = m_cache.Insert(m_key);
        ++m_factorisations;
        if (!slot.Factor(m_system.Matrix(), n)) {
            m_cache.Erase(m_key);
            m_currentKey.clear();
            return false;
        }
        m_lu = &slot;
    }
    m_currentKey = m_key;
    m_currentEpoch = m_keyEpoch;
    return true;
}

bool MnaSolver::Solve(const StepParams& step) {
    const int n = m_netlist.Unknowns();
    for (int pass = 0; pass < kMaxStateSolves; ++pass) {
        if (!Prepare()) {
            // Elements that moved in the same pass can fix one voltage twice (a clamp and a
            // channel on the same bus when a current is cut off); from their resting segments
            // they find their way again.
            for (PwlElement* pwl : m_netlist.PwlElements()) {
                pwl->Reset();
            }
            m_eventPending = true;
            if (!Prepare()) {
                return false;
            }
        }
        StampRhs(step);
        if (m_trial.size() != static_cast<size_t>(n)) {
            m_trial.resize(static_cast<size_t>(n));
        }
        if (m_rhsVersion != 0) {
            m_lu->Solve(m_system.Rhs(), m_netlist.RhsRows(), m_trial);
        } else {
            m_lu->Solve(m_system.Rhs(), m_trial);
        }
        if (!MoveOneSegment(m_netlist, m_trial)) {
            return true;
        }
        m_eventPending = true;
    }
    // Still moving after the last solve: the states stay as found and the solution of the last
    // solve stands; the next step carries on from there.
    return Prepare();
}

void MnaSolver::StampRhs(const StepParams& step) {
    if (!m_netlist.RhsByKind()) {
        m_rhsVersion = 0;
        m_system.ResetRhs(m_netlist.Unknowns());
        for (Element* element : m_netlist.RhsElements()) {
            element->StampRhs(m_system, step);
        }
        return;
    }
    // Every other row has stayed zero since the whole was cleared for this wiring.
    if (m_rhsVersion == m_netlist.Version()) {
        const std::span<double> rhs = m_system.Rhs();
        for (const int row : m_netlist.RhsRows()) {
            rhs[static_cast<size_t>(row)] = 0.0;
        }
    } else {
        m_system.ResetRhs(m_netlist.Unknowns());
        m_rhsVersion = m_netlist.Version();
    }
    for (CoupledInductors* block : m_netlist.CoupledBlocks()) {
        block->StampRhs(m_system, step);
    }
    for (VoltageSource* source : m_netlist.VoltageSources()) {
        source->StampRhs(m_system, step);
    }
    PwlElement::StampTargets(m_netlist.PwlElements(), m_system.Rhs());
}

bool MnaSolver::StandSettled() {
    if (!m_meanIsX) {
        m_mean = m_x;
        m_meanIsX = true;
    }
    ++m_settledSteps;
    return true;
}

bool MnaSolver::Step() {
    const auto n = static_cast<size_t>(m_netlist.Unknowns());
    const auto nodes = static_cast<size_t>(m_netlist.NodeCount() - 1);
    if (m_x.size() != n || m_nodeUnknowns != nodes) {
        // Nodes keep their numbers; the extra unknowns behind them are numbered anew.
        std::vector<double> x(n, 0.0);
        std::copy_n(m_x.begin(), std::min({m_nodeUnknowns, nodes, m_x.size()}), x.begin());
        m_x.swap(x);
        m_nodeUnknowns = nodes;
        m_meanIsX = false;
    }
    const bool keyUnchanged = KeyUnchanged();
    if (!keyUnchanged) {
        m_eventPending = true;
    }
    const StepParams trapezoidal{StepKind::Trapezoidal, m_dt};
    if (!m_eventPending && !m_settledRhs.empty()) {
        // No source or limit has moved since the settled right-hand side was last found
        // again, and the matrix is the one it was: every stamp and every segment stands.
        if (m_netlist.RhsByKind() && m_netlist.DriveEpoch() == m_settledDrive) {
            return StandSettled();
        }
        // The element states stand still with the solution, so an unchanged right-hand side
        // is an unchanged drive.
        StampRhs(trapezoidal);
        // A limit that moved (a current setpoint) leaves the stamps alone but may end the
        // segment an element stands on.
        if (std::equal(m_settledRhs.begin(), m_settledRhs.end(), m_system.Rhs().begin(),
                       m_system.Rhs().end())) {
            if (!MoveOneSegment(m_netlist, m_x)) {
                m_settledDrive = m_netlist.DriveEpoch();
                return StandSettled();
            }
            m_eventPending = true;
        }
    }
    m_settledRhs.clear();
    m_meanIsX = false;
    if (!m_eventPending) {
        // Nothing has moved since the key was compared: the first solve takes it as it stands.
        m_keyChecked = keyUnchanged;
        if (!Solve(trapezoidal)) {
            return false;
        }
        if (!m_eventPending) {
            for (Element* element : m_netlist.HistoryElements()) {
                element->Commit(m_trial, trapezoidal);
            }
            // The trapezoidal rule runs the solution on a straight line through the step.
            if (m_mean.size() != n) {
                m_mean.resize(n);
            }
            // The same call tells whether the step moved no unknown beyond the settled bound.
            static const kernels::StepMeanFn stepMean = kernels::StepMean();
            const bool within = stepMean(m_x.data(), m_trial.data(), m_mean.data(), n,
                                         kSettledRelative, kSettledFloor);
            const bool settled = m_settled == Settled::Reuse && within;
            m_x.swap(m_trial);
            if (settled) {
                // What the next step would start from; while no element state moves on, any
                // later step that finds the same has the same drive.
                StampRhs(trapezoidal);
                const std::span<const double> rhs = m_system.Rhs();
                m_settledRhs.assign(rhs.begin(), rhs.end());
                // The solve's last segment search ran on these drives.
                m_settledDrive = m_netlist.DriveEpoch();
            }
            return true;
        }
    }
    // A backward-Euler half step holds its end value through the half. After a switching event
    // the two halves differ the most, and the first carries what the event did.
    const StepParams half{StepKind::BackwardEuler, m_dt / 2.0};
    m_mean.assign(n, 0.0);
    for (int k = 0; k < 2; ++k) {
        if (!Solve(half)) {
            return false;
        }
        for (Element* element : m_netlist.HistoryElements()) {
            element->Commit(m_trial, half);
        }
        for (size_t i = 0; i < n; ++i) {
            m_mean[i] += 0.5 * m_trial[i];
        }
    }
    m_x.swap(m_trial);
    m_eventPending = false;
    return true;
}

}  // namespace sim
