// The text export as a reader of the files sees it: the files read back field by field, in
// their encoding, with every store holding results, and what the operator is told when a file
// cannot be written; the printed report as a printer on the serial line receives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editors/files/FileMgr.h"
#include "editors/files/OutputSltnDlg.h"
#include "editors/files/OutputSltnIds.h"
#include "foundation/DataGlobal.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/SerialPrinter.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/MsgDlgIds.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/base/Files.h"
#include "platform/base/SerialPort.h"
#include "platform/base/TextCodec.h"
#include "resources/Strings.h"
#include "shell/popups/KeyboardDlg.h"
#include "shell/popups/KeyboardIds.h"
#include "testkit/FullTest.h"
#include "testkit/LiveTestRig.h"
#include "testkit/PdfTools.h"
#include "testkit/PrintedLines.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MBRecord.h"
#include "testrecord/MeasDataDem.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/MeasDataMB.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/MeasDataRis.h"
#include "testrecord/MeasDataSCI.h"
#include "testrecord/MeasDataTC.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/MeasDataVGD.h"
#include "testrecord/SCIRecord.h"
#include "testrecord/SetupData.h"
#include "testrecord/StoreTable.h"
#include "testrecord/TRRecord.h"
#include "testrecord/UserSettings.h"
#include "tests/editors/FileMgrTestSupport.h"
#include "tests/editors/TsvReader.h"
#include "tests/shell/ShellUiTest.h"
#include "tests/testrecord/DutTestSupport.h"

namespace editors_test {
namespace {

using FileMgrExportTarget = CFileMgr::Target;

constexpr int kFileMgrExportKeyboard = CKeyboardDlg::kDialogId;

// The tests that call ExportCurrentCsv and ExportAllCsv spell this same folder out as a literal,
// so the two must be changed together or the files are looked for in the wrong place.
constexpr std::wstring_view kExport = L"\\SDCard\\Export";
// The folder the manager's stored tests lie in. A file put here by hand is picked up by
// ExportAllCsv, which the test with a broken B.dat relies on.
constexpr std::wstring_view kFileMgrExportTests = L"\\SDCard\\Test";
// The text form of the time the fixture sets on the clock. The clock setting, this constant and
// the time in the print fixture's Head() have to agree.
constexpr std::wstring_view kExported = L"2024-03-15 12:34:56";

// A description as an operator may type it: a quote, a TAB and a line break inside, and
// characters far outside Latin-1.
constexpr std::wstring_view kAwkwardText =
    L"say \"x\"\tnext\r\nline \u53D8\u538B\u5668 \u00B5\u03A9";

// Joins the two with one backslash, so the folder must come without one at its end: \SDCard\Export
// and Empty.csv give \SDCard\Export\Empty.csv.
std::wstring FileMgrExportPath(std::wstring_view folder, std::wstring_view name) {
    return std::wstring(folder) + L'\\' + std::wstring(name);
}

// What has to exist before the user interface starts and outlive it: as the first base of the
// fixture it is built before ShellUiTest and destroyed after it. Inside, the order of the members
// counts too. The scope that points theFileMgr at mgr comes last, so the global is let go before
// the manager it refers to is destroyed.
struct ExportPlace {
    resources::BuiltInStrings strings;
    TempDataRoot data;
    store_test::LiveTestRig live;
    CFileMgr mgr;
    CDataGlobalScope<CFileMgr> mgrScope{theFileMgr, mgr};
};

class FileMgrExportTest : protected ExportPlace, public shell_test::ShellUiTest {
protected:
    // Each test starts at a known time, with the export folder present and nothing selected. A
    // test that wants parts or applications in its files has to call Select itself.
    FileMgrExportTest() {
        EXPECT_TRUE(clock.SetLocalTime(
            {.year = 2024, .month = 3, .day = 15, .hour = 12, .minute = 34, .second = 56}));
        data.MakeFolder(kExport);
        Select({}, {});
    }

