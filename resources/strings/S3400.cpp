// Built-in texts 3400-3499: the standards, step states, messages and graph of the temperature-rise
// test.
#include "foundation/LangText.h"

namespace resources {

namespace {

// Gives the temperature-rise test its wording by number, again as a span over constant rows. Step
// 1 has two closing messages: 3409 asks for the change to rated current and so leads to step 2,
// while 3427 goes straight to the cooling curve with the same instruction that 3410 gives after
// step 2. Position equals number minus 3400 only up to 3406; 3407 is absent, so 3408 sits at index
// 7.
constexpr StringTableEntry kS3400Texts[] = {
    {3400, L"Oil Type IEC"},
    {3401, L"Oil Type ANSI"},
    {3402, L"Step 1 \"Heating\" : Measuring ..."},
    {3403, L"Step 1 \"Heating\" : Stable, Timer ON"},
    {3404, L"Step 1 \"Heating\" : DONE"},
    {3405, L"Step 2 \"Rated Current\" : Measuring ..."},
    {3406, L"Step 2 \"Rated Current\" : DONE"},
    {3408, L"Finished"},
    {3409,
     L"Step 1 \"Heating\" : Complete.\r\n"
     L"\r\n"
     L"Press \"Continue\" when power injection has been\r\n"
     L"changed to rated current."},
    {3410,
     L"Step 2 \"Rated Current\" : Complete.\r\n"
     L"\r\n"
     L"Press \"Continue\" to prepare Cooling Curve application\r\n"
     L"before disconnecting the rated current supply."},
    {3411, L"At least one temperature positions must be defined,\r\nprobes connected and enabled"},
    {3412, L"Error"},
    {3413, L"Maximum number of measurements has been reached.\r\nTest has been stopped."},
    {3414, L"Temp Rise Graph"},
    {3415, L"Time"},
    {3416, L"Temperature [\u00B0C]"},
    {3417, L"Time [m]"},
    {3418, L"Time [h]"},
    {3419, L"User Defined"},
    {3420, L"min"},
    {3421, L"RUNNING! Temperature Measurement"},
    {3422,
     L"Make sure that:\r\n"
     L"\r\n"
     L"  . the temperature probes are connected and enabled\r\n"
     L"  . their positions are defined\r\n"
     L"  . the heating current is applied"},
    {3424, L"Data Set"},
    {3425, L"Data Set %s contains results!\r\n\r\nOverwrite ?"},
    {3426, L"hr"},
    {3427,
     L"Step 1 \"Heating\" : Complete.\r\n"
     L"\r\n"
     L"Press \"Continue\" to prepare Cooling Curve application\r\n"
     L"before disconnecting the rated current supply."},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings3400;
// The span takes its length from the array, so an added row is included without a count to update.
// It does not own the rows.
constinit const std::span<const StringTableEntry> kStrings3400{kS3400Texts};

}  // namespace resources
