#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "instrument/AppIds.h"

// Where each application shows outside its own dialog: its button in the main dialog's
// column, the pages of the settings dialog, its place in an export, its check box in the
// export and print selection and its name for the remote control. One row per application,
// read by every layer that lists the applications, so that none of them counts them itself.

// The pages of the settings dialog, by the concern they hold.
enum class SetupPageKind { Measurement, Data, TapControl, Temperature, Miscellaneous, Rise };

// One page an application shows, and the language text that titles it in place of the page's
// own title (0: its own).
struct SetupPageRef {
    SetupPageKind kind = SetupPageKind::Miscellaneous;
    unsigned nTitle = 0;
};

// The group of settings the pages show of an application. The temperature rise and the heat
// run share theirs.
enum class AppSettings {
    Resistance,
    TemperatureRise,
    Demagnetisation,
    VectorGroup,
    TurnsRatio,
    MagneticBalance,
    TapChanger,
    Impedance,
};

// What the tap page does for an application.
enum class TapUse {
    None,        // no tap page
    SingleTap,   // measures at the tap the tap changer stands at; the sequence is not offered
    Sequence,    // single tap, nominal and ends, or all taps of a range
    TapChanger,  // the tap changer's own motion, over a range
};

// What the settings pages show of an application beside the fields of its own group of
// settings.
struct SetupFacts {
    // The measuring controls and the test mode the resistance-type applications share.
    bool resistanceMeasuring = false;
    // A test current per winding.
    bool windingCurrents = false;
    // The supply voltage, and of it the supply frequency.
    bool supply = false;
    bool supplyFrequency = false;
    // The frame of the measuring mode.
    bool measuringMode = false;
    // Automatic or manual recording; overwrite or append.
    bool recordingChoice = false;
    bool storageChoice = false;
    // The stability criterion of the resistance readings.
    bool stabilityCriterion = false;
    // Reads temperature sensors; corrects its resistances to a reference temperature.
    bool temperatureSensors = false;
    bool temperatureCorrection = false;
    TapUse tapUse = TapUse::None;
};

struct CAppRegistration {
    int nApp = 0;

    // --- The main dialog: the control id of the application's button, the inactive bitmap of
    // the button (the active one is the next id), and the button's place in the application
    // column, 0 at the top.
    int nButtonId = 0;
    uint16_t nButtonBitmap = 0;
    int nColumnEntry = 0;

    // --- The settings dialog: the group of settings and the pages, in tab order.
    AppSettings settings = AppSettings::Resistance;
    std::span<const SetupPageRef> setupPages;
    SetupFacts setup;

    // --- Export and print: the place of the results in an exported file, 0 first, and the
    // check box that chooses them.
    int nExportEntry = 0;
    int nOutputCheckId = 0;

    // --- An older XML test file: the place of the results among the file's sections, 0 first.
    int nXmlEntry = 0;

    // --- The remote control: the name MEAS:App chooses it by; empty for one it cannot choose.
    std::string_view remoteName;
};

namespace app_registry_detail {

using enum SetupPageKind;

inline constexpr std::array<SetupPageRef, 5> kResistancePages{
    {{Measurement}, {Data}, {TapControl}, {Temperature}, {Miscellaneous}}};
inline constexpr std::array<SetupPageRef, 5> kRisePages{
    {{Rise}, {Data}, {Measurement}, {Temperature}, {Miscellaneous}}};
inline constexpr std::array<SetupPageRef, 3> kSingleTapPages{
    {{Measurement}, {TapControl}, {Miscellaneous}}};
inline constexpr std::array<SetupPageRef, 4> kRatioPages{
    {{Measurement}, {Data}, {TapControl}, {Miscellaneous}}};
// Its data page holds the static measurement, its tap page the dynamic one.
constexpr unsigned kTextStatic = 3267;
constexpr unsigned kTextDynamic = 3264;
inline constexpr std::array<SetupPageRef, 1> kNoAppPages{{{Miscellaneous}}};
inline constexpr std::array<SetupPageRef, 5> kTapChangerPages{{{Measurement},
                                                               {Data, kTextStatic},
                                                               {TapControl, kTextDynamic},
                                                               {Temperature},
                                                               {Miscellaneous}}};

}  // namespace app_registry_detail