    // The parts and applications the user settings select for the export.
    void Select(std::vector<int> parts, std::vector<int> apps) {
        // The lambda refers to the arguments of Select, so it must have run before this function
        // returns; OnUi is used for that reason rather than a bare post.
        OnUi([&] {
            // Every setting is written, the unselected ones as false, so a call replaces the
            // earlier selection instead of adding to it. Select({}, {5}) after Select({0}, {1})
            // leaves application 5 alone.
            for (int i = 0; i < CUserSettings::kSettingsParts; ++i) {
                theUserSettings->SetExportSet(
                    i, std::find(parts.begin(), parts.end(), i) != parts.end());
            }
            for (int app = 0; app < CUserSettings::kApplications; ++app) {
                theUserSettings->SetExportMeas(
                    app, std::find(apps.begin(), apps.end(), app) != apps.end());
            }
        });
    }
    // Runs work on the user-interface thread and then reads a dummy value back from it. The value
    // is of no interest; the round trip is there so that the work is done when the caller goes on,
    // as callers pass lambdas that refer to their own locals.
    void OnUi(const std::function<void()>& work) {
        driver.Do(work);
        (void)driver.Read<bool>([] { return true; });
    }
    // Runs the operation on the user-interface thread; it returns when the operation has ended
    // or waits for the operator.
    void Start(std::function<bool(CFileMgr&)> operation) {
        // Cleared so that Result() has no value until this operation returns. Otherwise a test
        // that starts a second operation could take the outcome of the first for its own.
        m_result.reset();
        driver.Do([this, operation = std::move(operation)] { m_result = operation(mgr); });
    }
    // Empty while the operation still waits for the operator. The tests compare with
    // std::optional(true) or std::optional(false), so an operation that has not ended fails both
    // comparisons.
    std::optional<bool> Result() {
        return driver.Read<std::optional<bool>>([this] { return m_result; });
    }
    // Asked after a box has been answered, this shows whether the operation put up a second one.
    bool BoxOpen() { return static_cast<bool>(driver.FindTop(msg_dlg_ids::kDialog)); }
    // The text of the message box on top, which is then closed.
    std::wstring Answer() {
        const ui::WindowId box = driver.FindTop(msg_dlg_ids::kDialog);
        EXPECT_TRUE(box) << "no message box";
        // Without a box the failure is recorded and an empty text returned, so the caller's
        // comparison fails as well and no click goes to a window that is not there.
        if (!box) {
            return {};
        }
        // The text is read before the button is pressed, because the answer closes the box and its
        // controls with it.
        std::wstring text = driver.Text(driver.Ctl(box, msg_dlg_ids::kText));
        driver.Answer(msg_dlg_ids::kButton1);
        return text;
    }
    // The live test exported to that path without a question, waited for however long it
    // takes: an export of every store full keeps the user interface busy beyond the driver's
    // limit on a slow machine (under the sanitizers). A message box, which an export shows only
    // when it fails, fails the test and is answered.
    bool ExportLive(const std::wstring& path) {
        // These four are shared by the test thread, which waits, and the callbacks below, which
        // hold references to them. That works because the function does not return after a
        // successful post until the export has stored its result.
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<bool> result;
        bool boxOpen = false;
        // Wakes the waiting test thread when a box opens. A failing export sits inside that box
        // and delivers no result until it is answered, so waiting for the result alone would hang.
        const CMsgDlgWatch watch([&](bool open) {
            const std::lock_guard lock(mutex);
            boxOpen = open;
            changed.notify_all();
        });
        const bool posted = ui.System().PostTask([&] {
            // The export runs before the mutex is taken. A box opening during it calls the watch,
            // which locks the same mutex, and the test thread needs it to notice the box; holding
            // it here would bring both to a standstill.
            const bool exported = mgr.ExportTestCsv(path, FileMgrExportTarget::Live, nullptr);
            const std::lock_guard lock(mutex);
            result = exported;
            changed.notify_all();
        });
        // With no task queued nothing would ever set the result, and the loop below would wait
        // forever.
        if (!posted) {
            ADD_FAILURE() << "the user interface takes no tasks";
            return false;
        }
        std::unique_lock lock(mutex);
        while (!result) {
            // The predicate is checked before the first wait and after each wake-up, so a result
            // stored before this line is not missed and a spurious wake-up does no harm. On
            // success the loop runs once. On failure boxOpen ends the wait first, the box is
            // answered, and the next round waits for the false result.
            changed.wait(lock, [&] { return result.has_value() || boxOpen; });
            if (!result) {
                // Released while the box is answered, since closing it reports to the watch, which
                // needs the mutex. It is taken again before result is looked at.
                lock.unlock();
                ADD_FAILURE() << "the export said: " << plat::EncodeUtf8(Answer());
                lock.lock();
            }
        }
        return *result;
    }
    // The banner of a part as the loaded texts give it.
    std::wstring Banner(unsigned textId) {
        return driver.Read<std::wstring>([textId] { return MakeBannerFromId(textId, 0); });
    }
    // Takes the path as the instrument knows it; data.Host turns it into the place of the file on
    // the machine that runs the test.
    tsv_test::Table Read(std::wstring_view path) {
        return tsv_test::ReadExport(plat::test::Content(data.Host(path)));
    }

