#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace plat {

// A broken-down local time, as the date-and-time dialog and the file stamps use it.
struct DateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 4;  // 0 = Sunday

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// The one source of time of the program. Every tick, sleep, timer, wait and wall-clock read
// goes through it, so the same code runs in real time, sped up (--time-scale) or on a virtual
// clock that tests advance by hand.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since the clock started, in 32 bits; wraps after 49.7 days like the board's
    // tick count, so callers work with unsigned differences.
    virtual uint32_t Tick32() const = 0;
    // Nanoseconds since the clock started; never wraps, never goes back.
    virtual int64_t MonotonicNs() const = 0;
    int64_t MonotonicMs() const { return MonotonicNs() / 1'000'000; }

    // Blocks the calling thread until the monotonic time reaches the deadline.
    virtual void SleepUntilNs(int64_t deadlineNs) = 0;
    void SleepMs(uint32_t ms) { SleepUntilNs(MonotonicNs() + int64_t{ms} * 1'000'000); }

    // Waits on cv (lock held, as std::condition_variable::wait) until ready() holds or the
    // monotonic deadline passes; gives ready(). Whoever makes ready() true notifies cv.
    virtual bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           int64_t deadlineNs, const std::function<bool()>& ready) = 0;

    // UTC nanoseconds since 1970, including the offset set by SetLocalTime.
    virtual int64_t WallNs() const = 0;
    // The wall clock as local time of the host's time zone.
    DateTime LocalTime() const;
    // Moves this program's wall clock (not the host's) so that LocalTime() reads `t` now.
    // False for a date that does not exist.
    [[nodiscard]] bool SetLocalTime(const DateTime& t);
    void SetWallOffsetNs(int64_t offset) { m_wallOffsetNs.store(offset); }
    int64_t WallOffsetNs() const { return m_wallOffsetNs.load(); }

protected:
    std::atomic<int64_t> m_wallOffsetNs{0};
};

// The process-wide clock: the real one unless a ClockScope has installed another.
Clock& TheClock();

// Installs a clock for the lifetime of the scope (composition root, tests).
class ClockScope {
public:
    explicit ClockScope(Clock& clock);
    ~ClockScope();
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;

private:
    Clock* m_previous;
};

}  // namespace plat
