#pragma once

#include <cstdint>

#include "testrecord/AppRegistry.h"

// What the pages of the settings dialog ask of the application they are made for, answered from
// the application's row.

// The bit of an application in the pages' masks of applications.
[[nodiscard]] constexpr uint32_t AppBit(int app) {
    return 1u << app;
}

// Any other id than an application's (the pages without an active application) shows none of
// the shared groups.
[[nodiscard]] constexpr SetupFacts SetupFactsOf(int app) {
    return IsAppId(app) ? AppRegistration(app).setup : SetupFacts{};
}

// The mask of the applications whose rows answer `pred`.
template <class Pred>
[[nodiscard]] constexpr uint32_t AppsWhere(Pred pred) {
    uint32_t mask = 0;
    for (const CAppRegistration& row : kAppRegistry) {
        if (pred(row)) {
            mask |= AppBit(row.nApp);
        }
    }
    return mask;
}

// The applications that show what `fact` stands for.
[[nodiscard]] constexpr uint32_t AppsShowing(bool SetupFacts::*fact) {
    return AppsWhere([fact](const CAppRegistration& row) { return row.setup.*fact; });
}

// The applications of one group of settings.
[[nodiscard]] constexpr uint32_t AppsOf(AppSettings settings) {
    return AppsWhere([settings](const CAppRegistration& row) { return row.settings == settings; });
}

// The applications whose tap page does `use`.
[[nodiscard]] constexpr uint32_t AppsUsingTaps(TapUse use) {
    return AppsWhere([use](const CAppRegistration& row) { return row.setup.tapUse == use; });
}

// The winding resistance, the temperature rise and the heat run: the resistance-type
// applications, which share the measuring controls and the test mode.
[[nodiscard]] constexpr bool IsResistanceTypeApp(int app) {
    return SetupFactsOf(app).resistanceMeasuring;
}

// The temperature rise and the heat run, which share their settings pages.
[[nodiscard]] constexpr bool IsRiseApp(int app) {
    return IsAppId(app) && AppRegistration(app).settings == AppSettings::TemperatureRise;
}

// The applications that set a test current per winding.
[[nodiscard]] constexpr bool HasWindingCurrents(int app) {
    return SetupFactsOf(app).windingCurrents;
}

// The applications that read temperature sensors.
[[nodiscard]] constexpr bool HasTemperatureSensors(int app) {
    return SetupFactsOf(app).temperatureSensors;
}

// The applications that correct their resistances to a reference temperature.
[[nodiscard]] constexpr bool HasTemperatureCorrection(int app) {
    return SetupFactsOf(app).temperatureCorrection;
}

// What the tap page does for the application.
[[nodiscard]] constexpr TapUse TapUseOf(int app) {
    return SetupFactsOf(app).tapUse;
}
