#include "platform/base/VirtualClock.h"

#include <fmt/format.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace plat {
namespace {

using std::chrono::steady_clock;

constexpr int64_t kNsPerMs = 1'000'000;
// When a declared waiter's mutex is busy, nothing signals us once it is free; ask again after
// a short pause, longer each time.
constexpr std::chrono::microseconds kFirstRetry{50};
constexpr std::chrono::microseconds kLastRetry{2'000};
// One hand-off in so many wakes the next thread wherever the scheduler puts it.
constexpr uint64_t kPlaceFreelyEvery = 64;

std::string Ms(int64_t ns) {
    return fmt::format("{:.3f} ms", static_cast<double>(ns) / kNsPerMs);
}

// Only tests use this clock, and the misuses that reach here would otherwise hang them.
[[noreturn]] void Fatal(const std::string& message) {
    std::fprintf(stderr, "VirtualClock: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace

struct VirtualClock::Entry {
    enum class Kind { Sleep, Wait };
    // A waiter is Waking while the advancing thread, without m_mutex, takes its own mutex to
    // notify it; the waiter must not return (and take its mutex and cv with it) before Woken.
    enum class State { Waiting, Waking, Woken };

    Kind kind = Kind::Sleep;
    Key key{};
    // Changed under m_mutex; a waiter also reads it under its own mutex alone, before its wait.
    std::atomic<State> state{State::Waiting};
    DeclaredThread* thread = nullptr;
    // A sleeper waits on this under m_mutex.
    std::condition_variable woken{};
    // A waiter waits on its caller's cv under its caller's mutex, for its caller's condition.
    std::mutex* userMutex = nullptr;
    std::condition_variable* userCv = nullptr;
    const std::function<bool()>* ready = nullptr;
};

VirtualClock::VirtualClock() : VirtualClock(Options{}) {}

VirtualClock::VirtualClock(Options options)
    : m_firstTick(options.firstTick),
      m_wallStartNs(options.wallStartNs),
      m_settleLimit(options.settleLimit) {
    // With one CPU there is nothing to place.
    if (sched_getaffinity(0, sizeof m_cpus, &m_cpus) != 0 || CPU_COUNT(&m_cpus) < 2) {
        CPU_ZERO(&m_cpus);
    }
}

VirtualClock::~VirtualClock() {
    std::lock_guard lock(m_mutex);
    if (!m_entries.empty() || !m_threads.empty()) {
        Fatal(fmt::format("destroyed while {} thread(s) wait on it and {} declared thread(s) live",
                          m_entries.size(), m_threads.size()));
    }
}

uint32_t VirtualClock::Tick32() const {
    return m_firstTick + static_cast<uint32_t>(MonotonicMs());
}

int64_t VirtualClock::MonotonicNs() const {
    return m_nowNs.load();
}

int64_t VirtualClock::WallNs() const {
    return m_wallStartNs + MonotonicNs() + WallOffsetNs();
}

void VirtualClock::SleepUntilNs(int64_t deadlineNs) {
    std::unique_lock lock(m_mutex);
    if (deadlineNs <= m_nowNs.load()) {
        return;
    }
    if (IsDriverLocked()) {
        Fatal(
            fmt::format("the thread that advances the clock sleeps on it until {} at {}; "
                        "nobody else moves time",
                        Ms(deadlineNs), Ms(m_nowNs.load())));
    }
    if (StepSelfLocked(deadlineNs)) {
        return;
    }
    Entry entry{.kind = Entry::Kind::Sleep};
    RegisterLocked(entry, deadlineNs);
    if (Entry* next = HandOffLocked(entry)) {
        lock.unlock();
        NotifyWoken(*next);
        lock.lock();
    }
    entry.woken.wait(lock, [&] { return entry.state == Entry::State::Woken; });
    UnregisterLocked(entry);
}

bool VirtualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                             int64_t deadlineNs, const std::function<bool()>& ready) {
    if (ready()) {
        return true;
    }
    std::unique_lock clockLock(m_mutex);
    if (deadlineNs <= m_nowNs.load()) {
        return false;
    }
    if (IsDriverLocked()) {
        clockLock.unlock();
        if (!cv.wait_for(lock, m_settleLimit, ready)) {
            Fatal(
                fmt::format("the thread that advances the clock waits on it until {} at {}, "
                            "and no notify came within {} ms",
                            Ms(deadlineNs), Ms(m_nowNs.load()), m_settleLimit.count()));
        }
        return true;
    }
    // Its mutex has been held since ready() said no, so nothing can have come meanwhile.
    if (StepSelfLocked(deadlineNs)) {
        return false;
    }
    Entry entry{
        .kind = Entry::Kind::Wait, .userMutex = lock.mutex(), .userCv = &cv, .ready = &ready};
    RegisterLocked(entry, deadlineNs);
    Entry* next = HandOffLocked(entry);
    clockLock.unlock();
    if (next != nullptr) {
        // Without our mutex while the next thread starts: when it is done before we have come
        // to our wait (a loaded machine), it finds our mutex free, sees that we have nothing to
        // do and steps on, instead of leaving the step to the advancing thread.
        lock.unlock();
        NotifyWoken(*next);
        lock.lock();
    }
    bool isReady = false;
    for (;;) {
        // What came or woke us while our mutex was free has no notify left to wait for.
        isReady = ready();
        if (!isReady && entry.state == Entry::State::Waiting) {
            cv.wait(lock);
            isReady = ready();
        }
        clockLock.lock();
        if (isReady || entry.state != Entry::State::Waiting) {
            break;
        }
        // Back to waiting after a wake that brought nothing: a settle check may ask again.
        m_changed.notify_all();
        clockLock.unlock();
    }
    if (entry.state == Entry::State::Waking) {
        // The advancing thread needs our mutex to finish waking us: give it up meanwhile, then
        // take both again in the usual order.
        lock.unlock();
        m_changed.wait(clockLock, [&] { return entry.state != Entry::State::Waking; });
        clockLock.unlock();
        lock.lock();
        isReady = ready();
        clockLock.lock();
    }
    UnregisterLocked(entry);
    return isReady;
}

Status VirtualClock::AdvanceTo(int64_t targetNs) {
    std::lock_guard advancing(m_advancing);
    std::unique_lock lock(m_mutex);
    m_driver = std::this_thread::get_id();
    return AdvanceLocked(lock, targetNs);
}

Status VirtualClock::AdvanceLocked(std::unique_lock<std::mutex>& lock, int64_t targetNs) {
    m_targetNs = targetNs;
    Status status = Status::Ok();
    for (;;) {
        status = SettleLocked(lock);
        if (!status.ok()) {
            break;
        }
        // A thread on the clock may have ended the advance earlier meanwhile.
        const int64_t endNs = *m_targetNs;
        Entry* next = FirstWaitingLocked();
        if (next == nullptr || next->key.first == kNoDeadlineNs || next->key.first > endNs) {
            if (endNs > m_nowNs.load()) {
                m_nowNs.store(endNs);
            }
            break;
        }
        WakeLocked(lock, *next);
    }
    m_targetNs.reset();
    return status;
}

Status VirtualClock::AdvanceBy(std::chrono::nanoseconds step) {
    return AdvanceTo(MonotonicNs() + std::max<int64_t>(step.count(), 0));
}

Status VirtualClock::Stall(std::chrono::nanoseconds step) {
    std::lock_guard advancing(m_advancing);
    std::unique_lock lock(m_mutex);
    m_driver = std::this_thread::get_id();
    if (Status status = SettleLocked(lock); !status.ok()) {
        return status;
    }
    const int64_t now = m_nowNs.load();
    const int64_t stalled = step.count() > kNoDeadlineNs - now ? kNoDeadlineNs : now + step.count();
    m_nowNs.store(std::clamp(m_limitNs.load(), now, std::max(stalled, now)));
    ++m_moves;
    return AdvanceLocked(lock, m_nowNs.load());
}

void VirtualClock::HoldAt(int64_t limitNs) {
    m_limitNs.store(limitNs);
}

void VirtualClock::EndAdvanceAt(int64_t targetNs) {
    std::lock_guard lock(m_mutex);
    if (m_targetNs) {
        m_targetNs = std::min(*m_targetNs, std::max(targetNs, m_nowNs.load()));
    }
}

std::optional<int64_t> VirtualClock::NextWakeNs() const {
    std::lock_guard lock(m_mutex);
    const Entry* next = FirstWaitingLocked();
    if (next == nullptr || next->key.first == kNoDeadlineNs) {
        return std::nullopt;
    }
    return next->key.first;
}

std::size_t VirtualClock::SleeperCount() const {
    std::lock_guard lock(m_mutex);
    return SleeperCountLocked();
}

bool VirtualClock::IsSettled() const {
    std::lock_guard lock(m_mutex);
    return SettledLocked(nullptr) == Settled::Yes;
}

bool VirtualClock::WaitSettled(std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    return WaitSettledLocked(lock, limit);
}

bool VirtualClock::WaitForSleepers(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return SleeperCountLocked() >= count; });
}

void VirtualClock::BeginClockThread(const std::string& name) {
    std::lock_guard lock(m_mutex);
    auto [it, inserted] = m_threads.try_emplace(std::this_thread::get_id(), DeclaredThread{name});
    if (!inserted) {
        ++it->second.depth;
        return;
    }
    it->second.handle = pthread_self();
}

void VirtualClock::EndClockThread() {
    std::lock_guard lock(m_mutex);
    auto it = m_threads.find(std::this_thread::get_id());
    if (it != m_threads.end() && --it->second.depth == 0) {
        RestoreCpus(it->second);
        m_threads.erase(it);
        m_changed.notify_all();
    }
}

bool VirtualClock::StepSelfLocked(int64_t deadlineNs) {
    if (!m_targetNs || deadlineNs > *m_targetNs) {
        return false;
    }
    const auto it = m_threads.find(std::this_thread::get_id());
    if (it == m_threads.end()) {
        return false;
    }
    // Strictly earlier: an equal deadline registered before goes first.
    const Entry* first = FirstWaitingLocked();
    if (first != nullptr && first->key.first <= deadlineNs) {
        return false;
    }
    if (SettledLocked(nullptr, &it->second) != Settled::Yes) {
        return false;
    }
    m_nowNs.store(deadlineNs);
    ++m_moves;
    return true;
}

void VirtualClock::RegisterLocked(Entry& entry, int64_t deadlineNs) {
    entry.key = Key{deadlineNs, m_nextNumber++};
    m_entries.insert(std::upper_bound(m_entries.begin(), m_entries.end(), entry.key,
                                      [](const Key& key, const Entry* e) { return key < e->key; }),
                     &entry);
    if (auto it = m_threads.find(std::this_thread::get_id()); it != m_threads.end()) {
        entry.thread = &it->second;
        it->second.entry = &entry;
    }
}

VirtualClock::Entry* VirtualClock::HandOffLocked(const Entry& own) {
    if (own.thread != nullptr && m_targetNs) {
        const Settled others = SettledLocked(nullptr, own.thread);
        if (others == Settled::No) {
            // The thread that still works tells in its turn, when it waits again or leaves.
            return nullptr;
        }
        Entry* next = FirstWaitingLocked();
        if (others == Settled::Yes && next != nullptr && next != &own &&
            next->key.first != kNoDeadlineNs && next->key.first <= *m_targetNs &&
            (next->kind == Entry::Kind::Sleep || next->userMutex != own.userMutex)) {
            PlaceHereLocked(*next);
            if (MarkWokenLocked(*next)) {
                // A sleeper has been notified already, and may be gone once m_mutex is let go.
                return next->kind == Entry::Kind::Wait ? next : nullptr;
            }
        }
    }
    m_changed.notify_all();
    return nullptr;
}

void VirtualClock::PlaceHereLocked(Entry& entry) {
    DeclaredThread* thread = entry.thread;
    if (thread == nullptr) {
        return;
    }
    // Now and then the wake goes where the scheduler puts it, so that the threads leave a CPU
    // that others have come to share; they take turns on the one it chose from then on.
    if (++m_handOffs % kPlaceFreelyEvery == 0) {
        RestoreCpus(*thread);
        return;
    }
    const int cpu = sched_getcpu();
    if (cpu < 0 || !CPU_ISSET(cpu, &m_cpus) || thread->placedOn == cpu) {
        return;
    }
    cpu_set_t here;
    CPU_ZERO(&here);
    CPU_SET(cpu, &here);
    if (pthread_setaffinity_np(thread->handle, sizeof here, &here) == 0) {
        thread->placedOn = cpu;
    }
}

void VirtualClock::RestoreCpus(DeclaredThread& thread) const {
    if (thread.placedOn >= 0) {
        thread.placedOn = -1;
        (void)pthread_setaffinity_np(thread.handle, sizeof m_cpus, &m_cpus);
    }
}

void VirtualClock::UnregisterLocked(Entry& entry) {
    m_entries.erase(std::find(m_entries.begin(), m_entries.end(), &entry));
    if (entry.thread != nullptr) {
        entry.thread->entry = nullptr;
        return;
    }
    // Only an undeclared thread settles by leaving its wait; a declared one settles when it
    // waits again.
    m_changed.notify_all();
}

std::size_t VirtualClock::SleeperCountLocked() const {
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(), [](auto* e) {
        return e->state == Entry::State::Waiting;
    }));
}

