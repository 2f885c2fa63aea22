/*
 * Loads the texts of a language file into a table looked up by id, and brings files of the old
 * numbering to the current one. Loading finds the file by listing the Languages folder, decodes it
 * and passes each line to ParseLine, which drops lines that are no text or do not fit the built-in
 * format. Converting is a separate path that works on files, not on the loaded entries:
 * ScanOldLanguageFiles fills a list, SetOldFileLanguage may change a name in it, and ConvertAll
 * works through it and empties it. Both paths share the line splitting, so they agree on what a
 * text line is.
 */
#include "foundation/LangTable.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <utility>

#include "foundation/LangText.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtil.h"
#include "platform/base/Clock.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"
#include "platform/base/NoCase.h"
#include "platform/base/TextCodec.h"

namespace {

namespace fs = std::filesystem;

constexpr std::wstring_view kLineBreak = L"\r\n";
constexpr wchar_t kPilcrow = 0x00B6;
constexpr std::wstring_view kLanguagesFolderName = L"Languages";
constexpr std::wstring_view kLanguageExtension = L".lan";
constexpr std::wstring_view kBackupExtension = L".bak";
constexpr std::wstring_view kNameKey = L"Name";
constexpr std::wstring_view kVersionKey = L"Version";
constexpr std::wstring_view kVersion = L"0.1";
constexpr std::wstring_view kConvertedKey = L"Converted";
// A file is of the current format when its "Name" line comes this early.
constexpr int kHeaderLines = 5;

// The renumbering of old-format files: ids first..first+count-1 become firstNew onward. The
// old ranges overlap new ones, so a line is renumbered by the first row only, never twice.
struct IdRange {
    uint16_t firstOld;
    uint16_t count;
    uint16_t firstNew;
};

// The old ranges do not overlap each other, so at most one row fits an id, and ids in the gaps,
// such as 20650, keep their number. A second pass would do damage: 20215 becomes 20305, which lies
// in the old range from 20300 and would then become 20805.
constexpr std::array<IdRange, 27> kOldIdRanges{{
    {20210, 30, 20300}, {20240, 30, 20400}, {20270, 20, 20500}, {20290, 5, 20600},
    {20295, 5, 20700},  {20300, 10, 20800}, {20310, 30, 20900}, {20340, 60, 21000},
    {20400, 20, 21100}, {20420, 40, 21200}, {20460, 30, 21300}, {20490, 40, 21400},
    {20530, 30, 21500}, {20560, 40, 21600}, {20700, 20, 21900}, {20800, 20, 22000},
    {20900, 20, 22100}, {21000, 20, 22200}, {21100, 20, 22300}, {21400, 20, 22700},
    {21450, 20, 22800}, {21500, 20, 22900}, {21600, 20, 23000}, {21700, 20, 23100},
    {21800, 20, 23200}, {21900, 20, 23300}, {22100, 20, 23500},
}};

struct LanguageName {
    std::wstring_view code;
    std::wstring_view name;
};

constexpr std::array<LanguageName, 11> kLanguageNames{{
    {L"EN", L"English"},
    {L"DE", L"German"},
    {L"FR", L"French"},
    {L"ES", L"Spanish"},
    {L"ZH", L"Chinese"},
    {L"RU", L"Russian"},
    {L"TR", L"Turkish"},
    {L"JA", L"Japanese"},
    {L"KO", L"Korean"},
    {L"IT", L"Italian"},
    {L"EL", L"Greek"},
}};

// Where the id of a text line ends and what it is; none for a line that is no text line.
struct TextLine {
    size_t equals;
    unsigned id;
};

std::optional<TextLine> SplitTextLine(std::wstring_view line) {
    const size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos || equals == 0) {
        return std::nullopt;
    }
    const int id = TextToInt(TrimText(line.substr(0, equals)));
    // A key without leading digits reads as 0, so header lines such as "Name=Deutsch" drop out
    // here, both when loading and when renumbering.
    if (id <= 0) {
        return std::nullopt;
    }
    return TextLine{equals, static_cast<unsigned>(id)};
}

