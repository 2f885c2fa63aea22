// The program's picture button as a check box or radio button shows its mark, ticked or dotted
// while checked, with its text beside the mark.
#include <gtest/gtest.h>

#include <string>

#include "ShellUiTest.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/Styles.h"

namespace shell_test {
namespace {

constexpr int kDialogId = 790;
constexpr int kCheck = 791;
constexpr int kRadio = 792;
constexpr uint32_t kShown = ui::style::kChild | ui::style::kVisible;
constexpr ui::Rect kCheckRect{100, 100, 300, 150};
constexpr ui::Rect kRadioRect{100, 200, 300, 250};

constexpr ui::ControlTemplate kControls[] = {
    {kCheck, "Button", kShown | ui::ButtonStyle::kAutoCheckBox, 0, L"Sound", kCheckRect},
    {kRadio, "Button", kShown | ui::ButtonStyle::kAutoRadioButton, 0, L"Manual", kRadioRect},
};

class MyButtonMarkTest : public ShellUiTest {
protected:
    // Builds the dialog in the order it needs: the template is registered before the dialog is
    // created from it, and the buttons are bound before Create so that they attach to the
    // template's controls. The look is set once their windows exist.
    MyButtonMarkTest() {
        ui.Run([this] {
            ASSERT_TRUE(ui.System()
                            .Resources()
                            .Add({kDialogId, ui::style::kPopup | ui::style::kVisible, 0,
                                  ui::Rect{0, 0, 800, 480}, L"Marks", kControls})
                            .ok());
        });
        dialog = &ui.Make<ui::Dialog>(ui.System(), kDialogId);
        check = &ui.Make<CMyButton>();
        radio = &ui.Make<CMyButton>();
        ui.Run([this] {
            dialog->Bind(kCheck, *check);
            dialog->Bind(kRadio, *radio);
            ASSERT_TRUE(dialog->Create(nullptr).ok());
            for (CMyButton* button : {check, radio}) {
                button->SetLook(1, 0, 0, 1, 0, 0, 0, 0, CMyButton::kMarginNotSet,
                                CMyButton::kMarginNotSet, 0);
            }
        });
        driver.Settle();
    }

    // Black pixels in the left part of the button, where its mark stands.
    int InkInMark(const ui::Rect& button) {
        int ink = 0;
        for (int y = button.top + 1; y < button.bottom - 1; ++y) {
            for (int x = button.left + 1; x < button.left + button.Height(); ++x) {
                ink += Pixel(x, y) == ui::Rgb(0, 0, 0) ? 1 : 0;
            }
        }
        return ink;
    }
    // The mark's white inside at its middle.
    bool MarkShown(const ui::Rect& button) {
        return Pixel(button.left + 9, (button.top + button.bottom) / 2) == ui::Rgb(255, 255, 255);
    }

    ui::Dialog* dialog = nullptr;
    CMyButton* check = nullptr;
    CMyButton* radio = nullptr;
};

TEST_F(MyButtonMarkTest, ACheckedMarkIsTickedOrDottedAndTheTextStandsBesideIt) {
    for (const ui::Rect& button : {kCheckRect, kRadioRect}) {
        EXPECT_TRUE(MarkShown(button));
        EXPECT_EQ(InkInMark(button), 0) << "no text over the mark";
    }
    driver.Click(driver.Ctl(driver.Top(kDialogId), kCheck));
    driver.Click(driver.Ctl(driver.Top(kDialogId), kRadio));
    // The check box's state is read as well as its pixels; the radio button is judged by its ink
    // alone.
    EXPECT_EQ(driver.Describe(driver.Ctl(driver.Top(kDialogId), kCheck)).at("check"), L"1");
    for (const ui::Rect& button : {kCheckRect, kRadioRect}) {
        // The same square held no black before the clicks, so the pixels counted now come from the
        // tick or the dot.
        EXPECT_GT(InkInMark(button), 10) << "ticked or dotted";
    }
    Shoot("my-button-marks");
}

}  // namespace
}  // namespace shell_test
