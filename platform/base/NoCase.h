#pragma once

#include <string>
#include <string_view>

namespace plat {

// File and registry names compare without regard to case, as on the board. The mapping is
// Unicode simple case folding (one code point to one code point, no locale) for the scripts the
// program's texts use: Latin (ASCII, Latin-1 Supplement, Latin Extended-A), Greek and Cyrillic.
// Other code points fold to themselves.
wchar_t FoldCase(wchar_t c);

[[nodiscard]] bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

// Orders by folded code point; negative, zero or positive like wcscmp.
[[nodiscard]] int CompareNoCase(std::wstring_view a, std::wstring_view b);

// Simple case mapping for display texts (the same scripts as FoldCase).
std::wstring UpperCase(std::wstring_view text);
std::wstring LowerCase(std::wstring_view text);

// File-name wildcards: '*' matches any run of characters (also none), '?' exactly one, every
// other character itself without regard to case. As on the board, a trailing ".*" also
// matches names without a dot, so "*.*" lists every name and "Test*.*" finds "Test1".
// Runs in O(pattern x name) at worst, whatever the number of stars.
[[nodiscard]] bool WildcardMatch(std::wstring_view pattern, std::wstring_view name);

}  // namespace plat
