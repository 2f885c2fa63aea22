/*
 * Types on the on-screen keyboard by touching its keys and checks what reaches the entry field,
 * what the keys show and how the keyboard closes in line, long line, file name and notes mode.
 * Open starts Edit on the user-interface thread and comes back while it is still running; the test
 * then touches keys and reads the field, and Result stays empty until the keyboard has closed.
 * Shift and Caps Lock are read from the system's keyboard state, which outlives a single keyboard,
 * so a test has to mind what it leaves switched on.
 */
#include "shell/popups/KeyboardDlg.h"
#include "shell/popups/KeyboardIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ShellUiTest.h"
#include "foundation/LangText.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/base/Format.h"
#include "platform/ui/base/VirtualKeys.h"
#include "resources/Strings.h"

namespace shell_test {
namespace {

using Mode = CKeyboardDlg::Mode;

using namespace keyboard_ids;

constexpr int kKeyboard = CKeyboardDlg::kDialogId;

// The symbol keys in id order, as they type without Shift.
constexpr std::wstring_view kSymbols = L"`-=[];'\\,./";

// What the caller of Edit got back. The text is filled after a Cancel too, so that a test can see
// it was left alone.
struct Outcome {
    bool confirmed = false;
    std::wstring text;
};

// The keyboard run as its callers run it, on the user-interface thread with the built-in texts.
class KeyboardDlgTest : public ShellUiTest {
protected:
    ~KeyboardDlgTest() override {
        // Caps Lock is the system's: leave it off for whatever runs next on this screen.
        if (driver.Read<bool>([&] { return Keys().IsToggled(ui::vk::kCapsLock); })) {
            driver.Key(ui::vk::kCapsLock);
        }
    }

    // outcome is emptied first and set after Edit has returned, so an empty one means that the
    // keyboard is still open. The mode and the text are copied, as the lambda runs on after this
    // call has returned. A failed ASSERT ends this function but not the test that called it.
    void Open(Mode mode, const std::wstring& text) {
        outcome.reset();
        driver.Do([this, mode, text] {
            CKeyboardDlg keyboard(ui.System());
            Outcome out;
            out.text = text;
            out.confirmed = keyboard.Edit(mode, L"Description", out.text);
            outcome = out;
        });
        ASSERT_TRUE(driver.FindTop(kKeyboard)) << "the keyboard opened";
    }
    // Copies the outcome on the user-interface thread, the one that writes it.
    std::optional<Outcome> Result() {
        return driver.Read<std::optional<Outcome>>([&] { return outcome; });
    }
    ui::Keyboard& Keys() { return ui.System().GetKeyboard(); }
    bool ShiftDown() {
        return driver.Read<bool>([&] { return Keys().IsDown(ui::vk::kShift); });
    }

    ui::WindowId Ctl(int id) { return driver.Ctl(driver.Top(kKeyboard), id); }
    std::wstring Entry() { return driver.Text(Ctl(kEntry)); }
    std::wstring Caption(int id) { return driver.Text(Ctl(id)); }
    bool Highlighted(int id) { return driver.Describe(Ctl(id)).at("highlight") != L"0"; }
    // The client rectangle of a control in the keyboard.
    ui::Rect InKeyboard(int id) {
        // The window's rectangle includes a one-pixel border, so the client area begins one
        // further in: a window at 10 and a field at 16 on the screen give 16 - 10 - 1 = 5.
        const ui::Rect window = driver.ScreenRect(driver.Top(kKeyboard));
        const ui::Rect r = driver.ScreenRect(Ctl(id));
        return {r.left - window.left - 1, r.top - window.top - 1, r.right - window.left - 1,
                r.bottom - window.top - 1};
    }
    // Touches the key of each character: letters, digits, blank and the unshifted symbols.
    void Touch(std::wstring_view keys) {
        for (const wchar_t c : keys) {
            // 0 means that no key was found, and the check below stops the typing there. A capital
            // letter ends that way too: capitals are typed with Shift or Caps Lock and the small
            // letter.
            int id = 0;
            if (c >= L'a' && c <= L'z') {
                id = kLetterA + (c - L'a');
            } else if (c >= L'0' && c <= L'9') {
                id = kDigit0 + (c - L'0');
            } else if (c == L' ') {
                id = kSpace;
            } else if (const size_t at = kSymbols.find(c); at != kSymbols.npos) {
                id = kFirstSymbol + static_cast<int>(at);
            }
            ASSERT_NE(id, 0) << "no key for " << static_cast<int>(c);
            driver.Click(Ctl(id));
        }
    }

