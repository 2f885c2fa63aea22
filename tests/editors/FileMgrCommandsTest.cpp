// The file commands on the current test as the operator gives them: the questions they ask, the
// files they leave, the test they leave in hand, and what the start-up makes of the files of
// the last run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editors/files/FileMgr.h"
#include "editors/files/FileSltnDlg.h"
#include "editors/files/FileSltnIds.h"
#include "foundation/DataGlobal.h"
#include "foundation/DateTimeText.h"
#include "foundation/EventLog.h"
#include "foundation/NoValue.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/ListView.h"
#include "resources/Strings.h"
#include "shell/popups/KeyboardDlg.h"
#include "shell/popups/KeyboardIds.h"
#include "testkit/FullTest.h"
#include "testkit/LiveTestRig.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/StoreTable.h"
#include "tests/editors/FileMgrTestSupport.h"
#include "tests/shell/BroadcastRecorder.h"
#include "tests/shell/ShellUiTest.h"

namespace editors_test {
namespace {

using Names = std::set<std::wstring>;
using Target = CFileMgr::Target;
using Operation = std::function<bool(CFileMgr&)>;

constexpr int kKeyboard = CKeyboardDlg::kDialogId;
constexpr int kList = CFileSltnDlg::kDialogId;

constexpr std::wstring_view kProgram = L"\\Program";
// The automatic save of the measurements in hand. Measure() writes it through SaveTestRec(), and
// it goes once its data are in a file of their own.
constexpr std::wstring_view kTestRec = L"\\Program\\Test.rec";
// A curve file that belongs to the automatic save: it is expected to be deleted, kept or set aside
// together with Test.rec.
constexpr std::wstring_view kTestRecCurve = L"\\Program\\Test_0.mat";
constexpr std::wstring_view kTemplate = L"\\Program\\Template.dat";
constexpr std::wstring_view kTests = L"\\SDCard\\Test";
constexpr std::wstring_view kHistory = L"\\SDCard\\History";

// The start of the name of a history copy made now.
constexpr std::wstring_view kNowCopy = L"_20240315-123456\u00A7";

// The whole text of the box, compared exactly, so a changed line break in the texts fails the
// tests as well.
constexpr std::wstring_view kUnsavedQuestion = L"Measured data not saved !\r\n\r\nSave ?";

// The application id of the turns ratio.
constexpr int kTurnsRatioApp = 5;

constexpr std::wstring_view kLegacyTemplate = L"\\Program\\Template.xml";
constexpr std::wstring_view kBackup = L"\\SDCard\\Test\\Backup";

// A test of an older instrument as it wrote them, with a document type line and results of the
// turns ratio; its settings set the voltage to 30 V.
constexpr std::string_view kLegacyTest = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE Test SYSTEM "test.dtd">
<Test Created="2018-11-16 10:00:00" Saved="2018-11-16 11:30:00">
  <DutGeneral><SerialNumber>4711</SerialNumber></DutGeneral>
  <DutSpecification><Winding><W Index="0" Avail="T" Name="OS"/><W Index="1" Avail="T" Name="US"/>
  </Winding></DutSpecification>
  <QM7405><Setup><Voltage Value="30"/></Setup>
    <Measurement><TurnsRatio><R A00="2018-11-16 11:00:00" A01="OS/US/A-B"/></TurnsRatio>
    </Measurement>
  </QM7405>
</Test>)";

// Joins the two with one backslash and checks neither part: Path(kTests, L"1234.dat") gives
// \SDCard\Test\1234.dat, while a folder that ended in a backslash would get two.
std::wstring Path(std::wstring_view folder, std::wstring_view name) {
    return std::wstring(folder) + L'\\' + std::wstring(name);
}

// What the commands work on, made before the user-interface thread and gone after it: the
// texts, a data root of the test's own, the live test and the file manager.
struct CommandsPlace {
    resources::BuiltInStrings strings;
    TempDataRoot data;
    // The members are built from top to bottom and destroyed in reverse, so the file manager goes
    // before the live test and the data root that it works on.
    store_test::LiveTestRig live;
    CFileMgr mgr;
    // The stored-test list reads its rows through the program's file manager.
    CDataGlobalScope<CFileMgr> mgrScope{theFileMgr, mgr};
};

// The order of the bases matters: CommandsPlace is built before the user-interface fixture and
// destroyed after it, so an operation still waiting when a test ends finds its manager and files
// in place.
class FileMgrCommandsTest : protected CommandsPlace, public shell_test::ShellUiTest {
protected:
    // The clock stands at a fixed time that moves on when a test advances it. File names with a
    // stamp, such as _20240315-123456, can therefore be compared as a whole.
    FileMgrCommandsTest() {
        EXPECT_TRUE(clock.SetLocalTime(
            {.year = 2024, .month = 3, .day = 15, .hour = 12, .minute = 34, .second = 56}));
        ui.Run([this] {
            // The recorder is created before a command runs, because Broadcasts() can report
            // nothing that was sent earlier.
            EXPECT_TRUE(
                recorder.Create(ui.System(), {.rect = {0, 0, 10, 10}, .text = L"recorder"}).ok());
        });
        // The live definition as an operator left it: its identity, a label and settings.
        theDutData->SetSerialNumber(L"1234");
        theDutData->SetWindingName(0, L"Primary");
        // 12.3 V is different from the 67 V of the factory defaults, so a voltage that was kept
        // can be told from one that was reset. The manual temperature of 33.5 below does the same
        // for a setting that New leaves alone.
        theSetupData->SetVoltage(12.3f);
        theSetupData->SetTempManual(33.5f);
    }
    ~FileMgrCommandsTest() override {
        // The window is destroyed in the destructor's body, while the base class with the window
        // system still exists; by the time the members are destroyed it is already gone.
        ui.Run([this] { recorder.Destroy(); });
    }

    // Runs the operation on the user-interface thread; it returns when the operation has ended
    // or waits for the operator.
    void Start(Operation operation) {
        // Cleared first, so that the result of an earlier operation is not taken for the answer of
        // one that still waits.
        m_result.reset();
        // The operation moves into the closure because Start can return before it has ended, for
        // instance while it waits in a message box.
        driver.Do([this, operation = std::move(operation)] { m_result = operation(mgr); });
    }
    // The operation's result; nothing while it waits.
    std::optional<bool> Result() {
        return driver.Read<std::optional<bool>>([this] { return m_result; });
    }
    // An operation that asks nothing.
    bool Run(Operation operation) {
        // An operation that stops to ask leaves no result: the test then fails here and gets false
        // instead of hanging. The check of the box also catches a message left open by an
        // operation that has returned.
        Start(std::move(operation));
        const std::optional<bool> result = Result();
        EXPECT_TRUE(result) << "the operation waits for the operator";
        EXPECT_FALSE(BoxOpen());
        return result.value_or(false);
    }
    // Callers have to spell out T, as in OnUi<int>(...), because it cannot be deduced from a
    // lambda passed as std::function.
    template <class T>
    T OnUi(const std::function<T()>& read) {
        return driver.Read<T>(read);
    }

    bool BoxOpen() { return static_cast<bool>(driver.FindTop(msg_dlg_ids::kDialog)); }
    // The text of the message box on top, which is then answered with the button.
    std::wstring Answer(int button) {
        // FindTop is used instead of Top so that a missing box is reported here and gives an empty
        // text, after which the caller's comparison fails too.
        const ui::WindowId box = driver.FindTop(msg_dlg_ids::kDialog);
        EXPECT_TRUE(box) << "no message box";
        if (!box) {
            return {};
        }
        // The text has to be read before the answer, which closes the box and may bring up the
        // next one.
        std::wstring text = driver.Text(driver.Ctl(box, msg_dlg_ids::kText));
        driver.Answer(button);
        return text;
    }

    bool KeyboardOpen() { return static_cast<bool>(driver.FindTop(kKeyboard)); }
    ui::WindowId Key(int id) { return driver.Ctl(driver.Top(kKeyboard), id); }
    std::wstring Proposed() { return driver.Text(Key(keyboard_ids::kEntry)); }
    // The name typed in place of the proposal, then OK.
    void EnterName(std::wstring_view name) {
        // The proposal is cleared first; otherwise the typed characters would meet the text
        // already in the entry, such as the serial number or the test's present name.
        driver.Click(Key(keyboard_ids::kClear));
        driver.Type(name);
        driver.Click(Key(keyboard_ids::kOk));
    }

    bool ListOpen() { return static_cast<bool>(driver.FindTop(kList)); }
    ui::WindowId ListCtl(int id) { return driver.Ctl(driver.Top(kList), id); }
    // Touches the first row of the stored-test list.
    void TouchFirstRow() {
        const ui::WindowId id = ListCtl(file_sltn_ids::kList);
        // The point, the middle of row 0 in the first column, is worked out on the user-interface
        // thread and touched afterwards from the test. The list must have a row, since the
        // rectangle's value is taken without a check.
        driver.ClickAt(driver.Read<ui::Point>([this, id] {
            const auto& list = *static_cast<const ui::ListView*>(ui.System().Find(id));
            const ui::Rect label = list.LabelRect(0).value();
            return list.ClientToScreen(
                ui::Point{list.ColumnWidth(0) / 2, (label.top + label.bottom) / 2});
        }));
    }

    // The wParams of the broadcasts of that message so far.
    std::vector<uintptr_t> Broadcasts(uint32_t id) {
        // The values are kept in the order sent, so comparing the whole vector checks both the
        // kind of the broadcasts and their number.
        return OnUi<std::vector<uintptr_t>>([this, id] {
            std::vector<uintptr_t> found;
            for (const ui::Message& m : recorder.seen) {
                if (m.id == id) {
                    found.push_back(m.w);
                }
            }
            return found;
        });
    }
    void ForgetBroadcasts() {
        // Called after a preparation that itself opens a test, so that a later comparison sees
        // just the broadcasts of the operation under test.
        driver.Do([this] { recorder.seen.clear(); });
    }

