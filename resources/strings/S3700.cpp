// Built-in texts 3700-3799: the failures and hand-offs of the instrument settings (date and
// time, network, firmware update).
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kS3700Texts[] = {
    {3700, L"The date and time could not be set !"},
    {3701, L"Invalid IP address !\r\n\r\n%s"},
    {3702, L"Invalid subnet mask !\r\n\r\n%s"},
    {3703, L"Invalid gateway !\r\n\r\n%s"},
    {3705, L"The firmware update could not be recorded !"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings3700;
constinit const std::span<const StringTableEntry> kStrings3700{kS3700Texts};

}  // namespace resources
