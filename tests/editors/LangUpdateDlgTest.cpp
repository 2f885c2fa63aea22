// The language-file update as the operator meets it at start-up: the old files by code with the
// names they get, the names edited on the keyboard, and the update with what it says.
#include "editors/files/LangUpdateDlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DutUiTest.h"
#include "editors/files/LangUpdateIds.h"
#include "foundation/LangTable.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/ListView.h"
#include "shell/popups/KeyboardIds.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace editors_test {
namespace {

// Each test writes old-format language files, has the language table scan for them, opens the
// dialog and works its list, keyboard and buttons through the driver. It then checks window texts,
// the dialog's outcome and the bytes on disk. PutOldFiles has to run before OpenUpdate, since the
// scan it ends with is what makes the table know the files. Whatever is read from the user
// interface goes through the driver, while file contents are read directly from the host folder.
constexpr int kDlg = CLangUpdateDlg::kDialogId;

constexpr std::wstring_view kLanguages = L"\\Program\\Languages\\";
// An old-format file: texts under the old numbering, no "Name" line.
constexpr std::wstring_view kOldText = L"1=eins\r\n";

// The result is a device path such as \Program\Languages\testset_DE.lan; it needs Host before
// std::filesystem can use it.
std::wstring LanguagePath(std::wstring_view file) {
    return std::wstring(kLanguages) + std::wstring(file);
}

class LangUpdateDlgTest : public DutUiTest {
protected:
    // Old-format files of these codes in the Languages folder, listed as the start-up lists them.
    void PutOldFiles(const std::vector<std::wstring>& codes) {
        for (const std::wstring& code : codes) {
            Put(LanguagePath(L"testset_" + code + L".lan"),
                plat::EncodeUtf16Le(kOldText, plat::Bom::With));
        }
        // One scan after the loop, so that it sees the complete set of files.
        driver.Do([] { theLangTable->ScanOldLanguageFiles(); });
    }
    // The folder is created first because a file cannot be written into a missing one. A failed
    // ASSERT leaves only this helper, and the calling test runs on.
    void Put(std::wstring_view devicePath, std::string_view bytes) {
        const std::filesystem::path file = Host(devicePath);
        ASSERT_TRUE(plat::CreateFolders(file.parent_path()));
        plat::test::PutFile(file, bytes);
    }
    // ASSERT macros need a void function, so a path that cannot be resolved is reported with
    // EXPECT and an empty path is returned.
    std::filesystem::path Host(std::wstring_view devicePath) {
        auto resolved = dataRoot.Root().Resolve(devicePath);
        EXPECT_TRUE(resolved) << "cannot resolve a device path";
        return resolved ? *resolved : std::filesystem::path();
    }
    std::string Content(std::wstring_view devicePath) {
        return plat::test::Content(Host(devicePath));
    }
    // The dialog as the main dialog runs it; true when it ended after an update.
    void OpenUpdate() {
        // RunModal also gives 1 after a failed update, so the outcome alone does not tell success
        // from failure; the message does.
        Open([this] { return CLangUpdateDlg(ui.System()).RunModal() == 1; }, kDlg);
    }
    // This overload hides the base's two-argument Ctl, which is why the call names DutUiTest.
    ui::WindowId Ctl(int id) { return DutUiTest::Ctl(kDlg, id); }
    std::vector<int> ColumnWidths() {
        // The control's id is worked out in the capture, before the lambda is handed to the
        // driver. The cast is unchecked and relies on kList being a ListView.
        return driver.Read<std::vector<int>>([this, id = Ctl(lang_update_ids::kList)] {
            const auto* list = static_cast<const ui::ListView*>(ui.System().Find(id));
            return std::vector<int>{list->ColumnWidth(0), list->ColumnWidth(1)};
        });
    }
    // An old-format file has no name line and reads as an empty name, so a filled name shows that
    // the file was converted.
    std::wstring NameInFile(std::wstring_view file) {
        return driver.Read<std::wstring>(
            [path = LanguagePath(file)] { return CLangTable::ReadLanguageName(path); });
    }
};

TEST_F(LangUpdateDlgTest, TheOldFilesShowByCodeWithTheNamesTheyWillGet) {
    PutOldFiles({L"DE", L"FR"});
    OpenUpdate();
    EXPECT_EQ(driver.Text(driver.Top(kDlg)), L"Language File Update");
    // The files hold no names, so German and French can only be proposals made from the codes.
    EXPECT_EQ(Table(Ctl(lang_update_ids::kList)),
              (std::vector<std::vector<std::wstring>>{{L"DE", L"German"}, {L"FR", L"French"}}));
    Shoot("language-update-23800");
}

// Five rows fit; with a sixth the list scrolls and the columns make room for its scroll bar.
TEST_F(LangUpdateDlgTest, TheColumnsMakeRoomForTheScrollBarBeyondFiveFiles) {
    // Beyond five rows each column gives up 20: 130 + 200 = 330 becomes 110 + 180 = 290, which
    // leaves 40 for the scroll bar.
    const std::vector<std::pair<std::vector<std::wstring>, std::vector<int>>> cases = {
        {{L"DE", L"FR", L"IT", L"ES", L"PL"}, {130, 200}},
        {{L"DE", L"FR", L"IT", L"ES", L"PL", L"RU"}, {110, 180}},
    };
    for (const auto& [codes, widths] : cases) {
        SCOPED_TRACE(codes.size());
        // Cancel left the first round's files in place, so the second round rewrites those five
        // and adds RU as the sixth.
        PutOldFiles(codes);
        OpenUpdate();
        EXPECT_EQ(ColumnWidths(), widths);
        driver.Click(Ctl(lang_update_ids::kCancel));
        EXPECT_EQ(Outcome(), std::optional(false));
    }
}

TEST_F(LangUpdateDlgTest, ANameIsEditedOnTheKeyboardAndTheCodeIsNot) {
    PutOldFiles({L"DE"});
    OpenUpdate();
    TouchCell(Ctl(lang_update_ids::kList), 0, 0);
    EXPECT_FALSE(driver.FindTop(keyboard_ids::kDialog)) << "a keyboard for the code";
    TouchCell(Ctl(lang_update_ids::kList), 0, 1);
    ASSERT_TRUE(driver.FindTop(keyboard_ids::kDialog));
    EXPECT_EQ(KeyboardCaption(), L"Name (DE)");
    TypeOnKeyboard(L"Deutsch");
    EXPECT_EQ(Table(Ctl(lang_update_ids::kList)),
              (std::vector<std::vector<std::wstring>>{{L"DE", L"Deutsch"}}));
}

TEST_F(LangUpdateDlgTest, UpdateConvertsEveryFileUnderItsNameAndKeepsTheOldBesideIt) {
    PutOldFiles({L"DE", L"FR"});
    OpenUpdate();
    // Only the first row is edited; FR has to keep its proposed name through the same update.
    TouchCell(Ctl(lang_update_ids::kList), 0, 1);
    TypeOnKeyboard(L"Deutsch");
    driver.Click(Ctl(lang_update_ids::kUpdate));
    EXPECT_EQ(AnswerMessage(), L"Update Done !");
    EXPECT_EQ(Outcome(), std::optional(true));
    EXPECT_EQ(NameInFile(L"testset_DE.lan"), L"Deutsch");
    EXPECT_EQ(NameInFile(L"testset_FR.lan"), L"French");
    // The backups must match the old text byte for byte, byte order mark included.
    for (const wchar_t* code : {L"DE", L"FR"}) {
        EXPECT_EQ(Content(LanguagePath(L"testset_" + std::wstring(code) + L".bak")),
                  plat::EncodeUtf16Le(kOldText, plat::Bom::With));
    }
    // Converted files must also leave the table's list, or they would still count as old.
    EXPECT_TRUE(driver.Read<bool>([] { return theLangTable->GetOldFiles().empty(); }));
}

TEST_F(LangUpdateDlgTest, AnEmptyNameIsRefusedAndNothingIsConverted) {
    PutOldFiles({L"DE"});
    OpenUpdate();
    TouchCell(Ctl(lang_update_ids::kList), 0, 1);
    // Typing nothing replaces the proposed "German" with an empty name.
    TypeOnKeyboard(L"");
    driver.Click(Ctl(lang_update_ids::kUpdate));
    EXPECT_EQ(AnswerMessage(), L"Name could not be empty !");
    EXPECT_TRUE(driver.FindTop(kDlg)) << "the dialog stays";
    EXPECT_EQ(NameInFile(L"testset_DE.lan"), L"");
    EXPECT_EQ(Content(LanguagePath(L"testset_DE.lan")),
              plat::EncodeUtf16Le(kOldText, plat::Bom::With));
}

TEST_F(LangUpdateDlgTest, CancelLeavesTheFilesForTheNextStart) {
    PutOldFiles({L"DE"});
    OpenUpdate();
    driver.Click(Ctl(lang_update_ids::kCancel));
    EXPECT_EQ(Outcome(), std::optional(false));
    EXPECT_EQ(Content(LanguagePath(L"testset_DE.lan")),
              plat::EncodeUtf16Le(kOldText, plat::Bom::With));
    // No backup may appear either, since only an update makes one.
    EXPECT_FALSE(std::filesystem::exists(Host(LanguagePath(L"testset_DE.bak"))));
}

// A backup of something else in the way: the conversion leaves the file as it was, and the
// operator is told to try again.
TEST_F(LangUpdateDlgTest, AFailedUpdateSaysSoAndEndsTheDialog) {
    PutOldFiles({L"DE"});
    Put(LanguagePath(L"testset_DE.bak"), "another file");
    OpenUpdate();
    driver.Click(Ctl(lang_update_ids::kUpdate));
    EXPECT_EQ(AnswerMessage(), L"Error in updating !\r\n\r\nTry later.");
    // The dialog ends with true although nothing was converted.
    EXPECT_EQ(Outcome(), std::optional(true));
    EXPECT_EQ(Content(LanguagePath(L"testset_DE.lan")),
              plat::EncodeUtf16Le(kOldText, plat::Bom::With));
    // The foreign backup must survive too, not just the language file.
    EXPECT_EQ(Content(LanguagePath(L"testset_DE.bak")), "another file");
}

}  // namespace
}  // namespace editors_test
