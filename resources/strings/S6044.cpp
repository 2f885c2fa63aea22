// Built-in texts 6044-6049: the demagnetisation section of the export.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kTexts[] = {
    {6044, L"Timer"},  {6046, L"Demagnetisation"}, {6047, L"Injection"},
    {6048, L"Cycles"}, {6049, L"Duration"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6044;
constinit const std::span<const StringTableEntry> kStrings6044{kTexts};

}  // namespace resources
