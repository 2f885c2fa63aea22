#include "resources/Strings.h"

namespace resources {

// The tables, each defined in its own file of resources/strings/.
extern const std::span<const StringTableEntry> kStrings3000;
extern const std::span<const StringTableEntry> kStrings6004;
extern const std::span<const StringTableEntry> kStrings6022;
extern const std::span<const StringTableEntry> kStrings6034;
extern const std::span<const StringTableEntry> kStrings6042;
extern const std::span<const StringTableEntry> kStrings6044;
extern const std::span<const StringTableEntry> kStrings6073;
extern const std::span<const StringTableEntry> kStrings6100;
extern const std::span<const StringTableEntry> kStrings6151;
extern const std::span<const StringTableEntry> kStrings6165;
extern const std::span<const StringTableEntry> kStrings6166;

std::span<const StringRange> StringRanges() {
    // A new table file adds its line here, in order of id.
    static const StringRange kRanges[] = {
        {3000, 3999, kStrings3000},
        {6004, 6021, kStrings6004},
        {6022, 6022, kStrings6022},
        {6034, 6041, kStrings6034},
        {6042, 6043, kStrings6042},
        {6044, 6049, kStrings6044},
        {6073, 6074, kStrings6073},
        {6100, 6108, kStrings6100},
        {6151, 6155, kStrings6151},
        {6165, 6165, kStrings6165},
        {6166, 6177, kStrings6166},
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
