#pragma once

#include <functional>
#include <mutex>

#include "platform/base/Signals.h"

namespace app {

// How a stop signal ends the program: the first one after the measurement that runs, a second
// one at once.
enum class Ending { AfterTheRun, AtOnce };

// The program's signals handed to what the program is doing at the moment: a stop to the part
// that runs (the start-up, the refusal on the window, the running program), the screenshot to
// the screen. The signals come on a thread of their own; the hand-over is taken and changed
// under one lock, so a signal that comes while the program goes from one part to the next
// reaches the part that holds it then, or, when none does, the next one as it takes over.
class ProgramSignals {
public:
    ProgramSignals();
    ProgramSignals(const ProgramSignals&) = delete;
    ProgramSignals& operator=(const ProgramSignals&) = delete;

    // What a stop signal does from now on; none: it is only kept. A stop that came before is
    // handed to `stop` at once, as one that ends at once.
    void OnStop(std::function<void(Ending)> stop);
    // What the screenshot signal does from now on; none: nothing.
    void OnScreenshot(std::function<void()> screenshot);

private:
    void Take(plat::ProgramSignal signal);

    std::mutex m_mutex;
    bool m_stopRequested = false;
    std::function<void(Ending)> m_stop;
    std::function<void()> m_screenshot;
    // Last: it ends, and with it the calls to the members above, before they go.
    plat::SignalWatcher m_watcher;
};

}  // namespace app
