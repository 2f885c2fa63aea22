// Built-in texts 6156-6157: the two frequencies of the vector group detection.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kTexts[] = {
    {6156, L"50/60"},
    {6157, L"16.7"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6156;
constinit const std::span<const StringTableEntry> kStrings6156{kTexts};

}  // namespace resources
