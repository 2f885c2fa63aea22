/*
 * Exercises the language files from single lines up to a whole folder: parsing and renumbering a
 * line, loading a file by its language code, and converting files of the old format. A conversion
 * saves the old file as a .bak, then writes a new one with a header and new ids.
 * ScanOldLanguageFiles collects the candidates, SetOldFileLanguage may change a name, and
 * ConvertAll works through the list. Faults injected into single file steps show what remains on
 * disk when a conversion breaks off.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/LangTable.h"
#include "foundation/LangText.h"
#include "foundation/TextUtil.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "platform/base/VirtualClock.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

namespace fs = std::filesystem;
using plat::test::Content;
using plat::test::PutFile;

std::string Utf16(std::wstring_view text) {
    return plat::EncodeUtf16Le(text, plat::Bom::With);
}

// The result follows the order of the ids asked for, and ids without an entry are left out. Other
// entries go unnoticed, so some cases compare GetEntryCount as well.
std::vector<std::pair<unsigned, std::wstring>> EntriesOf(const CLangTable& table,
                                                         std::initializer_list<unsigned> ids) {
    std::vector<std::pair<unsigned, std::wstring>> entries;
    for (const unsigned id : ids) {
        if (const CLangEntry* entry = table.Find(id)) {
            entries.emplace_back(id, entry->m_strText);
        }
    }
    return entries;
}

// A data root in a fresh folder, its Languages folder, and the program's clock on a fixed day.
class LanguageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.Prepare());
        // ConvertFile writes this day into the header as Converted=16/11/2018.
        ASSERT_TRUE(m_clock.SetLocalTime({.year = 2018, .month = 11, .day = 16, .hour = 10}));
    }

    fs::path Languages() const { return m_root.ProgramFolder() / "Languages"; }
    fs::path LanguageFile(std::string_view name) const { return Languages() / name; }
    void PutLanguageFile(std::string_view name, std::wstring_view text) {
        ASSERT_TRUE(plat::CreateFolders(Languages()));
        PutFile(LanguageFile(name), Utf16(text));
    }
    std::vector<std::wstring> FolderNames() const {
        std::vector<std::wstring> names;
        if (auto entries = plat::ListFolder(Languages())) {
            for (const plat::FolderEntry& entry : *entries) {
                names.push_back(entry.name);
            }
        }
        return names;
    }

    testkit::TempFolder m_folder;
    plat::DataRoot m_root{m_folder.Path()};
    plat::DataRootScope m_rootScope{m_root};
    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
};

struct LineCase {
    std::wstring_view line;
    std::vector<std::pair<unsigned, std::wstring>> entries;
};

TEST(LangTableParseTest, TextLines) {
    // The id is the leading number before the first equals sign, so " 12 " and "12abc" both give
    // 12; it must be above 0. The text keeps its blanks and further equals signs, and each ¶
    // becomes CR LF. "7=" is an entry with an empty text, whereas "x" is none.
    const std::vector<LineCase> cases = {
        {L"3050=Measurement Error !\u00B6\u00B6%s", {{3050, L"Measurement Error !\r\n\r\n%s"}}},
        {L" 12 = text ", {{12, L" text "}}},
        {L"12abc=x", {{12, L"x"}}},
        {L"7=a=b", {{7, L"a=b"}}},
        {L"7=", {{7, L""}}},
        {L"0=x", {}},
        {L"-3=x", {}},
        {L"=x", {}},
        {L"abc=x", {}},
        {L"x", {}},
        {L"Name=Deutsch", {}},
    };
    for (const LineCase& c : cases) {
        CLangTable table;
        table.ParseLine(c.line);
        EXPECT_EQ(table.GetEntryCount(), c.entries.size()) << std::wstring(c.line);
        EXPECT_EQ(EntriesOf(table, {3050, 12, 7}), c.entries) << std::wstring(c.line);
    }
}

struct ReadCase {
    std::wstring_view text;
    std::vector<std::pair<std::wstring, bool>> calls;
};

TEST(ReadUnicodeLineTest, LineEndsAndTheLastLine) {
    // The result tells whether text is left after the line, so the last line comes with false and
    // must still be used. Line ends following a line are swallowed together, which drops blank
    // lines. Only a line end at the very start yields an empty line.
    const std::vector<ReadCase> cases = {
        {L"", {{L"", false}}},
        {L"a", {{L"a", false}}},
        {L"a\r\n", {{L"a", false}}},
        {L"a\r\nb", {{L"a", true}, {L"b", false}}},
        {L"a\n\r\r\n\nb\r\n", {{L"a", true}, {L"b", false}}},
        {L"\r\na\rb\nc", {{L"", true}, {L"a", true}, {L"b", true}, {L"c", false}}},
    };
    for (const ReadCase& c : cases) {
        std::wstring_view rest = c.text;
        std::vector<std::pair<std::wstring, bool>> calls;
        std::wstring line = L"stale";
        bool more = true;
        // The limit keeps the test from hanging if the reader never returns false.
        while (more && calls.size() < 10) {
            more = ReadUnicodeLine(rest, line);
            calls.emplace_back(line, more);
        }
        EXPECT_EQ(calls, c.calls) << std::wstring(c.text);
    }
}

TEST(LanguageCodeTest, CodesAndNames) {
    // The code runs from behind the last underscore to the last dot, or from the start of the name
    // if there is no underscore. Without a dot behind that point there is no code: "Prog_DE" and
    // "a.b_c" both give an empty text.
    EXPECT_EQ(GetLanguageCode(L"Prog_DE.lan"), L"DE");
    EXPECT_EQ(GetLanguageCode(L"Prog.lan"), L"Prog");
    EXPECT_EQ(GetLanguageCode(L"Prog_DE"), L"");
    EXPECT_EQ(GetLanguageCode(L"a_b_FR.x.lan"), L"FR.x");
    EXPECT_EQ(GetLanguageCode(L"a.b_c"), L"");
    EXPECT_EQ(CLangTable::LanguageNameOfFile(L"testset_de.lan"), L"German");
    EXPECT_EQ(CLangTable::LanguageNameOfFile(L"testset_EL.LAN"), L"Greek");
    EXPECT_EQ(CLangTable::LanguageNameOfFile(L"testset_zh.lan"), L"Chinese");
    EXPECT_EQ(CLangTable::LanguageNameOfFile(L"testset_XX.lan"), L"");
    EXPECT_EQ(CLangTable::LanguageNameOfFile(L"testset_DE"), L"");
}

TEST(ConvertLineIdTest, RenumbersByTheFirstRowOnce) {
    // Each row moves a range of ids by a fixed distance: 20210 to 20239 go up by 90, so 20215
    // becomes 20305. A second pass would find 20305 in another row and make it 20805, so a line
    // may be converted only once. Blanks around the id are dropped, and the ¶ stays as it is,
    // unlike in ParseLine.
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"20305=abc", L"20805=abc"},  // row 6, although 20305 lies in row 1's new range
        {L"20215=abc", L"20305=abc"},  // row 1
        {L"20210=a", L"20300=a"},      // first id of the first row
        {L"20239=a", L"20329=a"},      // last id of the first row
        {L"20240=a", L"20400=a"},      // next row
        {L"20294=a", L"20604=a"},      // the five-id rows
        {L"20295=a", L"20700=a"},
        {L"22119=a", L"23519=a"},  // last id of the last row
        {L" 20701 =x=%s\u00B6", L"21901=x=%s\u00B6"},
        {L"22120=a", L"22120=a"},  // beyond every row
        {L"20209=a", L"20209=a"},
        {L"20600=a", L"20600=a"},  // between rows
        {L"9999=abc", L"9999=abc"},
        {L"Name=German", L"Name=German"},
        {L"=20305", L"=20305"},
        {L"", L""},
    };
    for (const auto& [line, expected] : cases) {
        std::wstring converted = line;
        CLangTable::ConvertLineId(converted);
        EXPECT_EQ(converted, expected) << line;
    }
}

TEST_F(LanguageFileTest, LoadsTheFileOfTheCode) {
    PutLanguageFile("testset_DE.lan",
                    L"Name=Deutsch\r\nVersion=0.1\r\n\r\n3109=Volt\r\n\r\n\r\n12=zwölf\r\n"
                    L"3109=nochmal\r\n13=letzte");
    CLangTable table;
    // The code is matched without regard to case: "de" opens testset_DE.lan.
    ASSERT_TRUE(table.LoadLanguageFile(L"de"));
    EXPECT_EQ(EntriesOf(table, {3109, 12, 13}),
              (std::vector<std::pair<unsigned, std::wstring>>{
                  {3109, L"Volt"}, {12, L"zwölf"}, {13, L"letzte"}}));
    // Both lines for 3109 are stored, which makes four entries, but Find returns the first. Name
    // and Version have no number and add none.
    EXPECT_EQ(table.GetEntryCount(), 4u);
}

TEST_F(LanguageFileTest, FailedLoadLeavesNoEntries) {
    PutLanguageFile("testset_DE.lan", L"1=eins\r\n");
    PutFile(LanguageFile("testset_FR.lan"), "1=un\r\n");  // no byte-order mark
    PutFile(LanguageFile("testset_IT.lan"), "\xFF");
    CLangTable table;
    for (const std::wstring_view code : {L"FR", L"IT", L"RU", L""}) {
        // Each round loads a good file first, so that there are entries for the failed load to
        // clear.
        ASSERT_TRUE(table.LoadLanguageFile(L"DE"));
        EXPECT_FALSE(table.LoadLanguageFile(code)) << std::wstring(code);
        EXPECT_EQ(table.GetEntryCount(), 0u) << std::wstring(code);
    }
}

TEST_F(LanguageFileTest, ByteOrderMarkAloneIsAnEmptyLanguage) {
    ASSERT_TRUE(plat::CreateFolders(Languages()));
    PutFile(LanguageFile("testset_DE.lan"), "\xFF\xFE");
    CLangTable table;
    EXPECT_TRUE(table.LoadLanguageFile(L"DE"));
    EXPECT_EQ(table.GetEntryCount(), 0u);
}

// The code comes from the user settings file, which anybody can edit.
TEST_F(LanguageFileTest, CodeNamesOnlyFilesInTheLanguagesFolder) {
    PutLanguageFile("testset_DE.lan", L"1=eins\r\n");
    ASSERT_TRUE(plat::CreateFolders(Languages() / "testset_x"));
    // These files lie where the codes below would lead if they were put into the path as they are:
    // x\..\..\evil goes up from testset_x to the program folder, and one more step reaches the
    // root. The wildcards * and ?E would match testset_DE.lan.
    PutFile(m_root.ProgramFolder() / "evil.lan", Utf16(L"1=evil\r\n"));
    PutFile(m_root.Root() / "evil.lan", Utf16(L"1=evil\r\n"));
    PutFile(Languages() / "testset_x" / "y.lan", Utf16(L"1=evil\r\n"));
    CLangTable table;
    for (const std::wstring_view code :
         {L"x\\..\\..\\evil", L"x/../../evil", L"x/../../../evil", L"x\\y", L"x/y", L"x",
          L"DE\\..\\testset_DE", L"*", L"?E"}) {
        EXPECT_FALSE(table.LoadLanguageFile(code)) << std::wstring(code);
        EXPECT_EQ(table.GetEntryCount(), 0u);
    }
}

TEST_F(LanguageFileTest, LanguagesFolderIsMadeWhenMissing) {
    CLangTable table;
    EXPECT_FALSE(table.LoadLanguageFile(L"DE"));
    EXPECT_TRUE(plat::IsFolder(Languages()));
}

TEST_F(LanguageFileTest, ReadLanguageName) {
    PutLanguageFile("a.lan",
                    L"1=x\r\n2=y\r\n3=z\r\n4=w\r\n5=v\r\n6=u\r\n name =Deutsch \r\nName=2\r\n");
    PutLanguageFile("b.lan", L"1=x\r\n");
    PutFile(LanguageFile("c.lan"), "Name=Deutsch\r\n");
    // The name stands on the seventh line and is still found. Its key is trimmed and compared
    // without case, the text keeps its trailing blank, and the later Name=2 is ignored.
    EXPECT_EQ(CLangTable::ReadLanguageName(L"\\Program\\Languages\\a.lan"), L"Deutsch ");
    EXPECT_EQ(CLangTable::ReadLanguageName(L"\\Program\\Languages\\b.lan"), L"");
    EXPECT_EQ(CLangTable::ReadLanguageName(L"\\Program\\Languages\\c.lan"), L"");
    EXPECT_EQ(CLangTable::ReadLanguageName(L"\\Program\\Languages\\missing.lan"), L"");
}

// An old file as the older program wrote them: no header, the old numbering, blank lines, a
// last line without line end.
constexpr std::wstring_view kOldFile =
    L"20305=Verhältnis\u00B6%s\r\n\r\n9999=Bleibt\r\n20215=abc\r\n20241=Spannung %d";

// What ConvertFile makes of the file above: a header, one blank line, then the lines with new ids,
// 20305 to 20805, 20215 to 20305 and 20241 to 20401, while 9999 lies in no row. Blank lines are
// gone, and the last line has gained a line end.
constexpr std::wstring_view kConvertedFile =
    L"Name=Deutsch\r\nVersion=0.1\r\nConverted=16/11/2018\r\n\r\n"
    L"20805=Verhältnis\u00B6%s\r\n9999=Bleibt\r\n20305=abc\r\n20401=Spannung %d\r\n";

TEST_F(LanguageFileTest, ConvertFileWritesTheCurrentFormatAndKeepsABackup) {
    PutLanguageFile("testset_DE.lan", kOldFile);
    ASSERT_TRUE(CLangTable::ConvertFile(L"\\Program\\Languages\\testset_DE.lan", L"Deutsch"));
    EXPECT_EQ(Content(LanguageFile("testset_DE.lan")), Utf16(kConvertedFile));
    EXPECT_EQ(Content(LanguageFile("testset_DE.bak")), Utf16(kOldFile));
    // Exactly two names: no temporary file is left over.
    EXPECT_EQ(FolderNames(), (std::vector<std::wstring>{L"testset_DE.bak", L"testset_DE.lan"}));

    // Round trip: the converted file is of the current format and loads under its new ids.
    EXPECT_EQ(CLangTable::ReadLanguageName(L"\\Program\\Languages\\testset_DE.lan"), L"Deutsch");
    CLangTable table;
    ASSERT_TRUE(table.LoadLanguageFile(L"DE"));
    EXPECT_EQ(EntriesOf(table, {20805, 9999, 20305, 20401, 20215}),
              (std::vector<std::pair<unsigned, std::wstring>>{{20805, L"Verhältnis\r\n%s"},
                                                              {9999, L"Bleibt"},
                                                              {20305, L"abc"},
                                                              {20401, L"Spannung %d"}}));
    table.ScanOldLanguageFiles();
    EXPECT_TRUE(table.GetOldFiles().empty());
}

TEST_F(LanguageFileTest, ConvertFileOfAnEmptyLanguageWritesTheHeader) {
    ASSERT_TRUE(plat::CreateFolders(Languages()));
    PutFile(LanguageFile("testset_DE.lan"), "\xFF\xFE");
    ASSERT_TRUE(CLangTable::ConvertFile(L"\\Program\\Languages\\testset_DE.lan", L"X"));
    // The first blank line closes the header; the second is the empty text of the file, written as
    // one empty line.
    EXPECT_EQ(Content(LanguageFile("testset_DE.lan")),
              Utf16(L"Name=X\r\nVersion=0.1\r\nConverted=16/11/2018\r\n\r\n\r\n"));
}

TEST_F(LanguageFileTest, ConvertFileKeepsAStaleBackupAndTheFile) {
    PutLanguageFile("testset_DE.lan", kOldFile);
    // The backup is found although its ending is in capitals. Its content differs from the file,
    // so overwriting it would lose a text; a backup equal to the file does not stop a conversion,
    // as the cut-short case below shows.
    PutLanguageFile("testset_DE.BAK", L"1=stale");
    EXPECT_FALSE(CLangTable::ConvertFile(L"\\Program\\Languages\\testset_DE.lan", L"Deutsch"));
    EXPECT_EQ(Content(LanguageFile("testset_DE.lan")), Utf16(kOldFile));
    EXPECT_EQ(Content(LanguageFile("testset_DE.BAK")), Utf16(L"1=stale"));
    EXPECT_EQ(FolderNames(), (std::vector<std::wstring>{L"testset_DE.BAK", L"testset_DE.lan"}));
}

TEST_F(LanguageFileTest, ConvertFileRefusesWhatIsNoLanguageFile) {
    ASSERT_TRUE(plat::CreateFolders(Languages()));
    // None of these begins with the two bytes FF FE: nothing at all, half a mark, 8-bit text and
    // the mark in the other byte order. The refusal leaves no .bak behind.
    for (const std::string_view bytes : {"", "\xFF", "20305=abc\r\n", "\xFE\xFF\x00\x32"}) {
        PutFile(LanguageFile("testset_DE.lan"), bytes);
        EXPECT_FALSE(CLangTable::ConvertFile(L"\\Program\\Languages\\testset_DE.lan", L"x"));
        EXPECT_EQ(Content(LanguageFile("testset_DE.lan")), bytes);
        EXPECT_EQ(FolderNames(), std::vector<std::wstring>{L"testset_DE.lan"});
    }
    EXPECT_FALSE(CLangTable::ConvertFile(L"\\Program\\Languages\\missing.lan", L"x"));
}

TEST_F(LanguageFileTest, FailedWriteLeavesTheOldFile) {
    for (const plat::FileStep step :
         {plat::FileStep::Write, plat::FileStep::Fsync, plat::FileStep::Rename}) {
        PutLanguageFile("testset_DE.lan", kOldFile);
        // The fault hits the first file written, which is the backup. The conversion gives up
        // there and nothing half-written remains, so the folder holds only the old file.
        const plat::FileFaultScope fault(step, EIO);
        EXPECT_FALSE(CLangTable::ConvertFile(L"\\Program\\Languages\\testset_DE.lan", L"x"));
        EXPECT_EQ(Content(LanguageFile("testset_DE.lan")), Utf16(kOldFile));
        EXPECT_EQ(FolderNames(), std::vector<std::wstring>{L"testset_DE.lan"});
    }
}

TEST_F(LanguageFileTest, AConversionCutShortAfterItsBackupIsTakenUpAgain) {
    // The second writer is the new file's: the backup is whole by then.
    for (const plat::FileStep step :
         {plat::FileStep::Create, plat::FileStep::Write, plat::FileStep::Rename}) {
        ASSERT_TRUE(plat::RemoveTree(Languages()));
        PutLanguageFile("testset_DE.lan", kOldFile);
        {
            // The block ends the fault before the second attempt, which has to succeed.
            const plat::FileFaultScope fault(step, EIO, 2);
            EXPECT_FALSE(CLangTable::ConvertFile(L"\\Program\\Languages\\testset_DE.lan", L"x"));
        }
        EXPECT_EQ(Content(LanguageFile("testset_DE.lan")), Utf16(kOldFile));
        EXPECT_EQ(Content(LanguageFile("testset_DE.bak")), Utf16(kOldFile));
        // The .bak from the first attempt equals the file, so it is accepted and kept as the
        // backup.
        ASSERT_TRUE(CLangTable::ConvertFile(L"\\Program\\Languages\\testset_DE.lan", L"Deutsch"));
        EXPECT_EQ(Content(LanguageFile("testset_DE.lan")), Utf16(kConvertedFile));
        EXPECT_EQ(Content(LanguageFile("testset_DE.bak")), Utf16(kOldFile));
    }
}

TEST_F(LanguageFileTest, ScanListsOldFormatLanguageFilesOnly) {
    PutLanguageFile("testset_DE.lan", L"20305=a\r\n");
    PutLanguageFile("testset_FR.lan", L"1=a\r\n2=b\r\n\r\n\r\n name = Francais\r\n");
    PutLanguageFile("testset_IT.lan", L"1=a\r\n2=b\r\n3=c\r\n4=d\r\n5=e\r\nName=Italiano\r\n");
    PutLanguageFile("testset_XX.LAN", L"");
    PutFile(LanguageFile("testset_RU.lan"), "20305=a\r\n");
    PutLanguageFile("notes.txt", L"20305=a\r\n");
    ASSERT_TRUE(plat::CreateFolders(Languages() / "folder.lan"));
    CLangTable table;
    table.ScanOldLanguageFiles();
    std::vector<std::pair<std::wstring, std::wstring>> listed;
    for (const COldLangFile& old : table.GetOldFiles()) {
        listed.emplace_back(old.m_strFileName, old.m_strLanguage);
    }
    // DE has no Name line, IT has it only as its sixth line, too late to count, and XX holds
    // nothing but the mark. FR has it as its third text line and passes as current. RU lacks the
    // mark, notes.txt the ending, and folder.lan is no file. The language comes from the code in
    // the file name: Italian, not Italiano, and empty for the unknown XX.
    EXPECT_EQ(listed,
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"testset_DE.lan", L"German"},
                                                                  {L"testset_IT.lan", L"Italian"},
                                                                  {L"testset_XX.LAN", L""}}));
}

TEST_F(LanguageFileTest, ScanListsAtMostFiftyFiles) {
    for (int i = 0; i < 53; ++i) {
        PutLanguageFile("testset_" + std::to_string(100 + i) + ".lan", L"1=a\r\n");
    }
    CLangTable table;
    table.ScanOldLanguageFiles();
    // The list stops at 50 names, 100 to 149. The three beyond it are found by a second scan, once
    // the converted files no longer count as old.
    ASSERT_EQ(table.GetOldFiles().size(), CLangTable::kMaxOldFiles);
    EXPECT_EQ(table.GetOldFiles().front().m_strFileName, L"testset_100.lan");
    EXPECT_EQ(table.GetOldFiles().back().m_strFileName, L"testset_149.lan");
    EXPECT_TRUE(table.ConvertAll());
    table.ScanOldLanguageFiles();
    EXPECT_EQ(table.GetOldFiles().size(), 3u);
}

TEST_F(LanguageFileTest, ConvertAllUsesTheEditedNames) {
    PutLanguageFile("testset_DE.lan", L"20305=a\r\n");
    PutLanguageFile("testset_FR.lan", L"20215=b\r\n");
    CLangTable table;
    table.ScanOldLanguageFiles();
    ASSERT_EQ(table.GetOldFiles().size(), 2u);
    // Index 1 is the French file, as the list is in name order; index 2 is past the end and is
    // refused. The German file keeps the name taken from its code.
    EXPECT_TRUE(table.SetOldFileLanguage(1, L"Français"));
    EXPECT_FALSE(table.SetOldFileLanguage(2, L"none"));
    EXPECT_TRUE(table.ConvertAll());
    EXPECT_TRUE(table.GetOldFiles().empty());
    EXPECT_EQ(CLangTable::ReadLanguageName(L"\\Program\\Languages\\testset_DE.lan"), L"German");
    EXPECT_EQ(CLangTable::ReadLanguageName(L"\\Program\\Languages\\testset_FR.lan"), L"Français");
    ASSERT_TRUE(table.LoadLanguageFile(L"FR"));
    EXPECT_EQ(EntriesOf(table, {20305}),
              (std::vector<std::pair<unsigned, std::wstring>>{{20305, L"b"}}));
}

TEST_F(LanguageFileTest, ConvertAllStopsAtTheFirstFailureAndEmptiesTheList) {
    PutLanguageFile("testset_DE.lan", L"20305=a\r\n");
    PutLanguageFile("testset_FR.lan", L"20305=b\r\n");
    PutLanguageFile("testset_IT.lan", L"20305=c\r\n");
    CLangTable table;
    table.ScanOldLanguageFiles();
    ASSERT_EQ(table.GetOldFiles().size(), 3u);
    // Deleted after the scan, the file is still listed and makes the second conversion fail. The
    // German file before it stays converted, and the Italian one after it is never reached. The
    // list is emptied all the same, so a new attempt needs a new scan.
    ASSERT_TRUE(plat::DeleteFile(LanguageFile("testset_FR.lan")));
    EXPECT_FALSE(table.ConvertAll());
    EXPECT_TRUE(table.GetOldFiles().empty());
    EXPECT_EQ(CLangTable::ReadLanguageName(L"\\Program\\Languages\\testset_DE.lan"), L"German");
    EXPECT_EQ(Content(LanguageFile("testset_IT.lan")), Utf16(L"20305=c\r\n"));
}

}  // namespace
