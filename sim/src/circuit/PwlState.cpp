#include "sim/src/circuit/PwlState.h"

#include <algorithm>

namespace sim {

PwlElement::PwlElement(NodeId plus, NodeId minus, PwlState initial)
    : m_plus(plus), m_minus(minus), m_state(initial) {}

void PwlElement::Rewire(NodeId plus, NodeId minus) {
    if (plus != m_plus || minus != m_minus) {
        m_plus = plus;
        m_minus = minus;
        Changed();
    }
}

bool PwlElement::UpdateState(std::span<const double> x) {
    const PwlState next = Next(m_state, Voltage(x), Current(x));
    if (next == m_state) {
        return false;
    }
    m_state = next;
    return true;
}

void PwlElement::StampMatrix(MnaSystem& system) const {
    const int j = FirstExtra();
    system.Add(MnaSystem::Row(m_plus), j, -1.0);
    system.Add(MnaSystem::Row(m_minus), j, 1.0);
    if (m_state == PwlState::PlusCv || m_state == PwlState::MinusCv) {
        system.Add(j, MnaSystem::Row(m_plus), 1.0);
        system.Add(j, MnaSystem::Row(m_minus), -1.0);
    } else {
        system.Add(j, j, 1.0);
    }
}

void PwlElement::StampRhs(MnaSystem& system, const StepSpec&) {
    system.AddRhs(FirstExtra(), Target(m_state));
}

SupplyChannel::SupplyChannel(NodeId plus, NodeId minus)
    : PwlElement(plus, minus, PwlState::Open) {}

void SupplyChannel::SetActive(bool active) {
    m_active = active;
    if (!active) {
        Force(PwlState::Open);
    }
}

PwlState SupplyChannel::Next(PwlState state, double v, double i) const {
    if (!m_active) {
        return PwlState::Open;
    }
    const double c = std::max(m_drive.amps, 0.0);
    const double low = -m_drive.absorb;
    const bool drives = m_drive.amps > 0.0;
    switch (state) {
        case PwlState::Open:
            if (drives && v < m_drive.vmax) {
                return PwlState::PlusCv;
            }
            return v < low ? PwlState::MinusCv : PwlState::Open;
        case PwlState::PlusCv:
            if (!drives) {
                return i > 0.0 ? PwlState::MinusCv : PwlState::Open;
            }
            if (i > c) {
                return PwlState::Cc;
            }
            return i < 0.0 ? PwlState::Open : PwlState::PlusCv;
        case PwlState::Cc:
            if (!drives) {
                return v < low ? PwlState::MinusCv : PwlState::Open;
            }
            if (v > m_drive.vmax) {
                return PwlState::PlusCv;
            }
            return v < low ? PwlState::MinusCv : PwlState::Cc;
        case PwlState::MinusCv:
            if (i < c) {
                return drives ? PwlState::Cc : PwlState::Open;
            }
            return PwlState::MinusCv;
    }
    return state;
}

double SupplyChannel::Target(PwlState state) const {
    switch (state) {
        case PwlState::PlusCv:
            return m_drive.vmax;
        case PwlState::Cc:
            return std::max(m_drive.amps, 0.0);
        case PwlState::MinusCv:
            return -m_drive.absorb;
        case PwlState::Open:
            break;
    }
    return 0.0;
}

Clamp::Clamp(NodeId plus, NodeId minus, double limit)
    : PwlElement(plus, minus, PwlState::Open), m_limit(limit) {}

PwlState Clamp::Next(PwlState state, double v, double i) const {
    switch (state) {
        case PwlState::Open:
            if (v > m_limit) {
                return PwlState::PlusCv;
            }
            return v < -m_limit ? PwlState::MinusCv : PwlState::Open;
        case PwlState::PlusCv:
            // Conducting, the clamp takes current in at its plus terminal (j < 0).
            return i > 0.0 ? PwlState::Open : PwlState::PlusCv;
        case PwlState::MinusCv:
            return i < 0.0 ? PwlState::Open : PwlState::MinusCv;
        case PwlState::Cc:
            break;
    }
    return PwlState::Open;
}

double Clamp::Target(PwlState state) const {
    switch (state) {
        case PwlState::PlusCv:
            return m_limit;
        case PwlState::MinusCv:
            return -m_limit;
        case PwlState::Cc:
        case PwlState::Open:
            break;
    }
    return 0.0;
}

}  // namespace sim
