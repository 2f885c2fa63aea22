#pragma once

// Lock reasons of a locked instrument: the safety monitor finds them on the hardware thread,
// the measurement system names them to the operator.
enum : int {
    LOCK_INTERLOCK = 0,  // "Interlock / Emergency Button"
    LOCK_OVP = 1,        // "MeasOVP"
    LOCK_SUPPLY_FAULT = 2,
    LOCK_ADC_FAIL = 3,
    LOCK_WATCHDOG = 4,
    LOCK_COOLER_OTP = 5,
    LOCK_OVER_CURRENT = 6,
};
