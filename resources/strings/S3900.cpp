// Built-in texts 3900-3999: the program's own messages about files, which no language file has
// yet: the curve files of the tap changer test, values of a file replaced by their defaults.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kS3900Texts[] = {
    {3900, L"Curve file missing !\r\n\r\nFile :\r\n%s"},
    {3901, L"Values out of range replaced by their defaults !\r\n\r\n%s\r\n\r\nFile :\r\n%s"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings3900;
constinit const std::span<const StringTableEntry> kStrings3900{kS3900Texts};

}  // namespace resources
