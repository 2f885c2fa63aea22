#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A small text file of "key=value" lines held in memory (the user-settings file): loaded whole,
// looked up by key, changed, and written whole again.
//
// The file is UTF-16LE behind the byte-order mark FF FE, or 8-bit text without a mark, each
// byte one character of the same code (E4 is U+00E4); the 8-bit form is written in the
// board's code page (Windows-1252, '?' for what it lacks, U+0080 to U+009F as their own bytes so
// that an 8-bit file loads and saves unchanged). A line ends at CR or LF, and any run
// of them counts as one line end, so empty lines vanish. The key is the text before the first
// '=', the value the text after it; both are trimmed of white space. Lines without '=', or
// starting with it, are skipped, and kept apart so that a reader that must not ignore a line
// in silence can name them. Written lines end with CR LF.
//
// Keys compare without regard to case; a key found twice in a file gives two pairs, and lookups
// find the first. Pairs keep the order in which their keys were first loaded or added.

struct CKeyValuePair {
    std::wstring m_strKey;
    std::wstring m_strValue;
};

enum class KeyValueEncoding { Ansi, Unicode };

class CKeyValueFile {
public:
    // A device path ("\Program\testset.cfg"), resolved under the data root at Load and Save.
    explicit CKeyValueFile(std::wstring path);

    // Replaces the pairs by those of the file; false, with no pairs, when it cannot be read.
    [[nodiscard]] bool Load();
    // Replaces the pairs by those of a file's bytes that the caller has read, from a file
    // outside the data root's device paths.
    void LoadBytes(std::string_view bytes);
    // Writes every pair; the old file stays when that fails (false).
    [[nodiscard]] bool Save(KeyValueEncoding encoding) const;

    // Each gives false, with `out` untouched, when the key is missing, so that callers keep
    // their defaults.
    bool GetString(std::wstring_view key, std::wstring& out) const;
    // The leading decimal number of the value (white space first, an optional sign, digits up
    // to the first other character); no digits give 0, beyond 32 bits the nearest limit.
    bool GetInt(std::wstring_view key, int& out) const;
    // True exactly when GetInt gives 1 ("01" is true, "yes" and "2" are false).
    bool GetBool(std::wstring_view key, bool& out) const;

    // Changes the first pair with the key, the key text included, or appends a new pair. CR and
    // LF are stored as blanks: they would split the line in the file.
    void SetString(std::wstring_view key, std::wstring_view value);
    void SetInt(std::wstring_view key, int value);
    void SetBool(std::wstring_view key, bool value);

    // Every pair in the order of the file, a key given twice twice.
    [[nodiscard]] const std::vector<CKeyValuePair>& GetPairs() const { return m_lstPairs; }
    // The skipped lines of the last load that hold more than blanks, trimmed.
    [[nodiscard]] const std::vector<std::wstring>& GetSkippedLines() const {
        return m_lstSkippedLines;
    }

private:
    // The index of the first pair with the key.
    [[nodiscard]] std::optional<size_t> FindKey(std::wstring_view key) const;
    void ParseText(std::wstring_view text);
    void ParseLine(std::wstring_view line);
    [[nodiscard]] std::wstring FormatLines() const;

    std::wstring m_strPath;
    std::vector<CKeyValuePair> m_lstPairs;
    std::vector<std::wstring> m_lstSkippedLines;
};
