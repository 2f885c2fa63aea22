#include "app/ProgramSignals.h"

#include <utility>

namespace app {

ProgramSignals::ProgramSignals()
    : m_watcher([this](plat::ProgramSignal signal) { Take(signal); }) {}

void ProgramSignals::Take(plat::ProgramSignal signal) {
    std::lock_guard lock(m_mutex);
    if (signal == plat::ProgramSignal::Screenshot) {
        if (m_screenshot) {
            m_screenshot();
        }
        return;
    }
    // A measurement that runs is ended as Stop ends it, through its discharge: ending the
    // program under it would leave the winding's current to the outputs' safe state.
    const Ending ending = m_stopRequested ? Ending::AtOnce : Ending::AfterTheRun;
    m_stopRequested = true;
    if (m_stop) {
        m_stop(ending);
    }
}

void ProgramSignals::OnStop(std::function<void(Ending)> stop) {
    std::lock_guard lock(m_mutex);
    m_stop = std::move(stop);
    if (m_stop && m_stopRequested) {
        m_stop(Ending::AtOnce);
    }
}

void ProgramSignals::OnScreenshot(std::function<void()> screenshot) {
    std::lock_guard lock(m_mutex);
    m_screenshot = std::move(screenshot);
}

}  // namespace app