    std::optional<bool> m_result;  // user-interface thread
};

// The rows of the file from the first whose first field is `first`, up to the empty row
// that ends that part.
tsv_test::Table Section(const tsv_test::Table& table, std::wstring_view first) {
    // The banner row itself is row 0 of the returned table. A banner that does not occur gives an
    // empty table, so callers check the size or use at() before they index.
    tsv_test::Table rows;
    bool in = false;
    for (const tsv_test::Row& row : table.rows) {
        in = in || (!row.empty() && row[0] == first);
        // Empty rows ahead of the banner are passed over because in is still false. The one that
        // ends the section is not copied.
        if (in && row.empty()) {
            break;
        }
        if (in) {
            rows.rows.push_back(row);
        }
    }
    return rows;
}

// The index of the first row whose first field equals the text in full, or -1. Empty rows are
// skipped because they have no first field to compare.
int FirstRowOf(const tsv_test::Table& table, std::wstring_view first) {
    for (size_t i = 0; i < table.rows.size(); ++i) {
        if (!table.rows[i].empty() && table.rows[i][0] == first) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// --- The head and the frame.

TEST_F(FileMgrExportTest, AnExportOfNothingSelectedHoldsTheHeadAlone) {
    const std::wstring path = FileMgrExportPath(kExport, L"Empty.csv");
    ASSERT_TRUE(ExportLive(path));
    EXPECT_FALSE(BoxOpen());

    const tsv_test::Table table = Read(path);
    EXPECT_TRUE(table.bom);
    const std::wstring serial = driver.Read<std::wstring>([] {
        std::wstring text;
        theMeasSystem->GetSerialNumberText(text);
        return text;
    });
    // Ten rows, four of them empty. Other tests build on that count: the first part follows at row
    // 10, and an export with nothing selected has 10 rows. The live test has not been saved here,
    // so the fields for created and saved are expected empty and only the export time is filled.
    const std::vector<tsv_test::Row> head = {
        {L"KVLM Document Export", L""},
        {L"Created", L"Saved", L"Exported"},
        {L"", L"", std::wstring(kExported)},
        {},
        {},
        {L"***** QM7405 *****"},
        {L"Serial Number", serial},
        {L"Firmware Version", g_strFirmwareVersion},
        {},
        {},
    };
    EXPECT_EQ(table.rows, head);
    // One flag for each row of the head, in the same order: the rows with fields end in a TAB, the
    // four empty ones (indexes 3, 4, 8 and 9) do not.
    EXPECT_EQ(table.tabEnded,
              (std::vector<bool>{true, true, true, false, false, true, true, true, false, false}));
}

// The report beside the text export holds the parts and applications chosen for the export and
// leaves out the others.
TEST_F(FileMgrExportTest, TheReportBesideTheExportHoldsWhatTheOperatorChose) {
    // Both stores get results, so a heading absent from the report is absent because of the
    // selection and not for want of data.
    OnUi([] {
        full_test::Fill(*theMeasDataTR, 1);
        full_test::Fill(*theMeasDataRes, 1);
    });
    // One round of the test: what is selected, the headings the report must hold, and those it
    // must not.
    struct Choice {
        std::vector<int> parts;
        std::vector<int> apps;
        std::vector<std::string> shown;
        std::vector<std::string> left;
    };
    // The second round turns the first one round: turns ratio without the definition, then
    // resistance with it. Both write to the same name, so the second also needs the report of the
    // first to be replaced, as the turns-ratio heading must be gone.
    const std::vector<Choice> choices = {
        {{}, {APP_TR}, {"Turns Ratio Measurement"}, {"Resistance Measurement", "Transformer"}},
        {{::kDefinitionPart},
         {APP_RES},
         {"Resistance Measurement", "Transformer"},
         {"Turns Ratio Measurement"}},
    };
    for (const Choice& choice : choices) {
        Select(choice.parts, choice.apps);
        const std::wstring path = FileMgrExportPath(kExport, L"Chosen.csv");
        ASSERT_TRUE(ExportLive(path));
        const std::optional<std::string> text =
            testkit::PdfText(data.Host(FileMgrExportPath(kExport, L"Chosen.pdf")));
        ASSERT_TRUE(text);
        for (const std::string& shown : choice.shown) {
            EXPECT_NE(text->find(shown), std::string::npos) << shown;
        }
        for (const std::string& left : choice.left) {
            EXPECT_EQ(text->find(left), std::string::npos) << left;
        }
    }
}

TEST_F(FileMgrExportTest, EveryStoreIsReadBackFieldByFieldInTheOrderOfTheExport) {
    Select({0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    // Filling every store and formatting them as the export does take as long as the export:
    // they run on the user-interface thread without the driver's limit, as the export does.
    ui.Run([] {
        // The stores are filled first and single values changed afterwards; the other way round
        // the fill could overwrite the special values that are checked further down.
        full_test::FillStores(LiveTestStores());
        theMeasDataTR->GetRecord(0).Description = std::wstring(kAwkwardText);
        theMeasDataTR->GetRecord(0).Voltage = NO_VALUE_FLOAT;
        theDutData->SetSerialNumber(std::wstring(full_test::kWideText));
    });
    const std::wstring path = FileMgrExportPath(kExport, L"Full.csv");
    ASSERT_TRUE(ExportLive(path));
    EXPECT_FALSE(BoxOpen());

    const tsv_test::Table table = Read(path);
    ASSERT_TRUE(table.bom);

    // Every line with fields ends with a TAB, the section banners included (an operator's line
    // break inside a quoted field is a lone LF, not the end of a line).
    {
        // The raw text is examined here, ahead of the reader, since the rows alone do not show how
        // a line ended.
        const std::wstring file = plat::DecodeUtf16Le(plat::test::Content(data.Host(path)));
        size_t start = 0;
        // Walks from one CR LF to the next. With a line end found at index 20 the next line starts
        // at 22. Empty lines, and a line of nothing but the byte order mark, are exempt from the
        // check.
        for (size_t end = file.find(L"\r\n"); end != std::wstring::npos;
             start = end + 2, end = file.find(L"\r\n", start)) {
            const std::wstring_view line = std::wstring_view(file).substr(start, end - start);
            if (!line.empty() && line != L"\uFEFF") {
                EXPECT_EQ(line.back(), L'\t') << plat::EncodeUtf8(line);
            }
        }
    }

    // What each part writes, as it would write it alone, follows the head in the export's
    // order: the tap changer behind the short-circuit impedance.
    std::vector<std::wstring> expected;
    // Built by calling the parts' own export functions one by one, with an empty line after each.
    // The comparison is therefore about which parts the file holds, their order and their
    // separation, while the checks on the turns-ratio rows below look at the cells themselves.
    ui.Run([&lines = expected] {
        theDutData->ExportCsv(lines);
        AddEmptyLine(lines);
        theSetupData->ExportCsv(lines);
        AddEmptyLine(lines);
        // Application 8 stands before 7 on purpose. Sorting this list would make the comparison
        // with the file fail.
        for (const int app : {0, 1, 2, 3, 4, 5, 6, 8, 7}) {
            FindStoreRow(app)->exportCsv(LiveTestStores(), lines);
            AddEmptyLine(lines);
        }
    });
    std::wstring text;
    for (const std::wstring& line : expected) {
        text += line + L"\r\n";
    }
    // The expected lines go through the same encoding and the same reader as the file, so a line
    // break inside a quoted field is treated alike on both sides.
    const tsv_test::Table parts = tsv_test::ReadExport(plat::EncodeUtf16Le(text, plat::Bom::With));
    // The 10 are the rows of the head. This has to be an ASSERT: std::equal below takes only the
    // start of the file's range and would read past its end if the file had fewer rows than
    // expected.
    ASSERT_EQ(table.rows.size(), 10 + parts.rows.size());
    EXPECT_TRUE(std::equal(parts.rows.begin(), parts.rows.end(), table.rows.begin() + 10));

    // The turns-ratio rows: the operator's text comes back as typed, quotes, TAB, line break
    // and all, and the cells of values never measured read back as the no-value text.
    const tsv_test::Table ratio = Section(table, Banner(6054));
    ASSERT_GE(ratio.rows.size(), 3u);
    const tsv_test::Row& first = ratio.rows[2];
    ASSERT_EQ(first.size(), 13u);
    // The CR LF the operator typed comes back as a lone LF; the quotes, the TAB and the characters
    // outside Latin-1 are unchanged.
    EXPECT_EQ(first[1], std::wstring(L"say \"x\"\tnext\nline \u53D8\u538B\u5668 \u00B5\u03A9"));
    EXPECT_EQ(first[2], L"--.-");
    EXPECT_EQ(first[12], L"");
    EXPECT_EQ(ratio.rows[3][1], full_test::kWideText);

    // The short-circuit impedance (6250) must come before the tap changer (6200), although its
    // text number is the higher one.
    EXPECT_LT(FirstRowOf(table, Banner(6250)), FirstRowOf(table, Banner(6200)));
}

// --- Files that cannot be written.

struct FaultCase {
    // Also the last part of the test's name. GoogleTest accepts only letters, digits and
    // underscores there, and each name must be unique in the suite.
    const char* what;
    plat::FileStep step;
    // An errno value. The operator's message is expected to show this very number.
    int error;
};

class ExportFaultTest : public FileMgrExportTest,
                        public ::testing::WithParamInterface<FaultCase> {};

// Each case makes one step of writing the file fail and expects the same three things: a message
// with the error number and the path, false from the operation, and the old content still in
// place, even when the failing step is the final rename.
TEST_P(ExportFaultTest, AFailedWriteSaysWhyAndKeepsTheOldFile) {
    const std::wstring path = FileMgrExportPath(kExport, L"Kept.csv");
    data.Put(path, "old");
    {
        // The fault has to last until the box is answered, because the export is still under way
        // while the box is open. It ends with the block, before the file is read back.
        const plat::FileFaultScope fault(GetParam().step, GetParam().error);
        Start([path](CFileMgr& m) {
            return m.ExportTestCsv(path, FileMgrExportTarget::Live, nullptr);
        });
        EXPECT_EQ(Answer(), L"Error in saving file (" + std::to_wstring(GetParam().error) +
                                L") !\r\n\r\nFile :\r\n" + path);
    }
    EXPECT_EQ(Result(), std::optional(false));
    EXPECT_FALSE(BoxOpen());
    EXPECT_EQ(plat::test::Content(data.Host(path)), "old");
}

// Each step gets an error number of its own, so a message that showed a fixed number could satisfy
// one case at most.
INSTANTIATE_TEST_SUITE_P(Steps, ExportFaultTest,
                         ::testing::Values(FaultCase{"create", plat::FileStep::Create, EACCES},
                                           FaultCase{"write", plat::FileStep::Write, ENOSPC},
                                           FaultCase{"sync", plat::FileStep::Fsync, EIO},
                                           FaultCase{"rename", plat::FileStep::Rename, EROFS}),
                         [](const auto& param) { return std::string(param.param.what); });

TEST_F(FileMgrExportTest, AFailedExportOfTheCurrentTestNeverSaysDone) {
    Start([](CFileMgr& m) { return m.ExportCurrentCsv(L"\\SDCard\\Export"); });
    ASSERT_TRUE(driver.FindTop(kFileMgrExportKeyboard));
    const ui::WindowId keyboard = driver.Top(kFileMgrExportKeyboard);
    // Emptied before typing, so the file is called exactly Trafo whatever text the keyboard opened
    // with.
    driver.Click(driver.Ctl(keyboard, keyboard_ids::kClear));
    driver.Type(L"Trafo");
    {
        // Set only once the keyboard is up, so it strikes the writing that follows OK and nothing
        // before it.
        const plat::FileFaultScope fault(plat::FileStep::Write, ENOSPC);
        driver.Click(driver.Ctl(keyboard, keyboard_ids::kOk));
        // The first 26 characters reach up to the blank behind the bracket. 28 is ENOSPC on Linux.
        // The rest of the message, with the path, is covered by the fault cases above.
        EXPECT_EQ(Answer().substr(0, 26), L"Error in saving file (28) ");
    }
    EXPECT_EQ(Result(), std::optional(false));
    EXPECT_FALSE(BoxOpen()) << "a second box after the failure";
    EXPECT_FALSE(data.Exists(FileMgrExportPath(kExport, L"Trafo.csv")));
}

TEST_F(FileMgrExportTest, TheCurrentTestIsExportedUnderTheNameTheOperatorGives) {
    Start([](CFileMgr& m) { return m.ExportCurrentCsv(L"\\SDCard\\Export"); });
    ASSERT_TRUE(driver.FindTop(kFileMgrExportKeyboard));
    const ui::WindowId keyboard = driver.Top(kFileMgrExportKeyboard);
    driver.Click(driver.Ctl(keyboard, keyboard_ids::kClear));
    driver.Type(L"Trafo");
    driver.Click(driver.Ctl(keyboard, keyboard_ids::kOk));
    // The operation is still waiting in this box, so its result can be asked for only after the
    // answer.
    EXPECT_EQ(Answer(), L"Export Done !");
    EXPECT_EQ(Result(), std::optional(true));
    // Nothing is selected, so the file holds the ten rows of the head and no part.
    EXPECT_EQ(Read(FileMgrExportPath(kExport, L"Trafo.csv")).rows.size(), 10u);
    EXPECT_TRUE(data.Exists(FileMgrExportPath(kExport, L"Trafo.pdf")));
}

// --- The export of every stored test.

TEST_F(FileMgrExportTest, EveryStoredTestGoesOutWithItsOwnTimesAndTheCurrentName) {
    Select({}, {5});
    // Two stored tests a day apart, each with a turns-ratio result of its own.
    for (const auto& [name, day] : {std::pair{L"A", 13}, std::pair{L"B", 14}}) {
        // Set before the save, as the file takes its times from the clock: A is saved on the 13th
        // and B on the 14th, both at 08:00:00.
        EXPECT_TRUE(clock.SetLocalTime(
            {.year = 2024, .month = 3, .day = day, .hour = 8, .minute = 0, .second = 0}));
        Start([name = name](CFileMgr& m) {
            // Emptied first, so that B does not carry over anything from the record saved in A.
            theMeasDataTR->Reset();
            full_test::Fill(*theMeasDataTR, 1);
            theMeasDataTR->GetRecord(0).Description = name;
            return m.SaveTestDat(m.GetTestFilePath(name), FileMgrExportTarget::Live, false, true,
                                 false);
        });
        ASSERT_EQ(Result(), std::optional(true));
    }
    // Back to the time in kExported, since the export below must show this time beside the older
    // times of the files.
    EXPECT_TRUE(clock.SetLocalTime(
        {.year = 2024, .month = 3, .day = 15, .hour = 12, .minute = 34, .second = 56}));

    Start([](CFileMgr& m) { return m.ExportAllCsv(L"\\SDCard\\Export"); });
    EXPECT_EQ(Answer(), L"2 file(s) exported !");
    EXPECT_EQ(Result(), std::optional(true));
    for (const auto& [name, saved] :
         {std::pair{L"A", L"2024-03-13 08:00:00"}, std::pair{L"B", L"2024-03-14 08:00:00"}}) {
        const tsv_test::Table table =
            Read(FileMgrExportPath(kExport, std::wstring(name) + L".csv"));
        // Ten rows of head and three of the section: its banner, the row below it and the first
        // record.
        ASSERT_GE(table.rows.size(), 13u) << name;
        EXPECT_EQ(table.rows[0], (tsv_test::Row{L"KVLM Document Export", L""}));
        EXPECT_EQ(table.rows[2], (tsv_test::Row{saved, saved, std::wstring(kExported)}));
        // The description of the first record is the name of its file, which shows that each
        // export was written from its own stored test. at() throws if the section is missing,
        // where an index would read out of range.
        EXPECT_EQ(Section(table, Banner(6054)).rows.at(2).at(1), name);
        EXPECT_TRUE(data.Exists(FileMgrExportPath(kExport, std::wstring(name) + L".pdf")));
    }
}

TEST_F(FileMgrExportTest, AStoredFileThatDoesNotLoadEndsTheExportOfAllFiles) {
    // If the first save fails, && skips the second and the operation gives false, which the
    // assertion below catches.
    Start([](CFileMgr& m) {
        return m.SaveTestDat(m.GetTestFilePath(L"A"), FileMgrExportTarget::Live, false, true,
                             false) &&
               m.SaveTestDat(m.GetTestFilePath(L"C"), FileMgrExportTarget::Live, false, true,
                             false);
    });
    ASSERT_EQ(Result(), std::optional(true));
    // Written straight into the folder, past the manager, with content that is no stored test. Its
    // name puts it between the two good files.
    data.Put(FileMgrExportPath(kFileMgrExportTests, L"B.dat"), "no test");

    Start([](CFileMgr& m) { return m.ExportAllCsv(L"\\SDCard\\Export"); });
    EXPECT_EQ(Answer(), L"Error in loading file !\r\n\r\nFile :\r\n" +
                            FileMgrExportPath(kFileMgrExportTests, L"B.dat"));
    EXPECT_EQ(Result(), std::optional(false));
    EXPECT_FALSE(BoxOpen()) << "a count of exported files after the failure";
    // A was exported before B failed, and its files stay. C is a good file but comes after B, so
    // it must not appear: the export stops at the failure and does not skip over it.
    EXPECT_EQ(data.Files(kExport), (std::set<std::wstring>{L"A.csv", L"A.pdf"}));
}

TEST_F(FileMgrExportTest, AnEmptyTestFolderHasNothingToExport) {
    Start([](CFileMgr& m) { return m.ExportAllCsv(L"\\SDCard\\Export"); });
    EXPECT_EQ(Answer(), L"No file found !");
    EXPECT_EQ(Result(), std::optional(false));
    EXPECT_TRUE(data.Files(kExport).empty());
}

// --- The printed report.

using testkit::PrintedLines;

class FileMgrPrintTest : public FileMgrExportTest {
protected:
    // The print command up to its selection, then OK.
    void Print() {
        // The operation opens the selection and waits there, which is why Start returns before
        // anything is printed. An ASSERT that fails in this helper leaves only the helper; the
        // calling test carries on.
        Start([](CFileMgr& m) { return m.PrintReport(); });
        ASSERT_TRUE(driver.FindTop(output_sltn_ids::kDialog)) << "no selection";
        driver.Click(driver.Ctl(driver.Top(output_sltn_ids::kDialog), output_sltn_ids::kOk));
        ASSERT_EQ(Result(), std::optional(true));
    }
    // The index of the first printed line that holds the text, or -1.
    static int Find(const std::vector<std::string>& lines, std::string_view text) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(text) != std::string::npos) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Sets the print selection, which is separate from the export selection that Select changes.
    // Of the parts only 0, the definition, is set; the applications are all written, so a call
    // replaces the previous choice of them.
    void SelectForPrint(std::vector<int> apps, bool definition) {
        OnUi([&] {
            theUserSettings->SetPrintSet(0, definition);
            for (int app = 0; app < CUserSettings::kApplications; ++app) {
                theUserSettings->SetPrintMeas(
                    app, std::find(apps.begin(), apps.end(), app) != apps.end());
            }
        });
    }

    // The report's first lines, the same for every report: the product, the time of printing,
    // this instrument's serial number and the firmware version.
    std::vector<std::string> Head() {
        const std::string serial = plat::EncodeUtf8(driver.Read<std::wstring>([] {
            std::wstring text;
            theMeasSystem->GetSerialNumberText(text);
            return text;
        }));
        // Four lines, at indexes 0 to 3. The blanks before the product name belong to the line,
        // and the time is the one the fixture set on the clock.
        return {"   QM7405", "2024-03-15 12:34:56", "Serial Number: " + serial,
                "Firmware Version: " + plat::EncodeUtf8(g_strFirmwareVersion)};
    }

    // Collects the bytes sent to the printer. Tests that need the printer to be missing use the
    // export fixture, which has no capture.
    dut_test::PrinterCapture capture;
};

TEST_F(FileMgrPrintTest, TheReportHasItsHeadThePartsChosenInOrderAndThreeFeeds) {
    SelectForPrint({0, 5, 7, 8}, true);
    // All stores hold results, so the applications missing from the report are missing because
    // they were not chosen.
    OnUi([] { full_test::FillStores(LiveTestStores()); });
    Print();
    EXPECT_FALSE(BoxOpen());

    const std::string bytes = capture.Captured();
    // Needed before the next line: with fewer than three bytes the unsigned subtraction would wrap
    // round and substr would throw.
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "\n\n\n");
    const std::vector<std::string> lines = PrintedLines(bytes);
    const std::vector<std::string> head = Head();
    ASSERT_GE(lines.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), lines.begin()));

    // The applications in ascending order: the tap changer before the short-circuit impedance,
    // the opposite of the export; those not chosen stay out.
    const std::vector<int> at = {Find(lines, "RESISTANCE"), Find(lines, "TURNS RATIO"),
                                 Find(lines, "TAP CHANGER"), Find(lines, "IMPEDANCE")};
    // Indexes 0 to 3 are the head, so this rejects a heading that was not found (-1) as well as
    // one matched inside the head.
    for (const int i : at) {
        EXPECT_GT(i, 3);
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
    EXPECT_EQ(Find(lines, "MAGNETIC BALANCE"), -1);
    EXPECT_EQ(Find(lines, "DEMAGNETI"), -1);
}

TEST_F(FileMgrPrintTest, TextsTheOperatorTypedNeverBreakTheirPrintedLine) {
    SelectForPrint({0}, false);
    OnUi([] {
        full_test::Fill(*theMeasDataRes, 1);
        // A classic measurement, as the settings' manual resistance test has them.
        theSetupData->SetAutoMode(0);
        theMeasDataRes->GetRecord(0).m_nWinding = -1;
        // Each of the three control characters becomes one blank: the TAB gives the one between a
        // and b, CR and LF the two between b and c.
        theMeasDataRes->GetRecord(0).m_strDescription = L"a\tb\r\nc";
    });
    Print();
    const std::string bytes = capture.Captured();
    EXPECT_NE(bytes.find("a b  c"), std::string::npos);
    // This can be asked of the whole output because the definition is not chosen; the lines
    // expected of that part contain TABs of their own.
    EXPECT_EQ(bytes.find('\t'), std::string::npos);
}

// --- The report of each application, line by line.

// A text as an operator may type it into a description or a name: a TAB and a line break,
// which the printer would take as layout.
constexpr std::wstring_view kTypedText = L"A\tB\r\nC";

// One report with a single part in it: how to fill the live test and the exact lines that must
// follow the head.
struct ReportCase {
    const char* name;
    // The application whose results are printed; none for the definition's part alone.
    std::optional<int> app;
    // Fills the live test's definition or store of the application (on the user-interface
    // thread).
    void (*fill)();
    // The printed lines of the part.
    std::vector<std::wstring> lines;
};

void FillDefinition() {
    theDutData->SetSerialNumber(kTypedText);
    theDutData->SetType(kTypedText);
    theDutData->SetOltcSerialNumber(kTypedText);
}

// The figures show the scaling of the line: 0.012345 ohm is printed as 12.345m, 5.0 A as 5.00 and
// 21.5 degrees as 21.5.
void FillResistance() {
    theSetupData->SetAutoMode(0);
    theSetupData->SetTempCorrection(0);
    CResRecord& r = theMeasDataRes->GetRecord(0);
    r.m_time = 1;
    r.m_strDescription = kTypedText;
    r.m_fCurrent = 5.0f;
    r.m_fMeanTemp = 21.5f;
    r.m_fResistance = 0.012345f;
}

void FillTemperatureRise() {
    CRisDataSet& set = theMeasDataRis->GetRecord(0);
    set.nStartTime = 1;
    set.nStep1Count = 1;
    CRisSample& sample = set.aSamples[0];
    // 3600 seconds are printed as 01:00:00, followed by the sample's number in brackets.
    sample.nElapsed = 3600;
    sample.nNumber = 1;
    for (size_t k = 0; k < sample.afMean.size(); ++k) {
        // Every channel gets a temperature of its own, so a value printed beside the wrong label
        // is noticed. Ambient shows 20.0 and Oil Top 27.0; the 26.0 of index 6 is not among the
        // expected lines.
        sample.afMean[k] = 20.0f + static_cast<float>(k);
    }
}

void FillHeatRun() {
    theSetupData->SetAutoMode(0);
    CHRSeries& series = theMeasDataHR->GetRecord(0);
    series.nTime = 1;
    series.strName = kTypedText;
    CHRSample& sample = series.aSamples[0];
    // 90 seconds come out as 00:01:30, and the 0.5 ohm below as 500.00m.
    sample.nElapsed = 90;
    sample.nNumber = 1;
    sample.fCurrent = 5.0f;
    sample.fAverageTemp = 65.0f;
    sample.fResistance = 0.5f;
}

void FillDemagnetisation() {
    CDemRecord& r = theMeasDataDem->GetRecord(0);
    // One second after the epoch, printed as 1970-01-01 00:00:01. The duration of 125 seconds
    // below is printed as 00:02:05.
    r.m_time = 1;
    r.m_nWinding = 0;
    r.m_nPhase = 0;
    r.m_nCycles = 7;
    r.m_nDuration = 125;
}

void FillVectorGroup() {
    // The record goes through the store's own steps: live values first, then their evaluation, the
    // id and the time, and only then AddRecord. The two neutral flags differ so that the report
    // shows No for one winding and Yes for the other.
    theMeasDataVGD->TakeLiveValues({.Shift = {330.0f, 90.0f, 210.0f},
                                    .PrimaryNeutral = false,
                                    .SecondaryNeutral = true,
                                    .Voltage = 10.0f,
                                    .Frequency = 50.0f});
    (void)theMeasDataVGD->Evaluate();
    theMeasDataVGD->SetId(0);
    theMeasDataVGD->StampTime();
    int index = -1;
    (void)theMeasDataVGD->AddRecord(&index);
}

void FillTurnsRatio() {
    CTRRecord& r = theMeasDataTR->GetRecord(0);
    r.Time = 1;
    r.WindingName1 = kTypedText;
    r.WindingName2 = L"LV";
    r.PhaseIndex = 0;
    // With this flag and phase index 0 the expected table has a single row, for phase 1. In it the
    // ratio of 25 reads 25.000 and the current of 0.0123 A reads 12.3 mA.
    r.SinglePhase = 1;
    r.Voltage = 100.0f;
    r.Frequency = 50.0f;
    r.RatioVolts = 25.0f;
    r.RatioTurns = 25.0f;
    r.VoltsRatioDeviation = 0.12f;
    r.TurnsRatioDeviation = 0.12f;
    r.PhaseAngle = 0.5f;
    r.Current = 0.0123f;
}

void FillMagneticBalance() {
    CMBRecord& r = theMeasDataMB->GetRecord(0);
    r.Time = 1;
    r.TapText = L"1";
    r.WindingName = kTypedText;
    r.TapName = L"1";
    r.TapIndex = 0;
    r.AppliedVoltage = 230.0f;
    r.Frequency = 50.0f;
    r.ColumnText = {L"1U", L"1V", L"1W"};
    for (int j = 0; j < MB_INJECTIONS; ++j) {
        for (int k = 0; k < MB_POSITIONS; ++k) {
            // The readings are 100, 110 and 120 for k = 0, 1 and 2. In the expected rows 100
            // stands under the phase that is fed and the other two follow from left to right: the
            // row of 1V reads 110, 100, 120 and the row of 1W reads 110, 120, 100. A mix-up of
            // positions and columns would therefore show.
            r.Reading[j][k] = {100.0f + 10.0f * k, 0.0f};
            // A fraction, printed in per cent: 0.5 gives 50.0. The current below is in amperes and
            // printed in milliamperes, so 0.002 gives 2.0.
            r.Ratio[j][k] = 0.5f;
            r.Current[j][k] = 0.002f;
            r.StepTime[j][k] = 1;
        }
    }
}

void FillTapChanger() {
    // The measurement is started with its three descriptions, then given its values, stamped and
    // evaluated, in this order. The expected lines show figures for the first description only; B
    // and C print the no-value text.
    theMeasDataTC->StartPending(0, 0, 1, 0, kTypedText, L"B", L"C", 1.0f);
    theMeasDataTC->TakeBeforeValues(
        {.Resistance = {0.5f, 0.5f, 0.5f}, .Current = {1.0f, 1.0f}, .Voltage = {0.5f, 0.5f}});
    theMeasDataTC->StampTime();
    (void)theMeasDataTC->Evaluate(nullptr, false);
}

void FillShortCircuit() {
    CSCIRecord& r = theMeasDataSCI->GetRecord(0);
    r.Time = 1;
    r.Description = kTypedText;
    r.SinglePhase = 1;
    r.PhaseTime[0] = 1;
    r.ShortText[0] = L"2U-2V";
    r.Frequency = 50.0f;
    r.Voltage[0] = 12.5f;
    // Printed in milliamperes, so 1.5 gives 1500.0. The three-phase values further down repeat
    // those of phase 0, so the summary lines and the table row show the same figures.
    r.Current[0] = 1.5f;
    r.Impedance[0] = 8.33f;
    r.Epsilon[0] = 4.2f;
    r.ThreePhaseImpedance = 8.33f;
    r.ThreePhaseEpsilon = 4.2f;
    r.ThreePhaseVoltage = 12.5f;
}

// The lines are compared whole, so blanks at their ends count and must not be trimmed. kTypedText
// appears as A B  C, with one blank for the TAB and two for the line break. Where a fill function
// does not set such a text, as for the vector group, it comes from the winding name the test sets.
const ReportCase kReportCases[] = {
    {"Definition",
     std::nullopt,
     FillDefinition,
     {
         L"DUT",
         L"SN:\tA B  C",
         L"Type:\tA B  C",
         L"T.C.SN:\tA B  C",
         L"T.C.DN:\t",
         L"Config:\tDyn11",
         L"Material:",
         L" A B  C: Copper IEC",
         L" LV: Copper IEC",
         L"Notes:",
         L" ",
     }},
    {"WindingResistance",
     0,
     FillResistance,
     {
         L"RESISTANCE MEASUREMENT",
         L"  Desc.     I[A]  T[\u00B0C]  R[\u03A9]",
         L"A B  C      5.00  21.5  12.345m",
     }},
    {"TemperatureRise",
     1,
     FillTemperatureRise,
     {
         L"TEMPERATURE RISE",
         L"Data Set 1: 1970-01-01 00:00:01",
         L"Step 1: 01:00:00 (1)",
         L"Ambient   20.0 \u00B0C",
         L"Oil       21.0 \u00B0C",
         L"Rad. Top  22.0 \u00B0C",
         L"Rad. Btm  23.0 \u00B0C",
         L"Winding   24.0 \u00B0C",
         L"Core      25.0 \u00B0C",
         L"Oil Top   27.0 \u00B0C",
     }},
    {"HeatRun",
     2,
     FillHeatRun,
     {
         L"COOLING CURVE MEASUREMENT",
         L"A B  C",
         L"   Time    I[A]  T[\u00B0C]  R[\u03A9]",
         L" 00:01:30  5.00  65.0  500.00m",
     }},
    {"Demagnetisation",
     3,
     FillDemagnetisation,
     {
         L"DEMAGNETISATION",
         L"1970-01-01 00:00:01",
         L" Injection:\tA-B",
         L" Cycles:\t7",
         L" Duration:\t00:02:05",
     }},
    {"VectorGroup",
     4,
     FillVectorGroup,
     {
         L"DETECTION",
         L"Voltage: 10 V    ",
         L"Freq: 50 Hz",
         L"Desc: A B  C:LV",
         L"Phase Shift 1: 330.00\u00B0 ",
         L"Phase Shift 2: 90.00\u00B0  ",
         L"Phase Shift 3: 210.00\u00B0 ",
         L"A B  C Neutral: No  ",
         L"LV Neutral: Yes ",
         L"Common Config:                ",
         L"Uncommon Config:              ",
         L"Clock No: Arbitrary ",
     }},
    {"TurnsRatio",
     5,
     FillTurnsRatio,
     {
         L"TURNS RATIO MEASUREMENT",
         L"Tap: A B  C/LV ",
         L"Voltage: 100 V  Freq: 50 Hz",
         L"Ph T-R     Dev[%] P[\u00B0]  I[mA]",
         L"1  25.000  --.-   0.50   12.3   ",
     }},
    {"MagneticBalance",
     6,
     FillMagneticBalance,
     {
         L"MAGNETIC BALANCE",
         L"Tap: A B  C:1  ",
         L"Voltage: 230 V  Freq: 50 Hz",
         L"Applied   Measured Voltage [V]",
         L"Voltage   1U      1V      1W   ",
         L"1V        110     100     120  ",
         L"1U        100     110     120  ",
         L"1W        110     120     100  ",
         L"Applied   Measured Voltage [%]",
         L"Voltage   1U      1V      1W   ",
         L"1V        50.0    50.0    50.0 ",
         L"1U        50.0    50.0    50.0 ",
         L"1W        50.0    50.0    50.0 ",
         L"Applied   Measured Current [mA]",
         L"Voltage",
         L"1V        2.0  ",
         L"1U        2.0  ",
         L"1W        2.0  ",
     }},
    {"TapChanger",
     7,
     FillTapChanger,
     {
         L"TAP CHANGER MEASUREMENT",
         L"  Desc.     U[V]  I[A]  R[\u03A9]",
         L"A B  C      0.500 1.00  0.5000",
         L"B           --.-  --.-  --.-  ",
         L"C           --.-  --.-  --.-  ",
     }},
    {"ShortCircuitImpedance",
     8,
     FillShortCircuit,
     {
         L"SHORT CIRCUIT IMPEDANCE",
         L"Tap:       A B  C",
         L"Freq:      50 Hz  Short: 2U-2V ",
         L"Impedance: 8.330 \u03A9 ",
         L"Epsilon:   4.20 %  ",
         L"Voltage:   12.50 V ",
         L"Ph U[V]   I[mA]  Imp[\u03A9]  E[%]",
         L"1  12.50  1500.0 8.330   4.20   ",
     }},
};

class ReportTest : public FileMgrPrintTest, public ::testing::WithParamInterface<ReportCase> {};

// The whole report of a test with results of one application, or of its definition alone, as the
// printer on the serial line receives it: the head, that part, nothing else. The operator's texts
// of the fixtures hold a TAB and a line break, which come out as blanks on their own line.
TEST_P(ReportTest, TheReportOfOnePartIsPrintedLineByLine) {
    const ReportCase& c = GetParam();
    // The definition is chosen exactly when the case names no application, so each report holds
    // one part.
    SelectForPrint(c.app ? std::vector<int>{*c.app} : std::vector<int>{}, !c.app);
    OnUi([&c] {
        LoadPrefixTexts();
        theUserSettings->SetPrintAllMeas(true);
        // Set before the fill function runs, so that a measurement stored by it finds the name in
        // place.
        theDutData->SetWindingName(0, kTypedText);
        c.fill();
    });
    Print();
    EXPECT_FALSE(BoxOpen());

    std::vector<std::string> expected = Head();
    for (const std::wstring& line : c.lines) {
        // The expected lines are encoded for the printer like the report itself, as the degree and
        // ohm signs are not sent as UTF-8.
        expected.push_back(EncodePrinterText(line));
    }
    const std::string bytes = capture.Captured();
    const std::vector<std::string> lines = PrintedLines(bytes);
    // Comparing the complete lists also catches a line too many, such as a heading of a part that
    // was not chosen.
    EXPECT_EQ(lines, expected);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "\n\n\n");
}

INSTANTIATE_TEST_SUITE_P(Parts, ReportTest, ::testing::ValuesIn(kReportCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Nothing at all may reach the printer before OK, neither the head nor the closing line feeds.
TEST_F(FileMgrPrintTest, ACancelledSelectionPrintsNothing) {
    Start([](CFileMgr& m) { return m.PrintReport(); });
    ASSERT_TRUE(driver.FindTop(output_sltn_ids::kDialog));
    driver.Click(driver.Ctl(driver.Top(output_sltn_ids::kDialog), output_sltn_ids::kCancel));
    EXPECT_EQ(Result(), std::optional(false));
    EXPECT_EQ(capture.Captured(), "");
}

TEST_F(FileMgrExportTest, APrinterThatDoesNotOpenIsReportedBeforeTheSelection) {
    // Points serial port 2 at a path under the test's data folder where no device has been set up,
    // so opening the printer fails.
    ASSERT_TRUE(plat::TheSerialPorts().Set(2, data.Host(L"\\Program\\no-printer")));
    Start([](CFileMgr& m) { return m.PrintReport(); });
    EXPECT_EQ(Answer(), L"Printer invalid !");
    EXPECT_EQ(Result(), std::optional(false));
    // The operator is told about the printer first and is not asked to choose parts for a report
    // that cannot be printed.
    EXPECT_FALSE(driver.FindTop(output_sltn_ids::kDialog));
    // The table of ports is reached through a global function and not owned by the fixture, so the
    // change is taken back here for the tests that follow.
    plat::TheSerialPorts().Reset(2);
}

}  // namespace
}  // namespace editors_test
