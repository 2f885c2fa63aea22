// Built-in texts 6022-6022: the banner of the settings section of the export.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kS6022Texts[] = {
    {6022, L"Setup"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6022;
constinit const std::span<const StringTableEntry> kStrings6022{kS6022Texts};

}  // namespace resources
