// The stored-test list over test files that the file manager wrote: what it lists, how it sorts,
// what it opens and what it deletes.
#include "editors/files/FileSltnDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "editors/files/FileMgr.h"
#include "editors/files/FileSltnIds.h"
#include "foundation/DataGlobal.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/ListView.h"
#include "resources/Strings.h"
#include "testkit/LiveTestRig.h"
#include "testrecord/DataGlobals.h"
#include "tests/editors/FileMgrTestSupport.h"
#include "tests/shell/ShellUiTest.h"
#include "tests/shell/TextFitSupport.h"

namespace editors_test {
namespace {

using Rows = std::vector<std::wstring>;
using FileSltnDlgNames = std::set<std::wstring>;

// Drives the stored-test list by touch and click over real files and checks the rows, captions,
// selection, returned values and the files left in the folders. Test files come from saving the
// live test through the file manager with the clock set first, so serial number, type and date are
// known for each row. The list runs modally on the UI thread while the test thread goes on; the
// test acts through the driver and reads the list's state back from described controls, the list
// view or screen pixels. The answer of the list arrives in a shared outcome once the dialog's call
// has returned, so a test has to close the list before it looks for a result.
constexpr int kDialog = CFileSltnDlg::kDialogId;

// Device paths, resolved to host paths through the temporary data root when a test touches the
// files directly.
constexpr std::wstring_view kTestFolder = L"\\SDCard\\Test";
constexpr std::wstring_view kHistoryFolder = L"\\SDCard\\History";

// Chooses the call that Open makes: SelectFile gets both folders and the current name, DeleteFiles
// gets the test folder alone.
enum class Mode { Select, Delete };

// What the list gave back; UI thread.
struct Outcome {
    // The return value of SelectFile or DeleteFiles.
    bool result = false;
    // Written by SelectFile when the chosen file lies in its second folder, here the history
    // folder; a deletion leaves it false.
    bool secondChosen = false;
    // Holds the current test's name on the way in and the chosen file's name on the way out.
    // DeleteFiles is not given it, so after a deletion it is still what Open was called with.
    std::wstring name;
};

// Every date lies in March 2024, so a test varies only the day and the time. The rows show
// minutes, not seconds: At(12, 9, 0, 30) is listed as 2024-03-12 09:00.
plat::DateTime At(int day, int hour, int minute, int second) {
    return {.year = 2024, .month = 3, .day = day, .hour = hour, .minute = minute, .second = second};
}

// Takes the name without its extension, the form in which the list shows and returns it.
std::wstring Path(std::wstring_view folder, std::wstring_view name) {
    return std::wstring(folder) + L"\\" + std::wstring(name) + L".dat";
}

// Owns the folders, the live test and the file manager that the list works with, and offers the
// touches and readings the tests are made of.
class FileSltnDlgTest : public shell_test::ShellUiTest {
protected:
    // Both folders are made up front, so a test that saves into one of them can still open the
    // list over the pair.
    FileSltnDlgTest() {
        data.MakeFolder(kTestFolder);
        data.MakeFolder(kHistoryFolder);
    }

    // A test file as the file manager saves the live test at that local time.
    void Save(std::wstring_view path, std::wstring_view serial, std::wstring_view type,
              const plat::DateTime& at) {
        // The clock goes first because the saved file carries this time, and the Date column shows
        // it. A failed ASSERT here leaves Save only; the calling test runs on.
        ASSERT_TRUE(clock.SetLocalTime(at));
        const std::wstring file(path);
        const std::wstring serialText(serial);
        const std::wstring typeText(type);
        bool saved = false;
        // The closure captures by reference and its result is read straight afterwards, which
        // holds because the save ends before Do returns. Serial number and type go into the global
        // test data, so each Save overwrites the values of the one before.
        driver.Do([&] {
            theDutData->SetSerialNumber(serialText);
            theDutData->SetType(typeText);
            saved = mgr.SaveTestDat(file, CFileMgr::Target::Live, false, true, false);
        });
        ASSERT_TRUE(saved) << "cannot save a test";
    }

