// The service window on its own: the log page's lines and log file, the window's sizes, its
// page buttons by tab and the scrolling of the hardware monitor page. The pages that read the
// instrument are tested in the whole program.
#include "shell/service/DbgDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellUiTest.h"
#include "TextFitSupport.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/Dc.h"
#include "platform/ui/gfx/TextLayout.h"
#include "resources/dialogs/ServiceIds.h"
#include "shell/service/DbgFiles.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace shell_test {
namespace {

namespace ids = resources::service;

// The log file in the program folder, the text files kept as they were saved.
class FakeFiles final : public IDbgFiles {
public:
    std::wstring MakeLogFilePath() override { return L"\\Program\\_20261213-101500.log"; }
    bool SaveTextFile(std::wstring_view fileName, std::wstring_view text) override {
        saved.emplace_back(std::wstring(fileName) + L":" + std::wstring(text));
        return saveWorks;
    }
    bool ExportLogs(std::wstring_view logInUse) override {
        exported.emplace_back(logInUse);
        return true;
    }

    std::vector<std::wstring> saved;
    std::vector<std::wstring> exported;
    bool saveWorks = true;
};

class ServiceWindowTest : public ShellUiTest {
protected:
    ServiceWindowTest() {
        EXPECT_TRUE(dataRoot.Prepared().ok());
        window = &ui.Make<CDbgDlg>(ui.System(), files);
        driver.Do([&] { ASSERT_TRUE(window->Create(nullptr).ok()); });
        driver.Do([&] { window->ShowOnTop(); });
    }

    ui::WindowId Ctl(int id) { return driver.Ctl(driver.Top(CDbgDlg::kDialogId), id); }
    void Add(std::wstring_view text) {
        driver.Do([&] { window->AddDebugText(text, WriteToFile::Yes); });
    }
    std::vector<std::wstring> Lines() {
        return driver.Read<std::vector<std::wstring>>([&] {
            auto* list = dynamic_cast<ui::ListBox*>(window->FindDescendant(ids::kLogList));
            std::vector<std::wstring> lines;
            lines.reserve(static_cast<size_t>(list->GetCount()));
            for (int i = 0; i < list->GetCount(); ++i) {
                lines.push_back(list->GetText(i));
            }
            return lines;
        });
    }
    int Selected() {
        return driver.Read<int>([&] {
            return dynamic_cast<ui::ListBox*>(window->FindDescendant(ids::kLogList))->GetCurSel();
        });
    }
    std::string LogFile() {
        auto bytes = plat::ReadFile(dataRoot / "program" / "_20261213-101500.log");
        return bytes ? *bytes : std::string("(missing)");
    }
    void SelectTab(int tab) {
        const ui::WindowId tabs = Ctl(ids::kTabs);
        const ui::Rect item = driver.Read<ui::Rect>([&] {
            return dynamic_cast<ui::TabControl*>(window->FindDescendant(ids::kTabs))->ItemRect(tab);
        });
        const ui::Rect control = driver.ScreenRect(tabs);
        driver.ClickAt({control.left + (item.left + item.right) / 2,
                        control.top + (item.top + item.bottom) / 2});
    }

    testkit::TempDataRoot dataRoot;
    FakeFiles files;
    CDbgDlg* window = nullptr;
};

// Lines end at CR, LF or both; empty ones are skipped; each goes to the file with CR LF, as
// UTF-8, flushed at once.
TEST_F(ServiceWindowTest, TheLogPageSplitsTheTextIntoLinesAndWritesEachToTheLogFile) {
    Add(L"a\r\n\r\nb\n");
    Add(L"c\rµ");
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"a", L"b", L"c", L"µ"}));
    EXPECT_EQ(LogFile(), "a\r\nb\r\nc\r\n\xC2\xB5\r\n");
}

// A line longer than the list is wide goes on in indented rows, none wider than the list's room
// beside its scroll bar, at every size of the window; the rows give the line back, and Save
// writes it as one line.
TEST_F(ServiceWindowTest, ALongLineGoesOnInRowsThatFitTheList) {
    const std::wstring line =
        L"10646236 | remote: MEAS:Start not taken, the application refused it (no actual tap)";
    const std::wstring indent = L"    ";
    Add(line);
    for (int size = 0; size < CDbgDlg::kSizeSteps; ++size) {
        struct Seen {
            int room = 0;
            std::vector<int> widths;
        };
        const Seen seen = driver.Read<Seen>([&] {
            const auto* list = dynamic_cast<ui::ListBox*>(window->FindDescendant(ids::kLogList));
            const std::shared_ptr<const ui::Font> font =
                list->GetFont() ? list->GetFont() : ui::Dc::StockFont();
            Seen out{list->ClientRect().Width() - ui::ScrollBar::kThickness -
                     2 * ui::ListBox::kTextIndent};
            for (int i = 0; i < list->GetCount(); ++i) {
                out.widths.push_back(ui::MeasureLine(*font, list->GetText(i)).cx);
            }
            return out;
        });
        const std::vector<std::wstring> rows = Lines();
        ASSERT_FALSE(rows.empty()) << size;
        std::wstring joined = rows.front();
        for (size_t i = 1; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].rfind(indent, 0), 0u) << size << " " << i;
            joined += L" " + rows[i].substr(indent.size());
        }
        EXPECT_EQ(joined, line) << size;
        for (size_t i = 0; i < seen.widths.size(); ++i) {
            EXPECT_LE(seen.widths[i], seen.room) << size << " row " << i;
        }
        driver.Click(Ctl(ids::kResize));
    }
    driver.Click(Ctl(ids::kResize));
    driver.Click(Ctl(ids::kResize));
    driver.Click(Ctl(ids::kPageButtons[1]));
    EXPECT_EQ(files.saved, (std::vector<std::wstring>{L"Debug.txt:" + line + L"\r\n"}));
}

