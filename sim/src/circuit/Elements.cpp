/*
 * Stamps resistors, ideal sources and coupled winding blocks into the circuit's matrix and
 * right-hand side, and reports changes that alter the matrix. Resistors and sources keep no
 * history; a winding block carries its branch currents and voltages from step to step. Refresh
 * turns its parameters and the core's permeance into G, K and K - R. StampRhs combines these with
 * the last step's state into history currents, and Commit adds G times the new voltages to those
 * same currents. StampRhs must therefore run before the Commit of a step, with no SetBranch
 * between the two.
 */
#include "sim/src/circuit/Elements.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "sim/src/circuit/DenseLu.h"
#include "sim/src/circuit/SolveKernels.h"

namespace sim {

Resistor::Resistor(NodeId a, NodeId b, double ohms, State state)
    : m_a(a), m_b(b), m_ohms(ohms), m_state(state) {
    assert(ohms > 0.0);
}

void Resistor::SetOhms(double ohms) {
    assert(ohms > 0.0);
    // A new value counts as a new topology, even while the resistor is open. The test keeps a
    // repeated call with the same ohms from putting the cached factorisations out of reach.
    if (ohms != m_ohms) {
        m_ohms = ohms;
        Changed();
    }
}

void Resistor::SetClosed(bool closed) {
    const State state = closed ? State::Closed : State::Open;
    if (state != m_state) {
        m_state = state;
        // Only the switch's bit flips and the topology version stays, so a contact that opens and
        // closes again can find its earlier factorisation in the cache.
        Switched(closed);
    }
}

void Resistor::Rewire(NodeId a, NodeId b) {
    if (a != m_a || b != m_b) {
        m_a = a;
        m_b = b;
        Changed();
    }
}

double Resistor::Current(std::span<const double> x) const {
    if (m_state == State::Open) {
        return 0.0;
    }
    return (MnaSystem::Voltage(x, m_a) - MnaSystem::Voltage(x, m_b)) / m_ohms;
}

void Resistor::StampMatrix(MnaSystem& system) const {
    if (m_state == State::Closed) {
        system.AddConductance(m_a, m_b, 1.0 / m_ohms);
    }
}

VoltageSource::VoltageSource(NodeId plus, NodeId minus) : m_plus(plus), m_minus(minus) {}

void VoltageSource::SetEnabled(bool enabled) {
    if (enabled != m_enabled) {
        m_enabled = enabled;
        Changed();
    }
}

void VoltageSource::StampMatrix(MnaSystem& system) const {
    const int j = FirstExtra();
    if (!m_enabled) {
        // The extra row must not stay empty, or the matrix would be singular. With this 1 and
        // nothing on the right-hand side it reads x[j] = 0: no current, and the unknowns keep
        // their numbering.
        system.Add(j, j, 1.0);
        return;
    }
    system.Add(MnaSystem::Row(m_plus), j, -1.0);
    system.Add(MnaSystem::Row(m_minus), j, 1.0);
    system.Add(j, MnaSystem::Row(m_plus), 1.0);
    system.Add(j, MnaSystem::Row(m_minus), -1.0);
}

void VoltageSource::StampRhs(MnaSystem& system, const StepParams&) {
    if (m_enabled) {
        system.AddRhs(FirstExtra(), m_volts);
    }
}

namespace {

const kernels::AddProductFn kAddProduct = kernels::AddProduct();

// y[r] = start[r] + the sum of a(r, c) v[c] over the columns c in order (from +0 without a
// start), for every row r of the padded length `stride`; `a` is column-major, its columns
// `stride` long.
void AddProduct(const std::vector<double>& a, size_t stride, size_t columns, const double* v,
                const double* start, double* y) {
    kAddProduct(a.data(), stride, columns, v, start, y);
}

}  // namespace

CoupledInductors::CoupledInductors(std::vector<WindingBranch> branches, MagneticCore* core,
                                   double dt)
    : m_branches(std::move(branches)), m_core(core), m_dt(dt) {
    const size_t n = m_branches.size();
    // Rounds up to a multiple of four: 3 branches give 4, 5 give 8.
    m_stride = (n + 3) & ~size_t{3};
    m_current.assign(m_stride, 0.0);
    m_voltage.assign(m_stride, 0.0);
    m_history.assign(m_stride, 0.0);
    m_scratch.assign(m_stride, 0.0);
    if (m_core != nullptr) {
        m_mmf.assign(static_cast<size_t>(m_core->LimbCount()), 0.0);
        m_segment = m_core->SegmentKey();
    }
    for (size_t r = 0; r < n; ++r) {
        const WindingBranch& branch = m_branches[r];
        m_fromRow.push_back(MnaSystem::Row(branch.from));
        m_toRow.push_back(MnaSystem::Row(branch.to));
        const bool onCore = m_core != nullptr && branch.limb >= 0;
        m_limb.push_back(onCore ? branch.limb : -1);
        if (onCore) {
            m_onCore.push_back(r);
        }
    }
    Refresh();
}

void CoupledInductors::SetBranch(int k, double ohms, double leakageHenry, double turns) {
    WindingBranch& branch = m_branches[static_cast<size_t>(k)];
    branch.ohms = ohms;
    branch.leakageHenry = leakageHenry;
    branch.turns = turns;
    // MatrixKey() contains the revision; without a new one the solver would find the old
    // parameters' factorisation under the same key.
    ++m_revision;
    Moved();
    Refresh();
}

void CoupledInductors::Refresh() {
    const size_t n = m_branches.size();
    std::vector<double> inductance(n * n, 0.0);
    std::span<const double> permeance;
    size_t limbs = 0;
    if (m_core != nullptr) {
        permeance = m_core->Permeance();
        limbs = static_cast<size_t>(m_core->LimbCount());
    }
    for (size_t r = 0; r < n; ++r) {
        const WindingBranch& a = m_branches[r];
        inductance[r * n + r] += a.leakageHenry;
        if (a.limb < 0 || limbs == 0) {
            continue;
        }
        for (size_t c = 0; c < n; ++c) {
            const WindingBranch& b = m_branches[c];
            if (b.limb < 0) {
                continue;
            }
            // The signs of the turns carry into the coupling: 100 and -50 turns over a permeance
            // of 1e-6 H add -0.005 H.
            inductance[r * n + c] +=
                a.turns * b.turns *
                permeance[static_cast<size_t>(a.limb) * limbs + static_cast<size_t>(b.limb)];
        }
    }
    m_k.assign(m_stride * n, 0.0);
    m_kMinusR.assign(m_stride * n, 0.0);
    std::vector<double> z(n * n);
    for (size_t r = 0; r < n; ++r) {
        for (size_t c = 0; c < n; ++c) {
            const double k = 2.0 * inductance[r * n + c] / m_dt;
            m_k[c * m_stride + r] = k;
            m_kMinusR[c * m_stride + r] = k;
            z[r * n + c] = k;
        }
    }
    for (size_t r = 0; r < n; ++r) {
        m_kMinusR[r * m_stride + r] -= m_branches[r].ohms;
        z[r * n + r] += m_branches[r].ohms;
    }
    DenseLu lu;
    const bool ok = lu.Factor(z, static_cast<int>(n));
    assert(ok && "a winding block needs resistance or inductance in every branch");
    (void)ok;
    m_g.assign(m_stride * n, 0.0);
    std::vector<double> unit(n);
    for (size_t c = 0; c < n; ++c) {
        std::fill(unit.begin(), unit.end(), 0.0);
        unit[c] = 1.0;
        // The solution for unit vector c is column c of G. The span covers n entries, so the
        // padding rows stay zero.
        lu.Solve(unit, std::span<double>(&m_g[c * m_stride], n));
    }
    m_fluxGain.assign(n, 0.0);
    for (size_t r = 0; r < n; ++r) {
        if (limbs > 0 && m_branches[r].limb >= 0) {
            m_fluxGain[r] = 2.0 / m_dt * m_branches[r].turns;
        }
    }
}

void CoupledInductors::StampMatrix(MnaSystem& system) const {
    const size_t n = m_branches.size();
    for (size_t r = 0; r < n; ++r) {
        const int pr = MnaSystem::Row(m_branches[r].from);
        const int qr = MnaSystem::Row(m_branches[r].to);
        for (size_t c = 0; c < n; ++c) {
            const double g = m_g[c * m_stride + r];
            const int pc = MnaSystem::Row(m_branches[c].from);
            const int qc = MnaSystem::Row(m_branches[c].to);
            system.Add(pr, pc, g);
            system.Add(pr, qc, -g);
            system.Add(qr, pc, -g);
            system.Add(qr, qc, g);
        }
    }
}

void CoupledInductors::StampRhs(MnaSystem& system, const StepParams& step) {
    const size_t n = m_branches.size();
    if (step.kind == StepKind::Trapezoidal) {
        AddProduct(m_kMinusR, m_stride, n, m_current.data(), m_voltage.data(), m_scratch.data());
    } else {
        AddProduct(m_k, m_stride, n, m_current.data(), nullptr, m_scratch.data());
    }
    if (!m_onCore.empty()) {
        // 2/dt is 1/h for both step kinds, as in the matrix.
        const std::span<const double> correction = m_core->FluxCorrection();
        for (const size_t r : m_onCore) {
            // The correction is a flux change that comes on top of L di; the voltage it induces,
            // turns times flux over dt/2, is taken off what drives the current.
            m_scratch[r] -= m_fluxGain[r] * correction[static_cast<size_t>(m_limb[r])];
        }
    }
    AddProduct(m_g, m_stride, n, m_scratch.data(), nullptr, m_history.data());
    const std::span<double> rhs = system.Rhs();
    for (size_t r = 0; r < n; ++r) {
        // InjectCurrent(to, from, history): into `to`, out of `from`, in that order.
        if (m_toRow[r] >= 0) {
            rhs[static_cast<size_t>(m_toRow[r])] += m_history[r];
        }
        if (m_fromRow[r] >= 0) {
            rhs[static_cast<size_t>(m_fromRow[r])] += -m_history[r];
        }
    }
}

void CoupledInductors::Commit(std::span<const double> x, const StepParams&) {
    const size_t n = m_branches.size();
    for (size_t r = 0; r < n; ++r) {
        // The branch's voltage from `from` to `to`, earth at 0 V.
        const double from = m_fromRow[r] >= 0 ? x[static_cast<size_t>(m_fromRow[r])] : 0.0;
        const double to = m_toRow[r] >= 0 ? x[static_cast<size_t>(m_toRow[r])] : 0.0;
        m_voltage[r] = from - to;
    }
    // m_history still holds what the last StampRhs left, already made for this step's kind, so the
    // step itself is not needed here.
    AddProduct(m_g, m_stride, n, m_voltage.data(), m_history.data(), m_current.data());
    if (m_core == nullptr) {
        return;
    }
    std::fill(m_mmf.begin(), m_mmf.end(), 0.0);
    for (const size_t r : m_onCore) {
        m_mmf[static_cast<size_t>(m_limb[r])] += m_branches[r].turns * m_current[r];
    }
    m_core->Advance(m_mmf);
    // The committed step ran on the old permeance; Refresh prepares the matrices for the next one.
    // Moved() makes the solver compare keys again instead of relying on an unchanged epoch.
    if (m_core->SegmentKey() != m_segment) {
        m_segment = m_core->SegmentKey();
        Moved();
        Refresh();
    }
}

// The segment fills the low bits and the revision sits above them: revision 1 with segment 5 gives
// 2^36 + 5.
uint64_t CoupledInductors::MatrixKey() const {
    // A core's segment key takes at most 36 bits.
    return (static_cast<uint64_t>(m_revision) << 36) ^ m_segment;
}

}  // namespace sim