    // Opens the list as Open or Delete does; it returns with the list open (or a box over it).
    void Open(Mode mode, const std::wstring& current = L"") {
        // Captured by value, because the closure is still running inside the modal list after Open
        // has returned; references to Open's parameters would dangle by then.
        driver.Do([this, mode, current] {
            // Clears the answer of an earlier list, so that a test opening several in a loop
            // cannot mistake an old result for the new one.
            outcome.reset();
            CFileSltnDlg list(ui.System());
            Outcome result;
            result.name = current;
            result.result = mode == Mode::Select ? list.SelectFile(kTestFolder, kHistoryFolder,
                                                                   result.secondChosen, result.name)
                                                 : list.DeleteFiles(kTestFolder);
            // Reached only when the modal call has ended. Until then Result() is empty, which is
            // how a test tells that the list is still open.
            outcome = result;
        });
    }
    // Copies the outcome on the UI thread, the thread that writes it.
    std::optional<Outcome> Result() {
        return driver.Read<std::optional<Outcome>>([this] { return outcome; });
    }

    // Looks the dialog up afresh on each call, so no window id outlives the list it belonged to
    // when a test closes one and opens the next.
    ui::WindowId Ctl(int id) { return driver.Ctl(driver.Top(kDialog), id); }
    // A property the control does not describe makes at() throw, which fails the test instead of
    // comparing with an empty text.
    std::wstring Prop(int id, const std::string& name) { return driver.Describe(Ctl(id)).at(name); }
    // Each row's texts joined by "|", from the top.
    Rows ListedRows() {
        const auto described = driver.Describe(Ctl(file_sltn_ids::kList));
        Rows rows;
        // Rows are described under the keys item0, item1 and so on; the first missing key ends the
        // list, so an empty list gives no rows.
        for (int i = 0; described.contains("item" + std::to_string(i)); ++i) {
            rows.push_back(described.at("item" + std::to_string(i)));
        }
        return rows;
    }
    std::vector<int> ColumnWidths() {
        return Read<std::vector<int>>([](const ui::ListView& list) {
            std::vector<int> widths;
            widths.reserve(static_cast<size_t>(list.ColumnCount()));
            for (int c = 0; c < list.ColumnCount(); ++c) {
                widths.push_back(list.ColumnWidth(c));
            }
            return widths;
        });
    }
    // Runs fn on the UI thread against the live list view. T has to be named by the caller, as in
    // Read<int>, since it cannot be deduced from a lambda passed as a std::function. The list must
    // be open, and the cast relies on kList being a ListView.
    template <class T>
    T Read(const std::function<T(const ui::ListView&)>& fn) {
        const ui::WindowId id = Ctl(file_sltn_ids::kList);
        return driver.Read<T>(
            [&] { return fn(*static_cast<const ui::ListView*>(ui.System().Find(id))); });
    }
    // Touches the middle of a row's serial number.
    void TouchRow(int item) {
        driver.ClickAt(Read<ui::Point>([item](const ui::ListView& list) {
            // The label rectangle gives only the height of the touch; the x comes from the column
            // widths. With widths 236 and 172 it is 236 + 86 = 322.
            const ui::Rect label = list.LabelRect(item).value();
            const int x = list.ColumnWidth(0) + list.ColumnWidth(1) / 2;
            return list.ClientToScreen(ui::Point{x, (label.top + label.bottom) / 2});
        }));
    }
    void TouchTitle(int column) {
        driver.ClickAt(Read<ui::Point>([column](const ui::ListView& list) {
            // Adds up the columns to the left of the wanted one. For column 3 at the full widths
            // that is 236 + 172 + 172 = 580, and the touch lands at 580 + 79 = 659, halfway down
            // the header.
            int left = 0;
            for (int c = 0; c < column; ++c) {
                left += list.ColumnWidth(c);
            }
            return list.ClientToScreen(
                ui::Point{left + list.ColumnWidth(column) / 2, list.HeaderHeight() / 2});
        }));
    }
    // The height of the dark pixels (text) in a cell of a row, between its grid lines.
    int InkHeight(int item, int column) {
        // The cell is drawn in by a pixel or two on each side, so that grid lines are not counted
        // as text.
        const ui::Rect cell = Read<ui::Rect>([item, column](const ui::ListView& list) {
            const ui::Rect label = list.LabelRect(item).value();
            int left = 0;
            for (int c = 0; c < column; ++c) {
                left += list.ColumnWidth(c);
            }
            return list.ClientToScreen(ui::Rect{
                left + 2, label.top + 1, left + list.ColumnWidth(column) - 2, label.bottom - 2});
        });
        // The bounds start crossed over, top at the lower edge and bottom at the upper one, so the
        // first dark pixel sets both. A cell without any leaves the difference negative, which the
        // final max turns into 0.
        int top = cell.bottom;
        int bottom = cell.top;
        for (int y = cell.top; y < cell.bottom; ++y) {
            for (int x = cell.left; x < cell.right; ++x) {
                const ui::Colorref c = driver.Pixel({x, y});
                // All three colour bytes must be below 100, so a strong single colour, such as a
                // pure blue, does not count as text.
                if ((c & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100 && ((c >> 16) & 0xFF) < 100) {
                    top = std::min(top, y);
                    // One past the pixel, so text on a single line of pixels has height 1.
                    bottom = std::max(bottom, y + 1);
                }
            }
        }
        return std::max(0, bottom - top);
    }
    // Reads the message box standing over the list; a box must be open.
    std::wstring BoxText() {
        return driver.Text(driver.Ctl(driver.Top(msg_dlg_ids::kDialog), msg_dlg_ids::kText));
    }

    resources::BuiltInStrings strings;
    // Declared before the live test and the file manager, so that board 2 and the temporary root
    // are in place while those are built and remain until they are destroyed.
    TempDataRoot data;
    store_test::LiveTestRig live;
    CFileMgr mgr;
    // Declared after mgr and so destroyed before it, which keeps the global from outliving the
    // manager it refers to.
    CDataGlobalScope<CFileMgr> mgrScope{theFileMgr, mgr};
    std::optional<Outcome> outcome;  // UI thread
};

// Trafo is the current test: saved in the Test folder and twice as a history copy; Other beside
// it in both folders.
class FileSltnDlgFolders : public FileSltnDlgTest {
protected:
    // Each file has its own date, so the expected rows also tell which folder a row came from:
    // Other is dated the 12th in the test folder and the 15th in the history folder.
    FileSltnDlgFolders() {
        Save(Path(kTestFolder, L"Trafo"), L"S-100", L"ONAN 40 MVA", At(10, 8, 15, 0));
        Save(Path(kTestFolder, L"Other"), L"S-200", L"Type B", At(12, 9, 0, 30));
        // A history copy's stored name is a time stamp, the section sign and the test's name. The
        // list shows only the part after the sign, here Trafo.
        Save(Path(kHistoryFolder, L"_20240314-101010\u00A7Trafo"), L"S-100", L"ONAN 40 MVA",
             At(14, 10, 10, 10));
        Save(Path(kHistoryFolder, L"_20240315-090000\u00A7Other"), L"S-200", L"Type B",
             At(15, 9, 0, 0));
    }
};

// The current name is given in capitals while the file is called Trafo, so the match that leaves
// it out must ignore case. The history folder leaves nothing out.
TEST_F(FileSltnDlgFolders, TheCurrentTestIsLeftOutOfItsFolderButItsHistoryCopiesShowByItsName) {
    Open(Mode::Select, L"TRAFO");
    EXPECT_EQ(driver.Text(driver.Top(kDialog)), L"Choose File");
    EXPECT_EQ(ListedRows(), Rows{L"Other|S-200|Type B|2024-03-12 09:00"});
    EXPECT_EQ(Prop(file_sltn_ids::kTestFolder, "check"), L"1");
    TouchRow(0);
    EXPECT_TRUE(driver.Enabled(Ctl(file_sltn_ids::kOk)));

    // Changing the folder fills the list anew and drops the selection, so OK goes from enabled to
    // disabled.
    driver.Click(Ctl(file_sltn_ids::kHistoryFolder));
    EXPECT_EQ(ListedRows(), (Rows{L"Trafo|S-100|ONAN 40 MVA|2024-03-14 10:10",
                                  L"Other|S-200|Type B|2024-03-15 09:00"}));
    EXPECT_FALSE(driver.Enabled(Ctl(file_sltn_ids::kOk))) << "nothing chosen in the new folder";
    Shoot("file-list-select-22000");

    driver.Click(Ctl(file_sltn_ids::kTestFolder));
    EXPECT_EQ(ListedRows(), Rows{L"Other|S-200|Type B|2024-03-12 09:00"});
    driver.Click(Ctl(file_sltn_ids::kCancel));
    ASSERT_TRUE(Result());
    EXPECT_FALSE(Result()->result);
    EXPECT_EQ(Result()->name, L"TRAFO") << "the caller's name stays";
}

TEST_F(FileSltnDlgFolders, EachModeHasItsCaptionsAndPicturesAndOnlySelectChangesFolders) {
    struct Case {
        const char* name;
        Mode mode;
        const wchar_t* ok;
        const wchar_t* cancel;
        const wchar_t* okBitmap;
        const wchar_t* cancelBitmap;
        bool folders;
        // One row in select mode, where the current test Trafo is left out; two in delete mode,
        // where it may be deleted like the others.
        size_t rows;
    };
    const Case cases[] = {
        {"select", Mode::Select, L"Load", L"Cancel", L"2230", L"2206", true, 1},
        {"delete: the current test is listed too", Mode::Delete, L"Delete", L"Close", L"2277",
         L"2203", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.mode, L"Trafo");
        EXPECT_EQ(driver.ScreenRect(driver.Top(kDialog)), (ui::Rect{10, 10, 790, 470}));
        EXPECT_EQ(driver.Text(Ctl(file_sltn_ids::kOk)), c.ok);
        EXPECT_EQ(driver.Text(Ctl(file_sltn_ids::kCancel)), c.cancel);
        EXPECT_EQ(Prop(file_sltn_ids::kOk, "bitmap"), c.okBitmap);
        EXPECT_EQ(Prop(file_sltn_ids::kCancel, "bitmap"), c.cancelBitmap);
        EXPECT_FALSE(driver.Enabled(Ctl(file_sltn_ids::kOk)));
        EXPECT_EQ(driver.Enabled(Ctl(file_sltn_ids::kTestFolder)), c.folders);
        EXPECT_EQ(driver.Enabled(Ctl(file_sltn_ids::kHistoryFolder)), c.folders);
        EXPECT_EQ(ListedRows().size(), c.rows);
        // The four widths, 236 + 172 + 172 + 158, add up to 738; they hold while the list needs no
        // scroll bar.
        EXPECT_EQ(Prop(file_sltn_ids::kList, "column0"), L"Name|236|2");
        EXPECT_EQ(Prop(file_sltn_ids::kList, "column1"), L"DUT Serial No.|172|2");
        EXPECT_EQ(Prop(file_sltn_ids::kList, "column2"), L"DUT Type|172|2");
        EXPECT_EQ(Prop(file_sltn_ids::kList, "column3"), L"Date|158|2");
        EXPECT_EQ(Read<int>([](const ui::ListView& list) { return list.RowHeight(); }), 38);
        // The date's ink height is the yardstick for the small font. It must exceed 5 first, since
        // a blank date cell would give 0 and let the comparison with the name pass for nothing.
        const int date = InkHeight(0, 3);
        EXPECT_GT(date, 5) << "a date is shown";
        EXPECT_GT(InkHeight(0, 0), date + 3) << "in the small font";
        EXPECT_EQ(driver.Focus(), Ctl(file_sltn_ids::kCancel));
        driver.Click(Ctl(file_sltn_ids::kCancel));
        ASSERT_TRUE(Result());
        EXPECT_FALSE(Result()->result);
        EXPECT_FALSE(driver.FindTop(kDialog));
    }
}

TEST_F(FileSltnDlgFolders, LoadGivesTheChosenFileAndItsFolderCancelAndRemoteGiveNothing) {
    // Finds the button when called, not when the table is built, because no list is open at that
    // point.
    const auto ok = [&] { driver.Click(Ctl(file_sltn_ids::kOk)); };
    struct Case {
        const char* name;
        bool history;
        // How the case ends its list: by a button, or by the broadcast that closes it without a
        // click.
        std::function<void()> end;
        bool result;
        const wchar_t* chosen;
    };
    // A chosen history copy comes back under its full stored name, stamp included, as that is what
    // identifies the file. The two cases without a choice also have a row touched, and still hand
    // back the caller's own name.
    const Case cases[] = {
        {"a test", false, ok, true, L"Other"},
        {"a history copy: its stored name", true, ok, true, L"_20240314-101010\u00A7Trafo"},
        {"Cancel", false, [&] { driver.Click(Ctl(file_sltn_ids::kCancel)); }, false, L"Trafo"},
        {"remote mode", true, [&] { driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1); }, false,
         L"Trafo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(Mode::Select, L"Trafo");
        if (c.history) {
            driver.Click(Ctl(file_sltn_ids::kHistoryFolder));
        }
        TouchRow(0);
        c.end();
        ASSERT_TRUE(Result());
        EXPECT_EQ(Result()->result, c.result);
        // Expected only when a file was really chosen: in the remote mode case the history folder
        // is showing, yet the flag stays false.
        EXPECT_EQ(Result()->secondChosen, c.result && c.history);
        EXPECT_EQ(Result()->name, c.chosen);
        EXPECT_FALSE(driver.FindTop(kDialog));
    }
}

// The copies are 30 seconds apart, so name, serial number and date read the same in both rows and
// only the type tells them apart. The list therefore has to keep the stored name with each row, as
// it cannot be worked out from the text shown.
TEST_F(FileSltnDlgTest, TwoHistoryCopiesOfOneMinuteEachOpenTheirOwnFile) {
    const std::wstring first = L"_20240315-123400\u00A7Trafo";
    const std::wstring second = L"_20240315-123430\u00A7Trafo";
    Save(Path(kHistoryFolder, first), L"S-1", L"before the change", At(15, 12, 34, 0));
    Save(Path(kHistoryFolder, second), L"S-1", L"after the change", At(15, 12, 34, 30));
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        Open(Mode::Select, L"Trafo");
        driver.Click(Ctl(file_sltn_ids::kHistoryFolder));
        ASSERT_EQ(ListedRows(), (Rows{L"Trafo|S-1|before the change|2024-03-15 12:34",
                                      L"Trafo|S-1|after the change|2024-03-15 12:34"}));
        TouchRow(row);
        driver.Click(Ctl(file_sltn_ids::kOk));
        ASSERT_TRUE(Result());
        EXPECT_TRUE(Result()->result);
        EXPECT_EQ(Result()->name, row == 0 ? first : second);
    }
}

// The data separates the two ways of comparing: by character code Beta would come before alpha,
// and S-3 before s-2.
TEST_F(FileSltnDlgTest, TitlesSortWithoutRegardToCaseEachColumnInItsOwnDirection) {
    Save(Path(kTestFolder, L"alpha"), L"S-3", L"x", At(12, 8, 0, 0));
    Save(Path(kTestFolder, L"Beta"), L"S-1", L"x", At(14, 8, 0, 0));
    Save(Path(kTestFolder, L"gamma"), L"s-2", L"x", At(10, 8, 0, 0));
    Open(Mode::Delete);
    // Keeps each row's text up to the first bar, which is the name column.
    const auto names = [&] {
        Rows first;
        for (const std::wstring& row : ListedRows()) {
            first.push_back(row.substr(0, row.find(L'|')));
        }
        return first;
    };
    ASSERT_EQ(names(), (Rows{L"alpha", L"Beta", L"gamma"})) << "as the folder gives them";
    // Chooses Beta, the row that is followed through all the sorting below.
    TouchRow(1);
    struct Step {
        const char* what;
        int column;
        Rows names;
    };
    // The first touch of a title sorts ascending, the second turns it round.
    const Step steps[] = {
        {"Name", 0, {L"alpha", L"Beta", L"gamma"}},
        {"Name again", 0, {L"gamma", L"Beta", L"alpha"}},
        {"Date, ascending", 3, {L"gamma", L"alpha", L"Beta"}},
        {"Date again", 3, {L"Beta", L"alpha", L"gamma"}},
        {"Serial: its own direction, ascending", 1, {L"Beta", L"gamma", L"alpha"}},
        {"Date: its direction as last left", 3, {L"Beta", L"alpha", L"gamma"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        TouchTitle(step.column);
        EXPECT_EQ(names(), step.names);
        // Takes the selected index after the sort and looks up the row now standing there. Were
        // the selection lost, stoul would throw on the empty text.
        EXPECT_EQ(ListedRows().at(std::stoul(Prop(file_sltn_ids::kList, "selected"))).substr(0, 4),
                  L"Beta")
            << "the selection stays with its row";
    }
    EXPECT_TRUE(driver.Enabled(Ctl(file_sltn_ids::kOk)));
    driver.Click(Ctl(file_sltn_ids::kCancel));
}

TEST_F(FileSltnDlgTest, SelectTakesOneRowDeleteTogglesEachAndOkFollowsTheSelection) {
    for (const wchar_t* name : {L"A", L"B", L"C"}) {
        Save(Path(kTestFolder, name), name, L"t", At(12, 8, 0, 0));
    }
    struct Case {
        const char* name;
        Mode mode;
        std::vector<int> touches;
        const wchar_t* selected;
    };
    // Traced for touches 0, 2, 0 in delete mode: row 0 goes on, row 2 goes on, row 0 goes off,
    // which leaves "2". In select mode a second touch on the same row keeps it chosen.
    const Case cases[] = {
        {"select: the last touched", Mode::Select, {0, 2}, L"2"},
        {"select: touched twice stays", Mode::Select, {1, 1}, L"1"},
        {"delete: each touched", Mode::Delete, {0, 2}, L"0,2"},
        {"delete: touched twice is off again", Mode::Delete, {0, 2, 0}, L"2"},
        {"delete: none left", Mode::Delete, {1, 1}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.mode);
        for (const int row : c.touches) {
            TouchRow(row);
        }
        EXPECT_EQ(Prop(file_sltn_ids::kList, "selected"), c.selected);
        // OK must be enabled exactly when the expected selection is not empty, which its first
        // character tells.
        EXPECT_EQ(driver.Enabled(Ctl(file_sltn_ids::kOk)), *c.selected != L'\0');
        driver.Click(Ctl(file_sltn_ids::kCancel));
    }
}

TEST_F(FileSltnDlgTest, NineRowsShrinkTheColumnsForTheScrollBarAndEightWidenThemAgain) {
    for (int i = 1; i <= 9; ++i) {
        Save(Path(kTestFolder, L"T" + std::to_wstring(i)), L"S", L"t", At(12, 8, 0, i));
    }
    Open(Mode::Delete);
    EXPECT_EQ(ListedRows().size(), 9u);
    // Each column gives up 10 pixels, 40 in all: 236 becomes 226, 172 becomes 162 and 158 becomes
    // 148.
    EXPECT_EQ(ColumnWidths(), (std::vector<int>{226, 162, 162, 148}));
    TouchRow(0);
    TouchRow(2);
    Shoot("file-list-delete-22000");
    // Takes row 2 off again after the picture, so that only row 0 is deleted and eight rows
    // remain.
    TouchRow(2);
    driver.Click(Ctl(file_sltn_ids::kOk));
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(ListedRows().size(), 8u);
    EXPECT_EQ(ColumnWidths(), (std::vector<int>{236, 172, 172, 158}));
    driver.Click(Ctl(file_sltn_ids::kCancel));
}

// A name of sixteen of the widest capitals shows whole in the name column, with the scroll bar
// and without it; a short name keeps the list's own size.
TEST_F(FileSltnDlgTest, SixteenOfTheWidestCapitalsShowWholeInTheNameColumn) {
    const std::wstring wide(16, L'W');
    const std::wstring broad(16, L'M');
    struct Case {
        const char* name;
        // Short names beside the two wide ones: six leave the list without the scroll bar,
        // seven give it one.
        int others;
    };
    // With the two wide names this makes 8 rows, which fit, and 9 rows, which do not.
    for (const Case& c : {Case{"without the scroll bar", 6}, Case{"with the scroll bar", 7}}) {
        SCOPED_TRACE(c.name);
        for (const std::wstring& name : {wide, broad}) {
            Save(Path(kTestFolder, name), L"S", L"t", At(12, 8, 0, 0));
        }
        // Each short name's serial number is the name itself, drawn in the list's own size. They
        // sort after the wide ones, which stay in view.
        for (int i = 0; i < c.others; ++i) {
            const std::wstring name = L"X" + std::to_wstring(i);
            Save(Path(kTestFolder, name), name, L"t", At(12, 9, 0, i));
        }
        Open(Mode::Select);
        const Rows rows = ListedRows();
        ASSERT_EQ(rows.size(), static_cast<size_t>(c.others + 2));
        // Searches for the name with its bar, so that a longer name with the same beginning does
        // not match.
        const auto rowOf = [&rows](const std::wstring& name) {
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::wstring& r) {
                return r.starts_with(name + L"|");
            });
            // An EXPECT, since a fatal ASSERT cannot be used in a function that returns a value.
            EXPECT_NE(row, rows.end()) << plat::EncodeUtf8(name) << " is listed";
            return static_cast<int>(row - rows.begin());
        };
        // One picture, taken before the loop, serves both wide names.
        const ui::Bitmap picture = shell_test::ScreenPicture(driver);
        for (const std::wstring& name : {wide, broad}) {
            const int item = rowOf(name);
            // The full width of the name column, without the inset InkHeight uses, because the
            // check is given the cell's padding separately.
            const ui::Rect cell = Read<ui::Rect>([item](const ui::ListView& list) {
                const ui::Rect label = list.LabelRect(item).value();
                return list.ClientToScreen(
                    ui::Rect{0, label.top, list.ColumnWidth(0), label.bottom});
            });
            // A cell's text stands a few pixels in from its edges, and is cut there.
            constexpr int kCellPad = 6;
            EXPECT_FALSE(shell_test::TextTouchesEnd(picture, cell, kCellPad))
                << plat::EncodeUtf8(name) << " is cut";
        }
        Shoot(std::string("file-list-wide-names-") + (c.others > 6 ? "scroll" : "plain"));
        // X0 has its own name as serial number, so the same text stands in both columns and equal
        // ink heights mean equal font sizes.
        const int shortName = rowOf(L"X0");
        EXPECT_EQ(InkHeight(shortName, 0), InkHeight(shortName, 1))
            << "a short name in the list's size, as its serial number beside it";
        driver.Click(Ctl(file_sltn_ids::kCancel));
        // Empties the folder, so the next case counts only the files it saves itself. Files()
        // returns a set of its own, which removing files does not disturb.
        for (const std::wstring& file : data.Files(kTestFolder)) {
            std::filesystem::remove(data.Host(std::wstring(kTestFolder) + L"\\" + file));
        }
    }
}

TEST_F(FileSltnDlgTest, DeleteTakesTheTestAndItsCurveFilesAfterYesAndLeavesItsNamesakes) {
    Save(Path(kTestFolder, L"Trafo"), L"S-1", L"t", At(12, 8, 0, 0));
    Save(Path(kTestFolder, L"Trafo2"), L"S-2", L"t", At(12, 9, 0, 0));
    // Curve files of Trafo are the name, an underscore, digits and .mat, in either case:
    // trafo_12.mat goes too. The others each miss one part: Trafo2_0.mat has another test's name,
    // Trafo_x.mat a letter for the number, Trafo_.mat no number, Trafo.mat neither underscore nor
    // number.
    for (const wchar_t* curve : {L"Trafo_0.mat", L"Trafo_1.mat", L"trafo_12.mat", L"Trafo2_0.mat",
                                 L"Trafo_x.mat", L"Trafo.mat", L"Trafo_.mat"}) {
        data.Put(std::wstring(kTestFolder) + L"\\" + curve);
    }
    const FileSltnDlgNames kept = {L"Trafo2.dat", L"Trafo2_0.mat", L"Trafo_x.mat", L"Trafo.mat",
                                   L"Trafo_.mat"};
    FileSltnDlgNames all = kept;
    all.insert({L"Trafo.dat", L"Trafo_0.mat", L"Trafo_1.mat", L"trafo_12.mat"});

    Open(Mode::Delete, L"Trafo");
    // Row 0 is Trafo itself, which is listed although it is the current test.
    TouchRow(0);
    driver.Click(Ctl(file_sltn_ids::kOk));
    ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog));
    EXPECT_EQ(BoxText(), L"Delete the selected file(s) ?");
    driver.Answer(msg_dlg_ids::kButton2);
    EXPECT_EQ(data.Files(kTestFolder), all) << "No deletes nothing";
    // The selection survives a No, so OK can be pressed again below without touching the row.
    EXPECT_EQ(Prop(file_sltn_ids::kList, "selected"), L"0");

