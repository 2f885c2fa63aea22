/*
 * Drives a picker of preset values through simulated touches and checks what it offers, where it
 * stands and what it leaves behind. A test first writes a text into the value control; Pick reads
 * that text, marks the matching preset or offers the value in the user-defined field, and stays
 * open until a touch, the keypad or a remote switch ends it. The outcome shows in two places that
 * must agree: the answer, true for a new value and false otherwise, and the text of the value
 * control, which changes only with a true answer. Loops over several cases close one picker before
 * they open the next.
 */
#include "shell/popups/ItemSltn1Dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PickerTest.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "shell/popups/ItemSltn1Ids.h"
#include "shell/popups/KeypadIds.h"

namespace shell_test {
namespace {

// A value control out of the way of every grid.
constexpr ui::Rect kAnchor{100, 60, 220, 90};

// Binds the common picker fixture to this dialog. The caption and value controls and the answer
// come from the base class; the tests here vary the setting, the variant, the starting text, the
// anchor and the font.
class ItemSltn1DlgTest : public PickerTest {
protected:
    ItemSltn1DlgTest() : PickerTest(CItemSltn1Dlg::kDialogId, item_sltn1_ids::kFirstButton) {}

    // Pick returns only when the picker closes, so the answer is still open when this function
    // returns and the test goes on to touch the picker. The lambda therefore holds copies of its
    // arguments, and the picker is a local of the lambda that lives as long as Pick runs.
    void OpenPicker(SettingId setting, int variant, const std::wstring& current,
                    const ui::Rect& anchor = kAnchor, PickerFont font = PickerFont::Language) {
        // The text has to stand in the control before Pick runs, because the picker works out its
        // selected preset and its field from it.
        SetValue(anchor, current);
        Open([this, setting, variant, font] {
            CItemSltn1Dlg picker(ui.System());
            return picker.Pick(setting, caption, value, font, variant);
        });
    }
    // Looked up anew at each call, since every opening makes another picker window and an id kept
    // from an earlier one would be stale.
    ui::WindowId Field() { return driver.Ctl(Picker(), item_sltn1_ids::kUserDefinedField); }
};

// Every setting: its presets in order as the operator reads them, the current value found
// among them, the value the field offers instead, and the grid they fill; touching another
// preset writes it into the value control.
TEST_F(ItemSltn1DlgTest, EverySettingOffersItsPresetsAndWritesTheChosenOne) {
    // One opening of the picker: `selected` is the index in `presets` of the value that equals
    // `current`, and `columns` is the width of the grid from which the whole layout is worked out
    // below.
    struct Case {
        SettingId setting;
        int variant;
        std::wstring current;
        std::vector<std::wstring> presets;
        int selected;
        std::wstring field;
        int columns;
    };
    // The two variants of the current differ at the top end: variant 0 lists 12 A and 16 A and
    // leaves 32 A to the field, while variant 1 lists 16 A and 32 A and puts 5 A in the field. The
    // field's value may also be one of the presets, as with 4 min and 20 mWb.
    const Case cases[] = {
        {SettingId::Current,
         0,
         L"8 A",
         {L"0.1 A", L"0.25 A", L"0.5 A", L"1 A", L"2 A", L"4 A", L"8 A", L"12 A", L"16 A"},
         6,
         L"32 A",
         3},
        {SettingId::Current,
         1,
         L"8 A",
         {L"0.1 A", L"0.25 A", L"0.5 A", L"1 A", L"2 A", L"4 A", L"8 A", L"16 A", L"32 A"},
         6,
         L"5 A",
         3},
        {SettingId::HeatRunInterval,
         0,
         L"60 sec",
         {L"10 sec", L"20 sec", L"30 sec", L"60 sec", L"90 sec", L"120 sec"},
         3,
         L"50 sec",
         2},
        {SettingId::HeatRunPoints,
         0,
         L"100",
         {L"10", L"20", L"30", L"50", L"100", L"200"},
         4,
         L"150",
         2},
        {SettingId::HeatRunTimeLimit,
         0,
         L"4 min",
         {L"1 min", L"2 min", L"4 min", L"6 min", L"8 min", L"10 min"},
         2,
         L"4 min",
         2},
        {SettingId::MaxCycles, 0, L"20", {L"5", L"10", L"20", L"30", L"50"}, 2, L"15", 2},
        {SettingId::RelResidualFlux,
         0,
         L"5 %",
         {L"0.1 %", L"0.2 %", L"0.5 %", L"1 %", L"2 %", L"5 %", L"10 %"},
         5,
         L"2.5 %",
         3},
        {SettingId::AbsResidualFlux,
         0,
         L"20 mWb",
         {L"10 mWb", L"20 mWb", L"50 mWb", L"100 mWb", L"200 mWb", L"500 mWb"},
         1,
         L"20 mWb",
         2},
        {SettingId::TapChangeTimeOut,
         0,
         L"30 sec",
         {L"5 sec", L"10 sec", L"15 sec", L"20 sec", L"30 sec", L"50 sec"},
         4,
         L"25 sec",
         2},
        {SettingId::Voltage,
         0,
         L"2.5 V",
         {L"0.25 V", L"0.5 V", L"1 V", L"2.5 V", L"5 V", L"10 V", L"25 V", L"50 V", L"67 V"},
         3,
         L"67 V",
         3},
        {SettingId::DevThreshold,
         0,
         L"0.3 %",
         {L"0.1 %", L"0.2 %", L"0.3 %", L"0.5 %"},
         2,
         L"1 %",
         2},
        {SettingId::PhaseAngleThreshold,
         0,
         L"0.50 \u00B0",
         {L"0.10 \u00B0", L"0.20 \u00B0", L"0.50 \u00B0", L"1.0 \u00B0", L"2.0 \u00B0"},
         2,
         L"5.0 \u00B0",
         2},
        {SettingId::TemperatureRiseInterval,
         0,
         L"15 min",
         {L"1 min", L"2 min", L"5 min", L"10 min", L"15 min", L"30 min"},
         4,
         L"5 min",
         2},
        {SettingId::Step1Time,
         0,
         L"1.5 hr",
         {L"1 hr", L"1.5 hr", L"2 hr", L"3 hr", L"4 hr"},
         1,
         L"1 hr",
         2},
        {SettingId::Step2Time,
         0,
         L"0.5 hr",
         {L"0.1 hr", L"0.5 hr", L"1 hr", L"2 hr"},
         1,
         L"1 hr",
         2},
        {SettingId::DeltaT,
         0,
         L"0.2 \u00B0C/h",
         {L"0.1 \u00B0C/h", L"0.2 \u00B0C/h", L"0.5 \u00B0C/h", L"1 \u00B0C/h", L"2 \u00B0C/h",
          L"5 \u00B0C/h"},
         1,
         L"1 \u00B0C/h",
         2},
        {SettingId::ImbalanceThreshold,
         0,
         L"2 %",
         {L"0.1 %", L"0.2 %", L"0.5 %", L"1 %", L"2 %", L"5 %"},
         4,
         L"1 %",
         2},
        {SettingId::SciFrequency,
         0,
         L"16.7 Hz",
         {L"16.7 Hz", L"50 Hz", L"55 Hz", L"60 Hz"},
         0,
         L"55 Hz",
         2},
        {SettingId::TcTriggerLevel,
         0,
         L"7.5 %",
         {L"1 %", L"2.5 %", L"5 %", L"7.5 %", L"10 %"},
         3,
         L"2.5 %",
         2},
        {SettingId::TcCleaningCycles,
         0,
         L"50",
         {L"1", L"5", L"10", L"20", L"30", L"50"},
         5,
         L"15",
         2},
        {SettingId::SciCurrent,
         0,
         L"0.75 A",
         {L"0.02 A", L"0.05 A", L"0.1 A", L"0.25 A", L"0.5 A", L"0.75 A"},
         5,
         L"0.5 A",
         2},
        {SettingId::TcCurrent,
         0,
         L"10 A",
         {L"0.1 A", L"0.25 A", L"0.5 A", L"1 A", L"2 A", L"4 A", L"8 A", L"10 A", L"12 A"},
         7,
         L"5 A",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "setting " << static_cast<int>(c.setting) << " variant " << c.variant);
        // A fresh picker for each case; the touch at the end of the loop body closes it again.
        OpenPicker(c.setting, c.variant, c.current);
        const int n = static_cast<int>(c.presets.size());
        // Rounds up, so that a partly filled last column still counts: 5 presets in 2 columns give
        // (5 + 1) / 2 = 3 rows, and 7 in 3 columns give 9 / 3 = 3.
        const int rows = (n + c.columns - 1) / c.columns;
        // Ends the test on a mismatch, because the loop below asks for button i and preset i up to
        // this count.
        ASSERT_EQ(ShownButtons(), n);
        const ui::Rect popup = driver.ScreenRect(Picker());
        // The 146 beyond the columns hold the label and the field. Nine values in 3 columns make a
        // picker of 509 by 158, four values in 2 columns one of 388 by 107; the placement test
        // relies on the same sizes.
        EXPECT_EQ(popup.Width(), 121 * c.columns + 146);
        EXPECT_EQ(popup.Height(), 51 * rows + 5);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(driver.Text(Button(i)), c.presets[i]) << "button " << i;
            // Top to bottom, then left to right.
            const int x = 121 * (i / rows) + 2;
            // The division by `rows` picks the column and the remainder the row. With 3 rows,
            // button 4 is in column 1, row 1, so it starts at x = 123, y = 53. Buttons measure 120
            // by 50 in steps of 121 by 51.
            const int y = 51 * (i % rows) + 2;
            EXPECT_EQ(InPicker(Button(i)), (ui::Rect{x, y, x + 120, y + 50})) << "button " << i;
        }
        // Compares the whole list, so a second marked button fails as surely as a missing one.
        EXPECT_EQ(SelectedButtons(), std::vector<int>{c.selected});
        EXPECT_EQ(driver.Text(Field()), c.field);
        // The label and the field stand right of the grid: at x = 254 for 2 columns and x = 375
        // for 3.
        const int side = 121 * c.columns + 12;
        // Two rows leave less height, so the label moves up: its top is 23 in a picker 107 high
        // and 35 in one 158 high. The field follows directly under the label and is 38 high
        // against the label's 30.
        const int labelTop = rows < 3 ? 23 : 35;
        EXPECT_EQ(InPicker(driver.Ctl(Picker(), item_sltn1_ids::kUserDefinedLabel)),
                  (ui::Rect{side, labelTop, side + 130, labelTop + 30}));
        EXPECT_EQ(InPicker(Field()), (ui::Rect{side, labelTop + 30, side + 130, labelTop + 68}));

        // The next preset, wrapping from the last to the first: with 5 selected of 6 it is button
        // 0. It must not be the selected one, since touching the current value closes the picker
        // with the answer false.
        const int other = (c.selected + 1) % n;
        Touch(Button(other));
        EXPECT_EQ(Answer(), true);
        EXPECT_FALSE(PickerOpen());
        EXPECT_EQ(ValueText(), c.presets[other]);
    }
}

// A value the presets lack is offered in the field; text that reads as a value in another
// prefix, or without its unit, still finds its preset.
TEST_F(ItemSltn1DlgTest, FindsTheCurrentValueHoweverItIsWrittenOrOffersItInTheField) {
    // An empty `selected` means that no button is marked; the field must then show the current
    // value instead of its usual offer.
    struct Case {
        SettingId setting;
        std::wstring current;
        std::vector<int> selected;
        std::wstring field;
    };
    // 250 mA equals 0.25 A, which is preset 1, so the field keeps its usual 32 A. A flux without a
    // unit is read in webers: 0.05 is 50 mWb, preset 2. By contrast 2 mWb matches no preset and
    // moves into the field.
    const Case cases[] = {
        {SettingId::Current, L"3 A", {}, L"3 A"},
        {SettingId::Current, L"250 mA", {1}, L"32 A"},
        {SettingId::AbsResidualFlux, L"0.05", {2}, L"20 mWb"},
        {SettingId::AbsResidualFlux, L"2 mWb", {}, L"2 mWb"},
        {SettingId::RelResidualFlux, L"3 %", {}, L"3 %"},
        {SettingId::HeatRunInterval, L"45 sec", {}, L"45 sec"},
        {SettingId::SciFrequency, L"51 Hz", {}, L"51 Hz"},
        // Text that is no value reads as 0.
        {SettingId::HeatRunPoints, L"--", {}, L"0"},
        {SettingId::Voltage, L"--.-", {}, L"0 V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << static_cast<int>(c.setting) << " "
                                        << testing::PrintToString(c.current));
        OpenPicker(c.setting, 0, c.current);
        EXPECT_EQ(SelectedButtons(), c.selected);
        EXPECT_EQ(driver.Text(Field()), c.field);
        // Closes the picker without touching a value, so the next case starts with none open.
        driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1);
        EXPECT_EQ(Answer(), false);
    }
}

