// Built-in texts 3050-3099: the causes, advice and choices of the measurement error box.
#include "foundation/LangText.h"

namespace resources {

namespace {

// Pairs message numbers with the texts of the measurement error box and exposes the pairs as one
// read-only span. The causes come in two forms 28 apart: the capitals of 3051 to 3061, some with
// advice below, return as short single lines in 3079 to 3089, so 3059 matches 3087. The late pair
// 3092 and 3093 does not follow that distance. Numbers rise but skip 3067 and 3075, so 3068 sits
// at index 17, not 18, and a position cannot stand in for a number. Equal texts such as 3069 and
// 3070 still have separate numbers.
constexpr StringTableEntry kS3050Texts[] = {
    {3050, L"Measurement Error !\r\n\r\n%s"},
    {3051, L"POLARITY REVERSE\r\n\r\nCheck the polarity of the measuring cables."},
    {3052,
     L"HV-LV REVERSE\r\n"
     L"\r\n"
     L"Check that the HV cables are connected to the\r\n"
     L"HV winding and the LV cables to the LV winding."},
    {3053, L"OVER-VOLTAGE PROTECTION"},
    {3054, L"OVER-VOLTAGE"},
    {3055, L"SUPPLY_FAIL"},
    {3056, L"ADC Initialization"},
    {3057, L"OVER-TEMPERATURE"},
    {3058, L"MAGNETISATION IS TOO SMALL"},
    {3059, L"CURRENT IS TOO LOW\r\n\r\nCheck the connection of the current cables."},
    {3060, L"CURRENT IS TOO HIGH"},
    {3061, L"AC SUPPLY OFFSET"},
    {3062, L"Overvoltage Protection:\r\n\r\n"},
    {3063,
     L"OVER-CURRENT\r\n"
     L"\r\n"
     L"Reduce the test voltage, check the test frequency,\r\n"
     L"measure in classic mode or remove the ground."},
    {3064, L"Overcurrent Protection:\r\n\r\n"},
    {3065, L"Overvoltage Protection:\r\n"},
    {3066, L"Measure the LV winding separately"},
    {3068, L"Use the off-load tap changer option"},
    {3069, L"Reduce the current to 75 %"},
    {3070, L"Reduce the current to 75 %"},
    {3071, L"Short the unused winding"},
    {3072, L"Use the off-load tap changer option"},
    {3073, L"HV-LV reverse"},
    {3074, L"Measure in classic mode instead of compensated mode"},
    {3076, L"While charging"},
    {3077, L"While changing Tap Onload"},
    {3078, L"While changing Tap Onload"},
    {3079, L"Polarity reverse"},
    {3080, L"HV-LV reverse"},
    {3081, L"Over-voltage protection"},
    {3082, L"Over-voltage"},
    {3083, L"Supply fail"},
    {3084, L"ADC Initialization"},
    {3085, L"Over-temperature"},
    {3086, L"Magnetisation is too small"},
    {3087, L"Current is too low"},
    {3088, L"Current is too high"},
    {3089, L"AC supply offset"},
    {3090, L"Code"},
    {3091, L"Disconnect the clamps not in use"},
    {3092,
     L"DEFINITION DOES NOT FIT THE WIRING\r\n"
     L"\r\n"
     L"Check the vector group of the definition\r\n"
     L"against the nameplate and the cables."},
    {3093, L"Definition does not fit the wiring"},
};

}  // namespace

// Declared extern first because a const at namespace scope would otherwise have internal linkage
// and stay out of other files' reach.
extern const std::span<const StringTableEntry> kStrings3050;
// The span only points at the array; the array's static lifetime keeps it valid for the whole run.
constinit const std::span<const StringTableEntry> kStrings3050{kS3050Texts};

}  // namespace resources