bool IsNameLine(std::wstring_view line) {
    const size_t equals = line.find(L'=');
    return equals != std::wstring_view::npos &&
           plat::EqualsNoCase(TrimText(line.substr(0, equals)), kNameKey);
}

// Runs when a line is loaded, not when a file is converted, so a converted file still holds
// U+00B6. A real line break there would cut the text in two.
std::wstring WithLineBreaks(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        if (c == kPilcrow) {
            out += kLineBreak;
        } else {
            out += c;
        }
    }
    return out;
}

// SameConversions holds for a text and itself exactly when every '%' in it is a conversion.
bool IsValidFormat(std::wstring_view text) {
    return plat::SameConversions(text, text);
}

bool FitsBuiltInConversions(unsigned id, std::wstring_view text) {
    const auto builtIn = FindBuiltInString(id);
    // The order of the tests matters: the built-in text is looked at only if there is one, and is
    // used as the measure only if it is a valid format. A built-in "%d V" then accepts "%d Volt"
    // but not "%s V".
    return !builtIn || !IsValidFormat(*builtIn) || plat::SameConversions(*builtIn, text);
}

bool IsCurrentFormat(std::wstring_view text) {
    bool current = false;
    int lines = 0;
    ForEachUnicodeLine(text, [&](const std::wstring& line) {
        current = IsNameLine(line);
        // The count is raised after the line has been tested, so the fifth line is still looked
        // at: after the fourth, 4 < 5 goes on; after the fifth, 5 < 5 stops. A "Name" line in
        // sixth place leaves the file counted as old.
        return !current && ++lines < kHeaderLines;
    });
    return current;
}

// The text of a language file's bytes; none without the byte-order mark.
std::optional<std::wstring> DecodeLanguageFile(std::string_view bytes) {
    if (!plat::HasUtf16LeBom(bytes)) {
        return std::nullopt;
    }
    return plat::DecodeUtf16Le(bytes);
}

std::optional<std::wstring> ReadLanguageText(const fs::path& file) {
    const auto bytes = plat::ReadFile(file);
    if (!bytes) {
        return std::nullopt;
    }
    return DecodeLanguageFile(*bytes);
}

std::optional<fs::path> ResolvePath(std::wstring_view devicePath) {
    auto resolved = plat::TheDataRoot().Resolve(devicePath);
    if (!resolved) {
        return std::nullopt;
    }
    return std::move(*resolved);
}

// The Languages folder on the host, created where missing (as the board's file manager does
// whenever the folder is asked for).
std::optional<fs::path> LanguagesFolderOnHost() {
    auto folder = ResolvePath(GetLanguagesFolder());
    // The path is returned even if creating the folder fails; the result is empty only when the
    // path cannot be resolved.
    if (folder) {
        (void)plat::CreateFolders(*folder);
    }
    return folder;
}

std::optional<std::vector<plat::FolderEntry>> ListLanguageFiles(const fs::path& folder) {
    auto entries = plat::ListFolder(folder, std::wstring(L"*") + std::wstring(kLanguageExtension));
    if (!entries) {
        return std::nullopt;
    }
    return std::move(*entries);
}

// The file of the code among those that are in the Languages folder `folder`, so that the code,
// which comes from the user settings, can name nothing else.
std::optional<fs::path> FindLanguageFileIn(const std::optional<fs::path>& folder,
                                           std::wstring_view code) {
    if (!folder) {
        return std::nullopt;
    }
    const auto entries = ListLanguageFiles(*folder);
    if (!entries) {
        return std::nullopt;
    }
    const std::wstring wanted = GetLanguageFileName(code);
    for (const plat::FolderEntry& entry : *entries) {
        if (!entry.isFolder && plat::EqualsNoCase(entry.name, wanted)) {
            // The path is built from the name as the folder lists it, not from the code, so it
            // also fits on a host whose file names depend on letter case.
            return *folder / plat::EncodeUtf8(entry.name);
        }
    }
    return std::nullopt;
}

