// Built-in texts 6150-6164: the magnetic-balance section of the export and the frequency texts
// of the ratio stores.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kTexts[] = {
    {6150, L"Magnetic Balance"}, {6156, L"50/60"},  {6157, L"16.7"},    {6161, L"Tap"},
    {6162, L"Voltage Applied"},  {6163, L"%s [V]"}, {6164, L"%s [%%]"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6150;
constinit const std::span<const StringTableEntry> kStrings6150{kTexts};

}  // namespace resources