    // A measurement as an application ends one: results in two stores, the automatic save and
    // a tap-changer curve beside it.
    void Measure() {
        // The counts that later checks rely on: two results for application 0 and one for the
        // turns ratio, application 5. SaveTestRec() then writes both into Test.rec.
        driver.Do([this] {
            full_test::Fill(*theMeasDataRes, 2);
            full_test::Fill(*theMeasDataTR, 1);
            EXPECT_TRUE(mgr.SaveTestRec());
        });
        // An empty file is enough, because the tests that use this curve ask whether it is still
        // there and do not read it.
        data.Put(kTestRecCurve);
    }
    // The test in hand named after a stored test of that name, as when it was opened.
    void Named(const std::wstring& name) {
        // Saving alone would not do: opening the file afterwards is what makes the manager take
        // the name as that of a test in the Test folder. Call it before Measure(), because opening
        // a test replaces the results in hand.
        ASSERT_TRUE(Run([name](CFileMgr& m) {
            return m.SaveTestDat(m.GetTestFilePath(name), Target::Live, false, true, false) &&
                   m.OpenStoredTest(name, false);
        }));
        // Opening the test sent a WM_NEW_TEST of its own, which must not be counted with those of
        // the command that follows.
        ForgetBroadcasts();
    }

    int Count(int app) {
        // The row is used without a check for null, so `app` has to be an application of the store
        // table.
        return OnUi<int>([app] { return FindStoreRow(app)->count(LiveTestStores()); });
    }
    // The results of a stored test in one store, read beside the live test.
    int CountIn(const std::wstring& path, int app) {
        // The file is loaded into the side test, so the live results stay as they are. A file that
        // does not load gives -1, which cannot be confused with a test without results. The side
        // test holds this file afterwards, and later checks may read it from there.
        return OnUi<int>([this, &path, app] {
            return mgr.LoadTestDat(path, Target::Side, false, false)
                       ? FindStoreRow(app)->count(TestStoresOf(mgr.GetSideTest()))
                       : -1;
        });
    }
    std::wstring TestName() {
        return OnUi<std::wstring>([this] { return mgr.GetTestName(); });
    }
    bool Unsaved() {
        return OnUi<bool>([] { return theMeasStatus->HasUnsavedData(); });
    }
    std::wstring Serial() {
        return OnUi<std::wstring>([] { return theDutData->GetSerialNumber(); });
    }
    std::string Content(std::wstring_view path) { return plat::test::Content(data.Host(path)); }

    // Empty while an operation waits for the operator; that is how Run() tells a question from an
    // answer.
    std::optional<bool> m_result;            // user-interface thread
    shell_test::BroadcastRecorder recorder;  // user-interface thread
};

// --- New and New based on Actual.

struct NewCase {
    const char* what;
    int command;
    const wchar_t* testName;  // null: an unnamed test
    int answer;               // to "Measured data not saved !"
    const wchar_t* kept;      // where the measurements went
    // The wParam of the single WM_NEW_TEST expected: 6 after New, 2 after New based on Actual.
    uintptr_t broadcast;
    // True: the serial number is emptied and the voltage goes to 67. False: 1234 and 12.3 stay as
    // they were.
    bool factoryDefaults;
};

// GoogleTest finds this function through the namespace of the type and uses it in its messages;
// without it a failed row would be printed as raw bytes.
void PrintTo(const NewCase& c, std::ostream* os) {
    *os << c.what;
}

class NewCommandTest : public FileMgrCommandsTest, public ::testing::WithParamInterface<NewCase> {};

TEST_P(NewCommandTest, MeasuredDataAreKeptAndAFreshTestFollows) {
    const NewCase& c = GetParam();
    // Named before it is measured, since naming opens a stored test and would replace fresh
    // results. A null name leaves the test unnamed.
    if (c.testName != nullptr) {
        Named(c.testName);
    }
    Measure();

    // RunFileCommand hands no result to the test, so the lambda returns true; a result that is
    // there then means that the command has ended and waits for nothing more.
    Start([&c](CFileMgr& m) {
        m.RunFileCommand(c.command);
        return true;
    });
    ASSERT_TRUE(BoxOpen());
    EXPECT_EQ(driver.Text(driver.Top(msg_dlg_ids::kDialog)), L"Warning");
    // One row alone matches, the unnamed New, so the picture is taken once.
    if (c.command == 1 && c.testName == nullptr) {
        Shoot("filemgr-unsaved-question");
    }
    // With the second button the data go to History under a stamped name; with the first a named
    // test is saved to its own file, which is why no keyboard appears in these rows.
    EXPECT_EQ(Answer(c.answer), kUnsavedQuestion);
    ASSERT_TRUE(Result());
    EXPECT_FALSE(BoxOpen());
    EXPECT_FALSE(KeyboardOpen());

    // The measurements are in a file of their own, and the automatic save is gone.
    EXPECT_TRUE(data.Exists(c.kept));
    // Both results of Measure() are in the kept file. It is read into the side test, so the fresh
    // live test examined below is not touched.
    EXPECT_EQ(CountIn(c.kept, 0), 2);
    EXPECT_FALSE(data.Exists(kTestRec));
    EXPECT_FALSE(data.Exists(kTestRecCurve));

    // A fresh test: no results, no name; New from the factory defaults, labels and the kept
    // settings as they were.
    for (const CStoreRow& row : StoreTable()) {
        EXPECT_EQ(Count(row.app), 0) << row.app;
    }
    EXPECT_EQ(TestName(), L"");
    EXPECT_EQ(Serial(), c.factoryDefaults ? L"" : L"1234");
    EXPECT_EQ(OnUi<std::wstring>([] { return theDutData->GetWindingName(0); }), L"Primary");
    EXPECT_EQ(OnUi<float>([] { return theSetupData->GetVoltage(); }),
              c.factoryDefaults ? 67.0f : 12.3f);
    // The manual temperature stays at 33.5 in all the rows, even where the voltage returns to its
    // factory value.
    EXPECT_EQ(OnUi<float>([] { return theSetupData->GetTempManual(); }), 33.5f);
    // A single broadcast: the command must not announce the new test twice.
    EXPECT_EQ(Broadcasts(WM_NEW_TEST), std::vector<uintptr_t>{c.broadcast});
}

// The first argument is empty, so the tests carry no prefix. The last one turns `what` into the
// test's name, which GoogleTest wants unique and made of letters, digits and underscores. In the
// rows, a named test declined at 12:34:56 goes to _20240315-123456§Trafo.dat, and an unnamed one
// has nothing after the section sign.
INSTANTIATE_TEST_SUITE_P(
    , NewCommandTest,
    ::testing::Values(NewCase{"NewDeclinedNamed", 1, L"Trafo", msg_dlg_ids::kButton2,
                              L"\\SDCard\\History\\_20240315-123456\u00A7Trafo.dat", 6, true},
                      NewCase{"NewDeclinedUnnamed", 1, nullptr, msg_dlg_ids::kButton2,
                              L"\\SDCard\\History\\_20240315-123456\u00A7.dat", 6, true},
                      NewCase{"NewSavedNamed", 1, L"Trafo", msg_dlg_ids::kButton1,
                              L"\\SDCard\\Test\\Trafo.dat", 6, true},
                      NewCase{"NewFromActualDeclined", 2, L"Trafo", msg_dlg_ids::kButton2,
                              L"\\SDCard\\History\\_20240315-123456\u00A7Trafo.dat", 2, false}),
    [](const ::testing::TestParamInfo<NewCase>& row) { return std::string(row.param.what); });

TEST_F(FileMgrCommandsTest, WhenTheDataCannotBeKeptTheCommandChangesNothing) {
    struct Case {
        const char* what;
        // Answers the boxes from the unsaved question up to the end of the command.
        std::function<void()> settle;
    };
    const Case cases[] = {
        {"Save, and the name is not given",
         [this] {
             // The first button means Save. The test has no name yet, so the keyboard asks for
             // one, and cancelling it must cancel the whole command.
             EXPECT_EQ(Answer(msg_dlg_ids::kButton1), kUnsavedQuestion);
             ASSERT_TRUE(KeyboardOpen());
             driver.Click(Key(keyboard_ids::kCancel));
         }},
        {"no history copy can be written",
         [this] {
             // A file in the place of the History folder prevents the folder from being made, so
             // the copy cannot be written. It stays there for the rest of the test, which is why
             // this case comes last.
             data.Put(kHistory, "a file where the folder should be");
             EXPECT_EQ(Answer(msg_dlg_ids::kButton2), kUnsavedQuestion);
             EXPECT_TRUE(
                 Answer(msg_dlg_ids::kButton1).starts_with(L"Error in opening file for saving !"));
         }},
    };
    // Measured once, before both loops: two cases with three commands make six rounds on the same
    // data, so a round that lost something would also upset the next.
    Measure();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New, New based on Actual and Load: three commands that would replace the test in hand
        // and therefore ask first.
        for (const int command : {1, 2, 3}) {
            Start([command](CFileMgr& m) {
                m.RunFileCommand(command);
                return true;
            });
            c.settle();
            ASSERT_TRUE(Result());
            EXPECT_FALSE(BoxOpen());
            EXPECT_TRUE(data.Exists(kTestRec));
            EXPECT_TRUE(data.Exists(kTestRecCurve));
            EXPECT_TRUE(Unsaved());
            EXPECT_EQ(Count(0), 2);
            EXPECT_EQ(Serial(), L"1234");
            // No broadcast, so the other windows are not told of a new test that does not exist.
            EXPECT_TRUE(Broadcasts(WM_NEW_TEST).empty());
        }
    }
}

// --- Save and Save as.

struct SaveCase {
    const char* what;
    std::vector<std::wstring_view> present;  // in the Test folder before
    std::optional<int> answer;               // to "File '1234' exists !"; none: not asked
};

// Lets GoogleTest print the row's name in its messages instead of the bytes of the structure.
void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.what;
}

