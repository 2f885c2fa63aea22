/*
 * Plays one tap step as a timed sequence of diverter phases. Start notes the target and the start
 * sample; Advance, given the current sample, works out the phase from the elapsed time, not from
 * the previous phase, and reports a change against the stored one. A start sample of -1 means at
 * rest, and until it returns there Start and Place refuse.
 */
#include "sim/src/dut/TapChangerModel.h"

#include <cmath>

#include "sim/src/util/SampleClock.h"

namespace sim {
namespace {

constexpr int64_t kMs = 1'000'000;
// The diverter: the main contact travels 5 ms before it parts, then the old transition
// resistor (10 ms), both bridging (20 ms) and the new one (10 ms) carry the current until the
// new main contact makes; the contacts come to rest 5 ms later, 50 ms after the start.
constexpr int64_t kPartNs = 5 * kMs;
constexpr int64_t kOldNs = 10 * kMs;
constexpr int64_t kBridgeNs = 20 * kMs;
constexpr int64_t kNewNs = 10 * kMs;
constexpr int64_t kMakeNs = 5 * kMs;
constexpr int64_t kFeedbackNs = 300 * kMs;

int64_t Samples(int64_t ns) {
    return SampleClock::SamplesInNs(ns);
}

}  // namespace

TapChangerModel::TapChangerModel(const TapParams& params)
    : m_params(params), m_position(params.nominal), m_target(params.nominal) {}

int TapChangerModel::ConnectedTap() const {
    return m_phase == DiverterPhase::NewResistor ? m_target : m_position;
}

bool TapChangerModel::Start(int direction, int64_t n) {
    const int target = m_position + (direction > 0 ? 1 : -1);
    if (!m_params.onLoad || Moving() || target < 1 || target > m_params.positions) {
        return false;
    }
    m_target = target;
    m_start = n;
    return true;
}

bool TapChangerModel::Place(int position) {
    if (Moving() || position < 1 || position > m_params.positions) {
        return false;
    }
    m_position = position;
    m_target = position;
    return true;
}

TapChangerModel::Tick TapChangerModel::Advance(int64_t n) {
    Tick tick;
    if (!Moving()) {
        return tick;
    }
    const int64_t t = n - m_start;
    // Each edge passed is pushed on by the next phase's length: with a 4.5 s motor delay and no
    // interruption they fall at 4505, 4515, 4535 and 4545 ms, and the step ends at 4850 ms.
    int64_t edge = Samples(std::llround(m_params.motorDelaySeconds * 1e9) + kPartNs);
    const int64_t interruption =
        m_params.interruptionMs > 0.0 ? Samples(std::llround(m_params.interruptionMs * kMs)) : 0;
    DiverterPhase phase = DiverterPhase::Main;
    int position = m_position;
    if (t >= edge) {
        phase = DiverterPhase::OldResistor;
        edge += Samples(kOldNs);
    }
    if (t >= edge) {
        // An interruption takes the place of bridging; one that comes to zero samples leaves
        // normal bridging.
        phase = interruption > 0 ? DiverterPhase::Open : DiverterPhase::Bridging;
        edge += interruption > 0 ? interruption : Samples(kBridgeNs);
    }
    if (t >= edge) {
        phase = DiverterPhase::NewResistor;
        edge += Samples(kNewNs);
    }
    if (t >= edge) {
        phase = DiverterPhase::Main;
        position = m_target;
    }
    // While t is short of an edge this lies beyond that edge too, so the step cannot end before
    // the position has changed.
    const int64_t feedback = edge + Samples(kMakeNs) + Samples(kFeedbackNs);
    tick.connectionChanged = phase != m_phase || position != m_position;
    m_phase = phase;
    m_position = position;
    if (t >= feedback) {
        tick.stepEnded = true;
        m_start = -1;
    }
    return tick;
}

}  // namespace sim