// What closes the picker without a new value; the value control keeps its text.
TEST_F(ItemSltn1DlgTest, TheCurrentValueATouchOutsideAndARemoteSwitchChangeNothing) {
    // Opens on 8 A, which is button 6 of variant 0, so that touch picks the value already there
    // and counts as no change.
    ExpectDismissed([this] { OpenPicker(SettingId::Current, 0, L"8 A"); },
                    {
                        {"the current value", [this] { Touch(Button(6)); }},
                        {"outside",
                         [this] {
                             // Well clear of the picker: below the usual anchor it covers x from
                             // 100 to 609 and y from 90 to 248.
                             driver.ClickAt({700, 400});
                         }},
                        {"on the caption beside it", [this] { Touch(caption->Id()); }},
                        {"between the buttons and the label",
                         [this] {
                             const ui::Rect popup = driver.ScreenRect(Picker());
                             // About 370 from the picker's left edge: the third column of buttons
                             // ends near 365 and the label starts near 375, so the touch is inside
                             // the picker but on no control.
                             driver.ClickAt({popup.left + 1 + 121 * 3 + 6, popup.top + 100});
                         }},
                        {"pressed on a value, released outside",
                         [this] {
                             // Button 0 is 0.1 A, a real change had the pen been lifted there; the
                             // release outside must win over the press.
                             const ui::Point from = *driver.ClickPoint(Button(0));
                             driver.Drag(from, {700, 400});
                         }},
                        {"remote switch", [this] { driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1); }},
                    },
                    [this] { EXPECT_EQ(ValueText(), L"8 A"); });
}

