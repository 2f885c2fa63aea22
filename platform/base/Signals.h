#pragma once

#include <functional>
#include <thread>

namespace plat {

enum class ProgramSignal {
    Stop,        // SIGINT, SIGTERM: end the program in order
    Screenshot,  // SIGUSR1: write the screen to the screenshot file
};

// Blocks SIGINT, SIGTERM and SIGUSR1 in the calling thread: instead of ending the program they
// stay pending until a SignalWatcher takes them. Threads started afterwards inherit the mask, so
// the program calls it first thing in main, before anything could start a thread. (Before main
// the default actions still apply: the dynamic loader's start of the shared libraries takes a
// few tens of milliseconds, in which no code of the program runs.)
void BlockProgramSignals();

// Takes SIGINT, SIGTERM and SIGUSR1 away from their default actions and hands them to a
// callback on a thread of its own, so that no code runs inside a signal handler. The signals
// are blocked in the constructing thread (BlockProgramSignals), and those that arrived while
// they were blocked before it existed are handed over first. Construct it before any other
// thread starts.
class SignalWatcher {
public:
    explicit SignalWatcher(std::function<void(ProgramSignal)> onSignal);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

private:
    void Run();

    std::function<void(ProgramSignal)> m_onSignal;
    int m_signalFd = -1;
    int m_wakeFd = -1;
    std::thread m_thread;
};

}  // namespace plat
