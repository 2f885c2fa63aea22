#include "sim/src/circuit/Elements.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "sim/src/circuit/DenseLu.h"

namespace sim {

Resistor::Resistor(NodeId a, NodeId b, double ohms, State state)
    : m_a(a), m_b(b), m_ohms(ohms), m_state(state) {
    assert(ohms > 0.0);
}

void Resistor::SetOhms(double ohms) {
    assert(ohms > 0.0);
    if (ohms != m_ohms) {
        m_ohms = ohms;
        Changed();
    }
}

void Resistor::SetClosed(bool closed) {
    const State state = closed ? State::Closed : State::Open;
    if (state != m_state) {
        m_state = state;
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

CoupledInductors::CoupledInductors(std::vector<WindingBranch> branches, MagneticCore* core,
                                   double dt)
    : m_branches(std::move(branches)), m_core(core), m_dt(dt) {
    const size_t n = m_branches.size();
    m_current.assign(n, 0.0);
    m_voltage.assign(n, 0.0);
    m_history.assign(n, 0.0);
    m_scratch.assign(n, 0.0);
    if (m_core != nullptr) {
        m_mmf.assign(static_cast<size_t>(m_core->LimbCount()), 0.0);
        m_segment = m_core->SegmentKey();
    }
    Refresh();
}

void CoupledInductors::SetBranch(int k, double ohms, double leakageHenry, double turns) {
    WindingBranch& branch = m_branches[static_cast<size_t>(k)];
    branch.ohms = ohms;
    branch.leakageHenry = leakageHenry;
    branch.turns = turns;
    ++m_revision;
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
            inductance[r * n + c] +=
                a.turns * b.turns *
                permeance[static_cast<size_t>(a.limb) * limbs + static_cast<size_t>(b.limb)];
        }
    }
    m_k.resize(n * n);
    m_kMinusR.resize(n * n);
    std::vector<double> z(n * n);
    for (size_t i = 0; i < n * n; ++i) {
        m_k[i] = 2.0 * inductance[i] / m_dt;
        m_kMinusR[i] = m_k[i];
        z[i] = m_k[i];
    }
    for (size_t r = 0; r < n; ++r) {
        m_kMinusR[r * n + r] -= m_branches[r].ohms;
        z[r * n + r] += m_branches[r].ohms;
    }
    DenseLu lu;
    const bool ok = lu.Factor(z, static_cast<int>(n));
    assert(ok && "a winding block needs resistance or inductance in every branch");
    (void)ok;
    m_g.assign(n * n, 0.0);
    std::vector<double> unit(n);
    std::vector<double> column(n);
    for (size_t c = 0; c < n; ++c) {
        std::fill(unit.begin(), unit.end(), 0.0);
        unit[c] = 1.0;
        lu.Solve(unit, column);
        for (size_t r = 0; r < n; ++r) {
            m_g[r * n + c] = column[r];
        }
    }
}

void CoupledInductors::StampMatrix(MnaSystem& system) const {
    const size_t n = m_branches.size();
    for (size_t r = 0; r < n; ++r) {
        const int pr = MnaSystem::Row(m_branches[r].from);
        const int qr = MnaSystem::Row(m_branches[r].to);
        for (size_t c = 0; c < n; ++c) {
            const double g = m_g[r * n + c];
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
    const bool trapezoidal = step.kind == StepKind::Trapezoidal;
    const std::vector<double>& k = trapezoidal ? m_kMinusR : m_k;
    for (size_t r = 0; r < n; ++r) {
        double sum = trapezoidal ? m_voltage[r] : 0.0;
        for (size_t c = 0; c < n; ++c) {
            sum += k[r * n + c] * m_current[c];
        }
        // 2/dt is 1/h for both step kinds, as in the matrix.
        if (m_core != nullptr && m_branches[r].limb >= 0) {
            sum -= 2.0 / m_dt * m_branches[r].turns *
                   m_core->FluxCorrection()[static_cast<size_t>(m_branches[r].limb)];
        }
        m_scratch[r] = sum;
    }
    for (size_t r = 0; r < n; ++r) {
        double j = 0.0;
        for (size_t c = 0; c < n; ++c) {
            j += m_g[r * n + c] * m_scratch[c];
        }
        m_history[r] = j;
        system.InjectCurrent(m_branches[r].to, m_branches[r].from, j);
    }
}

double CoupledInductors::BranchVoltage(std::span<const double> x, size_t k) const {
    return MnaSystem::Voltage(x, m_branches[k].from) - MnaSystem::Voltage(x, m_branches[k].to);
}

void CoupledInductors::Commit(std::span<const double> x, const StepParams&) {
    const size_t n = m_branches.size();
    for (size_t r = 0; r < n; ++r) {
        m_voltage[r] = BranchVoltage(x, r);
    }
    for (size_t r = 0; r < n; ++r) {
        double i = m_history[r];
        for (size_t c = 0; c < n; ++c) {
            i += m_g[r * n + c] * m_voltage[c];
        }
        m_current[r] = i;
    }
    if (m_core == nullptr) {
        return;
    }
    std::fill(m_mmf.begin(), m_mmf.end(), 0.0);
    for (size_t r = 0; r < n; ++r) {
        if (m_branches[r].limb >= 0) {
            m_mmf[static_cast<size_t>(m_branches[r].limb)] += m_branches[r].turns * m_current[r];
        }
    }
    m_core->Advance(m_mmf);
    if (m_core->SegmentKey() != m_segment) {
        m_segment = m_core->SegmentKey();
        Refresh();
    }
}

uint64_t CoupledInductors::MatrixKey() const {
    // A core's segment key takes at most 36 bits.
    return (static_cast<uint64_t>(m_revision) << 36) ^ m_segment;
}

}  // namespace sim