// The list keeps the last 50 lines with the newest selected; Clear empties the list alone.
TEST_F(ServiceWindowTest, TheListKeepsTheLastFiftyLinesAndClearLeavesTheFile) {
    for (int i = 0; i < 60; ++i) {
        Add(std::to_wstring(i));
    }
    const std::vector<std::wstring> lines = Lines();
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines.front(), L"10");
    EXPECT_EQ(lines.back(), L"59");
    EXPECT_EQ(Selected(), 49);

    driver.Click(Ctl(ids::kPageButtons[0]));
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(LogFile().rfind("0\r\n1\r\n", 0), 0u);
    EXPECT_NE(LogFile().find("59\r\n"), std::string::npos);
}

// Save writes the listed lines as Debug.txt, and a failure says so; Export leaves the log in
// use out.
TEST_F(ServiceWindowTest, SaveWritesDebugTxtAndSaysWhenItFailsExportLeavesTheOpenLogOut) {
    driver.Click(Ctl(ids::kResize));
    driver.Click(Ctl(ids::kResize));
    Add(L"one\ntwo\n");
    driver.Click(Ctl(ids::kPageButtons[1]));
    EXPECT_EQ(files.saved, (std::vector<std::wstring>{L"Debug.txt:one\r\ntwo\r\n"}));
    EXPECT_FALSE(driver.FindTop(22800));

    files.saveWorks = false;
    driver.Click(Ctl(ids::kPageButtons[1]));
    ASSERT_TRUE(driver.FindTop(22800));
    EXPECT_NE(driver.Text(driver.Ctl(driver.Top(22800), 22803)).find(L"Debug.txt"),
              std::wstring::npos);
    driver.Answer(22801);

    driver.Click(Ctl(ids::kPageButtons[3]));
    EXPECT_EQ(files.exported, (std::vector<std::wstring>{L"_20261213-101500.log"}));
}

// Resize steps through three sizes centred on the screen and back; Hide hides the window,
// which keeps collecting lines.
TEST_F(ServiceWindowTest, ResizeCyclesThroughThreeCentredSizesAndHideKeepsCollecting) {
    const std::vector<ui::Rect> sizes = {
        {300, 150, 500, 330}, {210, 95, 590, 385}, {120, 40, 680, 440}, {300, 150, 500, 330}};
    EXPECT_EQ(driver.ScreenRect(driver.Top(CDbgDlg::kDialogId)), sizes[0]);
    for (size_t i = 1; i < sizes.size(); ++i) {
        driver.Click(Ctl(ids::kResize));
        EXPECT_EQ(driver.ScreenRect(driver.Top(CDbgDlg::kDialogId)), sizes[i]) << i;
    }
    driver.Click(Ctl(ids::kHide));
    EXPECT_FALSE(driver.Visible(driver.Top(CDbgDlg::kDialogId)));
    Add(L"while hidden");
    EXPECT_EQ(Lines(), std::vector<std::wstring>{L"while hidden"});
}

// Each tab shows its page and the page buttons it uses, with that page's captions, each
// inside its button as Resize and Hide are.
TEST_F(ServiceWindowTest, EachTabShowsItsPageAndItsButtons) {
    driver.Click(Ctl(ids::kResize));
    driver.Click(Ctl(ids::kResize));
    struct Case {
        int tab;
        int page;
        std::vector<std::wstring> captions;  // empty: hidden
    };
    const std::vector<Case> cases = {
        {1, 22500, {L"Left", L"Right", L"Up", L"Down", L"Home"}},
        {2, 24100, {L"", L"", L"", L"", L""}},
        {0, 22450, {L"Clear", L"Save", L"", L"Export", L""}},
    };
    // A push button's caption has four pixels of room inside each side.
    constexpr int kCaptionRoom = 4;
    for (const Case& c : cases) {
        SelectTab(c.tab);
        EXPECT_TRUE(driver.Visible(Ctl(c.page))) << c.tab;
        driver.Settle();
        const ui::Bitmap picture = ScreenPicture(driver);
        for (const int id : {ids::kResize, ids::kHide}) {
            EXPECT_FALSE(TextTouchesEnd(picture, driver.ScreenRect(Ctl(id)), kCaptionRoom))
                << c.tab << " " << plat::EncodeUtf8(driver.Text(Ctl(id)));
        }
        for (size_t i = 0; i < ids::kPageButtons.size(); ++i) {
            const ui::WindowId button = Ctl(ids::kPageButtons[i]);
            EXPECT_EQ(driver.Visible(button), !c.captions[i].empty()) << c.tab << " " << i;
            if (!c.captions[i].empty()) {
                EXPECT_EQ(driver.Text(button), c.captions[i]) << c.tab << " " << i;
                EXPECT_FALSE(TextTouchesEnd(picture, driver.ScreenRect(button), kCaptionRoom))
                    << c.tab << " " << i;
            }
        }
    }
}

