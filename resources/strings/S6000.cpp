// Built-in texts 6000-6003: the title and the dates of the test in the head of a text export.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kS6000Texts[] = {
    {6000, L"KVLM Document Export"},
    {6001, L"Created"},
    {6002, L"Saved"},
    {6003, L"Exported"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6000;
constinit const std::span<const StringTableEntry> kStrings6000{kS6000Texts};

}  // namespace resources
