// The text export as a reader of the files sees it: the files read back field by field, in
// their encoding, with every store holding results, and what the operator is told when a file
// cannot be written; the printed report as a printer on the serial line receives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editors/files/FileMgr.h"
#include "foundation/DataGlobal.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/TextUtil.h"
#include "instrument/InstrumentGlobals.h"
#include "instrument/MeasSystem.h"
#include "platform/base/Files.h"
#include "platform/base/SerialPort.h"
#include "platform/base/TextCodec.h"
#include "resources/Strings.h"
#include "shell/popups/KeyboardCtl.h"
#include "shell/popups/KeyboardDlg.h"
#include "testkit/FullTest.h"
#include "testkit/LiveTestRig.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/StoreTable.h"
#include "tests/editors/FileMgrTestSupport.h"
#include "tests/editors/TsvReader.h"
#include "tests/shell/ShellUiTest.h"
#include "tests/testrecord/DutTestSupport.h"

namespace editors_test {
namespace {

using Target = CFileMgr::Target;

constexpr int kBox = 22800;
constexpr int kOk = 22801;
constexpr int kBoxText = 22803;
constexpr int kKeyboard = CKeyboardDlg::kDialogId;

constexpr std::wstring_view kExport = L"\\SDCard\\Export";
constexpr std::wstring_view kTests = L"\\SDCard\\Test";
constexpr std::wstring_view kExported = L"2024-03-15 12:34:56";

// A description as an operator may type it: a quote, a TAB and a line break inside, and
// characters far outside Latin-1.
constexpr std::wstring_view kAwkwardText =
    L"say \"x\"\tnext\r\nline \u53D8\u538B\u5668 \u00B5\u03A9";

std::wstring Path(std::wstring_view folder, std::wstring_view name) {
    return std::wstring(folder) + L'\\' + std::wstring(name);
}

struct ExportPlace {
    resources::BuiltInStrings strings;
    TempDataRoot data;
    store_test::LiveTestRig live;
    CFileMgr mgr;
    CDataGlobalScope<CFileMgr> mgrScope{theFileMgr, mgr};
};

class FileMgrExportTest : protected ExportPlace, public shell_test::ShellUiTest {
protected:
    FileMgrExportTest() {
        EXPECT_TRUE(clock.SetLocalTime(
            {.year = 2024, .month = 3, .day = 15, .hour = 12, .minute = 34, .second = 56}));
        data.MakeFolder(kExport);
        Select({}, {});
    }

