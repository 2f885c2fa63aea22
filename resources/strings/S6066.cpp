// Built-in texts 6066-6077: the vector group detection's export headings and answers.
#include "foundation/LangText.h"

namespace resources {

namespace {

// 6073 and 6074 also stand in S6073.cpp with the same texts. A change to either must be made in
// both tables, or one id would have two texts.
constexpr StringTableEntry kS6066Texts[] = {
    {6066, L"Vector Group Detection"},
    {6067, L"Primary Neutral"},
    {6068, L"Secondary Neutral"},
    {6069, L"Phase Shift 1"},
    {6070, L"Phase Shift 2"},
    {6071, L"Phase Shift 3"},
    {6072, L"Clock No"},
    {6073, L"Yes"},
    {6074, L"No"},
    {6075, L"Common Vector Group(s)"},
    {6076, L"Uncommon Vector Group(s)"},
    {6077, L"Arbitrary"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6066;
constinit const std::span<const StringTableEntry> kStrings6066{kS6066Texts};

}  // namespace resources
