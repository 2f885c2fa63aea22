// Built-in texts 6151-6155: the sensor columns and rows of the temperature exports.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kTexts[] = {
    {6151, L"Sensor"},          {6152, L"[\u00B0C]"},      {6153, L"Sensor Description"},
    {6154, L"Sensor Position"}, {6155, L"Sensor Enabled"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6151;
constinit const std::span<const StringTableEntry> kStrings6151{kTexts};

}  // namespace resources