bool VirtualClock::IsDriverLocked() const {
    return m_driver == std::this_thread::get_id();
}

VirtualClock::Entry* VirtualClock::FirstWaitingLocked() const {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [](auto* e) { return e->state == Entry::State::Waiting; });
    return it == m_entries.end() ? nullptr : *it;
}

bool VirtualClock::MarkWokenLocked(Entry& entry) {
    // A waiter may be between its look at the state and its cv.wait; only under its mutex is the
    // notify sure to reach it. Its mutex comes before ours, so only try it: while its owner
    // holds it, the waiter is on its way into the wait.
    if (entry.kind == Entry::Kind::Wait && !entry.userMutex->try_lock()) {
        return false;
    }
    m_nowNs.store(std::max(m_nowNs.load(), entry.key.first));
    ++m_moves;
    entry.state = Entry::State::Woken;
    if (entry.kind == Entry::Kind::Sleep) {
        entry.woken.notify_one();
    }
    return true;
}

void VirtualClock::NotifyWoken(Entry& entry) {
    // Still under its mutex, so the waiter cannot have returned and taken its cv with it.
    entry.userCv->notify_all();
    entry.userMutex->unlock();
}

void VirtualClock::WakeLocked(std::unique_lock<std::mutex>& lock, Entry& entry) {
    if (MarkWokenLocked(entry)) {
        if (entry.kind == Entry::Kind::Wait) {
            lock.unlock();
            NotifyWoken(entry);
            lock.lock();
        }
        return;
    }
    m_nowNs.store(std::max(m_nowNs.load(), entry.key.first));
    ++m_moves;
    // Its mutex is busy: let ours go meanwhile, so that the waiter can reach its wait.
    entry.state = Entry::State::Waking;
    lock.unlock();
    {
        std::lock_guard userLock(*entry.userMutex);
        entry.userCv->notify_all();
    }
    lock.lock();
    entry.state = Entry::State::Woken;
    m_changed.notify_all();
}

