// Built-in texts 3300-3399: the turns-ratio table, the language file update, sensor positions,
// supply frequencies and the questions before a result is replaced.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kS3300Texts[] = {
    {3300, L"Phase"},
    {3301, L"Ratio Turn"},
    {3302, L"Dev"},
    {3303, L"Results exist for another configuration.\r\n\r\nDetails not changed!"},
    {3304, L"Update Done !"},
    {3305, L"Name could not be empty !"},
    {3306, L"Error in updating !\r\n\r\nTry later."},
    {3309, L"Oil"},
    {3310, L"Rad. Top"},
    {3311, L"Rad. Bot."},
    {3312, L"Ambient"},
    {3313, L"Others"},
    {3314, L"50/60 Hz"},
    {3315, L"16.7 Hz"},
    {3316, L"Data with same winding / phase has been stored !\r\n\r\nDelete and continue ?"},
    {3317, L"Data with same label has been stored !\r\n\r\nDelete and continue ?"},
    {3318, L"Winding"},
    {3319, L"Core"},
    {3320, L"Description"},
    {3399, L"Dry Type"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings3300;
constinit const std::span<const StringTableEntry> kStrings3300{kS3300Texts};

}  // namespace resources