    // The parts and applications the user settings select for the export.
    void Select(std::vector<int> parts, std::vector<int> apps) {
        OnUi([&] {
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
    void OnUi(const std::function<void()>& work) {
        driver.Do(work);
        (void)driver.Read<bool>([] { return true; });
    }
    // Runs the operation on the user-interface thread; it returns when the operation has ended
    // or waits for the operator.
    void Start(std::function<bool(CFileMgr&)> operation) {
        m_result.reset();
        driver.Do([this, operation = std::move(operation)] { m_result = operation(mgr); });
    }
    std::optional<bool> Result() {
        return driver.Read<std::optional<bool>>([this] { return m_result; });
    }
    bool BoxOpen() { return static_cast<bool>(driver.FindTop(kBox)); }
    // The text of the message box on top, which is then closed.
    std::wstring Answer() {
        const ui::WindowId box = driver.FindTop(kBox);
        EXPECT_TRUE(box) << "no message box";
        if (!box) {
            return {};
        }
        std::wstring text = driver.Text(driver.Ctl(box, kBoxText));
        driver.Answer(kOk);
        return text;
    }
    // The live test exported to that path without a question.
    bool ExportLive(const std::wstring& path) {
        Start([path](CFileMgr& m) { return m.ExportTestCsv(path, Target::Live, nullptr); });
        return Result().value_or(false);
    }
    // The banner of a part as the loaded texts give it.
    std::wstring Banner(unsigned textId) {
        return driver.Read<std::wstring>([textId] { return MakeBannerFromId(textId, 0); });
    }
    tsv_test::Table Read(std::wstring_view path) {
        return tsv_test::ReadExport(plat::test::Content(data.Host(path)));
    }

    std::optional<bool> m_result;  // user-interface thread
};

// The rows of the file from the first whose first field is `first`, up to the empty row
// that ends that part.
tsv_test::Table Section(const tsv_test::Table& table, std::wstring_view first) {
    tsv_test::Table rows;
    bool in = false;
    for (const tsv_test::Row& row : table.rows) {
        in = in || (!row.empty() && row[0] == first);
        if (in && row.empty()) {
            break;
        }
        if (in) {
            rows.rows.push_back(row);
        }
    }
    return rows;
}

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
    const std::wstring path = Path(kExport, L"Empty.csv");
    ASSERT_TRUE(ExportLive(path));
    EXPECT_FALSE(BoxOpen());

    const tsv_test::Table table = Read(path);
    EXPECT_TRUE(table.bom);
    const std::wstring serial = driver.Read<std::wstring>([] {
        std::wstring text;
        theMeasSystem->GetSerialNumberText(text);
        return text;
    });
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
    EXPECT_EQ(table.tabEnded,
              (std::vector<bool>{true, true, true, false, false, true, true, true, false, false}));
}

TEST_F(FileMgrExportTest, EveryStoreIsReadBackFieldByFieldInTheOrderOfTheExport) {
    Select({0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    OnUi([] {
        full_test::FillStores(LiveTestStores());
        theMeasDataTR->GetRecord(0).Description = std::wstring(kAwkwardText);
        theMeasDataTR->GetRecord(0).Voltage = NO_VALUE_FLOAT;
        theDutData->SetSerialNumber(std::wstring(full_test::kWideText));
    });
    const std::wstring path = Path(kExport, L"Full.csv");
    ASSERT_TRUE(ExportLive(path));
    EXPECT_FALSE(BoxOpen());

    const tsv_test::Table table = Read(path);
    ASSERT_TRUE(table.bom);

    // What each part writes, as it would write it alone, follows the head in the export's
    // order: the tap changer behind the short-circuit impedance.
    std::vector<std::wstring> expected = driver.Read<std::vector<std::wstring>>([] {
        std::vector<std::wstring> lines;
        theDutData->ExportCsv(lines);
        AddEmptyLine(lines);
        theSetupData->ExportCsv(lines);
        AddEmptyLine(lines);
        for (const int app : {0, 1, 2, 3, 4, 5, 6, 8, 7}) {
            FindStoreRow(app)->exportCsv(LiveTestStores(), lines);
            AddEmptyLine(lines);
        }
        return lines;
    });
    std::wstring text;
    for (const std::wstring& line : expected) {
        text += line + L"\r\n";
    }
    const tsv_test::Table parts = tsv_test::ReadExport(plat::EncodeUtf16Le(text, plat::Bom::With));
    ASSERT_EQ(table.rows.size(), 10 + parts.rows.size());
    EXPECT_TRUE(std::equal(parts.rows.begin(), parts.rows.end(), table.rows.begin() + 10));

    // The turns-ratio rows: the operator's text comes back as typed, quotes, TAB, line break
    // and all, and the cells of values never measured read back as the no-value text.
    const tsv_test::Table ratio = Section(table, Banner(6054));
    ASSERT_GE(ratio.rows.size(), 3u);
    const tsv_test::Row& first = ratio.rows[2];
    ASSERT_EQ(first.size(), 13u);
    EXPECT_EQ(first[1], std::wstring(L"say \"x\"\tnext\nline \u53D8\u538B\u5668 \u00B5\u03A9"));
    EXPECT_EQ(first[2], L"--.-");
    EXPECT_EQ(first[12], L"");
    EXPECT_EQ(ratio.rows[3][1], full_test::kWideText);

    EXPECT_LT(FirstRowOf(table, Banner(6250)), FirstRowOf(table, Banner(6200)));
}

// --- Files that cannot be written.

struct FaultCase {
    const char* what;
    plat::FileStep step;
    int error;
};

class ExportFaultTest : public FileMgrExportTest,
                        public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ExportFaultTest, AFailedWriteSaysWhyAndKeepsTheOldFile) {
    const std::wstring path = Path(kExport, L"Kept.csv");
    data.Put(path, "old");
    {
        const plat::FileFaultScope fault(GetParam().step, GetParam().error);
        Start([path](CFileMgr& m) { return m.ExportTestCsv(path, Target::Live, nullptr); });
        EXPECT_EQ(Answer(), L"Error in saving file (" + std::to_wstring(GetParam().error) +
                                L") !\r\n\r\nFile :\r\n" + path);
    }
    EXPECT_EQ(Result(), std::optional(false));
    EXPECT_FALSE(BoxOpen());
    EXPECT_EQ(plat::test::Content(data.Host(path)), "old");
}

INSTANTIATE_TEST_SUITE_P(Steps, ExportFaultTest,
                         ::testing::Values(FaultCase{"create", plat::FileStep::Create, EACCES},
                                           FaultCase{"write", plat::FileStep::Write, ENOSPC},
                                           FaultCase{"sync", plat::FileStep::Fsync, EIO},
                                           FaultCase{"rename", plat::FileStep::Rename, EROFS}),
                         [](const auto& param) { return std::string(param.param.what); });

TEST_F(FileMgrExportTest, AFailedExportOfTheCurrentTestNeverSaysDone) {
    Start([](CFileMgr& m) { return m.ExportCurrentCsv(L"\\SDCard\\Export"); });
    ASSERT_TRUE(driver.FindTop(kKeyboard));
    const ui::WindowId keyboard = driver.Top(kKeyboard);
    driver.Click(driver.Ctl(keyboard, keyboard_ctl::kClear));
    driver.Type(L"Trafo");
    {
        const plat::FileFaultScope fault(plat::FileStep::Write, ENOSPC);
        driver.Click(driver.Ctl(keyboard, keyboard_ctl::kOk));
        EXPECT_EQ(Answer().substr(0, 26), L"Error in saving file (28) ");
    }
    EXPECT_EQ(Result(), std::optional(false));
    EXPECT_FALSE(BoxOpen()) << "a second box after the failure";
    EXPECT_FALSE(data.Exists(Path(kExport, L"Trafo.csv")));
}

TEST_F(FileMgrExportTest, TheCurrentTestIsExportedUnderTheNameTheOperatorGives) {
    Start([](CFileMgr& m) { return m.ExportCurrentCsv(L"\\SDCard\\Export"); });
    ASSERT_TRUE(driver.FindTop(kKeyboard));
    const ui::WindowId keyboard = driver.Top(kKeyboard);
    driver.Click(driver.Ctl(keyboard, keyboard_ctl::kClear));
    driver.Type(L"Trafo");
    driver.Click(driver.Ctl(keyboard, keyboard_ctl::kOk));
    EXPECT_EQ(Answer(), L"Export Done !");
    EXPECT_EQ(Result(), std::optional(true));
    EXPECT_EQ(Read(Path(kExport, L"Trafo.csv")).rows.size(), 10u);
}

// --- The export of every stored test.

TEST_F(FileMgrExportTest, EveryStoredTestGoesOutWithItsOwnTimesAndTheCurrentName) {
    Select({}, {5});
    // Two stored tests a day apart, each with a turns-ratio result of its own.
    for (const auto& [name, day] : {std::pair{L"A", 13}, std::pair{L"B", 14}}) {
        EXPECT_TRUE(clock.SetLocalTime(
            {.year = 2024, .month = 3, .day = day, .hour = 8, .minute = 0, .second = 0}));
        Start([name = name](CFileMgr& m) {
            theMeasDataTR->Reset();
            full_test::Fill(*theMeasDataTR, 1);
            theMeasDataTR->GetRecord(0).Description = name;
            return m.SaveTestDat(m.GetTestFilePath(name), Target::Live, false, true, false);
        });
        ASSERT_EQ(Result(), std::optional(true));
    }
    EXPECT_TRUE(clock.SetLocalTime(
        {.year = 2024, .month = 3, .day = 15, .hour = 12, .minute = 34, .second = 56}));

    Start([](CFileMgr& m) { return m.ExportAllCsv(L"\\SDCard\\Export"); });
    EXPECT_EQ(Answer(), L"2 file(s) exported !");
    EXPECT_EQ(Result(), std::optional(true));
    for (const auto& [name, saved] :
         {std::pair{L"A", L"2024-03-13 08:00:00"}, std::pair{L"B", L"2024-03-14 08:00:00"}}) {
        const tsv_test::Table table = Read(Path(kExport, std::wstring(name) + L".csv"));
        ASSERT_GE(table.rows.size(), 13u) << name;
        EXPECT_EQ(table.rows[0], (tsv_test::Row{L"KVLM Document Export", L""}));
        EXPECT_EQ(table.rows[2], (tsv_test::Row{saved, saved, std::wstring(kExported)}));
        EXPECT_EQ(Section(table, Banner(6054)).rows.at(2).at(1), name);
    }
}

TEST_F(FileMgrExportTest, AStoredFileThatDoesNotLoadEndsTheExportOfAllFiles) {
    Start([](CFileMgr& m) {
        return m.SaveTestDat(m.GetTestFilePath(L"A"), Target::Live, false, true, false) &&
               m.SaveTestDat(m.GetTestFilePath(L"C"), Target::Live, false, true, false);
    });
    ASSERT_EQ(Result(), std::optional(true));
    data.Put(Path(kTests, L"B.dat"), "no test");

    Start([](CFileMgr& m) { return m.ExportAllCsv(L"\\SDCard\\Export"); });
    EXPECT_EQ(Answer(), L"Error in loading file !\r\n\r\nFile :\r\n" + Path(kTests, L"B.dat"));
    EXPECT_EQ(Result(), std::optional(false));
    EXPECT_FALSE(BoxOpen()) << "a count of exported files after the failure";
    EXPECT_EQ(data.Files(kExport), (std::set<std::wstring>{L"A.csv"}));
}

TEST_F(FileMgrExportTest, AnEmptyTestFolderHasNothingToExport) {
    Start([](CFileMgr& m) { return m.ExportAllCsv(L"\\SDCard\\Export"); });
    EXPECT_EQ(Answer(), L"No file found !");
    EXPECT_EQ(Result(), std::optional(false));
    EXPECT_TRUE(data.Files(kExport).empty());
}

// --- The printed report.

constexpr int kSelection = 23000;
constexpr int kSelectionOk = 23001;
constexpr int kSelectionCancel = 23002;

// The printed lines of a report: the bytes between line ends, escape sequences and pictures
// left out, so that what is compared is what the paper shows as text.
std::vector<std::string> PrintedLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1B' && i + 1 < bytes.size()) {
            const char command = bytes[i + 1];
            if (command == '*' && i + 4 < bytes.size()) {
                const size_t columns = static_cast<unsigned char>(bytes[i + 3]) +
                                       256u * static_cast<unsigned char>(bytes[i + 4]);
                i += 4 + columns;
            } else {
                // ESC and the command, and its one parameter byte but for double strike.
                i += command == 'G' || command == 'H' ? 1 : 2;
            }
        } else if (c == '\r' || c == '\n') {
            if (!line.empty()) {
                lines.push_back(line);
            }
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

class FileMgrPrintTest : public FileMgrExportTest {
protected:
    // The print command up to its selection, then OK.
    void Print() {
        Start([](CFileMgr& m) { return m.PrintReport(); });
        ASSERT_TRUE(driver.FindTop(kSelection)) << "no selection";
        driver.Click(driver.Ctl(driver.Top(kSelection), kSelectionOk));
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
    void SelectForPrint(std::vector<int> apps, bool definition) {
        OnUi([&] {
            theUserSettings->SetPrintSet(0, definition);
            for (int app = 0; app < CUserSettings::kApplications; ++app) {
                theUserSettings->SetPrintMeas(
                    app, std::find(apps.begin(), apps.end(), app) != apps.end());
            }
        });
    }

    dut_test::PrinterCapture capture;
};

TEST_F(FileMgrPrintTest, TheReportHasItsHeadThePartsChosenInOrderAndThreeFeeds) {
    SelectForPrint({0, 5, 7, 8}, true);
    OnUi([] { full_test::FillStores(LiveTestStores()); });
    Print();
    EXPECT_FALSE(BoxOpen());

    const std::string bytes = capture.Captured();
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "\n\n\n");
    const std::vector<std::string> lines = PrintedLines(bytes);
    const std::string serial = plat::EncodeUtf8(driver.Read<std::wstring>([] {
        std::wstring text;
        theMeasSystem->GetSerialNumberText(text);
        return text;
    }));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "   QM7405");
    EXPECT_EQ(lines[1], "2024-03-15 12:34:56");
    EXPECT_EQ(lines[2], "Serial Number: " + serial);
    EXPECT_EQ(lines[3], "Firmware Version: " + plat::EncodeUtf8(g_strFirmwareVersion));

    // The applications in ascending order: the tap changer before the short-circuit impedance,
    // the opposite of the export; those not chosen stay out.
    const std::vector<int> at = {Find(lines, "RESISTANCE"), Find(lines, "TURNS RATIO"),
                                 Find(lines, "TAP CHANGER"), Find(lines, "IMPEDANCE")};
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
        theMeasDataRes->GetRecord(0).m_strDescription = L"a\tb\r\nc";
    });
    Print();
    const std::string bytes = capture.Captured();
    EXPECT_NE(bytes.find("a b  c"), std::string::npos);
    EXPECT_EQ(bytes.find('\t'), std::string::npos);
}

TEST_F(FileMgrPrintTest, ACancelledSelectionPrintsNothing) {
    Start([](CFileMgr& m) { return m.PrintReport(); });
    ASSERT_TRUE(driver.FindTop(kSelection));
    driver.Click(driver.Ctl(driver.Top(kSelection), kSelectionCancel));
    EXPECT_EQ(Result(), std::optional(false));
    EXPECT_EQ(capture.Captured(), "");
}

TEST_F(FileMgrExportTest, APrinterThatDoesNotOpenIsReportedBeforeTheSelection) {
    ASSERT_TRUE(plat::TheSerialPorts().Set(2, data.Host(L"\\Program\\no-printer")));
    Start([](CFileMgr& m) { return m.PrintReport(); });
    EXPECT_EQ(Answer(), L"Printer invalid !");
    EXPECT_EQ(Result(), std::optional(false));
    EXPECT_FALSE(driver.FindTop(kSelection));
    plat::TheSerialPorts().Reset(2);
}

}  // namespace
}  // namespace editors_test
