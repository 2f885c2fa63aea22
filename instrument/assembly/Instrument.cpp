/*
 * Builds and starts the core before the link and the measurement system, and drives its passes on
 * a virtual clock when there is no hardware thread.
 */
#include "instrument/assembly/Instrument.h"

#include <chrono>
#include <utility>

#include "platform/base/VirtualClock.h"

CInstrument::CInstrument(const CInstrumentSeams& seams, Drive drive, InstrEventSink events)
    : m_events(std::move(events)),
      m_core(seams.pif, seams.ain, seams.calibrator),
      m_link(StartCore(drive)) {}

CInstrument::~CInstrument() {
    Stop();
}

// The event sink is set before Start, so that events of the power-up already reach it. Returning
// the core lets the initialiser of m_link start it first.
CInstrCore& CInstrument::StartCore(Drive drive) {
    m_core.SetBroadcast(m_events);
    m_core.Start(drive == Drive::HardwareThread ? CInstrCore::Thread::Run
                                                : CInstrCore::Thread::None);
    return m_core;
}

bool CInstrument::StepPass(plat::VirtualClock& clock) {
    if (!clock.AdvanceBy(std::chrono::milliseconds(kPassMs))) {
        return false;
    }
    m_core.RunPass(clock.Tick32());
    return true;
}

// A limit of 1000 ms gives up to 500 passes, with `done` asked after those at 0, 200, 400, 600 and
// 800 ms.
bool CInstrument::StepUntil(plat::VirtualClock& clock, Poll poll, const std::function<bool()>& done,
                            int64_t limitMs) {
    for (int64_t t = 0; t < limitMs; t += kPassMs) {
        if (!StepPass(clock)) {
            return false;
        }
        if (t % kPollMs == 0) {
            if (poll != nullptr) {
                (m_system.*poll)();
            }
            if (done()) {
                return true;
            }
        }
    }
    return false;
}
