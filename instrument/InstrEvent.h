#pragma once

#include <cstdint>
#include <functional>

// What the instrument announces to the program around it. The instrument knows no windows: the
// composition root turns each event into the window message the dialogs listen for.
enum class InstrEvent : uint8_t {
    // Every 500 ms from the hardware thread.
    CoreTick,
    // Every 30 s from the hardware thread.
    CoreKeepAlive,
    // A reference calibration moved on to its next point (hardware thread).
    CoreSequenceStep,
    // The busy flag of the measurement status changed (user-interface thread).
    BusyChanged,
    // The unsaved-data flag of the measurement status changed (user-interface thread).
    UnsavedDataChanged,
};

// Receives the events; called on the thread each event names.
using InstrEventSink = std::function<void(InstrEvent)>;
