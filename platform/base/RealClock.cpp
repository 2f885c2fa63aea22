#include "platform/base/RealClock.h"

#include <cmath>
#include <limits>
#include <thread>

namespace plat {
namespace {

// Far enough ahead to mean "no deadline" (146 years), near enough that adding it to a
// steady-clock reading cannot overflow. A wait that reaches it simply waits again.
constexpr int64_t kFarRealNs = int64_t{1} << 62;

double CheckedScale(double scale) {
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

}  // namespace

RealClock::RealClock() : RealClock(Options{}) {}

RealClock::RealClock(Options options)
    : m_scale(CheckedScale(options.scale)), m_firstTick(options.firstTick) {}

uint32_t RealClock::Tick32() const {
    return m_firstTick + static_cast<uint32_t>(MonotonicMs());
}

int64_t RealClock::MonotonicNs() const {
    const auto elapsed = std::chrono::steady_clock::now() - m_start;
    return ScaledNs(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

void RealClock::SleepUntilNs(int64_t deadlineNs) {
    while (MonotonicNs() < deadlineNs) {
        std::this_thread::sleep_until(RealDeadline(deadlineNs));
    }
}

bool RealClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          int64_t deadlineNs, const std::function<bool()>& ready) {
    while (!ready()) {
        if (MonotonicNs() >= deadlineNs) {
            return false;
        }
        cv.wait_until(lock, RealDeadline(deadlineNs));
    }
    return true;
}

int64_t RealClock::WallNs() const {
    return m_wallStartNs + MonotonicNs() + WallOffsetNs();
}

int64_t RealClock::ScaledNs(int64_t realNs) const {
    // long double keeps every int64 exact, and multiplying by a positive factor keeps the
    // order, so the scaled time never goes back. Deadlines near kNoDeadlineNs map back to
    // real times that overflow when scaled again; they saturate.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const long double scaled = static_cast<long double>(realNs) * m_scale;
    return scaled >= static_cast<long double>(kMax) ? kMax : static_cast<int64_t>(scaled);
}

std::chrono::steady_clock::time_point RealClock::RealDeadline(int64_t deadlineNs) const {
    if (deadlineNs <= 0) {
        return m_start;
    }
    const long double realNs = std::ceil(static_cast<long double>(deadlineNs) / m_scale);
    if (realNs >= static_cast<long double>(kFarRealNs)) {
        return m_start + std::chrono::nanoseconds(kFarRealNs);
    }
    // Rounding may leave the scaled value a nanosecond short; a sleep to that instant would
    // then return early again and again, so step up to the first instant that is far enough.
    auto elapsed = static_cast<int64_t>(realNs);
    while (ScaledNs(elapsed) < deadlineNs) {
        ++elapsed;
    }
    return m_start + std::chrono::nanoseconds(elapsed);
}

}  // namespace plat