class SaveUnnamedTest : public FileMgrCommandsTest,
                        public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveUnnamedTest, TheSerialNumberIsProposedAndATakenNameAsked) {
    const SaveCase& c = GetParam();
    Measure();
    for (const std::wstring_view name : c.present) {
        // The content is no test. It shows afterwards whether a file was left alone, and a
        // successful load shows that it was replaced.
        data.Put(Path(kTests, name), "older");
    }
    // Moves the clock away from the time of measuring. When the created time equals the saved time
    // below, it must have been set by this save and not kept from before.
    ASSERT_TRUE(clock.AdvanceBy(std::chrono::seconds(100)).ok());

    Start([](CFileMgr& m) { return m.SaveTest(); });
    ASSERT_TRUE(KeyboardOpen());
    EXPECT_EQ(driver.Text(driver.Top(kKeyboard)), L"File Name");
    // The proposal is the serial number from the fixture, so pressing OK at once saves the test as
    // 1234.dat.
    EXPECT_EQ(Proposed(), L"1234");
    if (c.present.empty()) {
        Shoot("filemgr-save-keyboard");
    }
    driver.Click(Key(keyboard_ids::kOk));
    if (c.answer) {
        ASSERT_TRUE(BoxOpen());
        EXPECT_EQ(driver.Text(driver.Top(msg_dlg_ids::kDialog)), L"Confirm");
        if (c.present.size() == 2) {
            Shoot("filemgr-overwrite-question");
        }
        // The question names the test without an extension, so it reads the same whether the .dat,
        // the .xml or both are there.
        EXPECT_EQ(Answer(*c.answer), L"File '1234' exists !\r\n\r\nOverwrite ?");
    }
    ASSERT_TRUE(Result());
    EXPECT_FALSE(BoxOpen());
    // A row without an answer was not asked and counts as saved: value_or supplies the first
    // button, Overwrite. The second button makes this false.
    const bool saved = c.answer.value_or(msg_dlg_ids::kButton1) == msg_dlg_ids::kButton1;
    EXPECT_EQ(*Result(), saved);

    const std::wstring dat = Path(kTests, L"1234.dat");
    const std::wstring xml = Path(kTests, L"1234.xml");
    if (saved) {
        // Two results where the file held "older" before, or did not exist, show that a whole test
        // was written.
        EXPECT_EQ(CountIn(dat, 0), 2);
        EXPECT_FALSE(data.Exists(xml)) << "the legacy twin of the new file";
        EXPECT_EQ(TestName(), L"1234");
        EXPECT_FALSE(Unsaved());
        EXPECT_FALSE(data.Exists(kTestRec));
        EXPECT_FALSE(data.Exists(kTestRecCurve));
        EXPECT_EQ(Broadcasts(WM_TEST_NAME_CHANGED).size(), 1u);
        // An unnamed test is created when it is first saved.
        EXPECT_EQ(OnUi<int64_t>([this] { return mgr.GetTimeCreated(); }),
                  OnUi<int64_t>([this] { return mgr.GetTimeSaved(); }));
    } else {
        // After a refusal both files keep their bytes; the legacy one must not be deleted before
        // the operator has agreed.
        for (const std::wstring_view name : c.present) {
            EXPECT_EQ(Content(Path(kTests, name)), "older");
        }
        EXPECT_EQ(TestName(), L"");
        EXPECT_TRUE(Unsaved());
        EXPECT_TRUE(data.Exists(kTestRec));
        EXPECT_TRUE(Broadcasts(WM_TEST_NAME_CHANGED).empty());
    }
}

// OnlyLegacyXmlThere covers the less obvious case: an older XML file on its own already makes the
// name taken, and saving then removes it.
INSTANTIATE_TEST_SUITE_P(
    , SaveUnnamedTest,
    ::testing::Values(SaveCase{"NameFree", {}, std::nullopt},
                      SaveCase{"TestFileThere", {L"1234.dat"}, msg_dlg_ids::kButton1},
                      SaveCase{"OnlyLegacyXmlThere", {L"1234.xml"}, msg_dlg_ids::kButton1},
                      SaveCase{"BothThereKept", {L"1234.dat", L"1234.xml"}, msg_dlg_ids::kButton2}),
    [](const ::testing::TestParamInfo<SaveCase>& row) { return std::string(row.param.what); });

TEST_F(FileMgrCommandsTest, ANamedTestIsSavedUnderItsNameWithoutAQuestion) {
    Named(L"Trafo");
    // Placed there after the test got its name. The save removes it without asking, because the
    // test already owns this name.
    data.Put(Path(kTests, L"Trafo.xml"));
    Measure();
    // Run() and not Start(): a box or a keyboard at this point would fail the test.
    EXPECT_TRUE(Run([](CFileMgr& m) { return m.SaveTest(); }));
    EXPECT_FALSE(KeyboardOpen());
    EXPECT_EQ(CountIn(Path(kTests, L"Trafo.dat"), 0), 2);
    EXPECT_FALSE(data.Exists(Path(kTests, L"Trafo.xml")));
    EXPECT_FALSE(data.Exists(kTestRec));
    EXPECT_FALSE(Unsaved());
    EXPECT_EQ(TestName(), L"Trafo");
}

TEST_F(FileMgrCommandsTest, SaveAsKeepsTheCreatedTimeAndSaveOfAnUnnamedTestSetsIt) {
    Measure();
    // The reference for the times below, taken at 12:34:56, when the test was measured without a
    // name.
    const int64_t measured = OnUi<int64_t>([this] { return mgr.GetTimeCreated(); });

    ASSERT_TRUE(clock.AdvanceBy(std::chrono::seconds(100)).ok());
    Start([](CFileMgr& m) { return m.SaveTestAs(); });
    ASSERT_TRUE(KeyboardOpen());
    EXPECT_EQ(Proposed(), L"") << "the test's name, which it has not yet";
    EXPECT_EQ(driver.Text(driver.Top(kKeyboard)), L"File Name");
    EnterName(L"Trafo 7");
    ASSERT_EQ(Result(), true);
    EXPECT_EQ(TestName(), L"Trafo 7");
    EXPECT_EQ(OnUi<int64_t>([this] { return mgr.GetTimeCreated(); }), measured);
    // Save as moves the saved time on by the 100 seconds and leaves the created time at
    // `measured`.
    EXPECT_EQ(OnUi<int64_t>([this] { return mgr.GetTimeSaved(); }), measured + 100);
    EXPECT_EQ(CountIn(Path(kTests, L"Trafo 7.dat"), 0), 2);

    // Save as onto the test's own file asks as onto any other.
    Start([](CFileMgr& m) { return m.SaveTestAs(); });
    EXPECT_EQ(Proposed(), L"Trafo 7");
    driver.Click(Key(keyboard_ids::kOk));
    // The second button declines, which the operation reports as false. The name proposed before
    // it was the test's own, given by the first Save as.
    EXPECT_EQ(Answer(msg_dlg_ids::kButton2), L"File 'Trafo 7' exists !\r\n\r\nOverwrite ?");
    EXPECT_EQ(Result(), false);

    // The same test without a name is created anew by Save.
    ASSERT_TRUE(Run([](CFileMgr& m) { return m.NewFromActual(); }));
    // A second step of 100 seconds, so that the created time expected from Save is 200 seconds
    // after measuring, which neither earlier time matches.
    ASSERT_TRUE(clock.AdvanceBy(std::chrono::seconds(100)).ok());
    Start([](CFileMgr& m) { return m.SaveTest(); });
    EnterName(L"Trafo 8");
    ASSERT_EQ(Result(), true);
    // Unlike Save as, Save of an unnamed test sets the created time: measured + 200, the moment of
    // this save.
    EXPECT_EQ(OnUi<int64_t>([this] { return mgr.GetTimeCreated(); }), measured + 200);
}

TEST_F(FileMgrCommandsTest, AFailedSaveKeepsTheNameTheFlagAndTheAutomaticSave) {
    Named(L"Trafo");
    Measure();
    // A folder where the test file should be written.
    const std::wstring target = Path(kTests, L"Trafo.dat");
    // Named() has written this file, so it must be deleted before a folder can take its path.
    ASSERT_TRUE(plat::DeleteFile(data.Host(target)).ok());
    data.MakeFolder(target);

    Start([](CFileMgr& m) { return m.SaveTest(); });
    // The beginning of the message is compared and no more, because the test does not fix at which
    // step the save meets the folder.
    EXPECT_TRUE(Answer(msg_dlg_ids::kButton1).starts_with(L"Error in "));
    EXPECT_EQ(Result(), false);
    EXPECT_EQ(TestName(), L"Trafo");
    // Still marked as unsaved, with the automatic save and its curve in place: after a failed save
    // these are what holds the measurements.
    EXPECT_TRUE(Unsaved());
    EXPECT_TRUE(data.Exists(kTestRec));
    EXPECT_TRUE(data.Exists(kTestRecCurve));
    EXPECT_TRUE(Broadcasts(WM_TEST_NAME_CHANGED).empty());
}

// --- Opening a stored test.

