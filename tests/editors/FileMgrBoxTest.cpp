// What the file manager asks and tells the operator: the wait for the USB stick, the log export
// and a legacy configuration that does not load.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "editors/files/FileMgr.h"
#include "foundation/DataGlobal.h"
#include "foundation/ui/MsgDlgIds.h"
#include "platform/base/Clock.h"
#include "resources/Strings.h"
#include "testrecord/DataGlobals.h"
#include "tests/editors/FileMgrTestSupport.h"
#include "tests/foundation/ui/FoundationUiFixture.h"

namespace editors_test {
namespace {

using FileNames = std::set<std::wstring>;

// The simulated stick is a folder of this name under the temporary data root, so making the folder
// inserts the stick and leaving it out means that none is there.
constexpr std::wstring_view kUsb = L"\\Hard Disk";
// The stamp in the folder name is the clock time that the fixture sets, 2024-03-15 12:34:56;
// change one and the other has to follow.
constexpr std::wstring_view kExportFolder = L"\\Hard Disk\\Log_20240315-123456";

// What the file manager needs before the user-interface thread starts: the texts, the data
// root and the user settings.
struct FileMgrPlace {
    resources::BuiltInStrings strings;
    TempDataRoot data;
    CUserSettings settings;
    // Declared after `settings`, which it refers to: members are destroyed in reverse order, so
    // the scope ends while the settings still exist.
    CDataGlobalScope<CUserSettings> settingsScope{theUserSettings, settings};
    CFileMgr mgr;
};

// FileMgrPlace is the first base because bases are built in the order listed and destroyed in
// reverse. The texts, data root and settings are therefore ready before the user-interface fixture
// is built, and are still there while it is taken down.
class FileMgrBoxTest : protected FileMgrPlace, public foundation_ui_test::FoundationUiTest {
protected:
    FileMgrBoxTest() {
        EXPECT_TRUE(clock.SetLocalTime(
            {.year = 2024, .month = 3, .day = 15, .hour = 12, .minute = 34, .second = 56}));
    }

    // Runs the operation on the user-interface thread; it returns when the operation has ended
    // or waits in a message box.
    void Start(const std::function<void()>& operation) {
        // The operation is captured by value because this call can return while the operation
        // still waits in a box, when the parameter is gone. The flag is set after the operation
        // returns and is not set back, so one test can use Start once.
        driver.Do([this, operation] {
            operation();
            m_bEnded = true;
        });
    }
    void StartWait() {
        Start([this] { m_strResult = mgr.WaitForUsbDrive(); });
    }
    void StartExport(const std::wstring& logInUse) {
        // The answer is stored as text so that it shares a member with the path from the wait; an
        // empty text then means that the export has not returned yet.
        Start([this, logInUse] { m_strResult = mgr.ExportLogs(logInUse) ? L"true" : L"false"; });
    }
    bool Ended() {
        return driver.Read<bool>([this] { return m_bEnded; });
    }
    std::wstring Result() {
        return driver.Read<std::wstring>([this] { return m_strResult; });
    }
    bool BoxOpen() { return static_cast<bool>(driver.FindTop(msg_dlg_ids::kDialog)); }
    std::wstring BoxTitle() { return driver.Text(driver.Top(msg_dlg_ids::kDialog)); }
    std::wstring BoxText() {
        return driver.Text(driver.Ctl(driver.Top(msg_dlg_ids::kDialog), msg_dlg_ids::kText));
    }
    std::wstring Button(int id) {
        return driver.Text(driver.Ctl(driver.Top(msg_dlg_ids::kDialog), id));
    }

    // Written and read on the user-interface thread only.
    bool m_bEnded = false;
    // Empty before the operation ends, but also after a wait that was given up, so the tests of
    // the wait check Ended() as well.
    std::wstring m_strResult;
};

// --- The wait for the USB stick.

TEST_F(FileMgrBoxTest, AStickThatIsThereIsTakenWithoutAQuestion) {
    data.MakeFolder(kUsb);
    StartWait();
    EXPECT_FALSE(BoxOpen());
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Result(), kUsb);
}

TEST_F(FileMgrBoxTest, WithoutAStickRetryAsksAgainUntilTheStickIsThere) {
    StartWait();
    ASSERT_TRUE(BoxOpen());
    EXPECT_EQ(BoxTitle(), L"Error");
    EXPECT_EQ(BoxText(), L"No USB Flash Drive detected !");
    EXPECT_EQ(Button(msg_dlg_ids::kButton1), L"Retry");
    EXPECT_EQ(Button(msg_dlg_ids::kButton2), L"Abort");

    // Retry without a stick closes this box and opens another with the same text. The open box and
    // the unfinished operation together show that the wait went round once more.
    driver.Answer(msg_dlg_ids::kButton1);
    ASSERT_TRUE(BoxOpen()) << "still no stick";
    EXPECT_FALSE(Ended());

    data.MakeFolder(kUsb);
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_FALSE(BoxOpen());
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Result(), kUsb);
}