VirtualClock::Settled VirtualClock::SettledLocked(std::string* why,
                                                  const DeclaredThread* except) const {
    Settled result = Settled::Yes;
    const auto note = [&](Settled found) {
        if (found == Settled::Unknown || (found == Settled::No && result == Settled::Yes)) {
            result = found;
        }
    };
    for (const Entry* entry : m_entries) {
        if (entry->state != Entry::State::Waiting && entry->thread == nullptr) {
            note(Settled::No);
            if (why != nullptr) {
                *why += fmt::format("; an undeclared thread woken at {} has not returned",
                                    Ms(entry->key.first));
            }
        }
    }
    for (const auto& [id, thread] : m_threads) {
        if (&thread != except) {
            note(ProbeLocked(thread, why));
        }
    }
    return result;
}

VirtualClock::Settled VirtualClock::ProbeLocked(const DeclaredThread& thread,
                                                std::string* why) const {
    const auto explain = [&](Settled verdict, const char* what) {
        if (why != nullptr && verdict != Settled::Yes) {
            *why += fmt::format("; thread '{}' {}", thread.name, what);
        }
        return verdict;
    };
    const Entry* entry = thread.entry;
    if (entry == nullptr) {
        return explain(Settled::No, "is running");
    }
    if (entry->state != Entry::State::Waiting) {
        return explain(Settled::No, "was woken and has not waited again");
    }
    if (entry->kind == Entry::Kind::Sleep) {
        return Settled::Yes;
    }
    // A waiter may have been handed work without having woken yet. Its mutex comes before
    // ours, so only try it: a holder is either the waiter itself, which will report back here,
    // or someone else for a moment.
    if (!entry->userMutex->try_lock()) {
        return explain(Settled::Unknown, "is waiting, but its mutex is held");
    }
    const bool hasWork = (*entry->ready)();
    entry->userMutex->unlock();
    return hasWork ? explain(Settled::No, "has work but has not woken") : Settled::Yes;
}