    resources::BuiltInStrings strings;
    std::optional<Outcome> outcome;  // UI thread
};

TEST_F(KeyboardDlgTest, EveryKeyTypesIntoTheFieldAsARealKeyboardWould) {
    Open(Mode::Line, L"");
    Touch(L"the quick brown fox jumps over the lazy dog 0123456789");
    Touch(kSymbols);
    EXPECT_EQ(Entry(), L"the quick brown fox jumps over the lazy dog 0123456789`-=[];'\\,./");

    driver.Click(Ctl(kClear));
    EXPECT_EQ(Entry(), L"");
    EXPECT_EQ(driver.Focus(), Ctl(kEntry));
    // The caret goes from 3 back to 1, so the x lands between a and b and leaves the caret at 2.
    // Delete then takes the b after it and Backspace the x before it, which leaves "ac".
    Touch(L"abc");
    driver.Click(Ctl(kCursorLeft));
    driver.Click(Ctl(kCursorLeft));
    Touch(L"x");
    EXPECT_EQ(Entry(), L"axbc") << "the cursor keys move the caret and it stays there";
    driver.Click(Ctl(kDelete));
    driver.Click(Ctl(kBackspace));
    EXPECT_EQ(Entry(), L"ac");
    driver.Click(Ctl(kHome));
    Touch(L"1");
    driver.Click(Ctl(kEnd));
    Touch(L"2");
    // At the end of the text Cursor Right has nowhere to go, so the text stays as it is.
    driver.Click(Ctl(kCursorRight));
    EXPECT_EQ(Entry(), L"1ac2");
    driver.Click(Ctl(kTab));
    Touch(L"3");
    EXPECT_EQ(Entry(), L"1ac2    3") << "Tab types four blanks";
    driver.Click(Ctl(kOk));
    ASSERT_TRUE(Result());
    EXPECT_TRUE(Result()->confirmed);
    EXPECT_EQ(Result()->text, L"1ac2    3");
}

TEST_F(KeyboardDlgTest, TheCaretStandsAtTheEndOfTheTextAsTheKeyboardOpens) {
    Open(Mode::Line, L"Tap 5");
    // Nothing is selected at the start: a selected text would be replaced by the first key and
    // leave "a" alone.
    Touch(L"a");
    EXPECT_EQ(Entry(), L"Tap 5a");
    driver.Click(Ctl(kCancel));
}

// Copy takes the selection, Shift and End make one, Paste puts it back at the caret.
TEST_F(KeyboardDlgTest, CopyAndPasteWorkOnTheSelection) {
    Open(Mode::Line, L"abc");
    driver.Click(Ctl(kHome));
    // Shift stays down through End, which types no character, so the caret's way from 0 to 3
    // selects the whole text.
    driver.Click(Ctl(kShiftLeft));
    driver.Click(Ctl(kEnd));
    EXPECT_EQ(driver.Describe(Ctl(kEntry)).at("selection"), L"0,3");
    driver.Click(Ctl(kCopy));
    EXPECT_FALSE(ShiftDown()) << "the copy's character lets Shift go";
    // End drops the selection and puts the caret at 3. Pasting over the selection would give "abc"
    // again and prove nothing.
    driver.Click(Ctl(kEnd));
    driver.Click(Ctl(kPaste));
    EXPECT_EQ(Entry(), L"abcabc");
    driver.Click(Ctl(kCancel));
}

TEST_F(KeyboardDlgTest, ShiftTypesOneShiftedCharacterThenLetsGo) {
    Open(Mode::Line, L"");
    EXPECT_EQ(Caption(kLetterA), L"a");
    EXPECT_EQ(Caption(kDigit0 + 7), L"7");
    // One touch lights both Shift keys and turns the captions, since they show the state and not
    // which key was touched.
    driver.Click(Ctl(kShiftRight));
    EXPECT_TRUE(ShiftDown());
    EXPECT_TRUE(Highlighted(kShiftLeft));
    EXPECT_TRUE(Highlighted(kShiftRight));
    EXPECT_EQ(Caption(kLetterA), L"A");
    EXPECT_EQ(Caption(kDigit0 + 7), L"&&") << "an ampersand, drawn as one";
    EXPECT_EQ(Caption(kFirstSymbol + 6), L"\"");
    // The first a uses Shift up, and the second comes out small.
    Touch(L"a");
    Touch(L"a");
    EXPECT_EQ(Entry(), L"Aa");
    EXPECT_FALSE(ShiftDown());
    EXPECT_FALSE(Highlighted(kShiftLeft));
    EXPECT_EQ(Caption(kLetterA), L"a");
    EXPECT_EQ(Caption(kDigit0 + 7), L"7");

    // Digits use Shift up in the same way: the 7 gives the ampersand and the backslash after it
    // comes plain.
    driver.Click(Ctl(kShiftLeft));
    Touch(L"7");
    Touch(L"\\");
    EXPECT_EQ(Entry(), L"Aa&\\");
    driver.Click(Ctl(kShiftLeft));
    driver.Click(Ctl(kShiftLeft));
    EXPECT_FALSE(ShiftDown()) << "a second touch lets Shift go";
    EXPECT_EQ(Caption(kLetterA), L"a");
    driver.Click(Ctl(kCancel));
}

TEST_F(KeyboardDlgTest, CapsLockTurnsTheLettersAndShiftTurnsThemBack) {
    Open(Mode::Line, L"");
    driver.Click(Ctl(kCapsLock));
    EXPECT_TRUE(Highlighted(kCapsLock));
    EXPECT_EQ(Caption(kLetterA + 25), L"Z");
    EXPECT_EQ(Caption(kDigit0 + 1), L"1") << "Caps Lock leaves digits and symbols";
    Touch(L"z");
    driver.Click(Ctl(kShiftLeft));
    EXPECT_EQ(Caption(kLetterA + 25), L"z");
    EXPECT_EQ(Caption(kDigit0 + 1), L"!");
    // Caps Lock and Shift cancel each other out on a letter, so the z is typed small. It also uses
    // Shift up, which is why the 1 after it comes as a digit and not as "!".
    Touch(L"z1");
    EXPECT_EQ(Entry(), L"Zz1");
    driver.Click(Ctl(kCapsLock));
    EXPECT_FALSE(Highlighted(kCapsLock));
    EXPECT_EQ(Caption(kLetterA + 25), L"z");
    // A real keyboard's Caps Lock shows on the keys the same way.
    driver.Key(ui::vk::kCapsLock);
    EXPECT_TRUE(Highlighted(kCapsLock));
    EXPECT_EQ(Caption(kLetterA), L"A");
    // Caps Lock is still on here; the fixture's destructor turns it off.
    driver.Click(Ctl(kCancel));
}

TEST_F(KeyboardDlgTest, EnterAcceptsButStartsANewLineInNotes) {
    const auto touchEnter = [this] { driver.Click(Ctl(kEnter)); };
    const auto pressEnter = [this] { driver.Key(ui::vk::kReturn); };
    struct Case {
        const char* name;
        Mode mode;
        std::function<void()> enter;
        // False where Enter belongs to the text and the keyboard stays open.
        bool closes;
    };
    const Case cases[] = {
        {"key, line", Mode::Line, touchEnter, true},
        {"key, long line", Mode::LongLine, touchEnter, true},
        {"real key, file name", Mode::FileName, pressEnter, true},
        {"key, notes", Mode::Notes, touchEnter, false},
        {"real key, notes", Mode::Notes, pressEnter, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.mode, L"");
        Touch(L"ab");
        c.enter();
        if (c.closes) {
            ASSERT_TRUE(Result());
            EXPECT_TRUE(Result()->confirmed);
            EXPECT_EQ(Result()->text, L"ab") << "the Enter did not reach the field";
            continue;
        }
        EXPECT_FALSE(Result());
        Touch(L"c");
        // A line break in the field is the pair of carriage return and line feed, and OK hands it
        // back unchanged.
        EXPECT_EQ(Entry(), L"ab\r\nc");
        driver.Click(Ctl(kOk));
        ASSERT_TRUE(Result());
        EXPECT_EQ(Result()->text, L"ab\r\nc");
    }
}

TEST_F(KeyboardDlgTest, EachModeHasItsFieldAndOnlyNotesHaveCursorUpAndDown) {
    struct Case {
        const char* name;
        Mode mode;
        // In client coordinates, as InKeyboard gives them.
        ui::Rect entry;
        bool multiLine;
        ui::Rect left;
        std::string shot;
    };
    // Notes have Cursor Left 66 pixels further left, at 367 instead of 433. That leaves 434 to 499
    // open before Cursor Right, in the one mode that shows Cursor Up and Down. Neighbouring keys
    // overlap by a pixel, as 500 against 499 shows.
    const Case cases[] = {
        {"line", Mode::Line, {5, 84, 385, 128}, false, {433, 135, 500, 187}, "keyboard-20000-line"},
        {"file name",
         Mode::FileName,
         {5, 84, 385, 128},
         false,
         {433, 135, 500, 187},
         "keyboard-20000-filename-shift"},
        {"notes",
         Mode::Notes,
         {5, 34, 355, 184},
         true,
         {367, 135, 434, 187},
         "keyboard-20000-notes"},
        {"long line",
         Mode::LongLine,
         {5, 84, 485, 128},
         false,
         {433, 135, 500, 187},
         "keyboard-20000-longline-caps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.mode, L"Winding HV");
        const ui::WindowId keyboard = driver.Top(kKeyboard);
        EXPECT_EQ(driver.ScreenRect(keyboard), (ui::Rect{10, 10, 790, 470}));
        EXPECT_EQ(driver.Text(keyboard), L"Description");
        EXPECT_EQ(InKeyboard(kEntry), c.entry);
        EXPECT_EQ(driver.Describe(Ctl(kEntry)).at("multiLine"), c.multiLine ? L"1" : L"0");
        EXPECT_EQ(driver.Visible(Ctl(kCursorUp)), c.mode == Mode::Notes);
        EXPECT_EQ(driver.Visible(Ctl(kCursorDown)), c.mode == Mode::Notes);
        EXPECT_EQ(InKeyboard(kCursorLeft), c.left);
        EXPECT_EQ(InKeyboard(kCursorRight), (ui::Rect{499, 135, 566, 187}));
        EXPECT_EQ(InKeyboard(kEnter), (ui::Rect{709, 243, 773, 346}));
        EXPECT_EQ(InKeyboard(kOk), (ui::Rect{485, 402, 625, 454}));
        EXPECT_EQ(InKeyboard(kCancel), (ui::Rect{633, 402, 773, 454}));
        EXPECT_EQ(InKeyboard(kLetterA + 16), (ui::Rect{85, 243, 138, 295})) << "q";
        EXPECT_EQ(InKeyboard(kShiftRight), (ui::Rect{640, 345, 773, 397}));
        // The pictures differ in their state: Shift held, Caps Lock on, or two lines of text. The
        // plain line is taken as it opened.
        if (c.mode == Mode::FileName) {
            driver.Click(Ctl(kShiftLeft));
        } else if (c.mode == Mode::LongLine) {
            driver.Click(Ctl(kCapsLock));
        } else if (c.mode == Mode::Notes) {
            driver.Click(Ctl(kEnter));
            Touch(L"tap changer 2");
            // Up and End bring the caret to the end of the first line, so the blank lands after
            // "HV" and not after the 2.
            driver.Click(Ctl(kCursorUp));
            driver.Click(Ctl(kEnd));
            Touch(L" ");
            EXPECT_EQ(Entry(), L"Winding HV \r\ntap changer 2");
        }
        Shoot(c.shot);
        driver.Click(Ctl(kCancel));
        // Caps Lock outlasts the Cancel, so one more press of the real key turns it off.
        if (c.mode == Mode::LongLine) {
            driver.Key(ui::vk::kCapsLock);
        }
    }
}

// Names from test and export files: the refused ones stay in the keyboard behind the message.
TEST_F(KeyboardDlgTest, AFileNameMustBeValidWhereAFileNameIsTyped) {
    struct Case {
        const char* name;
        std::wstring text;
        bool valid;
    };
    const Case cases[] = {
        {"plain", L"Trafo 4711", true},
        {"dots and dashes inside", L"T1_2024-05-06.v2", true},
        {"empty", L"", false},
        {"colon", L"C:test", false},
        {"backslash", L"a\\b", false},
        {"slash", L"a/b", false},
        {"asterisk", L"a*", false},
        {"question mark", L"why?", false},
        {"double quote", L"\"x\"", false},
        {"angle brackets", L"<x>", false},
        {"vertical bar", L"a|b", false},
        {"one dot", L".", false},
        {"dots only", L"...", false},
        {"a control character", L"a\tb", false},
        {"far too long", std::wstring(300, L'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Mode mode : {Mode::FileName, Mode::Line}) {
            // The rule holds for file names alone: the same text is accepted in line mode, even
            // when it is empty or has a control character in it.
            const bool refused = mode == Mode::FileName && !c.valid;
            Open(mode, c.text);
            driver.Click(Ctl(kOk));
            if (!refused) {
                ASSERT_TRUE(Result());
                EXPECT_TRUE(Result()->confirmed);
                EXPECT_EQ(Result()->text, c.text);
                continue;
            }
            // The message quotes the refused name, so the expected text is formatted from the same
            // string and c.text.
            ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog));
            EXPECT_EQ(driver.Text(driver.Ctl(driver.Top(msg_dlg_ids::kDialog), msg_dlg_ids::kText)),
                      plat::Sprintf(LoadLangString(keyboard_ids::kTextInvalidFileName), c.text));
            driver.Answer(msg_dlg_ids::kButton1);
            EXPECT_FALSE(Result()) << "the keyboard stays open";
            EXPECT_EQ(Entry(), c.text);
            driver.Click(Ctl(kCancel));
            ASSERT_TRUE(Result());
            EXPECT_FALSE(Result()->confirmed);
            EXPECT_EQ(Result()->text, c.text);
        }
    }
}

// After the message over it the keyboard is painted anew, and the caret in the field goes to the
// end (Enter leaves the focus in the field).
TEST_F(KeyboardDlgTest, AfterARefusedNameTheCaretStandsAtTheEnd) {
    Open(Mode::FileName, L"a:b");
    // Home puts the caret at 0 first; if it stayed there, the x would give "xa:b".
    driver.Click(Ctl(kHome));
    driver.Click(Ctl(kEnter));
    driver.Answer(msg_dlg_ids::kButton1);
    Touch(L"x");
    EXPECT_EQ(Entry(), L"a:bx");
    driver.Click(Ctl(kCancel));
}

TEST_F(KeyboardDlgTest, ShiftHeldOnTheScreenEndsWithTheKeyboard) {
    // Three keys of the keyboard and one event from outside close it. Shift is held in the
    // system's keyboard state and not in the window, so one left down would outlast the keyboard
    // and shift what is typed next.
    const std::function<void()> ends[] = {
        [this] { driver.Click(Ctl(kCancel)); },
        [this] { driver.Click(Ctl(kOk)); },
        [this] { driver.Click(Ctl(kEnter)); },
        [this] { driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1); },
    };
    for (const auto& end : ends) {
        Open(Mode::Line, L"abc");
        driver.Click(Ctl(kShiftLeft));
        ASSERT_TRUE(ShiftDown());
        end();
        ASSERT_TRUE(Result());
        EXPECT_FALSE(driver.FindTop(kKeyboard));
        EXPECT_FALSE(ShiftDown());
    }
}

// Caps Lock belongs to the system: it outlasts the keyboard, and the next one shows it.
TEST_F(KeyboardDlgTest, CancelKeepsTheTextAndLeavesCapsLockAsItWas) {
    Open(Mode::Line, L"Oil");
    driver.Click(Ctl(kCapsLock));
    // With Caps Lock on, Shift turns this x small and is let go by it, so Caps Lock alone is still
    // on at the Cancel.
    driver.Click(Ctl(kShiftLeft));
    Touch(L"x");
    driver.Click(Ctl(kCancel));
    ASSERT_TRUE(Result());
    EXPECT_FALSE(Result()->confirmed);
    EXPECT_EQ(Result()->text, L"Oil");
    EXPECT_TRUE(driver.Read<bool>([&] { return Keys().IsToggled(ui::vk::kCapsLock); }));
    EXPECT_FALSE(ShiftDown());

    Open(Mode::Line, L"");
    // The new keyboard takes over the toggle as it opens, so its captions are capitals before a
    // key is touched.
    EXPECT_TRUE(Highlighted(kCapsLock));
    EXPECT_FALSE(Highlighted(kShiftLeft));
    EXPECT_EQ(Caption(kLetterA), L"A");
    Touch(L"a");
    EXPECT_EQ(Entry(), L"A");
    driver.Click(Ctl(kCancel));
}

TEST_F(KeyboardDlgTest, LooksRightInATranslation) {
    driver.Do([&] {
        for (const std::wstring_view line :
             {L"20053=Feststell", L"20054=Entf", L"20055=Pos1", L"20056=Ende", L"20057=Kopieren",
              L"20058=Einf\u00FCgen", L"20063=R\u00FCcktaste", L"20068=L\u00F6schen",
              L"20002=Abbrechen"}) {
            langTable.ParseLine(line);
        }
    });
    // A key's caption without its shifted half shows the same with Shift.
    driver.Do([&] { langTable.ParseLine(L"20047=\u00F6"); });
    Open(Mode::Notes, L"Mehrzeilige Notiz\r\nzum Pr\u00FCfling");
    EXPECT_EQ(Caption(kCopy), L"Kopieren");
    // The sixth symbol key, the semicolon in kSymbols.
    EXPECT_EQ(Caption(kFirstSymbol + 5), L"\u00F6");
    driver.Click(Ctl(kShiftLeft));
    EXPECT_EQ(Caption(kFirstSymbol + 5), L"\u00F6");
    // The second touch lets Shift go, so the picture shows the plain captions.
    driver.Click(Ctl(kShiftLeft));
    Shoot("keyboard-20000-translated");
    driver.Click(Ctl(kCancel));
}

}  // namespace
}  // namespace shell_test
