// Built-in texts 6054-6065: the turns-ratio section of the export.
#include "foundation/LangText.h"

namespace resources {

namespace {

// The ids skip 6055 and 6062. The headings with [%] are plain texts: used as a format, the single
// % would begin a conversion, so pass them as arguments.
constexpr StringTableEntry kS6054Texts[] = {
    {6054, L"Turns Ratio Measurement"}, {6056, L"Ratio Turns"},  {6057, L"Ratio Volts"},
    {6058, L"Phase [\u00B0]"},          {6059, L"Current [mA]"}, {6060, L"Deviation [%]"},
    {6061, L"Frequency [Hz]"},          {6063, L"Ratio Raw"},    {6064, L"Deviation Raw [%]"},
    {6065, L"Connection Summary"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6054;
constinit const std::span<const StringTableEntry> kStrings6054{kS6054Texts};

}  // namespace resources
