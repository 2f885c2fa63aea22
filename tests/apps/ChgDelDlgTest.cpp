// The change/delete pop-up beside a touched description cell: where it stands, its title, and
// which touches choose what.
#include "apps/family/ChgDelDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "apps/family/ChgDelIds.h"
#include "foundation/ui/WindowMessages.h"
#include "tests/shell/PickerTest.h"

namespace {

using Choice = CChgDelDlg::Choice;
using Width = CChgDelDlg::Width;

// A description cell of the turns ratio list, high on the screen.
constexpr ui::Rect kCell{94, 146, 324, 176};

class ChgDelDlgTest : public shell_test::PickerTest {
protected:
    ChgDelDlgTest() : PickerTest(CChgDelDlg::kDialogId, chg_del_ids::kChange) {}

    void OpenPopup(const ui::Rect& cell, Width width, const std::wstring& title = L"Tap 5") {
        Open([this, cell, width, title, slot = m_choice] {
            slot->reset();
            Choice choice = Choice::ChangeDescription;
            const bool chosen = CChgDelDlg(ui.System()).ShowWide(cell, title, choice, width);
            if (chosen) {
                *slot = choice;
            }
            return chosen;
        });
    }
    // The choice once the pop-up ended with one.
    std::optional<Choice> Chosen() {
        return driver.Read<std::optional<Choice>>([slot = m_choice] { return *slot; });
    }
    ui::WindowId Ctl(int id) { return driver.Ctl(Picker(), id); }

    std::shared_ptr<std::optional<Choice>> m_choice = std::make_shared<std::optional<Choice>>();
};

// Right of the cell, from its top; near the screen's bottom it ends at the cell's bottom instead.
// The wide layout is 140 pixels wider, its title and buttons with it.
TEST_F(ChgDelDlgTest, StandsBesideTheCellWithTheDescriptionAsTitle) {
    struct Case {
        const char* name;
        ui::Rect cell;
        Width width;
        ui::Rect popup;
        int inner;
    };
    const Case cases[] = {
        {"narrow", kCell, Width::Narrow, {324, 146, 540, 288}, 210},
        {"wide", kCell, Width::Wide, {324, 146, 680, 288}, 350},
        {"last row fits", {94, 338, 324, 368}, Width::Wide, {324, 338, 680, 480}, 350},
        {"low cell", {94, 400, 324, 430}, Width::Wide, {324, 288, 680, 430}, 350},
        {"low narrow", {10, 449, 60, 479}, Width::Narrow, {60, 337, 276, 479}, 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPopup(c.cell, c.width, L"HV-LV at tap 7");
        EXPECT_EQ(driver.ScreenRect(Picker()), c.popup);
        EXPECT_EQ(driver.Text(Ctl(chg_del_ids::kTitle)), L"HV-LV at tap 7");
        EXPECT_EQ(InPicker(Ctl(chg_del_ids::kTitle)), (ui::Rect{2, 2, 2 + c.inner, 36}));
        EXPECT_EQ(InPicker(Ctl(chg_del_ids::kChange)), (ui::Rect{2, 36, 2 + c.inner, 86}));
        EXPECT_EQ(InPicker(Ctl(chg_del_ids::kDelete)), (ui::Rect{2, 87, 2 + c.inner, 137}));
        EXPECT_EQ(driver.Text(Ctl(chg_del_ids::kChange)), L"Change Description");
        EXPECT_EQ(driver.Text(Ctl(chg_del_ids::kDelete)), L"Delete Measurement");
        driver.Broadcast(WM_REMOTE_MODE_CHANGED);
        EXPECT_EQ(Answer(), false);
    }
    OpenPopup(kCell, Width::Narrow);
    EXPECT_EQ(Pixel(330, 146 + 142 - 2), CChgDelDlg::kBackground) << "below the buttons";
}

// The button under the pen as it is lifted is the choice, wherever the press began on it.
TEST_F(ChgDelDlgTest, PressAndReleaseOnAButtonGivesItsChoice) {
    struct Case {
        const char* name;
        int pressOn;
        int releaseOn;
        Choice choice;
    };
    const Case cases[] = {
        {"change", chg_del_ids::kChange, chg_del_ids::kChange, Choice::ChangeDescription},
        {"delete", chg_del_ids::kDelete, chg_del_ids::kDelete, Choice::DeleteMeasurement},
        {"slid from delete to change", chg_del_ids::kDelete, chg_del_ids::kChange,
         Choice::ChangeDescription},
        {"slid from change to delete", chg_del_ids::kChange, chg_del_ids::kDelete,
         Choice::DeleteMeasurement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPopup(kCell, Width::Wide);
        driver.Drag(*driver.ClickPoint(Ctl(c.pressOn)), *driver.ClickPoint(Ctl(c.releaseOn)));
        EXPECT_EQ(Answer(), true);
        EXPECT_EQ(Chosen(), c.choice);
        EXPECT_FALSE(PickerOpen());
        EXPECT_EQ(CaptureHolder(), ui::WindowId{});
    }
}

TEST_F(ChgDelDlgTest, AReleaseOffTheButtonsChoosesNothing) {
    ExpectDismissed([this] { OpenPopup(kCell, Width::Wide); },
                    {
                        {"outside",
                         [this] {
                             driver.ClickAt({750, 50});
                         }},
                        {"on the cell",
                         [this] {
                             driver.ClickAt({200, 160});
                         }},
                        {"on the title", [this] { Touch(Ctl(chg_del_ids::kTitle)); }},
                        {"pressed on delete, released outside",
                         [this] {
                             driver.Drag(*driver.ClickPoint(Ctl(chg_del_ids::kDelete)), {750, 50});
                         }},
                        {"remote switch", [this] { driver.Broadcast(WM_REMOTE_MODE_CHANGED); }},
                    },
                    [this] { EXPECT_EQ(Chosen(), std::nullopt); });
}

// The list opens the pop-up on the press of a touch; the release of that touch, which comes
// to the pop-up, is not a choice.
TEST_F(ChgDelDlgTest, TheReleaseOfTheTouchThatOpenedItDoesNothing) {
    driver.Do([this] {
        caller->onPress = [this] {
            Choice choice = Choice::ChangeDescription;
            answer = CChgDelDlg(ui.System()).ShowWide(kCell, L"", choice, Width::Wide);
            *m_choice = choice;
        };
    });
    // Where the delete button will stand.
    driver.ClickAt({400, 260});
    ASSERT_TRUE(PickerOpen());
    EXPECT_FALSE(Answer());
    Touch(Ctl(chg_del_ids::kDelete));
    EXPECT_EQ(Answer(), true);
    EXPECT_EQ(Chosen(), Choice::DeleteMeasurement);
}

}  // namespace
