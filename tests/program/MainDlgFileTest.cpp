// The main dialog's File/Local key with the file menu above it, the Setup key in remote mode,
// and what the main dialog does when the test is replaced and the user settings change.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "editors/files/FileMgr.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ui/UiHost.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/InstrumentGlobals.h"
#include "shell/ProgramState.h"
#include "shell/main/MainDlgEditors.h"
#include "testrecord/DataGlobals.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/MessageProbe.h"

namespace {

using program_test::KeyLook;
using program_test::MainDlgTest;
using program_test::MessageProbe;

constexpr int kFileMenu = 21900;
constexpr int kMenuSaveAs = 21905;
constexpr int kMenuNewFromActual = 21902;
constexpr int kTestName = 10031;
constexpr int kConnection0 = 10011;

class MainDlgFileTest : public MainDlgTest {
protected:
    [[nodiscard]] ui::WindowId Menu() { return d.FindTop(kFileMenu); }

    MessageProbe probe{
        d, m_program.Root().Windows(), {WM_FILE_COMMAND, WM_REMOTE_MODE_CHANGED, WM_NEW_TEST}};
};

// The menu stands above the File key, its right edge on the key's; what the operator touches
// there goes to the file manager as its command.
TEST_F(MainDlgFileTest, TheFileKeyOpensTheMenuAboveItAndACommandReachesTheFileManager) {
    EXPECT_EQ(Look(8), (KeyLook{L"File", 2219, true}));
    d.Click(Key(8));
    ASSERT_TRUE(Menu());
    EXPECT_EQ(d.ScreenRect(Menu()), (ui::Rect{584, 17, 800, 430}));
    Shoot("main-file-menu");
    d.ClickAt(*d.ClickPoint(d.Ctl(Menu(), kMenuNewFromActual)));
    EXPECT_FALSE(Menu());
    EXPECT_EQ(probe.WParams(WM_FILE_COMMAND), std::vector<uintptr_t>{2});
}

// Held on the File key, the finger opens the menu before it is lifted: the lift does nothing,
// and a touch outside then closes the menu without a command.
TEST_F(MainDlgFileTest, TheFingerThatOpenedTheMenuIsLiftedWithoutEffect) {
    d.Hold(Key(8), 1000);
    ASSERT_TRUE(Menu()) << "still open after the finger was lifted";
    d.ClickAt({300, 300});
    EXPECT_FALSE(Menu());
    d.Click(Key(8));
    d.Drag(*d.ClickPoint(d.Ctl(Menu(), kMenuSaveAs)), {300, 300});
    EXPECT_FALSE(Menu());
    EXPECT_EQ(probe.Count(WM_FILE_COMMAND), 0);
}

// Commands outside 1..8 reach nothing.
TEST_F(MainDlgFileTest, AFileCommandOutsideTheMenusNumbersDoesNothing) {
    for (const uintptr_t command : {uintptr_t{0}, uintptr_t{9}, uintptr_t{0x100000002}}) {
        d.Broadcast(WM_FILE_COMMAND, command);
    }
    EXPECT_EQ(probe.Count(WM_NEW_TEST), 0);
    EXPECT_TRUE(d.Read<bool>([] { return theFileMgr->GetTestName().empty(); }));
}

class MainDlgRemoteTest : public MainDlgFileTest {
protected:
    MainDlgRemoteTest() {
        host.system = &m_program.Root().Windows();
        host.isRemoteMode = [this] { return remote.load(); };
        host.leaveRemoteMode = [this] { remote = false; };
    }
    // A client takes over, as the remote control's REN does.
    void EnterRemoteMode() {
        remote = true;
        d.Broadcast(WM_REMOTE_MODE_CHANGED);
    }

    std::atomic<bool> remote{false};
    CUiHost host;
    UiHostScope hostScope{host};
    int setupRuns = 0;  // user-interface thread
    CMainDlgEditors editors{.runSetup = [this](const std::wstring&, SetupAccess) { ++setupRuns; }};
    MainDlgEditorsScope editorsScope{editors};
};

// In remote mode the File key reads Local and hands control back; the top bar and the Setup
// key do nothing meanwhile.
TEST_F(MainDlgRemoteTest, TheLocalKeyTakesControlBack) {
    EnterRemoteMode();
    EXPECT_EQ(Look(8), (KeyLook{L"Local", 2280, true}));
    d.Click(Key(7));
    d.Click(Ctl(kConnection0));
    EXPECT_FALSE(d.FindTop(21700)) << "no connection chooser";
    EXPECT_EQ(d.Read<int>([this] { return setupRuns; }), 0);

    const int changes = probe.Count(WM_REMOTE_MODE_CHANGED);
    d.Click(Key(8));
    EXPECT_FALSE(remote.load());
    EXPECT_FALSE(Menu()) << "Local opens no menu";
    EXPECT_EQ(probe.Count(WM_REMOTE_MODE_CHANGED), changes + 1);
    EXPECT_EQ(Look(8), (KeyLook{L"File", 2219, true}));

    d.Click(Key(7));
    EXPECT_EQ(d.Read<int>([this] { return setupRuns; }), 1);
}

// A new test starts in the first view, on the first winding pair, with no tap known and its
// name shown; an opened history copy counts as unsaved until it is saved.
TEST_F(MainDlgFileTest, ANewTestResetsTheViewTheTapsAndTheUnsavedFlag) {
    struct Case {
        uintptr_t kind;
        bool unsaved;
    };
    const Case cases[] = {{4, true}, {6, false}, {3, false}, {1, false}};
    d.Broadcast(WM_SELECT_APP, APP_TR);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        d.Click(Key(6));
        d.Do([] {
            g_nSecondWinding = 1;
            theDutData->SetTapChanger(0, true);
            theDutData->SetTap(0, 0, {L"1", 0, 0.0f});
            theMeasStatus->SetTap(0, 0);
        });
        ASSERT_EQ(d.Read<uint32_t>([] { return g_nViewMode; }), VIEW_LIST);
        d.Broadcast(WM_NEW_TEST, c.kind);
        EXPECT_EQ(d.Read<uint32_t>([] { return g_nViewMode; }), VIEW_DEFAULT);
        EXPECT_EQ(Look(6).bitmap, 2236) << "the key offers the list again";
        EXPECT_EQ(d.Read<int>([] { return g_nSecondWinding; }), 0);
        EXPECT_EQ(d.Read<int>([] { return theMeasStatus->GetTap(0); }), -1);
        EXPECT_EQ(d.Read<bool>([] { return theMeasStatus->HasUnsavedData(); }), c.unsaved);
        EXPECT_EQ(d.Text(Ctl(kTestName)), L"Test Name");
    }
}

// Changed user settings are written; a file that cannot be written is reported.
TEST_F(MainDlgFileTest, ChangedUserSettingsAreWrittenOrTheFailureIsReported) {
    const std::filesystem::path file = *m_program.DataRoot().Resolve(
        d.Read<std::wstring>([] { return theFileMgr->GetUserSettingsPath(); }));
    std::filesystem::remove(file);
    d.Do([] { theUserSettings->SetExportSet(0, !theUserSettings->GetExportSet(0)); });
    d.Broadcast(WM_USERSETTINGS_CHANGED, 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(BoxText(), L"");

    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    d.Broadcast(WM_USERSETTINGS_CHANGED, 1);
    EXPECT_NE(BoxText().find(L"Error in saving file !"), std::wstring::npos) << BoxText();
    d.Answer(program_test::kMsgOk);
}

}  // namespace