// The rows, by application id.
inline constexpr std::array<CAppRegistration, APP_COUNT> kAppRegistry{{
    {.nApp = APP_RES,
     .nButtonId = 10001,
     .nButtonBitmap = 2001,
     .nColumnEntry = 0,
     .settings = AppSettings::Resistance,
     .setupPages = app_registry_detail::kResistancePages,
     .setup = {.resistanceMeasuring = true,
               .windingCurrents = true,
               .recordingChoice = true,
               .storageChoice = true,
               .stabilityCriterion = true,
               .temperatureSensors = true,
               .temperatureCorrection = true,
               .tapUse = TapUse::Sequence},
     .nExportEntry = 0,
     .nOutputCheckId = 23005,
     .nXmlEntry = 0,
     .remoteName = "RES"},
    {.nApp = APP_RIS,
     .nButtonId = 10036,
     .nButtonBitmap = 2013,
     .nColumnEntry = 4,
     .settings = AppSettings::TemperatureRise,
     .setupPages = app_registry_detail::kRisePages,
     .setup = {.resistanceMeasuring = true, .windingCurrents = true, .temperatureSensors = true},
     .nExportEntry = 1,
     .nOutputCheckId = 23006,
     .nXmlEntry = 5,
     .remoteName = "TRISE"},
    {.nApp = APP_HR,
     .nButtonId = 10007,
     .nButtonBitmap = 2009,
     .nColumnEntry = 5,
     .settings = AppSettings::TemperatureRise,
     .setupPages = app_registry_detail::kRisePages,
     .setup = {.resistanceMeasuring = true, .windingCurrents = true, .temperatureSensors = true},
     .nExportEntry = 2,
     .nOutputCheckId = 23007,
     .nXmlEntry = 1,
     .remoteName = "HR"},
    {.nApp = APP_DEM,
     .nButtonId = 10004,
     .nButtonBitmap = 2007,
     .nColumnEntry = 2,
     .settings = AppSettings::Demagnetisation,
     .setupPages = app_registry_detail::kSingleTapPages,
     .setup = {.windingCurrents = true, .tapUse = TapUse::SingleTap},
     .nExportEntry = 3,
     .nOutputCheckId = 23008,
     .nXmlEntry = 2,
     .remoteName = "DEM"},
    {.nApp = APP_VGD,
     .nButtonId = 10035,
     .nButtonBitmap = 2011,
     .nColumnEntry = 3,
     .settings = AppSettings::VectorGroup,
     .setupPages = app_registry_detail::kSingleTapPages,
     .setup = {.supply = true, .supplyFrequency = true, .tapUse = TapUse::SingleTap},
     .nExportEntry = 4,
     .nOutputCheckId = 23009,
     .nXmlEntry = 4,
     .remoteName = "VGD"},
    {.nApp = APP_TR,
     .nButtonId = 10003,
     .nButtonBitmap = 2005,
     .nColumnEntry = 1,
     .settings = AppSettings::TurnsRatio,
     .setupPages = app_registry_detail::kRatioPages,
     .setup = {.supply = true,
               .supplyFrequency = true,
               .measuringMode = true,
               .storageChoice = true,
               .tapUse = TapUse::Sequence},
     .nExportEntry = 5,
     .nOutputCheckId = 23014,
     .nXmlEntry = 3,
     .remoteName = "TR"},
    {.nApp = APP_MB,
     .nButtonId = 10037,
     .nButtonBitmap = 2015,
     .nColumnEntry = 6,
     .settings = AppSettings::MagneticBalance,
     .setupPages = app_registry_detail::kRatioPages,
     .setup = {.supply = true,
               .supplyFrequency = true,
               .recordingChoice = true,
               .storageChoice = true,
               .tapUse = TapUse::SingleTap},
     .nExportEntry = 6,
     .nOutputCheckId = 23015,
     .nXmlEntry = 6,
     .remoteName = "MB"},
    // Last in an export, so that its long rows of curve values end the file.
    {.nApp = APP_TC,
     .nButtonId = 10002,
     .nButtonBitmap = 2003,
     .nColumnEntry = 7,
     .settings = AppSettings::TapChanger,
     .setupPages = app_registry_detail::kTapChangerPages,
     .setup = {.windingCurrents = true,
               .measuringMode = true,
               .recordingChoice = true,
               .stabilityCriterion = true,
               .temperatureSensors = true,
               .temperatureCorrection = true,
               .tapUse = TapUse::TapChanger},
     .nExportEntry = 8,
     .nOutputCheckId = 23016,
     .nXmlEntry = 7,
     .remoteName = "TCT"},
    // The remote control cannot choose it.
    {.nApp = APP_SCI,
     .nButtonId = 10040,
     .nButtonBitmap = 2017,
     .nColumnEntry = 8,
     .settings = AppSettings::Impedance,
     .setupPages = app_registry_detail::kRatioPages,
     .setup = {.supply = true,
               .recordingChoice = true,
               .storageChoice = true,
               .tapUse = TapUse::Sequence},
     .nExportEntry = 7,
     .nOutputCheckId = 23023,
     .nXmlEntry = 8,
     .remoteName = ""},
}};

