// The service window on its own: the log page's lines and log file, the window's sizes, its
// page buttons by tab and the scrolling of the hardware monitor page. The pages that read the
// instrument are tested in the whole program.
#include "shell/service/DbgDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellUiTest.h"
#include "TextFitSupport.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/gfx/Bitmap.h"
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
