// Built-in texts 6073-6074: the answers of a sensor's enabled flag.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kTexts[] = {
    {6073, L"Yes"},
    {6074, L"No"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6073;
constinit const std::span<const StringTableEntry> kStrings6073{kTexts};

}  // namespace resources