bool VirtualClock::WaitSettledLocked(std::unique_lock<std::mutex>& lock,
                                     std::chrono::milliseconds limit) const {
    auto end = steady_clock::now() + limit;
    uint64_t moves = m_moves;
    std::chrono::microseconds retry = kFirstRetry;
    for (;;) {
        const Settled settled = SettledLocked(nullptr);
        if (settled == Settled::Yes) {
            return true;
        }
        const auto now = steady_clock::now();
        // Threads that step themselves on are not hanging: the limit counts from their last step.
        if (moves != m_moves) {
            moves = m_moves;
            end = now + limit;
        }
        if (now >= end) {
            return false;
        }
        if (settled == Settled::Unknown) {
            m_changed.wait_until(lock, std::min<steady_clock::time_point>(end, now + retry));
            retry = std::min(retry * 2, kLastRetry);
        } else {
            m_changed.wait_until(lock, end);
            retry = kFirstRetry;
        }
    }
}

Status VirtualClock::SettleLocked(std::unique_lock<std::mutex>& lock) {
    if (WaitSettledLocked(lock, m_settleLimit)) {
        return Status::Ok();
    }
    std::string why;
    (void)SettledLocked(&why);
    return Error{0, fmt::format("virtual clock at {}: threads did not settle within {} ms{}",
                                Ms(m_nowNs.load()), m_settleLimit.count(), why)};
}

}  // namespace plat
