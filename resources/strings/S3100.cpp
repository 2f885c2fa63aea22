// Built-in texts 3100-3199: progress titles, units, wire materials, keyboard captions, SI prefixes
// and the run state texts.
#include "foundation/LangText.h"

namespace resources {

namespace {

// Supplies short interface words by number, from progress titles to run states, through a span
// over a constant array. Equal texts can mean different things: 3119 is the m between s and h,
// while 3177 is the m among the SI prefixes, so choose by number and not by text. The prefixes run
// from G down to n with no row for the plain unit between k and m.
constexpr StringTableEntry kS3100Texts[] = {
    {3100, L"Loading..."},
    {3101, L"Saving..."},
    {3102, L"Updating..."},
    {3103, L"Converting..."},
    {3104, L"Exporting..."},
    {3107, L"sec"},
    {3108, L"A"},
    {3109, L"V"},
    {3115, L"%"},
    {3116, L"\u00B0"},
    {3117, L"'"},
    {3118, L"s"},
    {3119, L"m"},
    {3120, L"h"},
    {3121, L"Nominal Voltage (%s)"},
    {3122, L"\u00B0C/h"},
    {3135, L"\u00B0C"},
    {3139, L"\u03A9"},
    {3140, L"Hz"},
    {3142, L"Copper IEC"},
    {3143, L"Copper ANSI"},
    {3144, L"Aluminium"},
    {3154, L"Test Name"},
    {3155, L"File Name"},
    {3174, L"G"},
    {3175, L"M"},
    {3176, L"k"},
    {3177, L"m"},
    {3178, L"\u00B5"},
    {3179, L"n"},
    {3183, L"CAUTION !  Current flowing..."},
    {3184, L"Standby ..."},
    {3185, L"Charging ..."},
    {3186, L"Measuring ..."},
    {3187, L"Measuring (stable) ..."},
    {3188, L"Discharging ..."},
    {3189, L"Initialize ..."},
    {3196, L"No winding selected !"},
    {3198, L"Delete the selected measurement ?"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings3100;
// constinit makes the build fail if this could not be initialised at compile time.
constinit const std::span<const StringTableEntry> kStrings3100{kS3100Texts};

}  // namespace resources
