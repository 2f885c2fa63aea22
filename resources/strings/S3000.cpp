// Built-in texts 3000-3999: units, prefixes and the program's messages.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kTexts[] = {
    {3107, L"sec"},     {3108, L"A"},      {3109, L"V"},      {3115, L"%"}, {3118, L"s"},
    {3135, L"\u00B0C"}, {3139, L"\u03A9"}, {3140, L"Hz"},     {3174, L"G"}, {3175, L"M"},
    {3176, L"k"},       {3177, L"m"},      {3178, L"\u00B5"}, {3179, L"n"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings3000;
constinit const std::span<const StringTableEntry> kStrings3000{kTexts};

}  // namespace resources
