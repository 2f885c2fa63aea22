#pragma once

#include <cstdint>

#include "sim/DutParams.h"

namespace sim {

// How the regulated winding is connected at a sample.
enum class DiverterPhase : uint8_t {
    Main,         // through the main contact of Position()
    OldResistor,  // through the transition resistor of the old tap
    Bridging,     // both transition resistors, a circulating current between the taps
    NewResistor,  // through the transition resistor of the new tap
    Open,         // interrupted (fault)
};

// The motor drive and diverter of an on-load changer, in samples. A raise or lower pulse (or a
// manual command) runs the motor for its delay (4.5 s); then the diverter switches within 50 ms,
// and the feedback contact reports the end of the step 300 ms later. Pulses while it moves, or that
// would leave the range, are ignored.
class TapChangerModel {
public:
    explicit TapChangerModel(const TapParams& params);

    const TapParams& Params() const { return m_params; }
    int Position() const { return m_position; }
    // The tap whose turns the winding has now (the new one from NewResistor on).
    int ConnectedTap() const;
    DiverterPhase Phase() const { return m_phase; }
    bool Moving() const { return m_start >= 0; }

    // A motor start towards +1 (raise, higher position) or -1 at sample n. False when ignored.
    bool Start(int direction, int64_t n);
    // Puts the changer on `position` at once: the starting position, or an off-circuit changer
    // turned by hand. False while it moves or outside the range.
    [[nodiscard]] bool Place(int position);

    struct Tick {
        bool connectionChanged = false;  // Phase() or ConnectedTap() differs from the last sample
        bool stepEnded = false;          // the feedback contact closes at this sample
    };
    Tick Advance(int64_t n);

private:
    TapParams m_params;
    int m_position;
    int m_target;
    int64_t m_start = -1;
    DiverterPhase m_phase = DiverterPhase::Main;
};

}  // namespace sim
