/*
 * Enters numbers and addresses on the keypad and checks which entries it takes, how the unit
 * buttons scale them and what a refusal looks like. OpenFloat, OpenInt and OpenText wrap one edit
 * call each and hand it to Open, which starts it on the user-interface thread and comes back while
 * the keypad is up. The tests then touch keys or type, and read Result once the keypad has closed.
 * A refused number marks the range line, a refused address brings a message, and the keypad stays
 * open in both cases.
 */
#include "foundation/UnitTexts.h"
#include "shell/popups/KeyboardNrDlg.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ShellUiTest.h"
#include "foundation/NumberText.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/base/VirtualKeys.h"
#include "resources/Strings.h"
#include "shell/popups/KeypadIds.h"

namespace shell_test {
namespace {

constexpr int kPad = CKeyboardNrDlg::kDialogId;

// A number format of five digits that keeps its zeros: 11000 V shows as "11.000" in kV.
// StrippedDigits(3) drops them, so 2.5 shows as "2.5".
constexpr uint32_t kFiveDigits = 5;

// Red is in the low byte, as in a Windows COLORREF: red 255, green and blue 100.
constexpr ui::Colorref kLightRed = 0x6464FF;

// What the caller got back: whether the keypad confirmed, and the value.
struct KeyboardNrDlgOutcome {
    bool confirmed = false;
    // An edit call fills one of these three values; the other two keep their defaults.
    float number = 0.0f;
    int integer = 0;
    std::wstring text;
};

// The keypad run as its callers run it, on the user-interface thread, with the built-in texts and
// their prefix texts.
class KeyboardNrDlgTest : public ShellUiTest {
protected:
    // The members are built before this body runs, so the built-in texts are there when the
    // prefixes are loaded. The prefixes are globals, and the destructor empties them so that they
    // do not carry over into later tests.
    KeyboardNrDlgTest() { LoadPrefixTexts(); }
    ~KeyboardNrDlgTest() override {
        for (std::wstring* prefix : {&g_strPrefixGiga, &g_strPrefixMega, &g_strPrefixKilo,
                                     &g_strPrefixMilli, &g_strPrefixMicro, &g_strPrefixNano}) {
            prefix->clear();
        }
    }

    void OpenFloat(float value, float minimum, float maximum, int prefixMode, uint32_t format,
                   const std::vector<std::wstring>& units, uint16_t unitId) {
        // Captured by copy, because the edit runs on after OpenFloat has returned, when the vector
        // behind units may be gone. out.number goes in as the value to show and comes back as the
        // result.
        Open([=](CKeyboardNrDlg& pad, KeyboardNrDlgOutcome& out) {
            out.number = value;
            out.confirmed = pad.EditFloat(L"Voltage", out.number, minimum, maximum, prefixMode,
                                          format, units, unitId);
        });
    }
    void OpenInt(int value, int minimum, int maximum, const std::vector<std::wstring>& units,
                 uint16_t unitId) {
        Open([=](CKeyboardNrDlg& pad, KeyboardNrDlgOutcome& out) {
            out.integer = value;
            out.confirmed = pad.EditInt(L"Interval", out.integer, minimum, maximum, units, unitId);
        });
    }
    void OpenText(const std::wstring& text) {
        Open([=](CKeyboardNrDlg& pad, KeyboardNrDlgOutcome& out) {
            out.text = text;
            out.confirmed = pad.EditText(L"IP Address", out.text);
        });
    }
    // Runs one edit call with a keypad and an outcome of its own. The outcome is handed to the
    // member after the call has returned, so Result is empty as long as the keypad is open. A
    // failed ASSERT ends Open but not the test that called it.
    void Open(const std::function<void(CKeyboardNrDlg&, KeyboardNrDlgOutcome&)>& run) {
        outcome.reset();
        driver.Do([this, run] {
            CKeyboardNrDlg pad(ui.System());
            KeyboardNrDlgOutcome out;
            run(pad, out);
            outcome = out;
        });
        ASSERT_TRUE(driver.FindTop(kPad)) << "the keypad opened";
    }
    std::optional<KeyboardNrDlgOutcome> Result() {
        return driver.Read<std::optional<KeyboardNrDlgOutcome>>([&] { return outcome; });
    }

