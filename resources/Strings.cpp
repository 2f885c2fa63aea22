#include "resources/Strings.h"

namespace resources {

// The tables, each defined in its own file of resources/strings/.
extern const std::span<const StringTableEntry> kStrings3000;
extern const std::span<const StringTableEntry> kStrings6004;
extern const std::span<const StringTableEntry> kStrings6022;
extern const std::span<const StringTableEntry> kStrings6034;
extern const std::span<const StringTableEntry> kStrings6044;
extern const std::span<const StringTableEntry> kStrings6054;
extern const std::span<const StringTableEntry> kStrings6150;
extern const std::span<const StringTableEntry> kStrings6165;
extern const std::span<const StringTableEntry> kStrings6250;

std::span<const StringRange> StringRanges() {
    // A new table file adds its line here, in order of id.
    static const StringRange kRanges[] = {
        {3000, 3999, kStrings3000},
        {6004, 6021, kStrings6004},
        {6022, 6022, kStrings6022},
        {6034, 6041, kStrings6034},
        {6044, 6049, kStrings6044},
        {6054, 6065, kStrings6054},
        {6150, 6164, kStrings6150},
        {6165, 6165, kStrings6165},
        {6250, 6260, kStrings6250},
    };
    return kRanges;
}

std::vector<StringTableEntry> AllStrings() {
    std::vector<StringTableEntry> all;
    for (const StringRange& range : StringRanges()) {
        all.insert(all.end(), range.texts.begin(), range.texts.end());
    }
    return all;
}

BuiltInStrings::BuiltInStrings() : m_scope(AllStrings()) {}

}  // namespace resources