std::optional<fs::path> FindLanguageFile(std::wstring_view code) {
    return FindLanguageFileIn(LanguagesFolderOnHost(), code);
}

// "x.lan" (in any letter case) gives "x.bak"; a name with another ending gets ".bak" added, so
// that the backup never is the file itself.
std::wstring BackupPathOf(std::wstring_view path) {
    const size_t length = kLanguageExtension.size();
    // The length is tested first because path.size() - length would wrap round for a shorter path
    // and make substr throw.
    if (path.size() >= length &&
        plat::EqualsNoCase(path.substr(path.size() - length), kLanguageExtension)) {
        path.remove_suffix(length);
    }
    return std::wstring(path) + std::wstring(kBackupExtension);
}

std::wstring HeaderLine(std::wstring_view key, std::wstring_view value) {
    return plat::Sprintf(L"%s=%s%s", key, value, kLineBreak);
}

std::wstring ConvertedText(std::wstring_view oldText, std::wstring_view name) {
    const plat::DateTime today = plat::TheClock().LocalTime();
    // The "Name" line comes first, so IsCurrentFormat recognises the result at once and the next
    // scan does not list the file again. This holds for an empty name too, as "Name=" is still a
    // name line.
    std::wstring text = HeaderLine(kNameKey, name);
    text += HeaderLine(kVersionKey, kVersion);
    text += HeaderLine(kConvertedKey,
                       plat::Sprintf(L"%02d/%02d/%04d", today.day, today.month, today.year));
    text += kLineBreak;
    // The callback takes the line by non-const reference because ConvertLineId rewrites it in
    // place. Lines that are no text lines are copied as they are.
    ForEachUnicodeLine(oldText, [&text](std::wstring& line) {
        CLangTable::ConvertLineId(line);
        text += line;
        text += kLineBreak;
        return true;
    });
    return text;
}

}  // namespace

const CLangEntry* CLangTable::Find(unsigned id) const {
    const auto it = m_firstById.find(id);
    // The map holds indexes rather than pointers, since m_entries may move its elements as it
    // grows. For the same reason the returned pointer is good only until the next ParseLine or
    // load.
    return it == m_firstById.end() ? nullptr : &m_entries[it->second];
}

bool CLangTable::Lookup(unsigned id, std::wstring& text) const {
    const CLangEntry* entry = Find(id);
    if (entry == nullptr) {
        return false;
    }
    text = entry->m_strText;
    return true;
}

void CLangTable::ParseLine(std::wstring_view line) {
    const auto textLine = SplitTextLine(line);
    if (!textLine) {
        return;
    }
    std::wstring text = WithLineBreaks(line.substr(textLine->equals + 1));
    if (!FitsBuiltInConversions(textLine->id, text)) {
        return;
    }
    // Must come before push_back: the size at this moment is the index the new entry will get.
    // try_emplace leaves an id that is already there alone, so ids 5, 7, 5 give three entries,
    // with 5 mapped to index 0 and 7 to index 1.
    m_firstById.try_emplace(textLine->id, m_entries.size());
    m_entries.push_back({textLine->id, std::move(text)});
}

bool CLangTable::LoadLanguageFile(std::wstring_view code) {
    // Clearing before the search means that a code without a file leaves no texts of the previous
    // language behind.
    Clear();
    const auto file = FindLanguageFile(code);
    if (!file) {
        return false;
    }
    const auto bytes = plat::ReadFile(*file);
    return bytes && LoadFromBytes(*bytes);
}

