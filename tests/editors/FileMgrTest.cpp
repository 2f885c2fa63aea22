// The file manager's folders, names and housekeeping on a data root of the test's own.
#include "editors/files/FileMgr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <set>
#include <string>

#include "foundation/DataGlobal.h"
#include "foundation/KeyValueFile.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "platform/base/VirtualClock.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/TestFile.h"
#include "tests/editors/FileMgrTestSupport.h"

namespace editors_test {
namespace {

using Names = std::set<std::wstring>;

// The local time every test starts at: 15 March 2024, 12:34:56.
constexpr plat::DateTime kNow{
    .year = 2024, .month = 3, .day = 15, .hour = 12, .minute = 34, .second = 56};

// The scopes put the virtual clock and a settings object of the test's own in place of the global
// ones. Each scope refers to the member declared just before it, so the order of the members
// matters: the manager is destroyed first, then each scope before its object.
class FileMgrTest : public ::testing::Test {
protected:
    // Done here and not in a constructor because SetNow uses a fatal assertion, which needs a
    // function returning void. If it fails here, the test body is not run.
    void SetUp() override { SetNow(kNow); }
    void SetNow(const plat::DateTime& t) { ASSERT_TRUE(clock.SetLocalTime(t)); }
    std::string Content(std::wstring_view devicePath) {
        return plat::test::Content(data.Host(devicePath));
    }

