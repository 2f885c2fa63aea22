// The main dialog's File/Local key with the file menu above it, the Setup key in remote mode,
// and what the main dialog does when the test is replaced and the user settings change.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "editors/files/FileIds.h"
#include "editors/files/FileMgr.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/UiHost.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "main/MainDlgEditors.h"
#include "main/MainDlgIds.h"
#include "shell/ProgramState.h"
#include "shell/popups/KeyboardIds.h"
#include "testrecord/DataGlobals.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/MessageProbe.h"

namespace {

using program_test::KeyLook;
using program_test::MainDlgTest;
using program_test::MessageProbe;

class MainDlgFileTest : public MainDlgTest {
protected:
    // The messages from the moment the program has started.
    void SetUp() override {
        MainDlgTest::SetUp();
        seen.emplace(
            d, m_program.Root().Windows(),
            std::initializer_list<uint32_t>{WM_FILE_COMMAND, WM_REMOTE_MODE_CHANGED, WM_NEW_TEST});
    }
    void TearDown() override { seen.reset(); }

    [[nodiscard]] ui::WindowId Menu() { return d.FindTop(file_ids::kDialog); }

    std::optional<MessageProbe> seen;
};

// The menu stands above the File key, its right edge on the key's; what the operator touches
// there goes to the file manager as its command.
TEST_F(MainDlgFileTest, TheFileKeyOpensTheMenuAboveItAndACommandReachesTheFileManager) {
    EXPECT_EQ(Look(8), (KeyLook{L"File", 2219, true}));
    d.Click(Key(8));
    ASSERT_TRUE(Menu());
    EXPECT_EQ(d.ScreenRect(Menu()), (ui::Rect{584, 17, 800, 430}));
    Shoot("main-file-menu");
    d.ClickAt(*d.ClickPoint(d.Ctl(Menu(), file_ids::kNewFromActual)));
    EXPECT_FALSE(Menu());
    EXPECT_EQ(seen->WParams(WM_FILE_COMMAND), std::vector<uintptr_t>{2});
    EXPECT_EQ(seen->WParams(WM_NEW_TEST), std::vector<uintptr_t>{2}) << "the new test announced";
}

// Save as through the menu: the name typed on the keyboard becomes the test's, and the main
// dialog shows it.
TEST_F(MainDlgFileTest, ATestSavedUnderANameShowsItsName) {
    d.Click(Key(8));
    d.ClickAt(*d.ClickPoint(d.Ctl(Menu(), file_ids::kSaveAs)));
    const ui::WindowId keyboard = d.Top(keyboard_ids::kDialog);
    ASSERT_TRUE(keyboard);
    d.Click(d.Ctl(keyboard, keyboard_ids::kClear));
    d.Type(L"Trafo 1");
    d.Click(d.Ctl(keyboard, keyboard_ids::kOk));
    EXPECT_EQ(BoxText(), L"");
    EXPECT_EQ(d.Text(Ctl(main_ids::kTestNameLabel)), L"Trafo 1");
}

// Held on the File key, the finger opens the menu before it is lifted: the lift does nothing,
// and a touch outside then closes the menu without a command.
TEST_F(MainDlgFileTest, TheFingerThatOpenedTheMenuIsLiftedWithoutEffect) {
    d.Hold(Key(8), 1000);
    ASSERT_TRUE(Menu()) << "still open after the finger was lifted";
    d.ClickAt({300, 300});
    EXPECT_FALSE(Menu());
    d.Click(Key(8));
    d.Drag(*d.ClickPoint(d.Ctl(Menu(), file_ids::kSaveAs)), {300, 300});
    EXPECT_FALSE(Menu());
    EXPECT_EQ(seen->Count(WM_FILE_COMMAND), 0);
}

// Commands outside 1..8 reach nothing, not even one whose low bits make a command.
TEST_F(MainDlgFileTest, AFileCommandOutsideTheMenusNumbersDoesNothing) {
    for (const uintptr_t command : {uintptr_t{0}, uintptr_t{9}, uintptr_t{0x100000002}}) {
        d.Broadcast(WM_FILE_COMMAND, command);
    }
    EXPECT_EQ(seen->Count(WM_NEW_TEST), 0);
    d.Broadcast(WM_FILE_COMMAND, 2);
    EXPECT_EQ(seen->WParams(WM_NEW_TEST), std::vector<uintptr_t>{2});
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
    d.Click(Ctl(main_ids::kConnection0Button));
    EXPECT_FALSE(d.FindTop(21700)) << "no connection chooser";
    EXPECT_EQ(d.Read<int>([this] { return setupRuns; }), 0);

    const int changes = seen->Count(WM_REMOTE_MODE_CHANGED);
    d.Click(Key(8));
    EXPECT_FALSE(remote.load());
    EXPECT_FALSE(Menu()) << "Local opens no menu";
    EXPECT_EQ(seen->Count(WM_REMOTE_MODE_CHANGED), changes + 1);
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
        EXPECT_EQ(d.Text(Ctl(main_ids::kTestNameLabel)), L"Test Name");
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
    d.Answer(msg_dlg_ids::kButton1);
}

// Once the start-up warning has gone, the template is loaded (and, the first time, written),
// then the automatic save left by the run before goes into the History folder.
TEST(MainDlgStartupFiles, TheTemplateComesFirstThenTheLastRunsSaveGoesToHistory) {
    program_test::TestProgram program;
    ASSERT_TRUE(program.IsRunning());
    ui::TestDriver& d = program.Driver();
    MessageProbe probe(d, program.Root().Windows(), {WM_NEW_TEST});
    ASSERT_TRUE(d.Read<bool>([] { return theFileMgr->SaveTestRec(); }));
    const auto host = [&](std::wstring (CFileMgr::*path)() const) {
        return *program.DataRoot().Resolve(
            d.Read<std::wstring>([path] { return ((*theFileMgr).*path)(); }));
    };
    const std::filesystem::path testRec = host(&CFileMgr::GetTestRecPath);
    const std::filesystem::path templateFile = host(&CFileMgr::GetTemplatePath);
    ASSERT_TRUE(std::filesystem::exists(testRec));
    ASSERT_FALSE(std::filesystem::exists(templateFile));

    program.CloseStartupWarning();
    EXPECT_EQ(probe.WParams(WM_NEW_TEST), std::vector<uintptr_t>{1});
    EXPECT_TRUE(std::filesystem::exists(templateFile));
    EXPECT_FALSE(std::filesystem::exists(testRec));
    std::vector<std::filesystem::path> history;
    for (const auto& entry :
         std::filesystem::directory_iterator(host(&CFileMgr::GetHistoryFolder))) {
        history.push_back(entry.path());
    }
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].extension(), ".dat");
    EXPECT_FALSE(d.Read<bool>([] { return theMeasStatus->HasUnsavedData(); }));
    EXPECT_EQ(d.Text(d.Ctl(d.Top(main_ids::kDialog), main_ids::kTestNameLabel)), L"Test Name");
}

}  // namespace