// "User Defined" and its field open the keypad, titled by the caption, on the value the field
// offers, in the setting's unit and range; what the keypad takes goes, formatted like the
// presets, into the value control. Percent settings are typed in percent, and a flux in the
// milliwebers it is shown in.
TEST_F(ItemSltn1DlgTest, TakesATypedValueThroughTheKeypad) {
    // `touched` is the id of the label or the field, `entry` the number the keypad starts with,
    // without its unit, and `chosen` the text that ends up in the value control.
    struct Case {
        SettingId setting;
        std::wstring current;
        int touched;
        std::wstring entry;
        std::wstring range;
        std::wstring typed;
        std::wstring chosen;
    };
    // The flux case runs through three forms: 0.1 is 100 mWb, a preset, so the field offers 20 mWb
    // and the keypad opens on 20; typing 30 gives 30 mWb. The angle shows that the result takes
    // the style of the presets: 0.3 becomes 0.30 with its degree sign.
    const Case cases[] = {
        {SettingId::Current, L"3 A", item_sltn1_ids::kUserDefinedField, L"3",
         L"Range: 0.05 A \u2026 32 A", L"2.5", L"2.5 A"},
        {SettingId::Current, L"8 A", item_sltn1_ids::kUserDefinedLabel, L"32",
         L"Range: 0.05 A \u2026 32 A", L"32", L"32 A"},
        {SettingId::HeatRunInterval, L"10 sec", item_sltn1_ids::kUserDefinedField, L"50",
         L"Range: 1 sec \u2026 600 sec", L"45", L"45 sec"},
        {SettingId::HeatRunPoints, L"10", item_sltn1_ids::kUserDefinedLabel, L"150",
         L"Range: 10 \u2026 200", L"120", L"120"},
        {SettingId::RelResidualFlux, L"1 %", item_sltn1_ids::kUserDefinedField, L"2.5",
         L"Range: 0.1 % \u2026 50 %", L"3", L"3 %"},
        {SettingId::AbsResidualFlux, L"0.1", item_sltn1_ids::kUserDefinedField, L"20",
         L"Range: 1 mWb \u2026 500 mWb", L"30", L"30 mWb"},
        {SettingId::PhaseAngleThreshold, L"1.0 \u00B0", item_sltn1_ids::kUserDefinedField, L"5.0",
         L"Range: 0.010 \u00B0 \u2026 10 \u00B0", L"0.3", L"0.30 \u00B0"},
        {SettingId::SciFrequency, L"50 Hz", item_sltn1_ids::kUserDefinedField, L"55",
         L"Range: 15 Hz \u2026 100 Hz", L"16.7", L"16.7 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << static_cast<int>(c.setting));
        OpenPicker(c.setting, 0, c.current);
        Touch(driver.Ctl(Picker(), c.touched));
        // Checked before the keypad is looked up, so a touch that opened nothing ends the test
        // here with a clear message.
        ASSERT_TRUE(driver.FindTop(keypad_ids::kDialog)) << "the keypad opened";
        const ui::WindowId keypad = driver.Top(keypad_ids::kDialog);
        // The same title for every setting, because it comes from the caption control beside the
        // value and not from the setting.
        EXPECT_EQ(driver.Text(keypad), L"Current");
        EXPECT_EQ(driver.Text(driver.Ctl(keypad, keypad_ids::kEntry)), c.entry);
        EXPECT_EQ(driver.Text(driver.Ctl(keypad, keypad_ids::kRange)), c.range);
        // The first key replaces the number offered: an entry of 3 followed by typing 2.5 gives
        // 2.5 A.
        driver.Type(c.typed);
        driver.Click(driver.Ctl(keypad, keypad_ids::kOk));
        // One OK ends both windows: the keypad accepts the value and the picker returns with it.
        EXPECT_EQ(Answer(), true);
        EXPECT_FALSE(driver.FindTop(keypad_ids::kDialog));
        EXPECT_FALSE(PickerOpen());
        EXPECT_EQ(ValueText(), c.chosen);
    }
}

// A value beyond the range stays in the keypad, which keeps it for correction; leaving the
// keypad without a value, or a remote switch while it is open, closes the picker without one.
TEST_F(ItemSltn1DlgTest, ATypedValueOutOfRangeIsRefusedAndACancelledKeypadChangesNothing) {
    // 0.3 A is not among the presets of this setting, so the field offers it and the keypad opens
    // on it.
    OpenPicker(SettingId::SciCurrent, 0, L"0.3 A");
    Touch(Field());
    const ui::WindowId keypad = driver.Top(keypad_ids::kDialog);
    // One value just above the upper limit, which still admits 0.8 as the step after the loop
    // shows, and one below the lower limit.
    for (const std::wstring typed : {L"0.81", L"0.009"}) {
        SCOPED_TRACE(testing::PrintToString(typed));
        driver.Type(typed);
        driver.Click(driver.Ctl(keypad, keypad_ids::kOk));
        EXPECT_TRUE(driver.FindTop(keypad_ids::kDialog)) << "refused";
        // No answer yet: a refusal keeps both the keypad and the Pick call behind it running, and
        // the value control untouched.
        EXPECT_FALSE(Answer());
        EXPECT_EQ(ValueText(), L"0.3 A");
        // The refused number is still in the entry; clearing it lets the next one start from
        // nothing instead of being added to it.
        driver.Click(driver.Ctl(keypad, keypad_ids::kClear));
    }
    // The same keypad takes a good value after two refusals, and its OK then closes the picker,
    // which leaves the way free for the openings below.
    driver.Type(L"0.8");
    driver.Click(driver.Ctl(keypad, keypad_ids::kOk));
    EXPECT_EQ(Answer(), true);
    EXPECT_EQ(ValueText(), L"0.8 A");

    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"Cancel",
         [this] {
             // The keypad is looked up when the step runs, because each case opens a new one.
             driver.Click(driver.Ctl(driver.Top(keypad_ids::kDialog), keypad_ids::kCancel));
         }},
        {"remote switch", [this] { driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPicker(SettingId::SciCurrent, 0, L"0.3 A");
        Touch(Field());
        // A number within the range, so that only the way of leaving can explain why it is not
        // taken.
        driver.Type(L"0.4");
        c.leave();
        EXPECT_EQ(Answer(), false);
        EXPECT_FALSE(driver.FindTop(keypad_ids::kDialog));
        EXPECT_FALSE(PickerOpen());
        EXPECT_EQ(ValueText(), L"0.3 A");
        // The pen must be free once both windows are gone; a capture left behind would keep later
        // touches from reaching other windows.
        EXPECT_EQ(CaptureHolder(), ui::WindowId{});
    }
}

// The picker holds the pen from the moment it opens: the release of the touch that opened it
// reaches it and is ignored, a press then pushes the button under it, and the release decides
// where it lands. The pen is free again once it has closed.
TEST_F(ItemSltn1DlgTest, HoldsThePenWhileOpenAndIgnoresTheReleaseThatOpenedIt) {
    // Does without OpenPicker because here the picker has to open during a press, so that the
    // release of that same touch is still to come.
    SetValue(kAnchor, L"1 A");
    driver.Do([this] {
        caller->onPress = [this] {
            CItemSltn1Dlg picker(ui.System());
            answer = picker.Pick(SettingId::Current, caption, value, PickerFont::Language, 0);
        };
    });
    // One touch does both: its press runs the handler that opens the picker, and its release then
    // falls outside the picker. An ordinary touch there would close it, so staying open proves
    // that this release was ignored.
    driver.ClickAt({700, 400});
    ASSERT_TRUE(PickerOpen()) << "still open after the release";
    EXPECT_FALSE(Answer());
    EXPECT_EQ(CaptureHolder(), Picker());

    // The press falls on 0.25 A and the release on 0.5 A, both different from the current 1 A, so
    // the result tells which of the two decided.
    const ui::Point second = *driver.ClickPoint(Button(1));
    const ui::Point third = *driver.ClickPoint(Button(2));
    driver.Drag(second, third);
    EXPECT_EQ(Answer(), true);
    EXPECT_EQ(ValueText(), L"0.5 A") << "where the pen was lifted";
    EXPECT_EQ(CaptureHolder(), ui::WindowId{});
}

// The window system turns a held pen into a right press; on a value it still chooses.
TEST_F(ItemSltn1DlgTest, ALongPressChoosesLikeATouch) {
    OpenPicker(SettingId::Voltage, 0, L"1 V");
    // Button 4 is 5 V, while the current 1 V is button 2, so the long press has a change to make.
    driver.Hold(Button(4), 1000);
    EXPECT_EQ(Answer(), true);
    EXPECT_EQ(ValueText(), L"5 V");
}

// Settings without presets, and a number that names no setting, open nothing; a variant other
// than 0 offers the currents up to 32 A.
TEST_F(ItemSltn1DlgTest, OpensNothingForASettingItDoesNotOffer) {
    // A text that would match a preset of the current, to show that it is the setting that keeps
    // the picker shut. The last number tried is the size of the settings table, one past its last
    // entry.
    SetValue(kAnchor, L"8 A");
    for (const SettingId setting : {SettingId::Frequency, SettingId::SciVoltage,
                                    static_cast<SettingId>(kSettingTable.size())}) {
        // Pick is expected to return at once here, so it is simply run to its end and its result
        // stored.
        driver.Do([this, setting] {
            CItemSltn1Dlg picker(ui.System());
            answer = picker.Pick(setting, caption, value, PickerFont::Language, 0);
        });
        EXPECT_EQ(Answer(), false);
        EXPECT_FALSE(PickerOpen());
    }
    // 32 A is the last of the nine presets, button 8, in the list that variant 1 uses too. Variant
    // 0 has it only in the field, where no button would be marked.
    OpenPicker(SettingId::Current, 2, L"32 A");
    EXPECT_EQ(SelectedButtons(), std::vector<int>{8});
    driver.ClickAt({700, 400});
}

// Beside the value control, below it and from its left edge where there is room; otherwise
// above it, or ending at its right edge, or at the screen's right edge. Above a tall control
// near the top it may reach past the top of the screen.
TEST_F(ItemSltn1DlgTest, StandsBesideTheValueControlWhereTheScreenHasRoom) {
    // `anchor` is the value control's place on the screen and `popup` the exact rectangle expected
    // for the picker, which follows from its size and the room around the anchor.
    struct Case {
        const char* name;
        SettingId setting;
        ui::Rect anchor;
        ui::Rect popup;
    };
    // Four values need 388 by 107. Near the right edge 600 + 388 passes 800, so the picker ends at
    // the anchor's right: 700 - 388 = 312. Near the bottom it goes above: 400 - 107 = 293. Nine
    // values need 509 by 158: from 350 they pass 800 and ending at 450 they would start below 0,
    // so they end at the screen's edge, 800 - 509 = 291. Above the tall control the top is 60 -
    // 158 = -98.
    const Case cases[] = {
        {"four values: two columns of two",
         SettingId::SciFrequency,
         {100, 100, 200, 130},
         {100, 130, 488, 237}},
        {"near the right edge",
         SettingId::SciFrequency,
         {600, 100, 700, 130},
         {312, 130, 700, 237}},
        {"near the bottom", SettingId::SciFrequency, {100, 400, 200, 430}, {100, 293, 488, 400}},
        {"near both", SettingId::SciFrequency, {650, 440, 780, 470}, {392, 333, 780, 440}},
        {"wider than the room on either side",
         SettingId::Current,
         {350, 100, 450, 130},
         {291, 130, 800, 288}},
        {"above a tall control near the top",
         SettingId::Current,
         {100, 60, 200, 400},
         {100, -98, 609, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPicker(c.setting, 0, L"", c.anchor);
        EXPECT_EQ(driver.ScreenRect(Picker()), c.popup);
        // Touches the anchor itself, which the picker leaves uncovered in all these cases. The
        // fixed point 700, 400 used elsewhere would lie inside the picker of the case near both
        // edges.
        driver.ClickAt({c.anchor.left + 1, c.anchor.top + 1});
        EXPECT_EQ(Answer(), false);
    }
}

// The font choice reaches the user-defined field but not its label: the label keeps the same font
// in both passes, while the field changes between two entries of the same global array.
TEST_F(ItemSltn1DlgTest, ShowsItsValuesInTahomaWhenAskedAndOnItsOwnColours) {
    for (const PickerFont font : {PickerFont::Language, PickerFont::Tahoma}) {
        OpenPicker(SettingId::HeatRunTimeLimit, 0, L"2 min", kAnchor, font);
        // Compares the addresses of font objects, so the control must use the program's shared
        // font itself and not one that merely looks the same. The window is looked up and read
        // through the driver.
        const auto fontOf = [&](ui::WindowId id) {
            return driver.Read<const ui::Font*>(
                [&] { return ui.System().Find(id)->GetFont().get(); });
        };
        EXPECT_EQ(fontOf(driver.Ctl(Picker(), item_sltn1_ids::kUserDefinedLabel)),
                  g_aFont20[1].get());
        EXPECT_EQ(fontOf(Field()),
                  (font == PickerFont::Tahoma ? g_aFont24[0] : g_aFont24[1]).get());
        // Four pixels in from the bottom right corner no control stands: the field ends at 103 of
        // the picker's height of 158. The pixel therefore shows the bare background.
        const ui::Rect popup = driver.ScreenRect(Picker());
        EXPECT_EQ(Pixel(popup.right - 4, popup.bottom - 4), CPickerDlg::kBackground);
        driver.ClickAt({700, 400});
    }
}

// Pictures of grids of several sizes beside value controls near the edges of the screen: each
// stays whole on the screen.
TEST_F(ItemSltn1DlgTest, Screenshots) {
    // The name serves both as the trace of a failure and as the name of the picture.
    struct Case {
        const char* name;
        SettingId setting;
        std::wstring current;
        ui::Rect anchor;
        PickerFont font;
    };
    // Between them the anchors force the picker above and to the left, below and to the left,
    // above only, and neither. 51 Hz is no preset, so that picture shows the value in the field
    // with no button marked.
    const Case cases[] = {
        {"value-picker-current",
         SettingId::Current,
         L"8 A",
         {560, 380, 670, 420},
         PickerFont::Language},
        {"value-picker-frequency",
         SettingId::SciFrequency,
         L"51 Hz",
         {690, 10, 790, 40},
         PickerFont::Language},
        {"value-picker-flux",
         SettingId::RelResidualFlux,
         L"2 %",
         {10, 430, 120, 470},
         PickerFont::Tahoma},
        {"value-picker-angle",
         SettingId::PhaseAngleThreshold,
         L"0.50 \u00B0",
         {300, 200, 400, 240},
         PickerFont::Language},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPicker(c.setting, 0, c.current, c.anchor, c.font);
        // The part on the screen equals the whole only when nothing sticks out, which does not
        // hold for every anchor, as the tall control in the placement test shows.
        EXPECT_EQ(driver.ScreenRect(Picker()).Intersect(ui::kScreenRect),
                  driver.ScreenRect(Picker()));
        Screenshot(c.name);
        // Closes this picker by a touch beside it, so the next picture holds only its own.
        driver.ClickAt({c.anchor.left + 1, c.anchor.top + 1});
    }
}

}  // namespace
}  // namespace shell_test