bool CLangTable::IsCurrentLanguageFile(std::wstring_view code) {
    // Resolves the folder directly, because LanguagesFolderOnHost would create it.
    const auto file = FindLanguageFileIn(ResolvePath(GetLanguagesFolder()), code);
    const auto text = file ? ReadLanguageText(*file) : std::nullopt;
    return text && IsCurrentFormat(*text);
}

bool CLangTable::LoadFromBytes(std::string_view bytes) {
    Clear();
    const auto text = DecodeLanguageFile(bytes);
    if (!text) {
        return false;
    }
    ForEachUnicodeLine(*text, [this](const std::wstring& line) {
        if (!line.empty()) {
            ParseLine(line);
        }
        return true;
    });
    return true;
}

std::wstring CLangTable::ReadLanguageName(std::wstring_view path) {
    const auto file = ResolvePath(path);
    const auto text = file ? ReadLanguageText(*file) : std::nullopt;
    if (!text) {
        return {};
    }
    std::wstring name;
    ForEachUnicodeLine(*text, [&name](const std::wstring& line) {
        // Unlike IsCurrentFormat, this search has no limit of lines, so a "Name" line far down the
        // file is found as well. Returning false ends the walk at the first one.
        if (!IsNameLine(line)) {
            return true;
        }
        name = line.substr(line.find(L'=') + 1);
        return false;
    });
    return name;
}

std::wstring CLangTable::LanguageNameOfFile(std::wstring_view fileName) {
    const std::wstring code = GetLanguageCode(fileName);
    for (const LanguageName& language : kLanguageNames) {
        if (plat::EqualsNoCase(language.code, code)) {
            return std::wstring(language.name);
        }
    }
    return {};
}

void CLangTable::ConvertLineId(std::wstring& line) {
    const auto textLine = SplitTextLine(line);
    if (!textLine) {
        return;
    }
    for (const IdRange& range : kOldIdRanges) {
        // The upper bound is exclusive: 20239 is the last id of the first row, and 20240 belongs
        // to the second. The offset within the range is kept, so 20245 becomes 20400 + 5 = 20405.
        if (textLine->id >= range.firstOld && textLine->id < range.firstOld + range.count) {
            const int newId = range.firstNew + static_cast<int>(textLine->id - range.firstOld);
            // Only the part before the first '=' is replaced; blanks around the old id go, while
            // the text after the '=' is kept unchanged.
            line = plat::Sprintf(L"%d=%s", newId, line.substr(textLine->equals + 1));
            return;
        }
    }
}

// Does not check that the file is of the old format; ConvertAll relies on the scan having listed
// only such files.
bool CLangTable::ConvertFile(std::wstring_view path, std::wstring_view name) {
    const auto file = ResolvePath(path);
    const auto backup = ResolvePath(BackupPathOf(path));
    if (!file || !backup) {
        return false;
    }
    // The old file keeps its name until the new one, written whole aside, takes it in one
    // rename, and its backup is a whole copy before that: a conversion cut short at any moment
    // leaves the old file or the new one. A backup that holds the old file's very bytes is the
    // one such a conversion made; any other is never replaced.
    const auto oldBytes = plat::ReadFile(*file);
    const auto oldText = oldBytes ? DecodeLanguageFile(*oldBytes) : std::nullopt;
    if (!oldText) {
        return false;
    }
    if (plat::Exists(*backup)) {
        const auto backupBytes = plat::ReadFile(*backup);
        // A backup that cannot be read counts as a different one. A file converted before also
        // stops here while its backup is in place, since its bytes have changed, and so its ids
        // are not renumbered again.
        if (!backupBytes || *backupBytes != *oldBytes) {
            return false;
        }
    } else if (!plat::WriteFileAtomic(*backup, *oldBytes)) {
        return false;
    }
    auto writer = plat::AtomicFileWriter::Create(*file);
    // Commit is reached only after the whole text has been written, so a failed write does not
    // replace the old file.
    return writer &&
           writer->Write(plat::EncodeUtf16Le(ConvertedText(*oldText, name), plat::Bom::With)) &&
           writer->Commit();
}

