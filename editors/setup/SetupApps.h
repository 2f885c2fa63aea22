#pragma once

#include <cstdint>

#include "instrument/AppIds.h"

// What the pages of the settings dialog ask of the application they are made for, each question
// answered here for every page that asks it.

// The winding resistance, the temperature rise and the heat run: the resistance-type
// applications, which share the measuring controls and the test mode.
[[nodiscard]] constexpr bool IsResistanceTypeApp(int app) {
    return app == APP_RES || app == APP_RIS || app == APP_HR;
}

// The temperature rise and the heat run, which share their settings pages.
[[nodiscard]] constexpr bool IsRiseApp(int app) {
    return app == APP_RIS || app == APP_HR;
}

// The applications that set a test current per winding.
[[nodiscard]] constexpr bool HasWindingCurrents(int app) {
    return IsResistanceTypeApp(app) || app == APP_DEM || app == APP_TC;
}

// The applications that read temperature sensors.
[[nodiscard]] constexpr bool HasTemperatureSensors(int app) {
    return IsResistanceTypeApp(app) || app == APP_TC;
}

// The applications that correct their resistances to a reference temperature.
[[nodiscard]] constexpr bool HasTemperatureCorrection(int app) {
    return app == APP_RES || app == APP_TC;
}

// The bit of an application in the pages' masks of applications.
[[nodiscard]] constexpr uint32_t AppBit(int app) {
    return 1u << app;
}
