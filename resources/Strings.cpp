/*
 * Joins the built-in text tables, each defined in its own file, into one list and installs it as
 * the fallback of the text lookup. StringRanges pairs each table with the ids it covers,
 * AllStrings copies their entries into one vector, and BuiltInStrings passes that vector to the
 * scope object it holds.
 */
#include "resources/Strings.h"

namespace resources {

// The tables, each defined in its own file of resources/strings/.
extern const std::span<const StringTableEntry> kStrings1000;
extern const std::span<const StringTableEntry> kStrings3000;
extern const std::span<const StringTableEntry> kStrings3050;
extern const std::span<const StringTableEntry> kStrings3100;
extern const std::span<const StringTableEntry> kStrings3200;
extern const std::span<const StringTableEntry> kStrings3300;
extern const std::span<const StringTableEntry> kStrings3400;
extern const std::span<const StringTableEntry> kStrings3500;
extern const std::span<const StringTableEntry> kStrings3600;
extern const std::span<const StringTableEntry> kStrings3700;
extern const std::span<const StringTableEntry> kStrings3900;
// The order of these declarations has no effect; the order of the ranges comes from kRanges alone.
extern const std::span<const StringTableEntry> kStrings4300;
extern const std::span<const StringTableEntry> kStrings4100;
extern const std::span<const StringTableEntry> kStrings6000;
extern const std::span<const StringTableEntry> kStrings6004;
extern const std::span<const StringTableEntry> kStrings6022;
extern const std::span<const StringTableEntry> kStrings6034;
extern const std::span<const StringTableEntry> kStrings6042;
extern const std::span<const StringTableEntry> kStrings6044;
extern const std::span<const StringTableEntry> kStrings6054;
extern const std::span<const StringTableEntry> kStrings6066;
extern const std::span<const StringTableEntry> kStrings6100;
extern const std::span<const StringTableEntry> kStrings6150;
extern const std::span<const StringTableEntry> kStrings6165;
extern const std::span<const StringTableEntry> kStrings6166;
extern const std::span<const StringTableEntry> kStrings6200;
extern const std::span<const StringTableEntry> kStrings6250;

// The list is a local static, so the spans from the other files are copied at the first call and
// not during this file's own start-up. The ranges do not overlap but leave gaps: no table covers
// 3800 to 3899 or 6023 to 6033.
std::span<const StringRange> StringRanges() {
    // A new table file adds its line here, in order of id.
    static const StringRange kRanges[] = {
        {1000, 1999, kStrings1000}, {3000, 3049, kStrings3000}, {3050, 3099, kStrings3050},
        {3100, 3199, kStrings3100}, {3200, 3299, kStrings3200}, {3300, 3399, kStrings3300},
        {3400, 3499, kStrings3400}, {3500, 3599, kStrings3500}, {3600, 3699, kStrings3600},
        {3700, 3799, kStrings3700}, {3900, 3999, kStrings3900}, {4100, 4149, kStrings4100},
        {4300, 4399, kStrings4300}, {6000, 6003, kStrings6000}, {6004, 6021, kStrings6004},
        {6022, 6022, kStrings6022}, {6034, 6041, kStrings6034}, {6042, 6043, kStrings6042},
        {6044, 6049, kStrings6044}, {6054, 6065, kStrings6054}, {6066, 6077, kStrings6066},
        {6100, 6108, kStrings6100}, {6150, 6164, kStrings6150}, {6165, 6165, kStrings6165},
        {6166, 6177, kStrings6166}, {6200, 6217, kStrings6200}, {6250, 6260, kStrings6250},
    };
    return kRanges;
}

std::vector<StringTableEntry> AllStrings() {
    std::vector<StringTableEntry> all;
    for (const StringRange& range : StringRanges()) {
        // Copies whatever a table holds, without checking the ids against first and last.
        all.insert(all.end(), range.texts.begin(), range.texts.end());
    }
    return all;
}

// The scope member does the installing, so the fallback lasts as long as this object.
BuiltInStrings::BuiltInStrings() : m_scope(AllStrings()) {}

}  // namespace resources
