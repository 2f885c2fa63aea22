#pragma once

#include <cstdint>
#include <functional>

#include "instrument/InstrEvent.h"
#include "instrument/assembly/InstrCoreLink.h"
#include "instrument/core/InstrCore.h"
#include "instrument/meas/MeasSystem.h"

namespace plat {
class IAinDriver;
class ICalibratorLink;
class IPifDriver;
class VirtualClock;
}  // namespace plat

// The drivers the instrument runs on. They belong to whoever plugs them in (the simulator or
// the real drivers) and outlive the instrument; ain and calibrator may be null (no auxiliary
// inputs, no reference source).
struct CInstrumentSeams {
    plat::IPifDriver& pif;
    plat::IAinDriver* ain = nullptr;
    plat::ICalibratorLink* calibrator = nullptr;
};

// The instrument as the program, the end-to-end tests and the benchmarks all build it: the
// instrument core over the driver seams, the measurement layer's link to it and the measurement
// system, over which the live test opens its measurement status. It is built, used and destroyed
// on the thread that owns the measurement system.
//
// With Drive::HardwareThread the core's hardware thread runs its passes on the platform clock
// from construction on. With Drive::Stepped there is no hardware thread: the owner moves a
// virtual clock and runs the passes itself (StepUntil), as the end-to-end tables do.
//
// The core's events (hardware thread) go to the sink, which the program turns into window
// messages.
class CInstrument {
public:
    enum class Drive { HardwareThread, Stepped };
    // How an application's timer reads the run state: the ratio-type applications, winding
    // resistance, the tap changer and demagnetisation each have their own.
    using Poll = bool (CMeasSystem::*)();
    // The period of the stepped passes, the hardware thread's own.
    static constexpr int64_t kPassMs = 2;
    // How often the stepped runs of the tests read the run state: coarser than the applications'
    // timer (kRunStatePollMs), since a stepped run only needs to see the state settle.
    static constexpr int64_t kPollMs = 200;

    // The core powers up from here on: its port, calibration file and components are set up,
    // the indicators put at rest and the safety board initialised.
    CInstrument(const CInstrumentSeams& seams, Drive drive, InstrEventSink events = {});
    // Stop, then the parts in reverse order.
    ~CInstrument();
    CInstrument(const CInstrument&) = delete;
    CInstrument& operator=(const CInstrument&) = delete;

    [[nodiscard]] CInstrCore& Core() { return m_core; }
    [[nodiscard]] const CInstrCore& Core() const { return m_core; }
    [[nodiscard]] CMeasSystem& System() { return m_system; }

    // Stepped: moves the clock on by kPassMs and runs the pass of that moment; false when the
    // clock cannot move.
    [[nodiscard]] bool StepPass(plat::VirtualClock& clock);
    // Stepped: a pass every kPassMs of the clock, and every kPollMs the run state read through
    // `poll` (none when null, as an application that falls behind reads it), then `done` asked.
    // False when `limitMs` passes first or the clock cannot move.
    [[nodiscard]] bool StepUntil(plat::VirtualClock& clock, Poll poll,
                                 const std::function<bool()>& done, int64_t limitMs);

    // Joins the hardware thread, then puts every output in its safe state. Only the first call
    // acts; the instrument does not start again.
    void Stop() { m_core.Stop(); }
    // Neither supply output is enabled. Read it while no hardware thread runs (stepped, or
    // after Stop).
    [[nodiscard]] bool AreOutputsOff() {
        return !m_core.GetMainSupply().GetEnable1() && !m_core.GetMainSupply().GetEnable2();
    }

private:
    // The core with its event sink, started; the link is built over it.
    CInstrCore& StartCore(Drive drive);

    InstrEventSink m_events;
    // In construction order: the core, started, before the link, the link before the
    // measurement system.
    CInstrCore m_core;
    CInstrCoreLink m_link;
    CMeasSystem m_system{m_link};
};