// At each of the window's sizes the service page's board commands stand inside the page, each
// caption whole: beside the access code where the page has room, under it where it has not.
TEST_F(ServiceWindowTest, TheBoardCommandsFitThePageAtEverySize) {
    constexpr int kCaptionRoom = 4;
    SelectTab(2);
    const ui::WindowId page = Ctl(24100);
    for (int size = 0; size < CDbgDlg::kSizeSteps; ++size) {
        driver.Settle();
        const ui::Bitmap picture = ScreenPicture(driver);
        const ui::Rect shown = driver.ScreenRect(page);
        for (const int id : {ids::kFactoryReset, ids::kSetRegistryKeys, ids::kKeyboardInput,
                             ids::kSaveRegistry, ids::kTouchCalibration, ids::kEnumFonts}) {
            const ui::Rect button = driver.ScreenRect(Ctl(id));
            if (button.top >= shown.bottom) {
                continue;
            }
            EXPECT_GE(button.left, shown.left) << size << " " << id;
            EXPECT_LE(button.right, shown.right) << size << " " << id;
            EXPECT_FALSE(TextTouchesEnd(picture, button, kCaptionRoom))
                << size << " " << plat::EncodeUtf8(driver.Text(Ctl(id)));
        }
        driver.Click(Ctl(ids::kResize));
    }
}

// The hardware monitor page is larger than the window: at every size, and scrolled, it shows
// only what lies whole inside it, so that no value or caption is cut by its edge.
TEST_F(ServiceWindowTest, TheMonitorPageShowsOnlyWholeControls) {
    SelectTab(1);
    const ui::WindowId page = Ctl(22500);
    const auto cut = [&] {
        return driver.Read<std::vector<int>>([&] {
            const ui::Window* monitor = ui.System().Find(page);
            const ui::Rect inside = monitor->ClientRect();
            std::vector<int> out;
            for (const ui::Window* child : monitor->Children()) {
                const ui::Rect placed = child->WindowRect();
                if (child->IsShown() && placed.Intersect(inside) != placed) {
                    out.push_back(child->ControlId());
                }
            }
            return out;
        });
    };
    for (int size = 0; size < CDbgDlg::kSizeSteps; ++size) {
        ASSERT_TRUE(driver.Visible(page));
        EXPECT_EQ(cut(), std::vector<int>{}) << size;
        // The smallest size has room for the first page button alone.
        if (size > 0) {
            driver.Click(Ctl(ids::kPageButtons[1]));
            EXPECT_EQ(cut(), std::vector<int>{}) << size << " scrolled";
            driver.Click(Ctl(ids::kPageButtons[0]));
        }
        driver.Click(Ctl(ids::kResize));
    }
    EXPECT_TRUE(driver.Visible(Ctl(ids::kActual[0][0]))) << "the first value in view";
}

// Up twice and Home move the hardware monitor page's contents down by 100 and back.
TEST_F(ServiceWindowTest, UpTwiceThenHomeScrollsTheMonitorPageBack) {
    driver.Click(Ctl(ids::kResize));
    driver.Click(Ctl(ids::kResize));
    SelectTab(1);
    const ui::WindowId field = Ctl(ids::kActual[0][0]);
    const ui::Rect before = driver.ScreenRect(field);
    driver.Click(Ctl(ids::kPageButtons[2]));
    driver.Click(Ctl(ids::kPageButtons[2]));
    driver.Click(Ctl(ids::kPageButtons[0]));
    EXPECT_EQ(driver.ScreenRect(field).top, before.top + 100);
    EXPECT_EQ(driver.ScreenRect(field).left, before.left + 50);
    EXPECT_EQ(driver.Read<ui::Point>([&] { return window->GetScrollOffset(); }),
              (ui::Point{50, 100}));
    driver.Click(Ctl(ids::kPageButtons[4]));
    EXPECT_EQ(driver.ScreenRect(field), before);
    EXPECT_EQ(driver.Read<ui::Point>([&] { return window->GetScrollOffset(); }), (ui::Point{}));
    Shoot("service_monitor_page_empty");
}

}  // namespace
}  // namespace shell_test
