#pragma once

#include <span>
#include <vector>

#include "foundation/LangText.h"

namespace resources {

// One table of the built-in texts: the texts whose ids lie in [first, last], in the file
// resources/strings/S<first>.cpp.
struct StringRange {
    unsigned first = 0;
    unsigned last = 0;
    std::span<const StringTableEntry> texts;
};

// Every table, in order of id.
std::span<const StringRange> StringRanges();

// Every built-in text of every table.
std::vector<StringTableEntry> AllStrings();

// Installs the built-in texts as the text lookup's fallback for the lifetime of the object (the
// composition root holds one).
class BuiltInStrings {
public:
    BuiltInStrings();

private:
    BuiltInStringsScope m_scope;
};

}  // namespace resources