    ui::WindowId Ctl(int id) { return driver.Ctl(driver.Top(kPad), id); }
    std::wstring Entry() { return driver.Text(Ctl(keypad_ids::kEntry)); }
    bool Checked(int unit) {
        return driver.Describe(Ctl(keypad_ids::kFirstUnit + unit)).at("check") == L"1";
    }
    // The range line shows the mark of a refused entry.
    bool RangeMarked() {
        // One pixel near the top right corner tells whether the mark is there, three in from the
        // right edge and three down from the top.
        const ui::Rect r = driver.ScreenRect(Ctl(keypad_ids::kRange));
        return Pixel(r.right - 3, r.top + 3) == kLightRed;
    }
    // Touches the keys of the text: digits, '.', '-', '<' for Backspace.
    void Touch(std::wstring_view keys) {
        for (const wchar_t c : keys) {
            // 0 is left for a character without a key, such as a letter, and the check below stops
            // there; the tests enter those with driver.Type instead.
            int id = 0;
            if (c >= L'0' && c <= L'9') {
                id = keypad_ids::kDigit0 + (c - L'0');
            } else if (c == L'.') {
                id = keypad_ids::kPoint;
            } else if (c == L'-') {
                id = keypad_ids::kMinus;
            } else if (c == L'<') {
                id = keypad_ids::kBackspace;
            }
            ASSERT_NE(id, 0) << "no key for " << static_cast<int>(c);
            driver.Click(Ctl(id));
        }
    }

