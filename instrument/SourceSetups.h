#pragma once

#include <cstdint>

// What a request hands to the measuring source before its run, one record per kind of set-up.
// Terminal masks select the switch-board relays of a winding's terminals: the current enters the
// winding by its positive terminals and leaves it by its negative ones.

// One winding fed alone, on the 32 A / 50 V or on the 16 A / 100 V source.
struct WindingSetup {
    uint8_t positiveTerminals = 0;
    uint8_t negativeTerminals = 0;
    // The terminals of the winding that is not measured, shorted once the current is stable.
    uint8_t shortedTerminals = 0;
    float currentA = 0.0f;
    // The outputs' voltage.
    float voltageV = 0.0f;
    // The voltage on the winding of the other side at which the voltage loops stop climbing;
    // below 1 V there is none.
    float limitV = 0.0f;
};

// A tap-changer run: one winding on the 16 A source, which may end its charge on constant voltage.
struct TapChangeSetup {
    WindingSetup winding;
    // 1: once the resistance has settled, the charge switches to constant-voltage control.
    uint8_t lowPowerSwitch = 0;
};

// Both windings charged together: the HV winding on the channel pair, the LV winding on
// channel 2. The Ydn set-up feeds the HV side by the other two phase terminals, joined, and
// takes the current out by the phase terminal `hvNegative`; it does not use `hvPositive`.
struct DualSetup {
    uint8_t hvPositive = 0;
    uint8_t hvNegative = 0;
    uint8_t lvPositive = 0;
    uint8_t lvNegative = 0;
    float hvCurrentA = 0.0f;
    float lvCurrentA = 0.0f;
    float hvVoltageV = 0.0f;
    float lvVoltageV = 0.0f;
};

// Both windings charged by ramps of their currents, so that the core's flux stays near zero.
struct ZeroFluxSetup {
    // The HV side of a Ydn transformer, fed as in the Ydn set-up.
    enum class Ydn : uint8_t { No, Yes };

    uint8_t hvPositive = 0;
    uint8_t hvNegative = 0;
    uint8_t lvPositive = 0;
    uint8_t lvNegative = 0;
    float hvCurrentA = 0.0f;
    float lvCurrentA = 0.0f;
    // How long each ramp takes.
    float rampTimeS = 0.0f;
    Ydn ydn = Ydn::No;
};

// The alternating source of a ratio sequence.
struct RatioSetup {
    // The source floats, or is grounded.
    enum class Floating : uint8_t { No, Yes };

    // rms
    float voltageV = 0.0f;
    float currentA = 0.0f;
    float frequencyHz = 0.0f;
    Floating floating = Floating::No;
};
