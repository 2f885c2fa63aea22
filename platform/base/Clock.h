#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/base/Installed.h"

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
    // A deadline that never comes: a wait with it ends only when its ready() holds.
    static constexpr int64_t kNoDeadlineNs = std::numeric_limits<int64_t>::max();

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

    // Keeps the clock from passing `limitNs`, for a part that computes what happens in time
    // and must not fall behind it (the simulated hardware). While the clock stands at the
    // limit, the time that would have passed is dropped; once the limit moves on, the clock
    // goes on from where it stood at its own rate. So it slows down for everyone, ticks, sleeps,
    // waits and the wall clock alike, and never jumps or goes back. A limit below the time
    // already shown holds the clock where it is. kNoDeadlineNs lets it run free. A clock that
    // moves only when it is told to (the virtual one) never runs ahead, so it ignores this.
    virtual void HoldAt(int64_t limitNs) {}
    // Whoever holds the clock: a thread that waits for a time beyond the limit calls
    // `catchUp` with the end of its wait once the clock stands at the limit, so that the holder
    // computes on and moves the limit, instead of the clock standing until the holder's next
    // caller comes. The hardware goes on by itself, and its simulation must not wait for a
    // program thread that comes late, nor keep one from the sleep it chose. An empty function
    // forgets it; once that returns, no call of the old one runs.
    virtual void SetHolder(std::function<void(int64_t deadlineNs)> catchUp) {}
    // The one thread whose wait beyond the limit the holder computes on (the simulated board's
    // driver). Only that thread is woken when the clock reaches the limit: another one that
    // waits for a time beyond it could not move it on, so it sleeps to the earliest instant at
    // which the clock can reach its deadline (the clock only ever loses time to a hold) and
    // looks again then. No id, as at first: every such thread is woken at the limit.
    virtual void SetHoldMover(std::thread::id mover) {}
    // The wall clock as local time of the host's time zone.
    DateTime LocalTime() const;
    // Moves this program's wall clock (not the host's) so that LocalTime() reads `t` now.
    // False for a date that does not exist: fields out of range, February 29 of a common year,
    // a local time skipped by a daylight-saving change, a year outside 1970..2199 (the int64
    // nanoseconds of the wall clock end in 2262). t.dayOfWeek is ignored.
    [[nodiscard]] bool SetLocalTime(const DateTime& t);
    void SetWallOffsetNs(int64_t offset) { m_wallOffsetNs.store(offset); }
    int64_t WallOffsetNs() const { return m_wallOffsetNs.load(); }

protected:
    friend class ClockThread;
    // A thread declares that it idles only on this clock (see ClockThread), and later leaves.
    // Only a clock that must know when such threads are idle, the virtual one, overrides them.
    virtual void BeginClockThread(const std::string& name) {}
    virtual void EndClockThread() {}

    std::atomic<int64_t> m_wallOffsetNs{0};
};

// Facts of the Gregorian calendar, extended backwards. DaysInMonth gives 0 for a month outside
// 1..12; DayOfWeek counts 0 = Sunday, as DateTime::dayOfWeek does.
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
int DayOfWeek(int year, int month, int day);

// Conversions between UTC seconds since 1970 and the local time of the host's time zone,
// daylight saving included, for years 1 to 9999. LocalTimeOfUtcSeconds gives nullopt outside
// that range; UtcSecondsOfLocal also for fields out of range and for a local time that a
// daylight-saving change skips. Milliseconds are 0 / ignored; dayOfWeek is ignored on input.
std::optional<DateTime> LocalTimeOfUtcSeconds(int64_t seconds);
std::optional<int64_t> UtcSecondsOfLocal(const DateTime& t);

// The process-wide clock: the real one unless a ClockScope has installed another.
Clock& TheClock();

// Installs a clock for the lifetime of the scope (composition root, tests). Scopes nest and
// must end in reverse order. Installing is not safe against a concurrent install: do it before
// the threads that use the clock start, and end the scope after they have finished. Reading
// TheClock() from any thread meanwhile is safe.
using ClockScope = InstalledScope<Clock>;

// Declares the calling thread, for the lifetime of the scope, as one whose every idle wait goes
// through TheClock(): the UI loop, the hardware thread, the progress overlay. Put it at the top
// of the thread function. On the virtual clock, moving time on waits until every such thread is
// back in a clock wait or sleep (or has left its scope), so that all work due at one instant is
// done before the next instant begins. A thread that also blocks elsewhere (a socket, a join)
// must not declare itself: it would look busy and stall whoever advances the clock. The clock
// installed when the scope begins must outlive it.
class ClockThread {
public:
    // `name` identifies the thread when the virtual clock reports one that does not settle.
    explicit ClockThread(const std::string& name);
    ~ClockThread();
    ClockThread(const ClockThread&) = delete;
    ClockThread& operator=(const ClockThread&) = delete;

private:
    Clock* m_clock = &TheClock();
};

}  // namespace plat