TEST_F(FileMgrCommandsTest, AHistoryCopyOpensUnderItsTestNameAndAsksBeforeReplacingTheTestFile) {
    // The form of a history copy's name: a stamp, the section sign and the test's name. Opening it
    // as history drops everything up to the sign and leaves "Trafo 1".
    const std::wstring copyName = L"_20240102-030405\u00A7Trafo 1";
    ASSERT_TRUE(Run([&copyName](CFileMgr& m) {
        full_test::Fill(*theMeasDataRes, 2);
        const bool saved =
            m.SaveTestDat(m.GetHistoryFilePath(copyName), Target::Live, false, true, false);
        // The live results are emptied after saving, so the two results counted below must come
        // from the opened copy.
        m.ResetResults(Target::Live);
        return saved;
    }));
    // The test name of the copy is already taken in the Test folder by a file with other content,
    // which must not be lost without a question.
    data.Put(Path(kTests, L"Trafo 1.dat"), "another test");

    EXPECT_TRUE(Run([&copyName](CFileMgr& m) { return m.OpenStoredTest(copyName, true); }));
    EXPECT_EQ(TestName(), L"Trafo 1");
    EXPECT_EQ(Count(0), 2);
    // The value 4 goes with a test opened from History; the last line of this test expects 3 for
    // the same test opened from the Test folder.
    EXPECT_EQ(Broadcasts(WM_NEW_TEST), std::vector<uintptr_t>{4});

    // The copy's name is the name of another file: Save asks before it replaces that.
    Start([](CFileMgr& m) { return m.SaveTest(); });
    // The copy brought a name along, so Save does not ask for one. It goes straight to the
    // overwrite question.
    EXPECT_FALSE(KeyboardOpen());
    EXPECT_EQ(Answer(msg_dlg_ids::kButton2), L"File 'Trafo 1' exists !\r\n\r\nOverwrite ?");
    EXPECT_EQ(Result(), false);
    EXPECT_EQ(Content(Path(kTests, L"Trafo 1.dat")), "another test");

    Start([](CFileMgr& m) { return m.SaveTest(); });
    EXPECT_EQ(Answer(msg_dlg_ids::kButton1), L"File 'Trafo 1' exists !\r\n\r\nOverwrite ?");
    EXPECT_EQ(Result(), true);
    EXPECT_EQ(CountIn(Path(kTests, L"Trafo 1.dat"), 0), 2);
    EXPECT_FALSE(Unsaved());

    // Saved, it is a test of the Test folder like any other.
    EXPECT_TRUE(Run([](CFileMgr& m) { return m.SaveTest(); }));
    // Leaves out the broadcast of the history copy, so that the comparison below sees just the
    // second opening.
    ForgetBroadcasts();
    EXPECT_TRUE(Run([](CFileMgr& m) { return m.OpenStoredTest(L"Trafo 1", false); }));
    EXPECT_EQ(TestName(), L"Trafo 1");
    EXPECT_EQ(Broadcasts(WM_NEW_TEST), std::vector<uintptr_t>{3});
}

TEST_F(FileMgrCommandsTest, AFailedOpenLeavesTheTestInHandAsItWas) {
    struct Case {
        const char* what;
        const wchar_t* name;
        std::wstring_view message;
        std::wstring_view logged;  // the end of the event log's line
    };
    // The two log lines name the file in different ways. For the damaged one it is the
    // instrument's path; for the missing one it is the end of the host path, where \SDCard stands
    // as /card, followed by the system's error text.
    const Case cases[] = {
        {"damaged", L"Broken", L"Error in loading file !\r\n",
         L"file: load '\\SDCard\\Test\\Broken.dat': no whole test in it\n"},
        {"missing", L"Gone", L"Error in opening file for loading !\r\n",
         L"/card/Test/Gone.dat': No such file or directory\n"},
    };
    Named(L"Trafo");
    // OpenStoredTest is called directly and not through the menu, so these unsaved results bring
    // up no question; the one box to answer is the error.
    Measure();
    data.Put(Path(kTests, L"Broken.dat"), "not a test");
    CEventLog log;
    // Sends file failures to `log` while it exists. Declared after the log, it ends before the log
    // is destroyed.
    const CFileFailureLog fileFailures(log);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start([&c](CFileMgr& m) { return m.OpenStoredTest(c.name, false); });
        EXPECT_TRUE(Answer(msg_dlg_ids::kButton1).starts_with(c.message));
        std::wstring lines;
        log.TakeText(lines);
        EXPECT_TRUE(lines.ends_with(c.logged)) << plat::EncodeUtf8(lines);
        EXPECT_EQ(Result(), false);
        EXPECT_EQ(TestName(), L"Trafo");
        // The two results and the serial number are unchanged: a load that fails must not have
        // written into the live test on the way.
        EXPECT_EQ(Count(0), 2);
        EXPECT_EQ(Serial(), L"1234");
        EXPECT_TRUE(Broadcasts(WM_NEW_TEST).empty());
    }
}

TEST_F(FileMgrCommandsTest, LoadOpensTheTestChosenInTheListOfEitherFolder) {
    // One test goes into each folder, so the first row of either list is the wanted one.
    ASSERT_TRUE(Run([](CFileMgr& m) {
        full_test::Fill(*theMeasDataRes, 2);
        const bool saved =
            m.SaveTestDat(m.GetHistoryFilePath(L"_20240102-030405\u00A7Trafo 1"), Target::Live,
                          false, true, false) &&
            m.SaveTestDat(m.GetTestFilePath(L"Other"), Target::Live, false, true, false);
        // Emptied, so that the two results found after each load come from the chosen file.
        m.ResetResults(Target::Live);
        return saved;
    }));
    struct Case {
        const char* what;
        bool history;
        const wchar_t* name;
        uintptr_t broadcast;
    };
    const Case cases[] = {
        {"a history copy", true, L"Trafo 1", 4},
        {"a test file", false, L"Other", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetBroadcasts();
        Start([](CFileMgr& m) {
            // Command 3 is Load. It asks nothing first, since no unsaved measurements are in hand,
            // and opens the list directly.
            m.RunFileCommand(3);
            return true;
        });
        ASSERT_TRUE(ListOpen());
        // The list opens on the Test folder, so the folder button is pressed for the history copy
        // alone. The second round also shows that the choice of History does not carry over to the
        // next list.
        if (c.history) {
            driver.Click(ListCtl(file_sltn_ids::kHistoryFolder));
            Shoot("filemgr-load-list");
        }
        TouchFirstRow();
        driver.Click(ListCtl(file_sltn_ids::kOk));
        ASSERT_TRUE(Result());
        EXPECT_FALSE(ListOpen());
        EXPECT_EQ(TestName(), c.name);
        EXPECT_EQ(Count(0), 2);
        EXPECT_EQ(Broadcasts(WM_NEW_TEST), std::vector<uintptr_t>{c.broadcast});
    }

    // Cancel leaves the test as it was.
    ForgetBroadcasts();
    // OpenTest() is called directly this time because it reports its result: false after Cancel.
    Start([](CFileMgr& m) { return m.OpenTest(); });
    ASSERT_TRUE(ListOpen());
    driver.Click(ListCtl(file_sltn_ids::kCancel));
    EXPECT_EQ(Result(), false);
    // "Other" is the test opened in the last round; the cancelled list has not changed it.
    EXPECT_EQ(TestName(), L"Other");
    EXPECT_TRUE(Broadcasts(WM_NEW_TEST).empty());
}

TEST_F(FileMgrCommandsTest, DeleteListsTheTestFolderForDeletion) {
    Named(L"Trafo");
    Start([](CFileMgr& m) {
        // Command 6 is Delete. It uses the same list dialog as Load, with another text on its OK
        // button and the History folder disabled.
        m.RunFileCommand(6);
        return true;
    });
    ASSERT_TRUE(ListOpen());
    EXPECT_EQ(driver.Text(ListCtl(file_sltn_ids::kOk)), L"Delete");
    EXPECT_FALSE(driver.Enabled(ListCtl(file_sltn_ids::kHistoryFolder)));
    driver.Click(ListCtl(file_sltn_ids::kCancel));
    ASSERT_TRUE(Result());
    // Cancel deletes nothing. The file is the one that Named() wrote at the start.
    EXPECT_TRUE(data.Exists(Path(kTests, L"Trafo.dat")));
}

// --- The commands of the file menu.

TEST_F(FileMgrCommandsTest, OnlyCommandsOneToEightRunAndNoneWhileAFileOperationRuns) {
    struct Case {
        const char* what;
        int command;
        bool busy;
    };
    // 0 and 9 are the neighbours of the valid range 1 to 8, and -1 lies below it. The two busy
    // cases use commands that are valid, so nothing but the busy state can hold them back.
    const Case cases[] = {
        {"0", 0, false},
        {"9", 9, false},
        {"-1", -1, false},
        {"New while busy", 1, true},
        {"Save while busy", 4, true},
    };
    Measure();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Run() requires the command to return without a question, which is how a refused command
        // shows: unsaved measurements are in hand, and New would ask about them.
        EXPECT_TRUE(Run([&c](CFileMgr& m) {
            if (c.busy) {
                // The manager is busy until this block ends, so the scope covers the command and
                // leaves nothing behind for the next case.
                const CFileMgr::BusyScope busy(m);
                m.RunFileCommand(c.command);
            } else {
                m.RunFileCommand(c.command);
            }
            return true;
        }));
        EXPECT_FALSE(KeyboardOpen());
        EXPECT_TRUE(data.Exists(kTestRec));
        EXPECT_EQ(Count(0), 2);
        EXPECT_TRUE(Broadcasts(WM_NEW_TEST).empty());
    }
    // The same New, not busy, asks.
    Start([](CFileMgr& m) {
        m.RunFileCommand(1);
        return true;
    });
    EXPECT_EQ(Answer(msg_dlg_ids::kButton2), kUnsavedQuestion);
    // The command runs to its end after the declined save. The earlier cases therefore left the
    // manager neither busy nor blocked.
    EXPECT_EQ(Broadcasts(WM_NEW_TEST), std::vector<uintptr_t>{6});
}

TEST_F(FileMgrCommandsTest, ATemplateSaveAskedForDuringAFileOperationFollowsIt) {
    bool writtenAtOnce = true;
    EXPECT_TRUE(Run([this, &writtenAtOnce](CFileMgr& m) {
        {
            // The braces around the scope matter: SaveTemplate() reports true while the manager is
            // busy but writes no file yet, and the end of the scope makes up for it.
            const CFileMgr::BusyScope busy(m);
            theDutData->SetWindingName(0, L"Changed");
            EXPECT_TRUE(m.SaveTemplate());
            // Looked up while the scope still exists; the return below looks again after it has
            // ended. Expected are false here and true there.
            writtenAtOnce = data.Exists(kTemplate);
        }
        return data.Exists(kTemplate);
    }));
    EXPECT_FALSE(writtenAtOnce);
    // Both flags are back at 0: the save made afterwards counts the definition and the settings as
    // stored, like an immediate one.
    EXPECT_EQ(OnUi<int>([] { return theDutData->m_bModified; }), 0);
    EXPECT_EQ(OnUi<int>([] { return theSetupData->GetModified(); }), 0);
}

// --- Start-up.

