#pragma once

#include "instrument/CoreCodes.h"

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

// The error bit (CCoreCodes::ERR_*) a run that a lock of `reason` (LOCK_*) ended has.
[[nodiscard]] constexpr int ErrorOfLock(int reason) {
    switch (reason) {
        case LOCK_OVP:
            return CCoreCodes::ERR_OVP_TRIPPED;
        case LOCK_SUPPLY_FAULT:
            return CCoreCodes::ERR_SUPPLY_FAIL;
        case LOCK_ADC_FAIL:
            return CCoreCodes::ERR_ADC_INIT;
        case LOCK_COOLER_OTP:
            return CCoreCodes::ERR_OVER_TEMPERATURE;
        case LOCK_OVER_CURRENT:
            return CCoreCodes::ERR_CURRENT_HIGH;
        default:
            // The safety chain locked the instrument: the interlock loop, the emergency button
            // on it, or the watchdog, which cuts the outputs off when the program stops talking
            // to the board. The error box of this error shows the lock, which names which.
            return CCoreCodes::ERR_EMERGENCY;
    }
}
