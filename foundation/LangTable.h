#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/DataGlobal.h"

// Language files and the loaded language table.
//
// A language file ("\Program\Languages\testset_DE.lan") is UTF-16LE behind the byte-order mark
// FF FE; a file without the mark is not a language file and is neither loaded, listed nor
// converted. Lines end at any run of CR and LF. A text line is "id=text": the id is the
// leading decimal number of the part before the first '=' (white space around it allowed), the
// text everything after that '=', untrimmed, with each U+00B6 standing for a line break (CR LF).
// Lines without '=', starting with it, or with an id not above 0 are ignored.
//
// A file of the current format carries a header of "key=value" lines that the lookup ignores
// ("Name=Deutsch", "Version=0.1", "Converted=16/11/2018", an empty line); a file with a "Name"
// key among its first 5 lines is of the current format, any other one of the old numbering,
// which ConvertAll renumbers once.

// One text of the loaded language file.
struct CLangEntry {
    unsigned m_nId = 0;
    // U+00B6 of the file already replaced by CR LF.
    std::wstring m_strText;
};

// An old-format language file found by ScanOldLanguageFiles, and the language name its
// converted file gets ("testset_DE.lan", "German"); the update dialog lets the operator edit
// the name before ConvertAll.
struct COldLangFile {
    std::wstring m_strFileName;
    std::wstring m_strLanguage;
};

class CLangTable {
public:
    static constexpr size_t kMaxOldFiles = 50;

    // The first entry with the id (an id may occur more than once), or null.
    [[nodiscard]] const CLangEntry* Find(unsigned id) const;
    // True and the entry's text when there is one; false and `text` unchanged otherwise.
    bool Lookup(unsigned id, std::wstring& text) const;

    // Appends the entry of one text line. A line whose printf conversions differ from those of
    // the id's built-in text (LangText.h) is ignored as well: the texts are used as formats, and
    // the program's arguments follow the built-in one. Where the built-in text is no valid
    // format itself ("100%"), or there is none (dialog and control texts), nobody formats with
    // the id's text and the line is taken as it is.
    void ParseLine(std::wstring_view line);

    // Replaces the entries by those of the language file of the code. Only a code that names a
    // file in the Languages folder is used (compared without regard to case, as on the board),
    // so a code cannot lead elsewhere ("../x"). False, with no entries, when there is no such
    // file or it cannot be read or is no language file.
    [[nodiscard]] bool LoadLanguageFile(std::wstring_view code);
    // True when the Languages folder holds a file of the code in the current format: the ids of
    // an old-format file are those of the old numbering until the file is converted. Writes
    // nothing, a missing folder included.
    [[nodiscard]] static bool IsCurrentLanguageFile(std::wstring_view code);
    // Replaces the entries by the lines of the bytes of a language file; false, with no
    // entries, when they do not start with the byte-order mark.
    [[nodiscard]] bool LoadFromBytes(std::string_view bytes);
    [[nodiscard]] size_t GetEntryCount() const { return m_entries.size(); }

    // The value of the first "Name" line of the language file at the device path (key trimmed
    // and without regard to case, value untrimmed); empty when the file cannot be read, is no
    // language file or has no such line.
    [[nodiscard]] static std::wstring ReadLanguageName(std::wstring_view path);
    // The English name of the file name's language code ("testset_de.lan" gives "German");
    // empty for a code not in the program's list.
    [[nodiscard]] static std::wstring LanguageNameOfFile(std::wstring_view fileName);

    // Renumbers one line of an old-format file in place by the first row of the conversion
    // table whose old range holds its id; other lines stay as they are.
    static void ConvertLineId(std::wstring& line);
    // Converts the old-format file at the device path in place under the language name: a copy
    // of the old file becomes the ".bak" beside it, then the new one, with the current header
    // and the renumbered lines, replaces it in one step. False, and the file untouched, when it
    // is no language file or cannot be read, when the backup cannot be made (an existing
    // ".bak" is never replaced, unless it is a copy of the old file that a conversion cut short
    // left), or when the new file cannot be written.
    [[nodiscard]] static bool ConvertFile(std::wstring_view path, std::wstring_view name);

    // Lists the old-format language files of the Languages folder (created when missing), at
    // most kMaxOldFiles in the folder's name order; further ones are listed by a later scan,
    // after these are converted.
    void ScanOldLanguageFiles();
    [[nodiscard]] std::span<const COldLangFile> GetOldFiles() const;
    // False for an index beyond the listed files.
    bool SetOldFileLanguage(size_t index, std::wstring_view name);
    // Converts the listed files in order until one fails or is missing; the list is empty
    // afterwards whatever happened. True when every listed file was converted. The update
    // dialog runs it on its progress thread while the user interface waits: it touches only
    // the files and the list.
    [[nodiscard]] bool ConvertAll();

private:
    void Clear();

    std::vector<CLangEntry> m_entries;
    // The index of each id's first entry: the lookup runs for every text of every window.
    std::unordered_map<unsigned, size_t> m_firstById;
    std::array<COldLangFile, kMaxOldFiles> m_oldFiles{};
    uint16_t m_nOldFiles = 0;
};

// The program's language table, which the composition root constructs in its place of the
// start-up. The entries are written once during start-up, before any window exists, and only
// read afterwards; there is no lock.
extern CDataGlobal<CLangTable> theLangTable;

// The table lookups go to: theLangTable while it exists, else an empty table, so that lookups
// before start-up and for English give the built-in texts.
CLangTable& TheLangTable();

// Makes theLangTable a test's own table for the lifetime of the scope. Scopes nest and must
// end in reverse order.
class LangTableScope : public CDataGlobalScope<CLangTable> {
public:
    explicit LangTableScope(CLangTable& table) : CDataGlobalScope(theLangTable, table) {}
};

// Where the language files live (device paths): the Languages folder in the program folder,
// and in it one file per language code, named after the program file ("testset_DE.lan").
[[nodiscard]] std::wstring GetLanguagesFolder();
[[nodiscard]] std::wstring GetLanguageFileName(std::wstring_view code);
// The code of a language file name: the text between the last '_' and the last '.' ("DE" of
// "testset_DE.lan", "FR.x" of "a_b_FR.x.lan"); without '_' the text before the last '.';
// empty when there is no '.' after the last '_'.
[[nodiscard]] std::wstring GetLanguageCode(std::wstring_view fileName);
