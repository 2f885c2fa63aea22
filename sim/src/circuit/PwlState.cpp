/*
 * Implements two-terminal elements that work on one segment at a time, each segment fixing either
 * the voltage or the current. StampMatrix writes the row for the present segment, and StampRhs or
 * StampTargets supplies its value. After a solve, UpdateState or MoveFirst reads voltage and
 * current back from the solution and picks the segment they point at; a move calls for new stamps
 * and another solve. Setters report a drive change only when a value really differs.
 */
#include "sim/src/circuit/PwlState.h"

#include <algorithm>

namespace sim {

PwlElement::PwlElement(NodeId plus, NodeId minus, uint8_t initial, Kind kind)
    : m_plus(plus), m_minus(minus), m_segment(initial), m_kind(kind) {}

// The same terminals again leave the segment alone. Otherwise Changed is called even if the
// element was already at rest, because its matrix positions move with the terminals.
void PwlElement::Rewire(NodeId plus, NodeId minus) {
    if (plus != m_plus || minus != m_minus) {
        m_plus = plus;
        m_minus = minus;
        SetSegment(Rest());
        Changed();
    }
}

bool PwlElement::UpdateState(std::span<const double> x) {
    const uint8_t next = NextSegment(Voltage(x), Current(x));
    if (next == m_segment) {
        return false;
    }
    SetSegment(next);
    return true;
}

void PwlElement::StampMatrix(MnaSystem& system) const {
    const int j = FirstExtra();
    // This column enters j into the node balances: negative at plus, where j is delivered into the
    // node, positive at minus, where it is drawn. The element's own row then reads v(plus) -
    // v(minus) = target or j = target.
    system.Add(MnaSystem::Row(m_plus), j, -1.0);
    system.Add(MnaSystem::Row(m_minus), j, 1.0);
    if (FixesVoltage(m_segment)) {
        system.Add(j, MnaSystem::Row(m_plus), 1.0);
        system.Add(j, MnaSystem::Row(m_minus), -1.0);
    } else {
        system.Add(j, j, 1.0);
    }
}

void PwlElement::StampRhs(MnaSystem& system, const StepParams&) {
    system.AddRhs(FirstExtra(), SegmentTarget());
}

namespace {

constexpr uint8_t Code(PwlState state) {
    return static_cast<uint8_t>(state);
}

bool IsVoltageState(uint8_t segment) {
    return segment == Code(PwlState::PlusCv) || segment == Code(PwlState::MinusCv);
}

// A channel at vmax that carries nothing stands on the corner of its constant-voltage and open
// segments, where both hold. A channel beside another at the same voltage (a stage switched
// off puts every channel at 0 V) sits there, and the rounding of its current and voltage would
// flip it between the two in every solve of a sample: the segment search never settles, and
// the sample stands on whatever the last solve found, an interrupted current included. It
// leaves the corner only by more than rounding.
constexpr double kCornerAmps = 1e-9;
constexpr double kCornerVolts = 1e-9;

}  // namespace

SupplyChannel::SupplyChannel(NodeId plus, NodeId minus)
    : PwlElement(plus, minus, Code(PwlState::Open), Kind::Supply) {}

void SupplyChannel::SetActive(bool active) {
    if (active != m_active) {
        m_active = active;
        DriveMoved();
    }
    // Deactivation opens the channel at once, without waiting for a solve. Activation leaves the
    // segment alone, and the next solution moves it.
    if (!active) {
        Force(Code(PwlState::Open));
    }
}

uint8_t SupplyChannel::Next(uint8_t segment, double v, double i) const {
    return Code(NextState(static_cast<PwlState>(segment), v, i));
}

bool SupplyChannel::FixesVoltage(uint8_t segment) const {
    return IsVoltageState(segment);
}

uint8_t SupplyChannel::Rest() const {
    return Code(PwlState::Open);
}

// With vmax 10, amps 2 and absorb 5: Open at v = 3 goes to PlusCv. If that solve gives i = 3,
// above 2, the channel goes to Cc. Holding 2 A, v = 12 leads back to PlusCv, while v = -6 leads to
// MinusCv, which holds -5 V until i drops below 2.
PwlState SupplyChannel::NextState(PwlState state, double v, double i) const {
    if (!m_active) {
        return PwlState::Open;
    }
    const double c = std::max(m_drive.amps, 0.0);
    const double low = -m_drive.absorb;
    const bool drives = m_drive.amps > 0.0;
    switch (state) {
        case PwlState::Open:
            if (drives && v < m_drive.vmax - kCornerVolts) {
                return PwlState::PlusCv;
            }
            return v < low ? PwlState::MinusCv : PwlState::Open;
        case PwlState::PlusCv:
            // Without a setpoint, a current still flowing is handed to the absorbing segment
            // instead of being cut off by opening.
            if (!drives) {
                return i > 0.0 ? PwlState::MinusCv : PwlState::Open;
            }
            if (i > c) {
                return PwlState::Cc;
            }
            // A current of -1e-10 A counts as rounding and stays here; -1e-8 A opens the channel.
            return i < -kCornerAmps ? PwlState::Open : PwlState::PlusCv;
        case PwlState::Cc:
            // Target has then held Cc at 0 A, so v is judged just as on Open without drive.
            if (!drives) {
                return v < low ? PwlState::MinusCv : PwlState::Open;
            }
            if (v > m_drive.vmax) {
                return PwlState::PlusCv;
            }
            return v < low ? PwlState::MinusCv : PwlState::Cc;
        case PwlState::MinusCv:
            // Without drive c is 0, so absorbing ends only once i is negative; exactly 0 stays
            // here.
            if (i < c) {
                return drives ? PwlState::Cc : PwlState::Open;
            }
            return PwlState::MinusCv;
    }
    return state;
}

double SupplyChannel::Target(uint8_t segment) const {
    switch (static_cast<PwlState>(segment)) {
        case PwlState::PlusCv:
            return m_drive.vmax;
        case PwlState::Cc:
            return std::max(m_drive.amps, 0.0);
        case PwlState::MinusCv:
            return -m_drive.absorb;
        // Open is stamped as a current segment, so this 0 means j = 0 A.
        case PwlState::Open:
            break;
    }
    return 0.0;
}

Clamp::Clamp(NodeId plus, NodeId minus, double limit)
    : PwlElement(plus, minus, Code(PwlState::Open), Kind::Clamp), m_limit(limit) {}

bool Clamp::FixesVoltage(uint8_t segment) const {
    return IsVoltageState(segment);
}

uint8_t Clamp::Rest() const {
    return Code(PwlState::Open);
}

// With a limit of 50, v = 60 on Open goes to PlusCv, which then holds 50 V. It opens again once i
// > 0, when holding that voltage would make the clamp deliver current. No path here leads to Cc.
uint8_t Clamp::Next(uint8_t segment, double v, double i) const {
    switch (static_cast<PwlState>(segment)) {
        case PwlState::Open:
            if (v > m_limit) {
                return Code(PwlState::PlusCv);
            }
            return Code(v < -m_limit ? PwlState::MinusCv : PwlState::Open);
        case PwlState::PlusCv:
            // Conducting, the clamp takes current in at its plus terminal (j < 0).
            return Code(i > 0.0 ? PwlState::Open : PwlState::PlusCv);
        case PwlState::MinusCv:
            return Code(i < 0.0 ? PwlState::Open : PwlState::MinusCv);
        case PwlState::Cc:
            break;
    }
    return Code(PwlState::Open);
}

double Clamp::Target(uint8_t segment) const {
    switch (static_cast<PwlState>(segment)) {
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

FoldbackSource::FoldbackSource(NodeId plus, NodeId minus)
    : PwlElement(plus, minus, static_cast<uint8_t>(State::Voltage), Kind::Foldback) {}

// The bound is made non-negative first because std::clamp needs its lower end no higher than its
// upper. Volts of 30 with a bound of 20 become 20. Comparing after clamping means that a request
// for 35 next raises no drive change.
void FoldbackSource::SetDrive(double volts, double limitAmps, double boundVolts) {
    const double limit = std::max(limitAmps, 0.0);
    const double bound = std::max(boundVolts, 0.0);
    const double clamped = std::clamp(volts, -bound, bound);
    if (Differs(limit, m_limit) || Differs(bound, m_bound) || Differs(clamped, m_volts)) {
        m_limit = limit;
        m_bound = bound;
        m_volts = clamped;
        DriveMoved();
    }
}

void FoldbackSource::SetActive(bool active) {
    if (active != m_active) {
        m_active = active;
        DriveMoved();
    }
    // Forced even when the flag is unchanged: activating an active side puts it back on Voltage,
    // and it has to find its limit again from there.
    Force(static_cast<uint8_t>(active ? State::Voltage : State::Off));
}

// With setpoint 10, limit 1 and bound 20: i = 3 on Voltage goes to CurrentHigh, which holds 1 A.
// There v = 12 leads back to Voltage, while v = -25 leads to AbsorbHigh, which holds -20 V until i
// is 1 or less. The Low states mirror this.
uint8_t FoldbackSource::Next(uint8_t segment, double v, double i) const {
    State next = static_cast<State>(segment);
    switch (next) {
        // No solution leads out of Off; it takes SetActive(true).
        case State::Off:
            break;
        case State::Voltage:
            if (i > m_limit) {
                next = State::CurrentHigh;
            } else if (i < -m_limit) {
                next = State::CurrentLow;
            }
            break;
        // Held at the limit, the side's voltage stays short of the setpoint until the load
        // would take less than the limit at the setpoint.
        case State::CurrentHigh:
            if (v > m_volts) {
                next = State::Voltage;
            } else if (v < -m_bound) {
                next = State::AbsorbHigh;
            }
            break;
        case State::CurrentLow:
            if (v < m_volts) {
                next = State::Voltage;
            } else if (v > m_bound) {
                next = State::AbsorbLow;
            }
            break;
        case State::AbsorbHigh:
            if (i <= m_limit) {
                next = State::CurrentHigh;
            }
            break;
        case State::AbsorbLow:
            if (i >= -m_limit) {
                next = State::CurrentLow;
            }
            break;
    }
    return static_cast<uint8_t>(next);
}

// Must agree with Target: StampMatrix chooses a voltage or current row by this answer, and the
// target lands in that same row as volts or amps.
bool FoldbackSource::FixesVoltage(uint8_t segment) const {
    const auto state = static_cast<State>(segment);
    return state == State::Voltage || state == State::AbsorbHigh || state == State::AbsorbLow;
}

uint8_t FoldbackSource::Rest() const {
    return static_cast<uint8_t>(m_active ? State::Voltage : State::Off);
}

double FoldbackSource::Target(uint8_t segment) const {
    switch (static_cast<State>(segment)) {
        case State::Voltage:
            return m_volts;
        case State::CurrentHigh:
            return m_limit;
        case State::CurrentLow:
            return -m_limit;
        case State::AbsorbHigh:
            return -m_bound;
        case State::AbsorbLow:
            return m_bound;
        case State::Off:
            break;
    }
    return 0.0;
}

// The casts are unchecked, so m_kind must name the real derived type; each constructor passes its
// own tag. A new kind needs a case here and in SegmentTarget, or it would be treated as a
// FoldbackSource.
uint8_t PwlElement::NextSegment(double v, double i) const {
    switch (m_kind) {
        case Kind::Supply:
            return static_cast<const SupplyChannel*>(this)->Next(m_segment, v, i);
        case Kind::Clamp:
            return static_cast<const Clamp*>(this)->Next(m_segment, v, i);
        case Kind::Foldback:
            break;
    }
    return static_cast<const FoldbackSource*>(this)->Next(m_segment, v, i);
}

double PwlElement::SegmentTarget() const {
    switch (m_kind) {
        case Kind::Supply:
            return static_cast<const SupplyChannel*>(this)->Target(m_segment);
        case Kind::Clamp:
            return static_cast<const Clamp*>(this)->Target(m_segment);
        case Kind::Foldback:
            break;
    }
    return static_cast<const FoldbackSource*>(this)->Target(m_segment);
}

// The solver's per-step loops over the elements, here where each kind's Next and Target are seen
// and inlined.
void PwlElement::StampTargets(std::span<PwlElement* const> elements, std::span<double> rhs) {
    for (const PwlElement* pwl : elements) {
        // Gives the same sum as StampRhs on each element. FirstExtra is a row of the whole system,
        // so rhs must span all unknowns.
        rhs[static_cast<size_t>(pwl->FirstExtra())] += pwl->SegmentTarget();
    }
}

bool PwlElement::MoveFirst(std::span<PwlElement* const> elements, std::span<const double> x) {
    for (PwlElement* pwl : elements) {
        const uint8_t next = pwl->NextSegment(pwl->Voltage(x), pwl->Current(x));
        if (next != pwl->m_segment) {
            pwl->SetSegment(next);
            // x was solved with the old segment, so it no longer speaks for the remaining
            // elements; they wait for the next solve. With the list sorted by rank, a clamp is
            // asked only when no element of lower rank wants to move.
            return true;
        }
    }
    return false;
}

}  // namespace sim