TEST_F(FileMgrBoxTest, AbortGivesUpOnTheStick) {
    StartWait();
    ASSERT_TRUE(BoxOpen());
    driver.Answer(msg_dlg_ids::kButton2);
    EXPECT_FALSE(BoxOpen());
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Result(), L"");
}

TEST_F(FileMgrBoxTest, UnderRemoteControlTheWaitGivesUpAtOnce) {
    // Set before the wait starts. The same missing stick that opens a box in the tests above now
    // gives the empty result without one.
    remote = true;
    StartWait();
    EXPECT_FALSE(BoxOpen());
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Result(), L"");
}

// --- The log export.

TEST_F(FileMgrBoxTest, TheLogsExceptTheOneInUseAreCopiedToANewFolderOnTheStick) {
    data.MakeFolder(kUsb);
    data.Put(L"\\SDCard\\Log\\_20240301-000000.log", "one");
    data.Put(L"\\SDCard\\Log\\_20240314-000000.log", "two");
    data.Put(L"\\SDCard\\Log\\_20240315-123400.log", "in use");
    // Two files that must stay behind: one in the log folder that is no log, and a log in a
    // different folder. The exact file set below would show either of them.
    data.Put(L"\\SDCard\\Log\\notes.txt");
    data.Put(L"\\Program\\Log\\_20240310-000000.log");
    // The name in use is given with the extension in capitals while the file has it in small
    // letters. The comparison must ignore case, or the open log would be copied as a third file.
    StartExport(L"_20240315-123400.LOG");
    ASSERT_TRUE(BoxOpen());
    EXPECT_EQ(BoxText(), L"Logs Export Done !");
    EXPECT_EQ(Button(msg_dlg_ids::kButton1), L"OK");
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(Result(), L"true");
    const std::wstring target(kExportFolder);
    EXPECT_EQ(data.Files(target), (FileNames{L"_20240301-000000.log", L"_20240314-000000.log"}));
    EXPECT_EQ(plat::test::Content(data.Host(target + L"\\_20240314-000000.log")), "two");
}

TEST_F(FileMgrBoxTest, AnExportWithoutLogsFails) {
    data.MakeFolder(kUsb);
    // The one log present is the one in use, so nothing remains to be copied, and that counts as a
    // failure.
    data.Put(L"\\SDCard\\Log\\_20240315-123400.log", "in use");
    StartExport(L"_20240315-123400.log");
    ASSERT_TRUE(BoxOpen());
    EXPECT_EQ(BoxText(), L"Logs Export Failed !");
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(Result(), L"false");
}

TEST_F(FileMgrBoxTest, TheFirstCopyThatFailsEndsTheExport) {
    data.MakeFolder(kUsb);
    data.Put(L"\\SDCard\\Log\\_20240301-000000.log", "one");
    data.Put(L"\\SDCard\\Log\\_20240314-000000.log", "two");
    // A folder where the first copy should go.
    data.MakeFolder(std::wstring(kExportFolder) + L"\\_20240301-000000.log");
    // An empty name excludes no log, so both files are due to be copied.
    StartExport(L"");
    ASSERT_TRUE(BoxOpen());
    EXPECT_EQ(BoxText(), L"Logs Export Failed !");
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(Result(), L"false");
    // No file at all: the second log was not copied either, although nothing stood in its way.
    EXPECT_EQ(data.Files(kExportFolder), FileNames{});
}

TEST_F(FileMgrBoxTest, AnExportWhoseStickTheOperatorGivesUpOnEndsWithoutAWord) {
    data.Put(L"\\SDCard\\Log\\_20240301-000000.log", "one");
    StartExport(L"");
    ASSERT_TRUE(BoxOpen());
    driver.Answer(msg_dlg_ids::kButton2);
    // Abort ends the wait with an empty path, and the export returns false without adding its own
    // failure box.
    EXPECT_FALSE(BoxOpen());
    EXPECT_EQ(Result(), L"false");
}

// --- The legacy configuration.

TEST_F(FileMgrBoxTest, ALegacyConfigurationThatDoesNotLoadIsNamedInTheErrorBox) {
    // Both elements are left open, so the text is not well-formed XML and the load has to fail.
    data.Put(L"\\Program\\Config.xml", "<Root><QM7405>");
    Start([this] { m_strResult = mgr.LoadUserSettings() ? L"true" : L"false"; });
    ASSERT_TRUE(BoxOpen());
    EXPECT_EQ(BoxTitle(), L"Error");
    EXPECT_EQ(BoxText(), L"Error in loading config file !\r\n\r\nFile :\r\n\\Program\\Config.xml");
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(Result(), L"false");
}

}  // namespace
}  // namespace editors_test