    TempDataRoot data;
    plat::VirtualClock clock;
    plat::ClockScope clockScope{clock};
    CUserSettings settings;
    CDataGlobalScope<CUserSettings> settingsScope{theUserSettings, settings};
    CFileMgr mgr;
};

// --- Folders, paths and names.

TEST_F(FileMgrTest, EveryPathLiesOnTheCardOrBesideTheProgramAndItsFolderIsCreated) {
    struct Case {
        const char* what;
        // A function instead of a ready path, because the call itself creates folders and must run
        // only once the case has its fresh data root.
        std::function<std::wstring(const CFileMgr&)> path;
        const wchar_t* expected;
        const wchar_t* createdFolder;  // null: nothing created
    };
    // A path inside a folder creates that folder too, as the language file does with Languages.
    // The code "..\\x" would lead out of the folder: it gives an empty path, and not even
    // Languages is created.
    const Case cases[] = {
        {"program folder", [](auto& m) { return m.GetProgramFolder(); }, L"\\Program", nullptr},
        {"data folder", [](auto& m) { return m.GetDataFolder(); }, L"\\SDCard", nullptr},
        {"tests", [](auto& m) { return m.GetTestFolder(); }, L"\\SDCard\\Test", L"\\SDCard\\Test"},
        {"history", [](auto& m) { return m.GetHistoryFolder(); }, L"\\SDCard\\History",
         L"\\SDCard\\History"},
        {"export", [](auto& m) { return m.GetExportFolder(); }, L"\\SDCard\\Export",
         L"\\SDCard\\Export"},
        {"data logs", [](auto& m) { return m.GetLogFolder(LogRoot::Data); }, L"\\SDCard\\Log",
         L"\\SDCard\\Log"},
        {"program logs", [](auto& m) { return m.GetLogFolder(LogRoot::Program); },
         L"\\Program\\Log", L"\\Program\\Log"},
        {"backup", [](auto& m) { return m.GetBackupFolder(m.GetTestFolder()); },
         L"\\SDCard\\Test\\Backup", L"\\SDCard\\Test\\Backup"},
        {"languages, not created",
         [](auto& m) { return m.GetLanguagesFolder(FolderCreation::Never); },
         L"\\Program\\Languages", nullptr},
        {"languages, created",
         [](auto& m) { return m.GetLanguagesFolder(FolderCreation::IfMissing); },
         L"\\Program\\Languages", L"\\Program\\Languages"},
        {"language file", [](auto& m) { return m.GetLanguageFilePath(L"DE"); },
         L"\\Program\\Languages\\testset_DE.lan", L"\\Program\\Languages"},
        {"language code leading elsewhere", [](auto& m) { return m.GetLanguageFilePath(L"..\\x"); },
         L"", nullptr},
        {"user settings", [](auto& m) { return m.GetUserSettingsPath(); },
         L"\\Program\\testset.cfg", nullptr},
        {"legacy user settings", [](auto& m) { return m.GetLegacyUserSettingsPath(); },
         L"\\Program\\Config.xml", nullptr},
        {"template", [](auto& m) { return m.GetTemplatePath(); }, L"\\Program\\Template.dat",
         nullptr},
        {"legacy template", [](auto& m) { return m.GetLegacyTemplatePath(); },
         L"\\Program\\Template.xml", nullptr},
        {"automatic save", [](auto& m) { return m.GetTestRecPath(); }, L"\\Program\\Test.rec",
         nullptr},
        {"test file", [](auto& m) { return m.GetTestFilePath(L"Trafo 1"); },
         L"\\SDCard\\Test\\Trafo 1.dat", L"\\SDCard\\Test"},
        {"history copy", [](auto& m) { return m.GetHistoryFilePath(L"_20240315-123456\u00A7T"); },
         L"\\SDCard\\History\\_20240315-123456\u00A7T.dat", L"\\SDCard\\History"},
        {"debug log", [](auto& m) { return m.GetLogFilePath(LogRoot::Program, L"_1"); },
         L"\\Program\\Log\\_1.log", L"\\Program\\Log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One root for each case, so that a folder made by an earlier case can neither hide a
        // missing one nor spoil the check that nothing was created.
        TempDataRoot fresh;
        EXPECT_EQ(c.path(mgr), c.expected);
        if (c.createdFolder != nullptr) {
            EXPECT_TRUE(fresh.IsFolder(c.createdFolder));
        } else {
            // Both places must be empty: a case that expects no folder fails if one appears beside
            // the program or on the card.
            EXPECT_TRUE(fresh.IsEmpty(L"\\Program"));
            EXPECT_TRUE(fresh.IsEmpty(L"\\SDCard"));
        }
    }
}

TEST_F(FileMgrTest, TheDataFolderIsTheBoardsCardWhenItIsThereElseTheProgramFolder) {
    struct Case {
        const char* what;
        int board;
        bool cardPresent;
        const wchar_t* dataFolder;
    };
    // The board number picks the name of the card's folder. The program folder steps in both when
    // the card is absent and when the board has none, even though the card's host folder exists in
    // that last case.
    const Case cases[] = {
        {"board 1", 1, true, L"\\Storage Card"},
        {"board 2", 2, true, L"\\SDCard"},
        {"board 2 without its card", 2, false, L"\\Program"},
        {"a board without a card", 0, true, L"\\Program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDataRoot fresh;
        BoardScope board(c.board);
        if (!c.cardPresent) {
            // Removing the host folder behind the card stands for a card that is not inserted.
            ASSERT_TRUE(plat::RemoveTree(fresh.dir / "card"));
        }
        EXPECT_EQ(mgr.GetDataFolder(), c.dataFolder);
        // The folders below follow the data folder, so without a card the history is created
        // beside the program.
        EXPECT_EQ(mgr.GetHistoryFolder(), std::wstring(c.dataFolder) + L"\\History");
        EXPECT_TRUE(fresh.IsFolder(std::wstring(c.dataFolder) + L"\\History"));
    }
}

TEST_F(FileMgrTest, StampedNamesCarryTheLocalTime) {
    EXPECT_EQ(mgr.MakeLogFileName(), L"_20240315-123456");
    EXPECT_EQ(mgr.MakeHistoryName(L"Trafo 1"), L"_20240315-123456\u00A7Trafo 1");
    // The section sign stays even without a test name, so that the stamp can still be told from
    // the name.
    EXPECT_EQ(mgr.MakeHistoryName(L""), L"_20240315-123456\u00A7");
    // One-digit values are filled up with zeros, which keeps the stamps equally long and lets
    // their order as text be their order in time.
    SetNow({.year = 2025, .month = 1, .day = 2, .hour = 3, .minute = 4, .second = 5});
    EXPECT_EQ(mgr.MakeLogFileName(), L"_20250102-030405");
}

TEST_F(FileMgrTest, ALogNameMeetsNoLogOfAnEarlierRunWithinTheSameSecond) {
    // Each log is left where a start within the same second would find it: its own one beside
    // the program, or one already moved to the card.
    data.Put(L"\\Program\\Log\\_20240315-123456.log");
    // The log beside the program takes the plain stamp, so counting starts at 2.
    EXPECT_EQ(mgr.MakeLogFileName(), L"_20240315-123456-2");
    data.Put(L"\\SDCard\\Log\\_20240315-123456-2.log");
    // The plain name is taken beside the program and "-2" on the card; only a search of both
    // folders leads to "-3". A name free in just one of them could later collide when the logs are
    // moved to the card.
    EXPECT_EQ(mgr.MakeLogFileName(), L"_20240315-123456-3");
}

TEST_F(FileMgrTest, ATestNameThatIsNoFileNameGivesAHistoryCopyWithoutName) {
    // Path separators, the parent folder and a colon: each makes the whole name unusable, and the
    // copy is named by its stamp alone instead of by a repaired name.
    for (const wchar_t* name : {L"..\\..\\Program\\x", L"a/b", L"..", L"a:b"}) {
        SCOPED_TRACE(plat::EncodeUtf8(name));
        EXPECT_EQ(mgr.MakeHistoryName(name), L"_20240315-123456\u00A7");
    }
}

TEST_F(FileMgrTest, HistoryCopiesWithinOneSecondGetNamesOfTheirOwn) {
    std::set<std::wstring> made;
    for (int i = 0; i < 3; ++i) {
        const std::wstring name = mgr.MakeHistoryName(L"Trafo");
        EXPECT_TRUE(made.insert(name).second) << plat::EncodeUtf8(name);
        // The counter stands before the section sign, as part of the stamp, so the test name comes
        // back unchanged.
        EXPECT_EQ(StripHistoryPrefix(name), L"Trafo");
        // The file has to exist before the next round, since a name counts as taken only through
        // the file that bears it.
        data.Put(mgr.GetHistoryFilePath(name));
    }
    EXPECT_EQ(made, (Names{L"_20240315-123456\u00A7Trafo", L"_20240315-123456-2\u00A7Trafo",
                           L"_20240315-123456-3\u00A7Trafo"}));
    // Another name, or the next second, needs no suffix.
    EXPECT_EQ(mgr.MakeHistoryName(L"Other"), L"_20240315-123456\u00A7Other");
    ASSERT_TRUE(clock.AdvanceBy(std::chrono::seconds(1)));
    EXPECT_EQ(mgr.MakeHistoryName(L"Trafo"), L"_20240315-123457\u00A7Trafo");
}

TEST_F(FileMgrTest, TheCutOffIsMidnightDaysBeforeTodayWithThirtyDayMonths) {
    struct Case {
        plat::DateTime today;
        int days;
        const wchar_t* cutoff;
    };
    // The days are subtracted from the day of the month; a result below 1 gets 30 added and goes
    // one month back. 11 - 10 = 1 stays in March, while 10 - 10 = 0 becomes 30 February and rolls
    // over into March. The time of day is dropped, so 23:59:59 gives the same cut-off as midnight.
    const Case cases[] = {
        {{.year = 2024, .month = 3, .day = 15, .hour = 23, .minute = 59, .second = 59},
         10,
         L"_20240305-000000"},
        {{.year = 2024, .month = 3, .day = 11}, 10, L"_20240301-000000"},
        // 5 - 10 + 30 in February, whatever its length.
        {{.year = 2024, .month = 3, .day = 5}, 10, L"_20240225-000000"},
        // 30 February of a leap year is 1 March, of a common year 2 March.
        {{.year = 2024, .month = 3, .day = 10}, 10, L"_20240301-000000"},
        {{.year = 2023, .month = 3, .day = 10}, 10, L"_20230302-000000"},
        {{.year = 2023, .month = 3, .day = 1}, 10, L"_20230221-000000"},
        // Into the year before.
        {{.year = 2024, .month = 1, .day = 3}, 10, L"_20231223-000000"},
        // A month of 31 days before: the 31st is never reached.
        {{.year = 2024, .month = 8, .day = 5}, 10, L"_20240725-000000"},
        {{.year = 2024, .month = 5, .day = 1}, 10, L"_20240421-000000"},
        {{.year = 2024, .month = 12, .day = 31}, 0, L"_20241231-000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::EncodeUtf8(c.cutoff));
        SetNow(c.today);
        EXPECT_EQ(CFileMgr::MakeCutoffName(c.days), c.cutoff);
    }
}

TEST_F(FileMgrTest, StripHistoryPrefixKeepsTheTextAfterTheFirstSectionSign) {
    // Only the first sign separates, so a test name containing one itself survives whole. A text
    // without the sign is taken as the name and returned as it is.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"_20240102-030405\u00A7Trafo 1", L"Trafo 1"},
        {L"_20240102-030405-2\u00A7Trafo", L"Trafo"},
        {L"_20240102-030405\u00A7", L""},
        {L"a\u00A7b\u00A7c", L"b\u00A7c"},
        {L"Trafo", L"Trafo"},
        {L"", L""},
    };
    for (const auto& [name, stripped] : cases) {
        EXPECT_EQ(StripHistoryPrefix(name), stripped) << plat::EncodeUtf8(name);
    }
}

TEST_F(FileMgrTest, TheLanguageCodeLiesBetweenTheLastUnderscoreAndTheLastDot) {
    // Without an underscore the code starts at the beginning of the name, hence "Prog" from
    // "Prog.lan". Without a dot behind the underscore there is no code: "a.b_DE" has its last dot
    // too early and gives an empty text.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"Prog_DE.lan", L"DE"},
        {L"testset_ZH.lan", L"ZH"},
        {L"Prog.lan", L"Prog"},
        {L"Prog_DE", L""},
        {L"Prog", L""},
        {L"a_b_FR.x.lan", L"FR.x"},
        {L"a.b_DE", L""},
        {L"_.lan", L""},
        {L"", L""},
    };
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(CFileMgr::GetLanguageCode(name), code) << plat::EncodeUtf8(name);
    }
}

// --- Housekeeping.

TEST_F(FileMgrTest, PurgeHistoryDeletesCopiesOlderThanTenDaysWithTheirCurveFiles) {
    const std::wstring history = L"\\SDCard\\History\\";
    // A curve file belongs to the copy whose name is left once the last "_<digits>" is taken off.
    // Trafo_2_0.mat therefore belongs to Trafo_2.dat, while Trafo_0.mat needs a Trafo.dat and
    // goes, although Trafo_2.dat begins alike. NEW_1.MAT stays with New.dat, so case makes no
    // difference.
    const Names before = {
        // Before the cut-off _20240305-000000: gone, with their curve files.
        L"_20240304-235959\u00A7Old.dat",
        L"_20240304-235959\u00A7Old_0.mat",
        L"_20240304-235959\u00A7Old_12.mat",
        L"_20240101-000000-2\u00A7Old.dat",
        L"_20240101-000000-2\u00A7Old_0.mat",
        // Without a section sign the stamp is empty, older than any cut-off.
        L"NoSign.dat",
        // Kept: at or after the cut-off.
        L"_20240305-000000\u00A7Edge.dat",
        L"_20240314-101010\u00A7New.dat",
        L"_20240314-101010\u00A7New_0.mat",
        L"_20240314-101010\u00A7NEW_1.MAT",
        // Kept: the curves of a copy whose test name ends in "_<digits>" itself.
        L"_20240314-101010\u00A7Trafo_2.dat",
        L"_20240314-101010\u00A7Trafo_2_0.mat",
        // Kept: no curve file of a copy.
        L"_20240101-000000\u00A7Other.txt",
        L"_20240304-235959\u00A7Old_x.mat",
        L"_20240304-235959\u00A7Old.mat",
        // Gone: curve files of copies that are not there, however new (a copy cut short).
        L"_20240304-235959\u00A7Older_0.mat",
        L"_20240314-101010\u00A7Cut_0.mat",
        L"_20240314-101010\u00A7Cut_1.mat",
        L"_20240314-101010\u00A7Trafo_0.mat",
    };
    for (const std::wstring& name : before) {
        data.Put(history + name);
    }
    // The clock stands at 15 March, so the cut-off is midnight of 5 March: a copy stamped one
    // second earlier goes, and one stamped exactly then stays.
    mgr.PurgeHistory();
    EXPECT_EQ(data.Files(history), (Names{
                                       L"_20240305-000000\u00A7Edge.dat",
                                       L"_20240314-101010\u00A7New.dat",
                                       L"_20240314-101010\u00A7New_0.mat",
                                       L"_20240314-101010\u00A7NEW_1.MAT",
                                       L"_20240314-101010\u00A7Trafo_2.dat",
                                       L"_20240314-101010\u00A7Trafo_2_0.mat",
                                       L"_20240101-000000\u00A7Other.txt",
                                       L"_20240304-235959\u00A7Old_x.mat",
                                       L"_20240304-235959\u00A7Old.mat",
                                   }));
}

TEST_F(FileMgrTest, ACopyThatCannotBeDeletedKeepsItsCurveFiles) {
    const std::wstring history = L"\\SDCard\\History\\";
    // A folder of a history copy's name cannot be deleted as a file.
    data.MakeFolder(history + L"_20240101-000000\u00A7Stuck.dat");
    data.Put(history + L"_20240101-000000\u00A7Stuck_0.mat");
    // An ordinary old copy beside the stuck one shows that the purge does not stop at the failure.
    data.Put(history + L"_20240101-000000\u00A7Gone.dat");
    mgr.PurgeHistory();
    // Only files are listed, so the folder that is still there does not appear. Its curve file
    // stays because the copy it belongs to was not removed.
    EXPECT_EQ(data.Files(history), Names{L"_20240101-000000\u00A7Stuck_0.mat"});
}

TEST_F(FileMgrTest, RotateLogsMovesLogsToTheCardAndDeletesThoseOlderThanTenDays) {
    data.Put(L"\\Program\\Log\\_20240301-000000.log");
    data.Put(L"\\Program\\Log\\_20240314-080000.log");
    // The same name lies on the card with other content, so the checks below can tell which of the
    // two files survived.
    data.Put(L"\\Program\\Log\\_20240313-000000.log", "program");
    data.Put(L"\\Program\\Log\\notes.txt");
    data.Put(L"\\SDCard\\Log\\_20200101-120000.log");
    data.Put(L"\\SDCard\\Log\\_20240306-000000.log");
    data.Put(L"\\SDCard\\Log\\_20240313-000000.log", "card");
    data.Put(L"\\SDCard\\Log\\_20200101-120000.txt");
    // The cut-off is _20240305-000000. The log of 1 March goes, that of 14 March moves to the
    // card, and the one of 6 March, already there, is recent enough to stay. The text files are
    // left alone in both folders, even the one with an old stamp.
    mgr.RotateLogs();
    // A log of the same name on the card stays where it is.
    EXPECT_EQ(data.Files(L"\\Program\\Log"), (Names{L"_20240313-000000.log", L"notes.txt"}));
    EXPECT_EQ(Content(L"\\Program\\Log\\_20240313-000000.log"), "program");
    EXPECT_EQ(data.Files(L"\\SDCard\\Log"),
              (Names{L"_20240306-000000.log", L"_20240313-000000.log", L"_20240314-080000.log",
                     L"_20200101-120000.txt"}));
    EXPECT_EQ(Content(L"\\SDCard\\Log\\_20240313-000000.log"), "card");
}

TEST_F(FileMgrTest, WithoutACardRotateLogsOnlyDeletesTheOldLogsBesideTheProgram) {
    // With the card gone the data folder is the program folder, so the source and the target of
    // the move are the same folder and only the deletion is left to do.
    ASSERT_TRUE(plat::RemoveTree(data.dir / "card"));
    data.Put(L"\\Program\\Log\\_20200101-120000.log");
    // Exactly the cut-off, which still counts as recent enough.
    data.Put(L"\\Program\\Log\\_20240305-000000.log");
    mgr.RotateLogs();
    EXPECT_EQ(data.Files(L"\\Program\\Log"), Names{L"_20240305-000000.log"});
    // The missing card must not be replaced by a folder made in its place.
    EXPECT_FALSE(data.Exists(L"\\SDCard"));
}

TEST_F(FileMgrTest, XmlTestsOnTheCardsRootMoveIntoTheTestFolder) {
    data.Put(L"\\SDCard\\a.xml", "new a");
    // The extension in capitals counts as well, and the file keeps its spelling after the move.
    data.Put(L"\\SDCard\\B.XML");
    data.Put(L"\\SDCard\\c.dat");
    data.Put(L"\\SDCard\\Test\\a.xml", "old a");
    // A folder stays on the root even if its name ends like a test file's.
    data.MakeFolder(L"\\SDCard\\folder.xml");
    mgr.MoveXmlToTestFolder();
    // A test of the same name in the Test folder is not replaced.
    EXPECT_EQ(data.Files(L"\\SDCard"), (Names{L"a.xml", L"c.dat"}));
    EXPECT_EQ(data.Files(L"\\SDCard\\Test"), (Names{L"a.xml", L"B.XML"}));
    EXPECT_EQ(Content(L"\\SDCard\\Test\\a.xml"), "old a");
    EXPECT_TRUE(data.IsFolder(L"\\SDCard\\folder.xml"));
}

TEST_F(FileMgrTest, DeleteTestRecCurvesDeletesOnlyTheAutomaticSavesCurves) {
    // Curve files carry the name of their test, an underscore and a number of one or more digits.
    // Trafo_0.mat belongs to another test, and Test.rec itself has to stay.
    for (const wchar_t* name :
         {L"Test.rec", L"Test_0.mat", L"Test_12.mat", L"Trafo_0.mat", L"Template.dat"}) {
        data.Put(std::wstring(L"\\Program\\") + name);
    }
    // A user's test may be called "Test" as well. Its curves lie in the test folder and must not
    // be taken for those of the automatic save.
    data.Put(L"\\SDCard\\Test\\Test_0.mat");
    mgr.DeleteTestRecCurves();
    EXPECT_EQ(data.Files(L"\\Program"), (Names{L"Test.rec", L"Trafo_0.mat", L"Template.dat"}));
    EXPECT_EQ(data.Files(L"\\SDCard\\Test"), Names{L"Test_0.mat"});
}

// --- The text file writer.

TEST_F(FileMgrTest, SaveTextFileWritesUtf16BehindTheByteOrderMark) {
    // Longer than the new text, so that a file overwritten in place without being shortened would
    // show leftovers.
    data.Put(L"\\Program\\Debug.txt", "an older and longer content");
    ASSERT_TRUE(mgr.SaveTextFile(L"Debug.txt", L"a\u00E4\u20AC\U0001F600\r\n"));
    // Two bytes of mark and seven UTF-16 units make 16 bytes, because U+1F600 takes two units,
    // D83D and DE00. The length is given since the text contains zeros, and the literal is split
    // because the "a" would otherwise be read as part of the escape \xFE.
    EXPECT_EQ(Content(L"\\Program\\Debug.txt"),
              std::string("\xFF\xFE"
                          "a\0\xE4\0\xAC\x20\x3D\xD8\x00\xDE\r\0\n\0",
                          16));
    ASSERT_TRUE(mgr.SaveTextFile(L"Empty.txt", L""));
    EXPECT_EQ(Content(L"\\Program\\Empty.txt"), "\xFF\xFE");
}

TEST_F(FileMgrTest, AFailedSaveTextFileKeepsTheOldFile) {
    data.Put(L"\\Program\\Debug.txt", "old");
    {
        // Makes the rename fail, the step that would put the new content under the old name. The
        // braces end the fault before the checks below, so the later refusals come from the file
        // names alone.
        plat::FileFaultScope fault(plat::FileStep::Rename, EIO);
        EXPECT_FALSE(mgr.SaveTextFile(L"Debug.txt", L"new"));
    }
    EXPECT_EQ(Content(L"\\Program\\Debug.txt"), "old");
    // The new content that was already written must not stay behind as a file of its own.
    EXPECT_EQ(data.Files(L"\\Program"), Names{L"Debug.txt"});
    // Only a plain file name is accepted. A path out of the program folder is refused, and so is
    // one into a subfolder, which is not created either.
    EXPECT_FALSE(mgr.SaveTextFile(L"..\\Debug.txt", L"new"));
    EXPECT_FALSE(mgr.SaveTextFile(L"Languages\\Debug.txt", L"new"));
    EXPECT_FALSE(data.Exists(L"\\Program\\Languages"));
}

// --- The user-settings file.

std::string Utf16(std::wstring_view text) {
    return plat::EncodeUtf16Le(text, plat::Bom::With);
}

TEST_F(FileMgrTest, WithoutAnySettingsFileTheDefaultsAreWrittenAndTheStartGoesOn) {
    // A value that differs from the default, so that the checks can tell whether the settings in
    // memory were changed. The file written below carries it: the settings go out as they stand.
    settings.SetLanguage(L"FR");
    ASSERT_TRUE(mgr.LoadUserSettings());
    EXPECT_EQ(settings.GetLanguage(), L"FR") << "nothing was read";
    const std::string written = Content(L"\\Program\\testset.cfg");
    ASSERT_TRUE(plat::HasUtf16LeBom(written));
    const std::wstring text = plat::DecodeUtf16Le(written);
    // The line end is part of the search, so a longer value beginning with FR would not match.
    EXPECT_NE(text.find(L"Language=FR\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"Sound=1\r\n"), std::wstring::npos);
}

TEST_F(FileMgrTest, AValidSettingsFileIsReadAndItsUnknownKeysOutliveASave) {
    // Plain bytes without a byte order mark are accepted on reading; the save further down turns
    // the file into UTF-16 with the mark.
    data.Put(L"\\Program\\testset.cfg", "Language=DE\r\nSound=0\r\nFuture=42\r\n");
    // Set against the default first, so that the check below can tell a key reset to its default
    // from one left as it was.
    settings.SetExportAll(false);
    ASSERT_TRUE(mgr.LoadUserSettings());
    EXPECT_EQ(settings.GetLanguage(), L"DE");
    EXPECT_FALSE(settings.GetSound());
    EXPECT_TRUE(settings.GetExportAll()) << "keys the file lacks take their defaults";

    settings.SetSound(true);
    ASSERT_TRUE(mgr.SaveUserSettings());
    // Read back through the key file class and not through the settings, which have no member to
    // show for the unknown key.
    CKeyValueFile saved(L"\\Program\\testset.cfg");
    ASSERT_TRUE(saved.Load());
    std::wstring value;
    EXPECT_TRUE(saved.GetString(L"Future", value));
    EXPECT_EQ(value, L"42");
    EXPECT_TRUE(saved.GetString(L"Sound", value));
    EXPECT_EQ(value, L"1");
    EXPECT_TRUE(plat::HasUtf16LeBom(Content(L"\\Program\\testset.cfg")));
}

TEST_F(FileMgrTest, ASettingsFileOfGarbageGivesTheDefaultsButOneThatCannotBeReadEndsTheStart) {
    settings.SetLanguage(L"FR");
    // The length is given because the first byte is zero and would otherwise end the text at once.
    data.Put(L"\\Program\\testset.cfg", std::string("\x00\x01\xFF=\n\x80garbage\xFE", 14));
    EXPECT_TRUE(mgr.LoadUserSettings());
    // The load succeeded and replaced the FR set before it: a file without any usable key resets
    // the settings.
    EXPECT_EQ(settings.GetLanguage(), L"");

    TempDataRoot unreadable;
    // A folder in the place of the file exists but cannot be read, which is a different case from
    // a missing file.
    unreadable.MakeFolder(L"\\Program\\testset.cfg");
    settings.SetLanguage(L"FR");
    EXPECT_FALSE(mgr.LoadUserSettings());
    // A failed load leaves the settings in memory untouched, unlike the garbage file above.
    EXPECT_EQ(settings.GetLanguage(), L"FR");
}

TEST_F(FileMgrTest, LoadUserSettingsCfgReadsTheGivenFile) {
    data.Put(L"\\SDCard\\other.cfg", Utf16(L"Language=ZH\r\nExtTempBox2=Outside\r\n"));
    ASSERT_TRUE(mgr.LoadUserSettingsCfg(L"\\SDCard\\other.cfg"));
    EXPECT_EQ(settings.GetLanguage(), L"ZH");
    // The keys count from 1 and the index from 0, so ExtTempBox2 is box 1.
    EXPECT_EQ(settings.GetExtTempBox(1), L"Outside");
    // Unlike LoadUserSettings, a missing file is a failure here, and no file with defaults is
    // written in its place.
    EXPECT_FALSE(mgr.LoadUserSettingsCfg(L"\\SDCard\\missing.cfg"));
    EXPECT_FALSE(data.Exists(L"\\Program\\testset.cfg"));
}

TEST_F(FileMgrTest, TheLegacyConfigurationIsImportedOnceAndRewrittenAsTheSettingsFile) {
    data.Put(L"\\Program\\Config.xml",
             R"(<?xml version="1.0"?><Root><QM7405><Config><Language Name="DE"/>)"
             R"(<Sound Act="F"/></Config></QM7405></Root>)");
    ASSERT_TRUE(mgr.LoadUserSettings());
    EXPECT_EQ(settings.GetLanguage(), L"DE");
    EXPECT_FALSE(settings.GetSound());
    // The old file goes once its values are in the settings file, so a later start cannot import
    // it over newer settings.
    EXPECT_FALSE(data.Exists(L"\\Program\\Config.xml"));
    const std::wstring text = plat::DecodeUtf16Le(Content(L"\\Program\\testset.cfg"));
    EXPECT_NE(text.find(L"Language=DE\r\n"), std::wstring::npos);
    // The old format marks a sound that is off with Act="F", and the settings file writes it as 0.
    EXPECT_NE(text.find(L"Sound=0\r\n"), std::wstring::npos);

    // The next start reads the settings file.
    settings.SetLanguage(L"FR");
    // The settings in memory say FR at this point, and Config.xml is gone, so DE can only come
    // from the settings file.
    ASSERT_TRUE(mgr.LoadUserSettings());
    EXPECT_EQ(settings.GetLanguage(), L"DE");
}

TEST_F(FileMgrTest, ALegacyConfigurationThatDoesNotParseEndsTheStartAndStays) {
    // The elements are never closed, so the parser has to refuse the file.
    data.Put(L"\\Program\\Config.xml", "<Root><QM7405>");
    EXPECT_FALSE(mgr.LoadUserSettings());
    EXPECT_TRUE(data.Exists(L"\\Program\\Config.xml"));
    // Defaults written here would do lasting harm: the next start would find a settings file,
    // prefer it and never look at the old configuration again.
    EXPECT_FALSE(data.Exists(L"\\Program\\testset.cfg"));
}

TEST_F(FileMgrTest, TheSettingsFileWinsOverTheLegacyConfiguration) {
    data.Put(L"\\Program\\testset.cfg", "Language=DE\r\n");
    data.Put(L"\\Program\\Config.xml",
             "<Root><QM7405><Config><Language Name=\"FR\"/>"
             "</Config></QM7405></Root>");
    ASSERT_TRUE(mgr.LoadUserSettings());
    EXPECT_EQ(settings.GetLanguage(), L"DE");
    // The file that was passed over is not deleted either; only a successful import removes it.
    EXPECT_TRUE(data.Exists(L"\\Program\\Config.xml"));
}

}  // namespace
}  // namespace editors_test