TEST_F(FileMgrCommandsTest, WithoutATemplateTheStartUpWritesOneWithoutAWord) {
    // Run() fails if a box appears, so a first start without a template must pass without a
    // question or a warning.
    EXPECT_TRUE(Run([](CFileMgr& m) { return m.LoadTemplate(); }));
    EXPECT_TRUE(data.Exists(kTemplate));
    EXPECT_EQ(TestName(), L"");
    // The value 1 announces a loaded template, as in the other tests of the start-up.
    EXPECT_EQ(Broadcasts(WM_NEW_TEST), std::vector<uintptr_t>{1});
}

TEST_F(FileMgrCommandsTest, ALegacyTemplateIsReadOnceAsATemplateAndKeptAsTemplateDat) {
    data.Put(kLegacyTemplate, kLegacyTest);
    Start([](CFileMgr& m) {
        // Results are put into the live test first, to show that reading a template leaves them
        // alone.
        full_test::Fill(*theMeasDataRes, 2);
        return m.LoadTemplate();
    });
    // The test names no connections: the defaults take their places, and the operator is told.
    EXPECT_EQ(Answer(msg_dlg_ids::kButton1)
                  .rfind(L"Values out of range replaced by their defaults !"
                         L"\r\n\r\nwinding 0 connection 65535\r\n",
                         0),
              0u);
    ASSERT_EQ(Result(), true);
    // The XML file is gone once it has been taken over, so the next start cannot read it a second
    // time.
    EXPECT_FALSE(data.Exists(kLegacyTemplate));
    // The file has serial number 4711 and the live test had 1234; neither may remain after a
    // template is loaded.
    EXPECT_EQ(Serial(), L"") << "a template has no identity";
    EXPECT_EQ(OnUi<std::wstring>([] { return theDutData->GetWindingName(1); }), L"US");
    EXPECT_EQ(OnUi<float>([] { return theSetupData->GetVoltage(); }), 30.0f);
    EXPECT_EQ(Count(0), 2) << "a template holds no results";
    EXPECT_EQ(TestName(), L"");
    EXPECT_EQ(Broadcasts(WM_NEW_TEST), std::vector<uintptr_t>{1});

    // The next start reads Template.dat alone.
    ASSERT_TRUE(Run([](CFileMgr& m) {
        // Changed in memory after the first load, so that the 30 V read next can have come from
        // Template.dat alone.
        theSetupData->SetVoltage(1.0f);
        return m.LoadTemplate();
    }));
    EXPECT_EQ(OnUi<float>([] { return theSetupData->GetVoltage(); }), 30.0f);
}

// An older template's values that the instrument cannot hold or drive take their defaults, and
// the message and the event log name each with the file; the values beside them are read as
// they are.
TEST_F(FileMgrCommandsTest, ALegacyTemplateValueOutsideItsLimitsTakesItsDefault) {
    // Fresh objects supply the defaults, so the expected values follow the program's own and are
    // not written out here.
    const CSetupData setup;
    const CDutData dut;
    // What the template below gives when nothing in it is out of range: currents 0 and 1,
    // voltage, frequency, connection and wire material of winding 0, connection of winding 1.
    const std::vector<float> fine = {
        setup.GetCurrent(0), setup.GetCurrent(1), 30.0f, setup.GetFrequency(), 2.0f, 1.0f, 3.0f};
    struct Case {
        const char* name;
        const char* connection;  // of winding 0
        const char* wire;        // of winding 0
        const char* voltage;
        const char* setup;  // more settings
        std::wstring logged;
        size_t value;   // in `fine`
        float instead;  // the default it takes
    };
    // Each row puts a single value out of range. 1e40 is more than a float can hold, about 3.4e38,
    // so it arrives as infinity and is logged as "inf". The plain numbers 0, 999, 1000, 99 and 7
    // are readable but not allowed for their setting.
    const Case cases[] = {
        {"an endless voltage", "2", "1", "1e40", "", L"voltage inf V", 2, setup.GetVoltage()},
        {"no voltage", "2", "1", "0", "", L"voltage 0 V", 2, setup.GetVoltage()},
        {"a negative endless current", "2", "1", "30",
         R"(<Current><C Index="0" Value="-1e40"/></Current>)", L"current 0 -inf A", 0,
         setup.GetCurrent(0)},
        {"a current the source cannot drive", "2", "1", "30",
         R"(<Current><C Index="1" Value="999"/></Current>)", L"current 1 999 A", 1,
         setup.GetCurrent(1)},
        {"a frequency out of range", "2", "1", "30", R"(<Frequency Value="1000"/>)",
         L"frequency 1000 Hz", 3, setup.GetFrequency()},
        {"a connection beyond the table", "99", "1", "30", "", L"winding 0 connection 99", 4,
         static_cast<float>(dut.m_nConnection[0])},
        {"a wire material beyond the table", "2", "7", "30", "", L"winding 0 wire material 7", 5,
         static_cast<float>(dut.m_wWireMaterial[0])},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new log for each case, so that the count of lines at the end belongs to this case.
        CEventLog log;
        const CFileFailureLog fileFailures(log);
        // The file is built around the row: winding 0 takes its connection and wire material, and
        // winding 1 always has connection 3, as `fine` expects. Extra settings follow the voltage.
        data.Put(kLegacyTemplate,
                 std::string(R"(<Test><DutSpecification><Winding><W Index="0" Avail="T">)") +
                     R"(<Connection Index=")" + c.connection + R"("/><WireMaterial Index=")" +
                     c.wire +
                     R"("/></W><W Index="1" Avail="T"><Connection Index="3"/>)"
                     R"(<WireMaterial Index="0"/><VectorGroup Value="5"/></W></Winding>)"
                     R"(</DutSpecification><QM7405><Setup><Voltage Value=")" +
                     c.voltage + R"("/>)" + c.setup + "</Setup></QM7405></Test>");
        Start([](CFileMgr& m) { return m.LoadTemplate(); });
        // The whole text is compared, so a second value named in the box would fail the case as
        // well.
        EXPECT_EQ(Answer(msg_dlg_ids::kButton1),
                  L"Values out of range replaced by their defaults !\r\n\r\n" + c.logged +
                      L"\r\n\r\nFile :\r\n\\Program\\Template.xml");
        EXPECT_EQ(Result(), true);
        std::vector<float> expected = fine;
        // One entry changes. For the connection 99, entry 4 goes from 2 to the default connection,
        // and the other six must still be the values from the file.
        expected[c.value] = c.instead;
        // Read in the same order as `fine`; the integers become floats so that one vector can hold
        // them all.
        EXPECT_EQ(OnUi<std::vector<float>>([] {
                      const CSetupData& s = *theSetupData;
                      const CDutData& d = *theDutData;
                      return std::vector<float>{s.GetCurrent(0),
                                                s.GetCurrent(1),
                                                s.GetVoltage(),
                                                s.GetFrequency(),
                                                static_cast<float>(d.m_nConnection[0]),
                                                static_cast<float>(d.m_wWireMaterial[0]),
                                                static_cast<float>(d.m_nConnection[1])};
                  }),
                  expected);
        std::wstring lines;
        log.TakeText(lines);
        EXPECT_NE(lines.find(L"file: import '\\Program\\Template.xml': " + c.logged +
                             L" replaced by the default\n"),
                  std::wstring::npos)
            << plat::EncodeUtf8(lines);
        // Exactly one line: the replacement is logged once, and nothing else about this file is.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), L'\n'), 1) << plat::EncodeUtf8(lines);
        // The load has turned the XML file into Template.dat. It is removed so that the next round
        // again starts from an XML file alone.
        std::filesystem::remove(data.Host(kTemplate));
    }
}

// An older XML test whose measured values are no finite number is converted with those values
// missing, and the event log names each with the file.
TEST_F(FileMgrCommandsTest, AConvertedTestNamesTheMeasuredValuesItCouldNotTake) {
    // A07 with -1e999 is beyond the range of a float, while A05 beside it is an ordinary 5. The
    // file shows that one bad value does not spoil its record.
    data.Put(Path(kTests, L"Old.xml"),
             R"(<Test><QM7405><Measurement><Resistance>)"
             R"(<R A00="2018-11-16 10:12:44" A05="5" A07="-1e999"/></Resistance>)"
             R"(</Measurement></QM7405></Test>)");
    CEventLog log;
    const CFileFailureLog fileFailures(log);
    // Run() allows no box: a missing measured value is logged, while a replaced setting in the
    // tests around this one is also shown to the operator.
    ASSERT_TRUE(Run([](CFileMgr& m) {
        m.ConvertXmlFolder(L"\\SDCard\\Test");
        return m.LoadTestDat(L"\\SDCard\\Test\\Old.dat", Target::Live, false, false);
    }));
    // The value is marked as missing. It becomes neither minus infinity nor 0, which could pass
    // for a measurement.
    EXPECT_EQ(OnUi<float>([] { return theMeasDataRes->GetRecord(0).m_fResistance; }),
              NO_VALUE_FLOAT);
    EXPECT_EQ(OnUi<float>([] { return theMeasDataRes->GetRecord(0).m_fCurrent; }), 5.0f);
    std::wstring lines;
    log.TakeText(lines);
    // The log gives the element, the attribute and the text as written in the file, so the value
    // can be found there.
    EXPECT_NE(lines.find(L"file: import '\\SDCard\\Test\\Old.xml': R A07 '-1e999' replaced by "
                         L"the default\n"),
              std::wstring::npos)
        << plat::EncodeUtf8(lines);
}

