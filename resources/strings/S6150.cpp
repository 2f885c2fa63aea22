// Built-in texts 6150-6164: the magnetic-balance section of the export, the sensor headings of
// the temperature stores, the frequency texts of the ratio stores and the instrument lines of the
// export's head.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kS6150Texts[] = {
    {6150, L"Magnetic Balance"},
    {6151, L"Sensor"},
    {6152, L"[\u00B0C]"},
    {6153, L"Sensor Description"},
    {6154, L"Sensor Position"},
    {6155, L"Sensor Enabled"},
    {6156, L"50/60"},
    {6157, L"16.7"},
    {6158, L"QM7405"},
    {6159, L"Serial Number"},
    {6160, L"Firmware Version"},
    {6161, L"Tap"},
    {6162, L"Voltage Applied"},
    {6163, L"%s [V]"},
    {6164, L"%s [%%]"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6150;
constinit const std::span<const StringTableEntry> kStrings6150{kS6150Texts};

}  // namespace resources
