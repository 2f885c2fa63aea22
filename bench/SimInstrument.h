#pragma once

// The instrument assembly on simulated hardware, stepped on a virtual clock, with a data root
// of its own for the calibration file: what the benchmarks of the hardware thread and of whole
// measurements run.

#include <functional>
#include <memory>

#include "instrument/assembly/Instrument.h"
#include "platform/base/VirtualClock.h"
#include "sim/Hardware.h"
#include "testkit/TempFolder.h"

namespace bench {

class SimInstrument {
public:
    using Build = std::function<std::unique_ptr<sim::Hardware>(plat::Clock&)>;

    // `build` makes the hardware on the bench's clock; it must not give null.
    explicit SimInstrument(const Build& build) : m_hw(build(m_clock)) {}
    SimInstrument(const SimInstrument&) = delete;
    SimInstrument& operator=(const SimInstrument&) = delete;

    // False when the data root could not be made.
    [[nodiscard]] bool HasDataRoot() const { return m_root.Prepared().ok(); }
    [[nodiscard]] CInstrument& Instrument() { return m_instrument; }
    [[nodiscard]] plat::VirtualClock& Clock() { return m_clock; }
    [[nodiscard]] bool InStandby() const {
        return m_instrument.Core().GetStatus() == CInstrCore::STATUS_STANDBY;
    }
    [[nodiscard]] double SimSeconds() const {
        return static_cast<double>(m_clock.MonotonicNs()) * 1e-9;
    }

private:
    // In construction order: data root and clock before the hardware, the hardware before the
    // instrument.
    testkit::TempDataRoot m_root{"bench-data"};
    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
    std::unique_ptr<sim::Hardware> m_hw;
    CInstrument m_instrument{{m_hw->Pif(), &m_hw->Ain(), &m_hw->CalibratorLink()},
                             CInstrument::Drive::Stepped};
};

}  // namespace bench