// A test file's settings that no file may hold take their defaults when it is loaded, and the
// event log names each with the file, as for an older XML file; the settings beside them are
// read as they are. The operator is shown which they were, for a test file opened and for the
// template read at every start alike: the next run would measure with a default nobody chose.
TEST_F(FileMgrCommandsTest, ASettingOutsideItsFileRangeTakesItsDefaultOnLoad) {
    // Supplies the expected defaults, untouched by the values that the loop puts into the live
    // settings.
    const CSetupData defaults;
    struct Case {
        const char* name;
        std::wstring path;
        bool templateMode;
        Operation load;
    };
    const Case cases[] = {
        {"a test file", Path(kProgram, L"Ranges.dat"), false,
         [](CFileMgr& m) {
             return m.LoadTestDat(Path(kProgram, L"Ranges.dat"), Target::Live, false, false);
         }},
        {"the template", std::wstring(kTemplate), true,
         [](CFileMgr& m) { return m.LoadTemplate(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Five settings are out of range, and the sixth, a delta T of 0.5, is allowed. The setters
        // take them as they are, and the save below stores them; the check comes when the file is
        // loaded.
        OnUi<bool>([] {
            CSetupData& s = *theSetupData;
            s.SetHeatRunPoints(1000);
            s.SetTempRef(300.0f);
            s.SetCurrent(0, std::numeric_limits<float>::quiet_NaN());
            s.SetCurrent(2, 1000.0f);
            s.SetVoltage(1e6f);
            s.SetDeltaT(0.5f);
            return true;
        });
        // Saving must succeed without a message, or there would be no file with these values to
        // load.
        ASSERT_TRUE(Run([&c](CFileMgr& m) {
            return m.SaveTestDat(c.path, Target::Live, c.templateMode, true, false);
        }));
        OnUi<bool>([] {
            // Changed after the save, so that the 0.5 expected at the end can have come from the
            // file alone.
            theSetupData->SetDeltaT(2.0f);
            return true;
        });
        // A log for each round, so that the second round cannot pass on lines written by the
        // first.
        CEventLog log;
        const CFileFailureLog fileFailures(log);
        Start(c.load);
        // One box lists all five values, in an order of its own that differs from the order in
        // which they were set above, and closes with the path of the file.
        EXPECT_EQ(Answer(msg_dlg_ids::kButton1),
                  L"Values out of range replaced by their defaults !\r\n\r\n"
                  L"current 0 nan A\r\ncurrent 2 1000 A\r\nvoltage 1e+06 V\r\n"
                  L"reference temperature 300 \u00B0C\r\nheat run points 1000\r\n\r\n"
                  L"File :\r\n" +
                      c.path);
        EXPECT_EQ(Result(), true);
        EXPECT_FALSE(BoxOpen());
        // The first five must equal the defaults; the last must be the stored 0.5 and not the 2.0
        // set after saving.
        EXPECT_EQ(OnUi<std::vector<float>>([] {
                      const CSetupData& s = *theSetupData;
                      return std::vector<float>{static_cast<float>(s.GetHeatRunPoints()),
                                                s.GetTempRef(),
                                                s.GetCurrent(0),
                                                s.GetCurrent(2),
                                                s.GetVoltage(),
                                                s.GetDeltaT()};
                  }),
                  (std::vector<float>{static_cast<float>(defaults.GetHeatRunPoints()),
                                      defaults.GetTempRef(), defaults.GetCurrent(0),
                                      defaults.GetCurrent(2), defaults.GetVoltage(), 0.5f}));
        std::wstring lines;
        log.TakeText(lines);
        // The box gathers the five values, but the log has a separate line for each, complete with
        // the file's path.
        for (const std::wstring_view value :
             {L"current 0 nan A", L"current 2 1000 A", L"voltage 1e+06 V",
              L"reference temperature 300 \u00B0C", L"heat run points 1000"}) {
            EXPECT_NE(lines.find(L"file: load '" + c.path + L"': " + std::wstring(value) +
                                 L" replaced by the default\n"),
                      std::wstring::npos)
                << plat::EncodeUtf8(lines);
        }
    }
}

TEST_F(FileMgrCommandsTest, ADamagedLegacyTemplateIsKeptAsideAndTheFactoryDefaultsTakeItsPlace) {
    // Neither element is closed, so the file cannot be read as XML.
    data.Put(kLegacyTemplate, "<Test><DutGeneral>");
    Start([](CFileMgr& m) { return m.LoadTemplate(); });
    // Three boxes follow one another: the error, the name under which the file was kept, and the
    // recovery. Each answer brings up the next, so their order is checked too.
    EXPECT_EQ(Answer(msg_dlg_ids::kButton1),
              L"Error in loading file !\r\n\r\nFile :\r\n\\Program\\Template.xml");
    EXPECT_EQ(Answer(msg_dlg_ids::kButton1),
              L"The file has been kept as :\r\n\\Program\\Damaged_20240315-123456_Template.xml");
    EXPECT_EQ(Answer(msg_dlg_ids::kButton1), L"Recovered to factory default settings !");
    EXPECT_EQ(Result(), true);
    EXPECT_FALSE(data.Exists(kLegacyTemplate));
    // The factory defaults are written at once as a new Template.dat, so the next start finds a
    // readable template.
    EXPECT_TRUE(data.Exists(kTemplate));
    EXPECT_NE(OnUi<float>([] { return theSetupData->GetVoltage(); }), 12.3f);
}

TEST_F(FileMgrCommandsTest, ADamagedTemplateIsKeptAsideAndTheFactoryDefaultsTakeItsPlace) {
    data.Put(kTemplate, "damaged");
    Start([](CFileMgr& m) { return m.LoadTemplate(); });
    EXPECT_EQ(Answer(msg_dlg_ids::kButton1),
              L"Error in loading file !\r\n\r\nFile :\r\n\\Program\\Template.dat");
    ASSERT_TRUE(BoxOpen());
    Shoot("filemgr-kept-aside");
    EXPECT_EQ(Answer(msg_dlg_ids::kButton1),
              L"The file has been kept as :\r\n\\Program\\Damaged_20240315-123456_Template.dat");
    EXPECT_EQ(Answer(msg_dlg_ids::kButton1), L"Recovered to factory default settings !");
    EXPECT_EQ(Result(), true);

    // The file set aside keeps its bytes, so the operator loses nothing by the recovery.
    EXPECT_EQ(Content(L"\\Program\\Damaged_20240315-123456_Template.dat"), "damaged");
    // Read into the side test, so the live values checked next are still those that the recovery
    // left.
    EXPECT_TRUE(Run([](CFileMgr& m) {
        return m.LoadTestDat(m.GetTemplatePath(), Target::Side, false, false);
    })) << "a template again";
    // The labels go back to the factory's too.
    EXPECT_NE(OnUi<std::wstring>([] { return theDutData->GetWindingName(0); }), L"Primary");
    // Unlike New, which keeps the labels and the manual temperature, the recovery resets both.
    EXPECT_NE(OnUi<float>([] { return theSetupData->GetTempManual(); }), 33.5f);
    EXPECT_EQ(Broadcasts(WM_NEW_TEST), std::vector<uintptr_t>{1});
}

TEST_F(FileMgrCommandsTest, TheMeasurementsOfTheLastRunGoToHistoryAndTheTemplateIsLoaded) {
    // The last run: a template, then a named test measured and not saved.
    ASSERT_TRUE(Run([](CFileMgr& m) { return m.SaveTemplate(); }));
    // Naming comes before measuring, because opening the stored test would replace the results.
    // Measure() then writes the automatic save with the name Trafo.
    Named(L"Trafo");
    Measure();

    // The next run, later.
    ASSERT_TRUE(clock.AdvanceBy(std::chrono::hours(1)).ok());
    // Another manager plays the next start of the program: it has no test name and knows of the
    // last run just what is in the files.
    CFileMgr next;
    // The template is loaded first and the automatic save dealt with second; the second step is
    // skipped if the first one fails.
    EXPECT_TRUE(Run([&next](CFileMgr&) { return next.LoadTemplate() && next.RestoreTestRec(); }));
    // The stamp is the time of the copy and not of the measurement: 12:34:56 plus one hour gives
    // 133456.
    const std::wstring copyName = L"_20240315-133456\u00A7Trafo.dat";
    EXPECT_EQ(data.Files(kHistory), Names{copyName});
    // Two and one are the counts from Measure(), so both stores reached the copy.
    EXPECT_EQ(CountIn(Path(kHistory, copyName), 0), 2);
    EXPECT_EQ(CountIn(Path(kHistory, copyName), 5), 1);
    EXPECT_FALSE(data.Exists(kTestRec));
    EXPECT_FALSE(data.Exists(kTestRecCurve));
    // The live test is the template's: no identity and no name.
    EXPECT_EQ(OnUi<std::wstring>([&next] { return next.GetTestName(); }), L"");
    EXPECT_EQ(Serial(), L"");
    // One broadcast, for the template. Moving the old measurements to History is not announced as
    // a new test.
    EXPECT_EQ(Broadcasts(WM_NEW_TEST), std::vector<uintptr_t>{1});
}

TEST_F(FileMgrCommandsTest, ANameInTheAutomaticSaveThatIsNoFileNameCountsAsEmpty) {
    Measure();
    // The unnamed test's empty name (U+E000) replaced by one that would leave the folder.
    std::string bytes = Content(kTestRec);
    // The length 2 is needed because the first byte is zero, which would otherwise end the string.
    // The bytes 00 E0 are U+E000 in UTF-16 with the low byte first, and the file begins with them
    // when the test has no name.
    ASSERT_EQ(bytes.substr(0, 2), std::string("\x00\xE0", 2));
    std::string name;
    // Every character here is ASCII, so a zero byte after it makes one UTF-16 unit in the same
    // byte order.
    for (const char c : std::string("..\\..\\Trafo")) {
        name += c;
        name += '\0';
    }
    // The new name is put in front of the old bytes, whose U+E000 now follows it as it followed
    // the empty name. The rest of the file is unchanged and still readable.
    data.Put(kTestRec, name + bytes);

    EXPECT_TRUE(Run([](CFileMgr& m) { return m.RestoreTestRec(); }));
    // The copy is named like that of an unnamed test, with nothing after the section sign, and it
    // lies in the History folder itself.
    EXPECT_EQ(data.Files(kHistory), Names{std::wstring(kNowCopy) + L".dat"});
}

TEST_F(FileMgrCommandsTest, AnUnreadableAutomaticSaveIsKeptAsideWithItsCurves) {
    // Written once, before the loop, so a single round can take it along.
    data.Put(L"\\Program\\Test_1.mat", "curve 1");
    for (const std::wstring_view aside :
         {L"Damaged_20240315-123456_", L"Damaged_20240315-123456-2_"}) {
        SCOPED_TRACE(aside == L"Damaged_20240315-123456_" ? "first" : "second in the second");
        // The clock does not move between the rounds. The second round therefore finds the stamp
        // 20240315-123456 taken and has to add "-2" instead of replacing the first file.
        data.Put(kTestRec, "not a test");
        data.Put(kTestRecCurve, "curve 0");
        Start([](CFileMgr& m) { return m.RestoreTestRec(); });
        EXPECT_EQ(Answer(msg_dlg_ids::kButton1),
                  L"Error in loading file !\r\n\r\nFile :\r\n\\Program\\Test.rec");
        EXPECT_EQ(Answer(msg_dlg_ids::kButton1), L"The file has been kept as :\r\n\\Program\\" +
                                                     std::wstring(aside) + L"Test.rec");
        EXPECT_EQ(Result(), false);
        EXPECT_EQ(Content(Path(kProgram, std::wstring(aside) + L"Test.rec")), "not a test");
        // The curve gets the same new beginning as its Test.rec, number included, so the two can
        // still be matched.
        EXPECT_EQ(Content(Path(kProgram, std::wstring(aside) + L"Test_0.mat")), "curve 0");
        EXPECT_FALSE(data.Exists(kTestRec));
        EXPECT_FALSE(data.Exists(kTestRecCurve));
        // A file that cannot be read as a test must not turn up in History.
        EXPECT_TRUE(data.Files(kHistory).empty());
    }
    // The first round took the other curve along.
    EXPECT_EQ(Content(L"\\Program\\Damaged_20240315-123456_Test_1.mat"), "curve 1");
}

// A Test.rec that is no regular file, a FIFO nobody writes or a link to an endless device, is
// an unreadable automatic save: kept aside at once, the program never waits on it, and the
// event log says why and where it went, for a start that nobody watched.
TEST_F(FileMgrCommandsTest, AnAutomaticSaveThatIsNoRegularFileIsKeptAside) {
    // Pairs of a name and a function that creates the odd file at the given host path.
    const std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&)>>>
        cases = {
            {"a FIFO",
             [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
            {"a link to /dev/zero",
             [](const std::filesystem::path& p) {
                 std::filesystem::create_symlink("/dev/zero", p);
             }},
        };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        // The file is made directly on the host, because data.Put() writes ordinary files.
        make(data.Host(kTestRec));
        CEventLog log;
        const CFileFailureLog fileFailures(log);
        Start([](CFileMgr& m) { return m.RestoreTestRec(); });
        const std::wstring refused = Answer(msg_dlg_ids::kButton1);
        // The refusal comes as an opening error, before anything is read; a damaged regular file
        // gives the loading error instead.
        EXPECT_TRUE(refused.starts_with(L"Error in opening file for loading !")) << refused;
        EXPECT_TRUE(refused.ends_with(L"File :\r\n\\Program\\Test.rec")) << refused;
        EXPECT_NE(Answer(msg_dlg_ids::kButton1).find(L"The file has been kept as :"),
                  std::wstring::npos);
        EXPECT_EQ(Result(), false);
        EXPECT_FALSE(data.Exists(kTestRec));
        std::wstring lines;
        log.TakeText(lines);
        EXPECT_NE(lines.find(L"/program/Test.rec': not a regular file\n"), std::wstring::npos)
            << plat::EncodeUtf8(lines);
        EXPECT_NE(lines.find(L"file: kept aside '\\Program\\Test.rec' as '\\Program\\Damaged"),
                  std::wstring::npos)
            << plat::EncodeUtf8(lines);
        // One second later, so that the next round's file is set aside under a stamp of its own.
        ASSERT_TRUE(clock.AdvanceBy(std::chrono::seconds(1)).ok());
    }
}

// History cannot take the measurements of the last run: they stay in "Test.rec" as the test in
// hand, and the operator and the event log are told why; the next start copies them.
TEST_F(FileMgrCommandsTest, MeasurementsThatHistoryCannotTakeStayTheCurrentTest) {
    ASSERT_TRUE(Run([](CFileMgr& m) { return m.SaveTemplate(); }));
    Named(L"Trafo");
    Measure();
    // Remembered to show later that the failed start has not rewritten the automatic save.
    const std::string measured = Content(kTestRec);
    ASSERT_TRUE(clock.AdvanceBy(std::chrono::hours(1)).ok());
    CEventLog log;
    const CFileFailureLog fileFailures(log);

    // Declared outside the operation, because the start waits in two message boxes and the manager
    // has to live until both have been answered.
    CFileMgr next;
    Start([&next](CFileMgr&) {
        // The history copy is the first file the start writes.
        const plat::FileFaultScope readOnly(plat::FileStep::Create, EROFS);
        (void)next.LoadTemplate();
        // The fault is still in force here and ends when this lambda returns, so the later start
        // can write again.
        return next.RestoreTestRec();
    });
    const std::wstring copy = L"\\SDCard\\History\\_20240315-133456\u00A7Trafo.dat";
    // The first box gives the cause and the path that could not be written; the second tells the
    // operator where the measurements are now.
    const std::wstring error = Answer(msg_dlg_ids::kButton1);
    EXPECT_TRUE(error.starts_with(L"Error in opening file for saving !")) << error;
    EXPECT_TRUE(error.ends_with(copy)) << error;
    EXPECT_EQ(Answer(msg_dlg_ids::kButton1),
              L"The measurements of the last run could not be copied to History !\r\n\r\n"
              L"They are kept as the current test.");
    EXPECT_EQ(Result(), false);

    // Byte for byte the same file: the measurements have no other copy at this moment.
    EXPECT_EQ(Content(kTestRec), measured);
    EXPECT_TRUE(data.Exists(kTestRecCurve));
    // The exact set shows that the failed start left no partly written or renamed file in the
    // program folder.
    EXPECT_EQ(data.Files(kProgram), (Names{L"Template.dat", L"Test.rec", L"Test_0.mat"}));
    EXPECT_TRUE(data.Files(kHistory).empty());
    EXPECT_EQ(OnUi<std::wstring>([&next] { return next.GetTestName(); }), L"Trafo");
    // The template loaded just before had emptied the serial number, so 1234 shows that the live
    // test was taken from Test.rec again.
    EXPECT_EQ(Serial(), L"1234");
    EXPECT_EQ(Count(0), 2);
    EXPECT_EQ(Count(5), 1);
    EXPECT_EQ(Broadcasts(WM_NEW_TEST), (std::vector<uintptr_t>{1, 4}))
        << "the template, then the kept test as unsaved";
    std::wstring lines;
    log.TakeText(lines);
    EXPECT_NE(lines.find(L"\u00A7Trafo.dat': Read-only file system\n"), std::wstring::npos)
        << lines;
    EXPECT_NE(
        lines.find(L"file: no history copy of '\\Program\\Test.rec': kept as the current test\n"),
        std::wstring::npos)
        << lines;

    // A third start, now without the fault. The clock has not moved since the second, so the copy
    // gets the name that failed before.
    CFileMgr after;
    EXPECT_TRUE(Run([&after](CFileMgr&) { return after.RestoreTestRec(); }));
    EXPECT_EQ(data.Files(kHistory), Names{L"_20240315-133456\u00A7Trafo.dat"});
    EXPECT_EQ(CountIn(Path(kHistory, L"_20240315-133456\u00A7Trafo.dat"), 0), 2);
    EXPECT_FALSE(data.Exists(kTestRec));
}

// Whatever cut the deletion of "Test.rec" short after its history copy was written, a start
// killed or a program folder where nothing can be deleted, History gets one copy of its test:
// none at the starts that follow.
TEST_F(FileMgrCommandsTest, OneAutomaticSaveGivesOneHistoryCopy) {
    struct Case {
        const char* what;
        Operation copy;
    };
    // Two ways to the same copy: the start-up finding an old Test.rec, and New keeping the
    // measured data.
    const Case cases[] = {
        {"the start", [](CFileMgr& m) { return m.RestoreTestRec(); }},
        {"the measured data kept from New",
         [](CFileMgr& m) { return m.SaveHistory(m.GetTestName(), Target::Live); }},
    };
    // Another test of that name, which the copies must not be taken for.
    const std::wstring other = L"_20240301-000000\u00A7Trafo.dat";
    ASSERT_TRUE(Run([&other](CFileMgr& m) {
        // One result instead of the two from Measure(), so this test has the same name but other
        // content. A comparison by name alone would wrongly take it for the copy.
        full_test::Fill(*theMeasDataRes, 1);
        return m.SaveTestDat(Path(m.GetHistoryFolder(), other), Target::Live, false, true, false);
    }));
    // Kept in memory because each case empties History and then puts this file back.
    const std::string otherBytes = Content(Path(kHistory, other));
    Named(L"Trafo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(plat::RemoveTree(data.Host(kHistory)));
        data.Put(Path(kHistory, other), otherBytes);
        Measure();
        // The copy made a minute later, stamped with its own times.
        ASSERT_TRUE(clock.AdvanceBy(std::chrono::minutes(1)).ok());
        {
            // Deleting fails while this scope lasts. The history copy can still be written, but
            // Test.rec stays, as after a start that was cut short.
            const plat::FileFaultScope undeletable(plat::FileStep::Delete, EROFS);
            // The operation still reports success and shows no box: the copy is what counts.
            EXPECT_TRUE(Run(c.copy));
        }
        ASSERT_TRUE(data.Exists(kTestRec)) << "the deletion was cut short";
        ASSERT_EQ(data.Files(kHistory).size(), 2u);
        // The next start cannot delete "Test.rec" either; the one after can.
        for (const bool deletable : {false, true}) {
            // The clock moves on before each start, so a copy made by mistake would get a new
            // stamp and show up as a further file instead of replacing the first.
            ASSERT_TRUE(clock.AdvanceBy(std::chrono::minutes(1)).ok());
            // An optional, so that the fault applies to one of the two rounds and lasts to the end
            // of that round.
            std::optional<plat::FileFaultScope> undeletable;
            if (!deletable) {
                undeletable.emplace(plat::FileStep::Delete, EROFS);
            }
            CFileMgr start;
            EXPECT_TRUE(Run([&start](CFileMgr&) { return start.RestoreTestRec(); }));
            // Test.rec is still there after the first start and gone after the second, which
            // recognises the existing copy and just finishes the deletion.
            EXPECT_EQ(data.Exists(kTestRec), !deletable);
        }
        // A fresh copy at each of the two starts would have made four files.
        EXPECT_EQ(data.Files(kHistory).size(), 2u) << "the other test and one copy";
        EXPECT_FALSE(data.Exists(kTestRecCurve));
    }
}

TEST_F(FileMgrCommandsTest, TheTemplateCarriesTheDefinitionAndSettingsIntoTheNextRun) {
    {
        // The first manager is gone before the second is made, so the file is the one thing that
        // can carry values from one to the other.
        CFileMgr first;
        theDutData->SetVoltagesAvailable(true);
        theDutData->SetNominalVoltage(0, 110000.0f);
        ASSERT_TRUE(Run([&first](CFileMgr&) { return first.SaveTemplate(); }));
        EXPECT_EQ(OnUi<int>([] { return theDutData->m_bModified; }), 0);
    }
    // The live values are changed after the save. "Primary", 110000 and 12.3 can then be found
    // again only if the template brings them back.
    theDutData->SetWindingName(0, L"Other");
    theDutData->SetNominalVoltage(0, 1.0f);
    theSetupData->SetVoltage(50.0f);
    {
        CFileMgr second;
        EXPECT_TRUE(Run([&second](CFileMgr&) { return second.LoadTemplate(); }));
    }
    EXPECT_EQ(OnUi<std::wstring>([] { return theDutData->GetWindingName(0); }), L"Primary");
    EXPECT_EQ(OnUi<float>([] { return theDutData->GetNominalVoltage(0); }), 110000.0f);
    EXPECT_EQ(OnUi<float>([] { return theSetupData->GetVoltage(); }), 12.3f);
    EXPECT_EQ(Serial(), L"") << "a template has no identity";
}

// --- Files beside the test.

TEST_F(FileMgrCommandsTest, TheLegacyTwinOfATestFileIsFoundByItsExtensionAlone) {
    struct Case {
        const char* what;
        std::wstring_view path;
        std::wstring_view twin;
        std::wstring_view other;  // stays
    };
    // For a.dat.b.dat the twin is a.dat.b.xml. Replacing each ".dat" in the path would give
    // a.xml.b.xml instead, the file that has to stay; the second case does the same with the
    // folder's name.
    const Case cases[] = {
        {"dots in the name", L"\\SDCard\\Test\\a.dat.b.dat", L"\\SDCard\\Test\\a.dat.b.xml",
         L"\\SDCard\\Test\\a.xml.b.xml"},
        {"dots in the folder", L"\\SDCard\\Old.dat\\t.dat", L"\\SDCard\\Old.dat\\t.xml",
         L"\\SDCard\\Old.xml\\t.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both XML files exist and the .dat file does not: the twin is found from the path alone.
        data.Put(c.twin);
        data.Put(c.other);
        EXPECT_TRUE(Run([&c](CFileMgr& m) {
            m.DeleteXmlCompanion(c.path);
            return true;
        }));
        EXPECT_FALSE(data.Exists(c.twin));
        EXPECT_TRUE(data.Exists(c.other));
    }
}

TEST_F(FileMgrCommandsTest, CurveFilesGoOnlyWithTheAutomaticSave) {
    // A curve without a Test.rec beside it. The first deletion must leave it alone; the second,
    // with the automatic save present, takes both.
    data.Put(kTestRecCurve);
    EXPECT_TRUE(Run([](CFileMgr& m) {
        m.DeleteTestRec();
        return true;
    }));
    EXPECT_TRUE(data.Exists(kTestRecCurve)) << "no automatic save, nothing deleted";
    data.Put(kTestRec);
    EXPECT_TRUE(Run([](CFileMgr& m) {
        m.DeleteTestRec();
        return true;
    }));
    EXPECT_FALSE(data.Exists(kTestRec));
    EXPECT_FALSE(data.Exists(kTestRecCurve));
}

// --- XML tests of older instruments.

TEST_F(FileMgrCommandsTest, XmlTestsBecomeTestFilesBesideTheTestsThereAndGoToBackup) {
    // A test file of the same name holds another test.
    ASSERT_TRUE(Run([](CFileMgr& m) {
        return m.SaveTestDat(m.GetTestFilePath(L"Trafo"), Target::Live, false, true, false);
    }));
    // Compared after the conversion to show that the existing test was not overwritten by the XML
    // test of the same name.
    const std::string other = Content(Path(kTests, L"Trafo.dat"));
    data.Put(Path(kTests, L"Trafo.xml"), kLegacyTest);
    // A test without any content is still well-formed and is converted, with no results, no serial
    // number and no times.
    data.Put(Path(kTests, L"Bare.xml"), "<Test/>");
    // What the side test held before must not end up in a converted file.
    ASSERT_TRUE(Run([](CFileMgr& m) {
        // The conversion works in the side test, so every store of it is filled first. A result
        // left over would show in the counts below, above all for Bare, which must have none.
        full_test::FillStores(TestStoresOf(m.GetSideTest()));
        m.ConvertXmlFolder(std::wstring(kTests));
        return true;
    }));
    // Trafo.dat was taken, so the converted Trafo.xml became "Trafo (1).dat"; Bare had a free name
    // and kept it.
    EXPECT_EQ(data.Files(kTests), (Names{L"Trafo.dat", L"Trafo (1).dat", L"Bare.dat"}));
    EXPECT_EQ(data.Files(kBackup), (Names{L"Trafo.xml", L"Bare.xml"}));
    EXPECT_EQ(Content(Path(kTests, L"Trafo.dat")), other);

    struct Case {
        std::wstring_view name;
        std::wstring_view serial;
        std::wstring_view created;
        std::wstring_view saved;
        int ratios;
    };
    // The values for Trafo (1) are those in kLegacyTest, with its one turns ratio. Bare has no
    // times in its file, and these are formatted as empty texts.
    const Case cases[] = {
        {L"Trafo (1)", L"4711", L"2018-11-16 10:00:00", L"2018-11-16 11:30:00", 1},
        {L"Bare", L"", L"", L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        const std::wstring path = Path(kTests, std::wstring(c.name) + L".dat");
        for (int app = 0; app < APP_COUNT; ++app) {
            // CountIn() also leaves the file in the side test, from which the serial number and
            // the times are read next, so this loop has to run first.
            EXPECT_EQ(CountIn(path, app), app == kTurnsRatioApp ? c.ratios : 0)
                << "application " << app;
        }
        EXPECT_EQ(
            OnUi<std::wstring>([this] { return mgr.GetSideTest().GetDutData().GetSerialNumber(); }),
            c.serial);
        EXPECT_EQ(
            OnUi<std::wstring>([this] { return FormatDateTime(mgr.GetSideTest().m_tCreated); }),
            c.created);
        EXPECT_EQ(OnUi<std::wstring>([this] { return FormatDateTime(mgr.GetSideTest().m_tSaved); }),
                  c.saved);
    }

    // Converted files left the folder; another Trafo.xml keeps the one in Backup too.
    data.Put(Path(kTests, L"Trafo.xml"), kLegacyTest);
    ASSERT_TRUE(Run([](CFileMgr& m) {
        m.ConvertXmlFolder(std::wstring(kTests));
        return true;
    }));
    // The number counts on to "(2)" here. In Backup it is counted separately, so the second
    // Trafo.xml becomes "Trafo (1).xml" there.
    EXPECT_EQ(data.Files(kTests),
              (Names{L"Trafo.dat", L"Trafo (1).dat", L"Trafo (2).dat", L"Bare.dat"}));
    EXPECT_EQ(data.Files(kBackup), (Names{L"Trafo.xml", L"Trafo (1).xml", L"Bare.xml"}));
}

TEST_F(FileMgrCommandsTest, ADamagedXmlTestIsNamedAndStaysWithNothingWrittenForIt) {
    // Three ways of being damaged: a wrongly nested element, an empty file and a document type
    // inside the root element.
    const std::string damaged[] = {"<Test><QM7405></Test>", "", "<Test><!DOCTYPE Test></Test>"};
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes);
        data.Put(Path(kTests, L"Broken.xml"), bytes);
        Start([](CFileMgr& m) {
            m.ConvertXmlFolder(std::wstring(kTests));
            return true;
        });
        // Two boxes for one file: the first gives the path that did not load, the second the name
        // of the test that was not converted.
        EXPECT_EQ(Answer(msg_dlg_ids::kButton1),
                  L"Error in loading file !\r\n\r\nFile :\r\n\\SDCard\\Test\\Broken.xml");
        EXPECT_EQ(Answer(msg_dlg_ids::kButton1),
                  L"Error in converting file !\r\n\r\nFile :\r\nBroken\r\n\r\nClose the dialog and "
                  L"then open again.");
        EXPECT_EQ(Result(), true);
        // The XML file is alone in the folder, so no .dat was left for a test that could not be
        // read, and the next opening of the list can try again.
        EXPECT_EQ(data.Files(kTests), Names{L"Broken.xml"});
        EXPECT_EQ(Content(Path(kTests, L"Broken.xml")), bytes);
        EXPECT_TRUE(data.Files(kBackup).empty());
    }
}

TEST_F(FileMgrCommandsTest, TheStoredTestListShowsAnXmlTestAsATestOfItsName) {
    data.Put(Path(kTests, L"Trafo.xml"), kLegacyTest);
    // Opening the list converts the folder first, so the XML file appears as an ordinary row and
    // is opened from its new .dat file.
    Start([](CFileMgr& m) { return m.OpenTest(); });
    ASSERT_TRUE(ListOpen());
    TouchFirstRow();
    driver.Click(ListCtl(file_sltn_ids::kOk));
    ASSERT_TRUE(Result());
    EXPECT_EQ(TestName(), L"Trafo");
    EXPECT_EQ(Serial(), L"4711");
    EXPECT_EQ(Count(kTurnsRatioApp), 1);
    // The original in Backup shows that the row came from a conversion and that the older file was
    // not thrown away.
    EXPECT_EQ(data.Files(kBackup), Names{L"Trafo.xml"});
}

}  // namespace
}  // namespace editors_test
