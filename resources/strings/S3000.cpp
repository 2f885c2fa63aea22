// Built-in texts 3000-3999: units, prefixes and the program's messages.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kTexts[] = {
    {3107, L"sec"},       {3108, L"A"},         {3109, L"V"},          {3115, L"%"},
    {3116, L"\u00B0"},    {3118, L"s"},         {3122, L"\u00B0C/h"},  {3135, L"\u00B0C"},
    {3139, L"\u03A9"},    {3140, L"Hz"},        {3142, L"Copper IEC"}, {3143, L"Copper ANSI"},
    {3144, L"Aluminium"}, {3174, L"G"},         {3175, L"M"},          {3176, L"k"},
    {3177, L"m"},         {3178, L"\u00B5"},    {3179, L"n"},          {3309, L"Oil"},
    {3310, L"Rad. Top"},  {3311, L"Rad. Bot."}, {3312, L"Ambient"},    {3313, L"Others"},
    {3314, L"50/60 Hz"},  {3315, L"16.7 Hz"},   {3318, L"Winding"},    {3319, L"Core"},
    {3420, L"min"},       {3426, L"hr"},        {3622, L"VA"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings3000;
constinit const std::span<const StringTableEntry> kStrings3000{kTexts};

}  // namespace resources
