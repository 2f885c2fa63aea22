// Built-in texts 3900-3999: the curve files of the tap changer test.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kS3900Texts[] = {
    {3900, L"Curve file missing !\r\n\r\nFile :\r\n%s"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings3900;
constinit const std::span<const StringTableEntry> kStrings3900{kS3900Texts};

}  // namespace resources