void CLangTable::ScanOldLanguageFiles() {
    m_nOldFiles = 0;
    const auto folder = LanguagesFolderOnHost();
    const auto entries = folder ? ListLanguageFiles(*folder) : std::nullopt;
    if (!entries) {
        return;
    }
    for (const plat::FolderEntry& entry : *entries) {
        // Tested before an entry is stored, which keeps the index below inside m_oldFiles.
        if (m_nOldFiles == kMaxOldFiles) {
            return;
        }
        if (entry.isFolder) {
            continue;
        }
        const auto text = ReadLanguageText(*folder / plat::EncodeUtf8(entry.name));
        // Files that cannot be read or lack the byte-order mark are passed over, as there is no
        // text to judge.
        if (text && !IsCurrentFormat(*text)) {
            m_oldFiles[m_nOldFiles++] = {entry.name, LanguageNameOfFile(entry.name)};
        }
    }
}

std::span<const COldLangFile> CLangTable::GetOldFiles() const {
    // The span looks into m_oldFiles and has a fixed length, so it must be fetched again after a
    // scan or ConvertAll. Slots beyond m_nOldFiles may still hold names from an earlier scan.
    return std::span(m_oldFiles).first(m_nOldFiles);
}

bool CLangTable::SetOldFileLanguage(size_t index, std::wstring_view name) {
    if (index >= m_nOldFiles) {
        return false;
    }
    m_oldFiles[index].m_strLanguage = name;
    return true;
}

bool CLangTable::ConvertAll() {
    const std::wstring folder = GetLanguagesFolder();
    bool ok = true;
    // The first failure ends the loop. Files converted before it stay converted, and those not
    // reached are still of the old format, so a new scan can find them.
    for (size_t i = 0; ok && i < m_nOldFiles; ++i) {
        const COldLangFile& old = m_oldFiles[i];
        const std::wstring path = folder + L'\\' + old.m_strFileName;
        const auto file = ResolvePath(path);
        ok = file && plat::Exists(*file) && ConvertFile(path, old.m_strLanguage);
    }
    m_nOldFiles = 0;
    return ok;
}

// Both containers must be emptied together, since m_firstById holds indexes into m_entries. The
// list of old files is not touched.
void CLangTable::Clear() {
    m_entries.clear();
    m_firstById.clear();
}

// constinit makes the compiler insist on constant initialisation, so IsConstructed can be asked
// even while other globals are still being initialised.
constinit CDataGlobal<CLangTable> theLangTable;

CLangTable& TheLangTable() {
    if (theLangTable.IsConstructed()) {
        return *theLangTable;
    }
    static CLangTable empty;
    return empty;
}

std::wstring GetLanguagesFolder() {
    return GetPathFolder(plat::TheDataRoot().ProgramDevicePath()) + L'\\' +
           std::wstring(kLanguagesFolderName);
}

std::wstring GetLanguageFileName(std::wstring_view code) {
    // For a program file "testset.exe" and the code "DE" this gives "testset_DE.lan".
    const std::wstring program =
        StripExtension(GetPathFileName(plat::TheDataRoot().ProgramDevicePath()));
    return program + L'_' + std::wstring(code) + std::wstring(kLanguageExtension);
}

std::wstring GetLanguageCode(std::wstring_view fileName) {
    const size_t dot = fileName.rfind(L'.');
    const size_t underscore = fileName.rfind(L'_');
    // With a '_' after the last '.', dot - start would wrap below zero, so such names are turned
    // away first. In "testset_DE.lan" the '_' is at 7 and the '.' at 10, so two characters are
    // taken from position 8.
    if (dot == std::wstring_view::npos ||
        (underscore != std::wstring_view::npos && underscore > dot)) {
        return {};
    }
    const size_t start = underscore == std::wstring_view::npos ? 0 : underscore + 1;
    return std::wstring(fileName.substr(start, dot - start));
}