    resources::BuiltInStrings strings;
    std::optional<KeyboardNrDlgOutcome> outcome;  // UI thread
};

// A current of 0.05 A to 32 A in amperes, no unit buttons: the field holds the number alone.
TEST_F(KeyboardNrDlgTest, TakesOnlyAWholeNumberWithinTheRange) {
    struct Case {
        const char* name;
        std::wstring_view touched;  // on the keys, after Clear
        std::wstring_view typed;    // then on a real keyboard
        std::optional<float> taken;
    };
    // Both ends of the range are allowed. The whole entry has to be a number: "5x" and "5 A" are
    // refused and not read as 5, while blanks around the number and an exponent are fine, 2e1
    // being 20.
    const Case cases[] = {
        {"the minimum", L"0.05", L"", 0.05f},
        {"the maximum", L"32", L"", 32.0f},
        {"inside", L"16.5", L"", 16.5f},
        {"Backspace corrects", L"17<6", L"", 16.0f},
        {"with an exponent", L"", L"2e1", 20.0f},
        {"blanks around", L"", L" 3 ", 3.0f},
        {"above", L"32.01", L"", std::nullopt},
        {"below", L"0.049", L"", std::nullopt},
        {"nothing", L"", L"", std::nullopt},
        {"a point alone", L".", L"", std::nullopt},
        {"two points", L"1.2.3", L"", std::nullopt},
        {"letters after the number", L"5", L"x", std::nullopt},
        {"a unit typed", L"5", L" A", std::nullopt},
        {"letters only", L"", L"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFloat(1.0f, 0.05f, 32.0f, prefixmode::kNone, StrippedDigits(3), {}, kUnitAmpere);
        // Starts from an empty field, so the entry is just the touched keys followed by the typed
        // ones.
        driver.Click(Ctl(keypad_ids::kClear));
        Touch(c.touched);
        driver.Type(c.typed);
        driver.Click(Ctl(keypad_ids::kOk));
        if (c.taken) {
            ASSERT_TRUE(Result());
            EXPECT_TRUE(Result()->confirmed);
            EXPECT_FLOAT_EQ(Result()->number, *c.taken);
            continue;
        }
        EXPECT_FALSE(Result()) << "the keypad stays open";
        EXPECT_TRUE(RangeMarked());
        EXPECT_FALSE(driver.FindTop(msg_dlg_ids::kDialog)) << "no message, only the mark";
        driver.Click(Ctl(keypad_ids::kCancel));
        ASSERT_TRUE(Result());
        EXPECT_FALSE(Result()->confirmed);
        EXPECT_EQ(Result()->number, 1.0f) << "the caller's value stays";
    }
}

TEST_F(KeyboardNrDlgTest, ShowsTheValueSelectedSoTheFirstKeyReplacesIt) {
    OpenFloat(2.5f, 0.05f, 32.0f, prefixmode::kNone, StrippedDigits(3), {}, kUnitAmpere);
    EXPECT_EQ(Entry(), L"2.5");
    EXPECT_EQ(driver.Text(Ctl(keypad_ids::kRange)), L"Range: 0.05 A \u2026 32 A");
    EXPECT_EQ(driver.Focus(), Ctl(keypad_ids::kEntry));
    // All three characters of "2.5" are selected, so the 7 replaces them instead of making "2.57".
    EXPECT_EQ(driver.Describe(Ctl(keypad_ids::kEntry)).at("selection"), L"0,3");
    Touch(L"7");
    EXPECT_EQ(Entry(), L"7");
    driver.Click(Ctl(keypad_ids::kOk));
    ASSERT_TRUE(Result());
    EXPECT_FLOAT_EQ(Result()->number, 7.0f);
}

TEST_F(KeyboardNrDlgTest, AnyKeyOrUnitButtonTakesTheMarkAway) {
    const std::vector<std::wstring> units = {g_strPrefixMilli, L"", g_strPrefixKilo};
    // The mark goes although the entry may still be out of range, as 99 followed by a 1 is: it
    // tells of the last OK and not of the text now in the field.
    const std::function<void(ui::TestDriver&)> acts[] = {
        [&](ui::TestDriver& d) { d.Click(Ctl(keypad_ids::kDigit0 + 1)); },
        [&](ui::TestDriver& d) { d.Click(Ctl(keypad_ids::kBackspace)); },
        [&](ui::TestDriver& d) { d.Click(Ctl(keypad_ids::kCursorLeft)); },
        [&](ui::TestDriver& d) { d.Click(Ctl(keypad_ids::kClear)); },
        [&](ui::TestDriver& d) { d.Click(Ctl(keypad_ids::kFirstUnit + 2)); },
    };
    for (const auto& act : acts) {
        // A new keypad for every action, since the action before has already taken its mark away.
        OpenFloat(5.0f, 1.0f, 10.0f, prefixmode::kNone, StrippedDigits(3), units, kUnitVolt);
        Touch(L"99");
        driver.Click(Ctl(keypad_ids::kOk));
        ASSERT_TRUE(RangeMarked());
        act(driver);
        EXPECT_FALSE(RangeMarked());
        EXPECT_FALSE(Result());
        driver.Click(Ctl(keypad_ids::kCancel));
    }
}

// Nominal voltages: mV, V, kV and MV on the unit buttons, the prefix chosen by the magnitude.
TEST_F(KeyboardNrDlgTest, TheUnitButtonsShowThePrefixOfTheValueAndScaleTheEntry) {
    const std::vector<std::wstring> units = {g_strPrefixMilli, L"", g_strPrefixKilo,
                                             g_strPrefixMega};
    // 11000 V fits kilo and shows as 11.000 kV, so the third button, index 2, starts checked.
    OpenFloat(11000.0f, 0.001f, 1e7f, prefixmode::kAuto, kFiveDigits, units, kUnitVolt);
    EXPECT_EQ(Entry(), L"11.000");
    const std::array<std::wstring, 4> captions = {L"mV", L"V", L"kV", L"MV"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(driver.Text(Ctl(keypad_ids::kFirstUnit + i)), captions[static_cast<size_t>(i)]);
        EXPECT_EQ(Checked(i), i == 2) << i;
    }
    // The two limits get prefixes of their own: 0.001 V shows as 1.0000 mV and 1e7 V as 10.000 MV.
    EXPECT_EQ(driver.Text(Ctl(keypad_ids::kRange)), L"Range: 1.0000 mV \u2026 10.000 MV");
    Touch(L"0.5");
    // Choosing another unit gives the digits a new meaning and does not convert them: 0.5 on the
    // MV button is 500000 V.
    driver.Click(Ctl(keypad_ids::kFirstUnit + 3));
    EXPECT_FALSE(Checked(2)) << "one unit at a time";
    driver.Click(Ctl(keypad_ids::kOk));
    ASSERT_TRUE(Result());
    EXPECT_FLOAT_EQ(Result()->number, 500000.0f);
}

// Each prefix scales the number on its unit button; micro counts as "µ" and as "u".
TEST_F(KeyboardNrDlgTest, EveryPrefixScalesTheEntry) {
    struct Case {
        std::wstring prefix;
        double factor;
    };
    const Case cases[] = {
        {L"G", 1e9},  {L"M", 1e6},       {L"k", 1e3},  {L"", 1.0},
        {L"m", 1e-3}, {L"\u00B5", 1e-6}, {L"u", 1e-6}, {L"n", 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix.begin(), c.prefix.end()));
        // The shown value's unit is never the button's, so the operator has to choose it.
        OpenFloat(0.0f, -1e12f, 1e12f, prefixmode::kNone, kFiveDigits, {L"x", c.prefix},
                  kUnitAmpere);
        // The minimum is below zero, which brings up the minus key.
        EXPECT_TRUE(driver.Visible(Ctl(keypad_ids::kMinus)));
        Touch(L"-2.5");
        driver.Click(Ctl(keypad_ids::kFirstUnit + 1));
        driver.Click(Ctl(keypad_ids::kOk));
        ASSERT_TRUE(Result());
        EXPECT_TRUE(Result()->confirmed);
        // The tolerance is a millionth of the expected size, enough for the rounding of a float. A
        // fixed one would not do: beside the 2.5e-9 of nano, even 1e-6 would let a result of 0
        // pass.
        EXPECT_NEAR(Result()->number, -2.5 * c.factor, 2.5 * c.factor * 1e-6);
    }
}

// Without a unit button chosen the entry counts in the unit it was shown in: a flux of 0.02 Wb
// shows as 20 (mWb) and reads back as such, as the range line says.
TEST_F(KeyboardNrDlgTest, WithoutAChosenUnitTheEntryCountsInTheShownUnit) {
    struct Case {
        const char* name;
        std::vector<std::wstring> units;
    };
    const Case cases[] = {
        {"no unit buttons", {}},
        {"none of them the shown unit", {L"", g_strPrefixKilo}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Milli fits the value but is not among the buttons, so none is chosen and the 20 has to
        // count as mWb. Read as Wb it would be far above the maximum of 0.5 and would be refused.
        OpenFloat(0.02f, 0.001f, 0.5f, prefixmode::kAuto, StrippedDigits(3), c.units, kUnitWeber);
        EXPECT_EQ(Entry(), L"20");
        EXPECT_EQ(driver.Text(Ctl(keypad_ids::kRange)), L"Range: 1 mWb \u2026 500 mWb");
        driver.Click(Ctl(keypad_ids::kOk));
        ASSERT_TRUE(Result());
        EXPECT_FLOAT_EQ(Result()->number, 0.02f) << "an unchanged entry is the same value";

        OpenFloat(0.02f, 0.001f, 0.5f, prefixmode::kAuto, StrippedDigits(3), c.units, kUnitWeber);
        Touch(L"30");
        driver.Click(Ctl(keypad_ids::kOk));
        ASSERT_TRUE(Result());
        EXPECT_FLOAT_EQ(Result()->number, 0.03f);
    }
}

TEST_F(KeyboardNrDlgTest, IntegersTakeNoPointAndAMinusOnlyBelowZero) {
    struct Case {
        const char* name;
        int minimum;
        int maximum;
        std::wstring_view touched;
        std::wstring_view typed;
        std::optional<int> taken;
    };
    // The ".5" and the "-5" come from the real keyboard, where a hidden key stops nobody, so it is
    // the check on Enter that refuses them. 99999999999 does not fit in an int and is refused like
    // any number above the range.
    const Case cases[] = {
        {"the minimum", 1, 600, L"1", L"", 1},
        {"the maximum", 1, 600, L"600", L"", 600},
        {"above", 1, 600, L"601", L"", std::nullopt},
        {"below", 1, 600, L"0", L"", std::nullopt},
        {"a fraction typed", 1, 600, L"1", L".5", std::nullopt},
        {"a minus typed", 1, 600, L"", L"-5", std::nullopt},
        {"beyond 32 bits", 1, 600, L"99999999999", L"", std::nullopt},
        {"nothing", 1, 600, L"", L"", std::nullopt},
        {"negative range", -10, 10, L"-10", L"", -10},
        {"negative range, below", -10, 10, L"-11", L"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenInt(50, c.minimum, c.maximum, {}, kUnitSecond);
        EXPECT_EQ(Entry(), L"50");
        EXPECT_FALSE(driver.Visible(Ctl(keypad_ids::kPoint)));
        // The minus key follows the minimum: shown for -10, hidden for 1.
        EXPECT_EQ(driver.Visible(Ctl(keypad_ids::kMinus)), c.minimum < 0);
        driver.Click(Ctl(keypad_ids::kClear));
        Touch(c.touched);
        driver.Type(c.typed);
        // Enter on the real keyboard takes the place of OK here, and a refused entry is marked in
        // the same way.
        driver.Key(ui::vk::kReturn);
        if (c.taken) {
            ASSERT_TRUE(Result());
            EXPECT_TRUE(Result()->confirmed);
            EXPECT_EQ(Result()->integer, *c.taken);
            continue;
        }
        EXPECT_FALSE(Result());
        EXPECT_TRUE(RangeMarked());
        driver.Click(Ctl(keypad_ids::kCancel));
        ASSERT_TRUE(Result());
        EXPECT_EQ(Result()->integer, 50);
    }
}

TEST_F(KeyboardNrDlgTest, IntegersReadTheUnitButtonsToo) {
    // An integer is shown unscaled: 2000 stays "2000" on the plain unit and does not become 2 on
    // the kilo button.
    OpenInt(2000, 0, 100000, {L"", g_strPrefixKilo}, kUnitSecond);
    EXPECT_EQ(Entry(), L"2000");
    EXPECT_TRUE(Checked(0));
    EXPECT_EQ(driver.Text(Ctl(keypad_ids::kRange)), L"Range: 0 sec \u2026 100000 sec");
    driver.Click(Ctl(keypad_ids::kClear));
    Touch(L"3");
    driver.Click(Ctl(keypad_ids::kFirstUnit + 1));
    driver.Click(Ctl(keypad_ids::kOk));
    ASSERT_TRUE(Result());
    EXPECT_EQ(Result()->integer, 3000);
}

TEST_F(KeyboardNrDlgTest, AnAddressMustBeFourNumbersBelow256) {
    struct Case {
        std::wstring_view typed;
        bool taken;
    };
    // Four numbers from 0 to 255 with three points between them. "1..2.3" has its three points but
    // an empty number, and is refused just as three or five numbers are.
    const Case cases[] = {
        {L"192.168.0.10", true}, {L"0.0.0.0", true}, {L"255.255.255.255", true},
        {L"256.1.1.1", false},   {L"1.2.3", false},  {L"1.2.3.4.5", false},
        {L"1.2.3.x", false},     {L"", false},       {L"1..2.3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        OpenText(L"10.0.0.1");
        EXPECT_EQ(Entry(), L"10.0.0.1");
        // An address has no limits to show, so there is no range line to mark and a refusal brings
        // a message instead.
        EXPECT_FALSE(driver.Visible(Ctl(keypad_ids::kRange)));
        EXPECT_FALSE(driver.Visible(Ctl(keypad_ids::kMinus)));
        EXPECT_TRUE(driver.Visible(Ctl(keypad_ids::kPoint)));
        driver.Click(Ctl(keypad_ids::kClear));
        driver.Type(c.typed);
        driver.Click(Ctl(keypad_ids::kOk));
        if (c.taken) {
            ASSERT_TRUE(Result());
            EXPECT_TRUE(Result()->confirmed);
            EXPECT_EQ(Result()->text, c.typed);
            continue;
        }
        ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog));
        EXPECT_EQ(driver.Text(driver.Ctl(driver.Top(msg_dlg_ids::kDialog), msg_dlg_ids::kText)),
                  L"Invalid !");
        driver.Answer(msg_dlg_ids::kButton1);
        EXPECT_FALSE(Result()) << "the keypad stays open";
        EXPECT_EQ(Entry(), c.typed);
        driver.Click(Ctl(keypad_ids::kCancel));
        ASSERT_TRUE(Result());
        // The refused text was still in the field at the Cancel, but the caller keeps the old
        // address.
        EXPECT_EQ(Result()->text, L"10.0.0.1");
    }
}

TEST_F(KeyboardNrDlgTest, EnterOnARealKeyboardIsOkAndNeverReachesTheField) {
    OpenFloat(1.0f, 0.0f, 100.0f, prefixmode::kNone, StrippedDigits(3), {}, 0);
    // The start value is selected as the keypad opens, so the typed 42 replaces the 1.
    driver.Type(L"42");
    driver.Key(ui::vk::kReturn);
    ASSERT_TRUE(Result());
    EXPECT_TRUE(Result()->confirmed);
    EXPECT_FLOAT_EQ(Result()->number, 42.0f);

    // The same entry against a maximum of 10: the Enter is refused, and the field still reads "42"
    // with nothing added by the key.
    OpenFloat(1.0f, 0.0f, 10.0f, prefixmode::kNone, StrippedDigits(3), {}, 0);
    driver.Type(L"42");
    driver.Key(ui::vk::kReturn);
    EXPECT_FALSE(Result());
    EXPECT_EQ(Entry(), L"42");
    driver.Click(Ctl(keypad_ids::kCancel));
}

TEST_F(KeyboardNrDlgTest, CancelAndARemoteSwitchLeaveTheValue) {
    // Neither way out may hand over the 5 that stands in the field by then.
    const std::function<void(ui::TestDriver&)> ends[] = {
        [&](ui::TestDriver& d) { d.Click(Ctl(keypad_ids::kCancel)); },
        [](ui::TestDriver& d) { d.Broadcast(WM_REMOTE_MODE_CHANGED, 1); },
    };
    for (const auto& end : ends) {
        OpenFloat(3.0f, 0.0f, 10.0f, prefixmode::kNone, StrippedDigits(3), {}, kUnitAmpere);
        Touch(L"5");
        end(driver);
        ASSERT_TRUE(Result());
        EXPECT_FALSE(Result()->confirmed);
        EXPECT_EQ(Result()->number, 3.0f);
        EXPECT_FALSE(driver.FindTop(kPad));
    }
}

TEST_F(KeyboardNrDlgTest, StandsBesideItsUnitButtonsOrWithoutThem) {
    struct Case {
        const char* name;
        std::vector<std::wstring> units;
        ui::Rect window;
        ui::Rect ok;
        ui::Rect cancel;
        ui::Rect clear;
        std::string shot;
    };
    // Unit buttons make the window 50 wider, 550 instead of 500, and both windows are centred on x
    // = 400. OK, Cancel and Clear move right by the same 50, while the entry, the range line, the
    // 7 and Backspace keep their places.
    const Case cases[] = {
        {"no units",
         {},
         {150, 60, 650, 420},
         {201, 297, 341, 349},
         {349, 297, 489, 349},
         {355, 85, 488, 137},
         "keypad-20100"},
        {"four units",
         {g_strPrefixMilli, L"", g_strPrefixKilo, g_strPrefixMega},
         {125, 60, 675, 420},
         {251, 297, 391, 349},
         {399, 297, 539, 349},
         {405, 85, 538, 137},
         "keypad-20100-units"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFloat(-230.0f, -1000.0f, 1000.0f, prefixmode::kAuto, kFiveDigits, c.units, kUnitVolt);
        const ui::WindowId pad = driver.Top(kPad);
        EXPECT_EQ(driver.Text(pad), L"Voltage");
        const ui::Rect window = driver.ScreenRect(pad);
        EXPECT_EQ(window, c.window);
        const auto inPad = [&](int id) {
            const ui::Rect r = driver.ScreenRect(Ctl(id));
            // Client coordinates: inside the one-pixel border.
            return ui::Rect{r.left - window.left - 1, r.top - window.top - 1,
                            r.right - window.left - 1, r.bottom - window.top - 1};
        };
        EXPECT_EQ(inPad(keypad_ids::kOk), c.ok);
        EXPECT_EQ(inPad(keypad_ids::kCancel), c.cancel);
        EXPECT_EQ(inPad(keypad_ids::kClear), c.clear);
        EXPECT_EQ(inPad(keypad_ids::kEntry), (ui::Rect{10, 44, 308, 88}));
        EXPECT_EQ(inPad(keypad_ids::kRange), (ui::Rect{10, 99, 318, 129}));
        EXPECT_EQ(inPad(keypad_ids::kDigit0 + 7), (ui::Rect{10, 144, 63, 196}));
        EXPECT_EQ(inPad(keypad_ids::kBackspace), (ui::Rect{166, 144, 258, 196}));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(driver.Visible(Ctl(keypad_ids::kFirstUnit + i)),
                      static_cast<size_t>(i) < c.units.size());
        }
        EXPECT_TRUE(driver.Visible(Ctl(keypad_ids::kMinus)));
        Shoot(c.shot);
        // 9999 is above the maximum of 1000, which brings up the mark for the second picture.
        Touch(L"9999");
        driver.Click(Ctl(keypad_ids::kOk));
        ASSERT_TRUE(RangeMarked());
        Shoot(c.shot + "-refused");
        driver.Click(Ctl(keypad_ids::kCancel));
    }
}

TEST_F(KeyboardNrDlgTest, LooksRightForIntegersAddressesAndLongTranslations) {
    OpenInt(30, 1, 600, {}, kUnitSecond);
    Shoot("keypad-20100-int");
    driver.Click(Ctl(keypad_ids::kCancel));
    OpenText(L"192.168.100.200");
    Shoot("keypad-20100-address");
    driver.Click(Ctl(keypad_ids::kCancel));

    driver.Do([&] {
        // The two places in the text take the minimum and then the maximum, so a translation needs
        // both.
        langTable.ParseLine(L"20104=Messbereich: %s \u2026 %s");
        langTable.ParseLine(L"20117=R\u00FCcktaste");
        langTable.ParseLine(L"20124=Alles l\u00F6schen");
        langTable.ParseLine(L"20102=Abbrechen");
    });
    // Opened after the table has changed: this keypad shows the new texts, although two others
    // were opened with the built-in ones earlier in the test.
    OpenFloat(11000.0f, 0.001f, 1e7f, prefixmode::kAuto, kFiveDigits,
              {g_strPrefixMilli, L"", g_strPrefixKilo, g_strPrefixMega}, kUnitVolt);
    EXPECT_EQ(driver.Text(Ctl(keypad_ids::kRange)), L"Messbereich: 1.0000 mV \u2026 10.000 MV");
    EXPECT_EQ(driver.Text(Ctl(keypad_ids::kBackspace)), L"R\u00FCcktaste");
    Shoot("keypad-20100-translated");
    driver.Click(Ctl(keypad_ids::kCancel));
}

}  // namespace
}  // namespace shell_test
