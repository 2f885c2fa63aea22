#pragma once

#include <functional>
#include <thread>

namespace plat {

enum class ProgramSignal {
    Stop,        // SIGINT, SIGTERM: end the program in order
    Screenshot,  // SIGUSR1: write the screen to the screenshot file
};

// Takes SIGINT, SIGTERM and SIGUSR1 away from their default actions and hands them to a
// callback on a thread of its own, so that no code runs inside a signal handler. Construct it
// in main before any other thread starts: the signals are blocked in the constructing thread
// and every thread started after it inherits that mask.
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