    driver.Click(Ctl(file_sltn_ids::kOk));
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(data.Files(kTestFolder), kept);
    EXPECT_EQ(ListedRows(), Rows{L"Trafo2|S-2|t|2024-03-12 09:00"}) << "listed anew";
    EXPECT_FALSE(driver.Enabled(Ctl(file_sltn_ids::kOk)));
    EXPECT_FALSE(Result()) << "the list stays open";
    driver.Click(Ctl(file_sltn_ids::kCancel));
    ASSERT_TRUE(Result());
    // False even though a test was deleted, so the return value says nothing about whether files
    // went.
    EXPECT_FALSE(Result()->result) << "Close ends the deletion";
}

TEST_F(FileSltnDlgTest, AFileThatCannotBeReadShowsItsErrorAndTheRestIsListed) {
    Save(Path(kTestFolder, L"Good"), L"S-1", L"t", At(12, 8, 0, 0));
    // The length is given because the second byte is zero and would end an ordinary C string after
    // one byte.
    data.Put(Path(kTestFolder, L"Damaged"), std::string("\x02\x00\x01\x02\x03", 5));
    data.Put(Path(kTestFolder, L"Empty"), "");
    for (const Mode mode : {Mode::Select, Mode::Delete}) {
        SCOPED_TRACE(mode == Mode::Select ? "select" : "delete");
        Open(mode);
        // The boxes come up one after another while the list is being filled; answering the first
        // brings the second. Until both are answered the rows cannot be checked.
        for (const wchar_t* name : {L"Damaged", L"Empty"}) {
            ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog)) << "one box per file";
            EXPECT_EQ(BoxText(),
                      L"Error in loading file !\r\n\r\nFile :\r\n" + Path(kTestFolder, name));
            driver.Answer(msg_dlg_ids::kButton1);
        }
        EXPECT_FALSE(driver.FindTop(msg_dlg_ids::kDialog));
        EXPECT_EQ(ListedRows(), Rows{L"Good|S-1|t|2024-03-12 08:00"});
        driver.Click(Ctl(file_sltn_ids::kCancel));
        ASSERT_TRUE(Result());
    }
    // Neither mode removes or changes the names of the files it could not read.
    EXPECT_EQ(data.Files(kTestFolder),
              (FileSltnDlgNames{L"Good.dat", L"Damaged.dat", L"Empty.dat"}));
}

TEST_F(FileSltnDlgTest, AFolderWithManyTestsListsThemAll) {
    constexpr int kTests = 1003;
    Save(Path(kTestFolder, L"T0000"), L"S", L"t", At(12, 8, 0, 0));
    // One real save supplies the bytes for all the other files, which avoids a thousand saves. The
    // date is read from the content, so each copy shows 08:00 as well.
    const std::string bytes = plat::test::Content(data.Host(Path(kTestFolder, L"T0000")));
    for (int i = 1; i < kTests; ++i) {
        const std::wstring number = std::to_wstring(i);
        // Pads to four digits, 7 to T0007, so that order by name is order by number and T1002
        // comes last. The number must not exceed four digits, or the unsigned subtraction would
        // wrap.
        data.Put(Path(kTestFolder, L"T" + std::wstring(4 - number.size(), L'0') + number), bytes);
    }
    Open(Mode::Delete);
    const Rows rows = ListedRows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kTests));
    EXPECT_EQ(rows.back(), L"T1002|S|t|2024-03-12 08:00");
    driver.Click(Ctl(file_sltn_ids::kCancel));
}

}  // namespace
}  // namespace editors_test
