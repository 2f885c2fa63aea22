// Built-in texts 6100-6108: the temperature-rise section of the export and the sensor position
// columns.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kS6100Texts[] = {
    {6100, L"Temperature Rise Measurement"},
    {6101, L"Ambient [\u00B0C]"},
    {6102, L"Oil [\u00B0C]"},
    {6103, L"Radiator Top [\u00B0C]"},
    {6104, L"Radiator Bottom [\u00B0C]"},
    {6105, L"Oil Top [\u00B0C]"},
    {6106, L"\u0394 Oil Top [\u00B0C/h]"},
    {6107, L"Others [\u00B0C]"},
    {6108, L"Data Set "},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6100;
constinit const std::span<const StringTableEntry> kStrings6100{kS6100Texts};

}  // namespace resources
