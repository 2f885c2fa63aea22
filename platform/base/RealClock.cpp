#include "platform/base/RealClock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

namespace plat {
namespace {

// Far enough ahead to mean "no deadline" (146 years), near enough that adding it to a
// steady-clock reading cannot overflow. A wait that reaches it simply waits again.
constexpr int64_t kFarRealNs = int64_t{1} << 62;
// How often a sleeper whose deadline lies beyond a hold looks whether the hold has moved.
constexpr std::chrono::milliseconds kHeldLookAgain{1};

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

int64_t RealClock::RealElapsedNs() const {
    const auto elapsed = std::chrono::steady_clock::now() - m_start;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
}

int64_t RealClock::MonotonicNs() const {
    // The dropped time before the real time: a drop seen here was made from a reading of the
    // real time no later than this one, so the result is not below where it stood then.
    const int64_t dropped = m_droppedNs.load();
    const int64_t limit = m_limitNs.load();
    const int64_t real = RealElapsedNs();
    const int64_t scaled = ScaledNs(real);
    int64_t ns = scaled - dropped;
    int64_t shown = m_shownNs.load();
    if (ns > limit && !HoldExpired(real)) {
        // It stands at the limit, or where it has been shown already when the limit lies
        // below that: the time dropped is measured from there, so that once the limit moves
        // on the clock goes on at once, and not only when the real time has made up the span
        // between the old limit and the time shown.
        const int64_t stand = std::max(limit, shown);
        int64_t seen = dropped;
        while (seen < scaled - stand && !m_droppedNs.compare_exchange_weak(seen, scaled - stand)) {
        }
        ns = stand;
    }
    // Never below what a reader has been shown, on any thread.
    while (shown < ns && !m_shownNs.compare_exchange_weak(shown, ns)) {
    }
    return std::max(shown, ns);
}

void RealClock::HoldAt(int64_t limitNs) {
    // The hold's age first: a reader in between still measures the old limit's hold.
    m_lastLookRealNs.store(-1);
    m_heldForNs.store(0);
    m_limitNs.store(limitNs);
}

bool RealClock::HoldExpired(int64_t realNs) const {
    const int64_t last = m_lastLookRealNs.exchange(realNs);
    if (last < 0) {
        return false;
    }
    // Readers on other threads may come in any order: a span that ends before it began adds
    // nothing.
    const int64_t span =
        std::clamp<int64_t>(realNs - last, 0, std::chrono::nanoseconds(kLongestLook).count());
    return m_heldForNs.fetch_add(span) + span > std::chrono::nanoseconds(kLongestHold).count();
}

void RealClock::SetHolder(std::function<void(int64_t deadlineNs)> catchUp) {
    std::lock_guard lock(m_holderMutex);
    m_holder = std::move(catchUp);
    m_hasHolder.store(static_cast<bool>(m_holder));
}

void RealClock::SetHoldMover(std::thread::id mover) {
    m_mover.store(mover);
}

bool RealClock::MovesHold() const {
    const std::thread::id mover = m_mover.load();
    return mover == std::thread::id() || mover == std::this_thread::get_id();
}

bool RealClock::CatchUp(int64_t deadlineNs) {
    const int64_t limit = m_limitNs.load();
    if (deadlineNs <= limit || !MovesHold() || MonotonicNs() < limit) {
        return false;
    }
    std::lock_guard lock(m_holderMutex);
    if (!m_holder || m_limitNs.load() != limit) {
        return m_limitNs.load() != limit;
    }
    m_holder(deadlineNs);
    return m_limitNs.load() != limit;
}

void RealClock::SleepUntilNs(int64_t deadlineNs) {
    while (MonotonicNs() < deadlineNs) {
        if (!CatchUp(deadlineNs)) {
            std::this_thread::sleep_until(RealDeadline(deadlineNs));
        }
    }
}

bool RealClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          int64_t deadlineNs, const std::function<bool()>& ready) {
    while (!ready()) {
        if (MonotonicNs() >= deadlineNs) {
            return false;
        }
        // The holder takes locks of its own; the caller's is given up meanwhile, as a wait
        // would, and ready() looked at again: what was posted meanwhile has been notified to
        // nobody.
        lock.unlock();
        const bool caughtUp = CatchUp(deadlineNs);
        lock.lock();
        if (!caughtUp && !ready()) {
            cv.wait_until(lock, RealDeadline(deadlineNs));
        }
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
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const int64_t dropped = m_droppedNs.load();
    const int64_t scaledDeadline = deadlineNs > kMax - dropped ? kMax : deadlineNs + dropped;
    std::chrono::steady_clock::time_point free;
    if (scaledDeadline <= 0) {
        free = m_start;
    } else if (const long double realNs =
                   std::ceil(static_cast<long double>(scaledDeadline) / m_scale);
               realNs >= static_cast<long double>(kFarRealNs)) {
        free = m_start + std::chrono::nanoseconds(kFarRealNs);
    } else {
        // Rounding may leave the scaled value a nanosecond short; a sleep to that instant would
        // then return early again and again, so step up to the first instant that is far
        // enough.
        auto elapsed = static_cast<int64_t>(realNs);
        while (ScaledNs(elapsed) < scaledDeadline) {
            ++elapsed;
        }
        free = m_start + std::chrono::nanoseconds(elapsed);
    }
    const int64_t limit = m_limitNs.load();
    if (deadlineNs <= limit) {
        return free;
    }
    if (MonotonicNs() < limit) {
        // A holder computes on once the clock stands at its limit: its mover wakes then to have
        // it do so. Anyone else would only find the limit moved on, or the clock standing
        // there for the mover: the time a hold drops only puts the deadline off, so it wakes
        // no later than the clock can reach it.
        return m_hasHolder.load() && MovesHold() ? std::min(free, RealDeadline(limit)) : free;
    }
    // Standing there already, the holder has just been asked, and could not move it on.
    return std::max(free, std::chrono::steady_clock::now() + kHeldLookAgain);
}

}  // namespace plat
