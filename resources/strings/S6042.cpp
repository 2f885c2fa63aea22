// Built-in texts 6042-6043: the heat-run section of the export.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kS6042Texts[] = {
    {6042, L"Cooling Curve Measurement"},
    {6043, L"Interval"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6042;
constinit const std::span<const StringTableEntry> kStrings6042{kS6042Texts};

}  // namespace resources