static_assert(
    [] {
        for (size_t app = 0; app < APP_COUNT; ++app) {
            if (kAppRegistry[app].nApp != static_cast<int>(app)) {
                return false;
            }
        }
        return true;
    }(),
    "the rows stand by application id");

// The row of application id `app` (0..8).
[[nodiscard]] constexpr const CAppRegistration& AppRegistration(int app) {
    if (!IsAppId(app)) {
        throw std::out_of_range("application id");
    }
    return kAppRegistry[static_cast<size_t>(app)];
}

// The settings pages of application `app`, in tab order; any other id shows the Miscellaneous
// page alone.
[[nodiscard]] constexpr std::span<const SetupPageRef> SetupPagesOf(int app) {
    return IsAppId(app) ? AppRegistration(app).setupPages
                        : std::span<const SetupPageRef>(app_registry_detail::kNoAppPages);
}

// The application ids in the order of the rows' `entry` (nColumnEntry, nExportEntry,
// nXmlEntry).
template <int CAppRegistration::*entry>
[[nodiscard]] constexpr std::array<int, APP_COUNT> AppsInOrderOf() {
    std::array<int, APP_COUNT> apps{};
    std::array<bool, APP_COUNT> taken{};
    for (const CAppRegistration& row : kAppRegistry) {
        const int place = row.*entry;
        if (place < 0 || place >= APP_COUNT || taken[static_cast<size_t>(place)]) {
            throw std::logic_error("each application needs a place of its own");
        }
        taken[static_cast<size_t>(place)] = true;
        apps[static_cast<size_t>(place)] = row.nApp;
    }
    return apps;
}

// The application column from the top down.
inline constexpr std::array<int, APP_COUNT> kAppsInColumnOrder =
    AppsInOrderOf<&CAppRegistration::nColumnEntry>();
// The results in an exported file.
inline constexpr std::array<int, APP_COUNT> kAppsInExportOrder =
    AppsInOrderOf<&CAppRegistration::nExportEntry>();
// The results in an older XML test file.
inline constexpr std::array<int, APP_COUNT> kAppsInXmlOrder =
    AppsInOrderOf<&CAppRegistration::nXmlEntry>();

// By application id: the rows' `field`, for the callers that bind controls by id.
template <int CAppRegistration::*field>
[[nodiscard]] constexpr std::array<int, APP_COUNT> AppRegistryColumn() {
    std::array<int, APP_COUNT> values{};
    for (size_t app = 0; app < APP_COUNT; ++app) {
        values[app] = kAppRegistry[app].*field;
    }
    return values;
}
