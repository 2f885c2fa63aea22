// The file menu as the main dialog opens it above its File key: where it stands, what each
// command button sends, and the touches that close it without a command.
#include "editors/files/FileDlg.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ui/WindowMessages.h"
#include "tests/program/MessageProbe.h"
#include "tests/shell/PickerTest.h"

namespace {

using program_test::MessageProbe;

// Where the main dialog's File key stands.
constexpr ui::Rect kFileKey{679, 430, 800, 480};

// Top to bottom: the control, its text and picture.
struct Entry {
    int id;
    std::wstring text;
    int bitmap;
};
const std::array<Entry, 8> kEntries = {{
    {21901, L"New", 2228},
    {21902, L"New based on Actual", 2229},
    {21903, L"Load", 2230},
    {21904, L"Save", 2231},
    {21905, L"Save as", 2231},
    {21908, L"Delete", 2277},
    {21906, L"Export", 2232},
    {21907, L"Print", 2233},
}};

class FileDlgTest : public shell_test::PickerTest {
protected:
    FileDlgTest() : PickerTest(CFileDlg::kDialogId, kEntries[0].id) {}

    void OpenMenu() {
        SetValue(kFileKey, L"File");
        Open([this] { return CFileDlg(ui.System()).Run(*value); });
    }
    // The command button at `position` (0 New ... 7 Print).
    ui::WindowId Entry(size_t position) { return driver.Ctl(Picker(), kEntries.at(position).id); }
    ui::Point At(size_t position) { return *driver.ClickPoint(Entry(position)); }

    MessageProbe probe{driver, ui.System(), {WM_FILE_COMMAND}};
};

// Eight buttons of 210 x 50, one every 51 pixels, on a pop-up of 216 x 413 whose bottom right
// corner is the File key's top right.
TEST_F(FileDlgTest, StandsAboveTheFileKeyWithItsEightCommands) {
    OpenMenu();
    EXPECT_EQ(driver.ScreenRect(Picker()), (ui::Rect{584, 17, 800, 430}));
    for (size_t i = 0; i < kEntries.size(); ++i) {
        SCOPED_TRACE(i);
        const int top = 17 + 1 + 2 + 51 * static_cast<int>(i);
        EXPECT_EQ(driver.ScreenRect(Entry(i)), (ui::Rect{587, top, 797, top + 50}));
        EXPECT_EQ(driver.Text(Entry(i)), kEntries[i].text);
        EXPECT_EQ(driver.Describe(Entry(i)).at("bitmap"), std::to_wstring(kEntries[i].bitmap));
        EXPECT_TRUE(driver.Visible(Entry(i)));
    }
    EXPECT_EQ(Pixel(586, 20), CPickerDlg::kBackground);
    EXPECT_EQ(CaptureHolder(), Picker());
    Shoot("file-menu");
}

// The number a command sends is its place in the column, whatever its control: Delete, the
// sixth, sends 6.
TEST_F(FileDlgTest, EachCommandSendsItsNumber) {
    for (size_t i = 0; i < kEntries.size(); ++i) {
        SCOPED_TRACE(i);
        OpenMenu();
        Touch(Entry(i));
        EXPECT_EQ(Answer(), true);
        EXPECT_FALSE(PickerOpen());
        ASSERT_EQ(probe.Count(WM_FILE_COMMAND), static_cast<int>(i) + 1);
        EXPECT_EQ(probe.WParams(WM_FILE_COMMAND).back(), i + 1);
    }
}

TEST_F(FileDlgTest, OnlyWhereThePenIsLiftedCounts) {
    OpenMenu();
    driver.Drag(At(3), At(7));
    EXPECT_EQ(Answer(), true);
    EXPECT_EQ(probe.WParams(WM_FILE_COMMAND), std::vector<uintptr_t>{8});
}

TEST_F(FileDlgTest, ATouchOutsideOrARemoteSwitchClosesItWithoutACommand) {
    ExpectDismissed([this] { OpenMenu(); },
                    {
                        {"outside",
                         [this] {
                             driver.ClickAt({100, 200});
                         }},
                        {"on the File key", [this] { Touch(value->Id()); }},
                        {"pressed on Save, released outside",
                         [this] {
                             driver.Drag(At(3), {100, 200});
                         }},
                        {"remote switch", [this] { driver.Broadcast(WM_REMOTE_MODE_CHANGED); }},
                    });
    EXPECT_EQ(probe.Count(WM_FILE_COMMAND), 0);
}

// The finger that opened the menu is lifted while the menu is open: nothing happens, and the
// next touch chooses.
TEST_F(FileDlgTest, TheReleaseOfTheTouchThatOpenedItDoesNothing) {
    SetValue(kFileKey, L"File");
    driver.Do([this] { caller->onPress = [this] { answer = CFileDlg(ui.System()).Run(*value); }; });
    driver.ClickAt({100, 200});
    ASSERT_TRUE(PickerOpen());
    EXPECT_FALSE(Answer());
    EXPECT_EQ(probe.Count(WM_FILE_COMMAND), 0);
    Touch(Entry(5));
    EXPECT_EQ(Answer(), true);
    EXPECT_EQ(probe.WParams(WM_FILE_COMMAND), std::vector<uintptr_t>{6});
}

}  // namespace
