/*
 * Checks CMsgDlg by putting a real box on a simulated 800 by 480 screen and looking at what a user
 * would see and hear. A test hands Open a callable that shows the box on the UI thread, reads
 * texts, bitmaps, rectangles and beeps while the box waits, then presses a button through the
 * driver and looks at `answer`. The show call returns only when the box closes, so a box that
 * waits must be answered before the next one opens and before the test's locals go away. Remote
 * mode and a missing window system are the cases where the call returns without a press.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "FoundationUiFixture.h"
#include "foundation/LangText.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/gfx/TextLayout.h"

namespace foundation_ui_test {
namespace {

constexpr int kBox = CMsgDlg::kDialogId;
// Parallel to kRowButtons: the same index in both arrays is the same selection row. The ids have a
// gap after the fourth row, so a row's id must be looked up here and not computed from the first
// one.
constexpr int kRowTexts[] = {22805, 22806, 22807, 22808, 22813, 22814};
constexpr int kRowButtons[] = {22809, 22810, 22811, 22812, 22815, 22816};

class MsgDlgTest : public FoundationUiTest {
protected:
    // Opens the box on the UI thread; it stays open until the test answers it. The answer is
    // then in `answer` (1 true, 0 false).
    void Open(const std::function<bool(CMsgDlg&)>& show) {
        // Both real answers are 0 or 1, so -1 keeps the result of an earlier box from passing as
        // the result of this one while it is still open.
        answer = -1;
        // `show` is captured by value because Do comes back while the box is still open. The
        // caller's std::function is often a temporary that is gone by the time show(box) returns
        // and `answer` is written.
        driver.Do([this, show] { answer = show(box) ? 1 : 0; });
    }
    void OpenText(int kind, const std::wstring& text) {
        // Kind and text are copied into the callable for the same reason: it is still running
        // after OpenText has returned.
        Open([kind, text](CMsgDlg& b) { return b.ShowMsgText(kind, text); });
    }

    // The box is looked up afresh at each call, so these helpers need an open box and an id
    // fetched from one box should not be kept for the next.
    ui::WindowId Ctl(int id) { return driver.Ctl(driver.Top(kBox), id); }
    std::wstring Text(int id) { return driver.Text(Ctl(id)); }
    bool Visible(int id) { return driver.Visible(Ctl(id)); }
    // The driver describes the bitmap id as text, which is why the expectations are written as
    // L"2205" and not as numbers.
    std::wstring Bitmap(int id) { return driver.Describe(Ctl(id)).at("bitmap"); }
    ui::Rect BoxRect() { return driver.ScreenRect(driver.Top(kBox)); }
    std::wstring Title() { return driver.Text(driver.Top(kBox)); }
    bool IsOpen() { return static_cast<bool>(driver.FindTop(kBox)); }

    // The width and height of a text as the box measures it, in the font.
    ui::Size Measure(const CFontPair& pair, std::wstring_view text) {
        // NoPrefix makes an ampersand count as an ordinary character. The result is the bare text
        // extent; the expectations add 2 pixels to it themselves, as in mediumSize.cx + 2 and
        // text.cy + 2.
        return driver.Read<ui::Size>(
            [&] { return ui::TextLayout(*pair[1], text, ui::TextFormat::NoPrefix, 0).Extent(); });
    }

    // Other sound events are dropped, so a test can compare the beeps exactly without caring what
    // else was played.
    std::vector<plat::BeepKind> Beeps() {
        std::vector<plat::BeepKind> beeps;
        for (const plat::SoundEvent& e : sound.Events()) {
            if (e.kind == plat::SoundEvent::Kind::Beep) {
                beeps.push_back(e.beep);
            }
        }
        return beeps;
    }

    // One object serves all boxes of a test. A test that wants to start again from a default state
    // assigns a new CMsgDlg between two boxes.
    CMsgDlg box;
    // Written on the UI thread when the show call returns and read from the test body, hence
    // atomic.
    std::atomic<int> answer{-1};
};

struct KindCase {
    int kind;
    const wchar_t* title;
    plat::BeepKind beep;
    // Digits of a bitmap id; TheIconIsTheKindsPicture turns them into a number before comparing.
    const wchar_t* icon;
    const wchar_t* button1;
    const wchar_t* button1Bitmap;
    const wchar_t* button2;  // null: hidden
};

// Title, beep and icon change together: 0 and 1 are errors, 2 to 6 warnings, 7 and 8 questions, 9
// information. Within a group the kinds differ in their buttons alone. A new kind needs a row here
// to be covered by the two tests that loop over the table.
const KindCase kKindCases[] = {
    {0, L"Error", plat::BeepKind::Error, L"2252", L"OK", L"2205", nullptr},
    {1, L"Error", plat::BeepKind::Error, L"2252", L"Retry", L"2205", L"Abort"},
    {2, L"Warning", plat::BeepKind::Warning, L"2250", L"OK", L"2205", nullptr},
    {3, L"Warning", plat::BeepKind::Warning, L"2250", L"OK", L"2205", L"Cancel"},
    {4, L"Warning", plat::BeepKind::Warning, L"2250", L"Yes", L"2205", L"No"},
    {5, L"Warning", plat::BeepKind::Warning, L"2250", L"Continue", L"2201", L"Abort"},
    {6, L"Warning", plat::BeepKind::Warning, L"2250", L"OK", L"2205", L"Reduce to 16A"},
    {7, L"Confirm", plat::BeepKind::Question, L"2251", L"OK", L"2205", L"Cancel"},
    {8, L"Confirm", plat::BeepKind::Question, L"2251", L"Yes", L"2205", L"No"},
    {9, L"Infomation", plat::BeepKind::Information, L"2253", L"OK", L"2205", nullptr},
};

TEST_F(MsgDlgTest, EachKindShowsItsTitleIconButtonsAndBeepAndAnswersByButton) {
    for (const KindCase& c : kKindCases) {
        SCOPED_TRACE(c.kind);
        // A press closes the box, so a kind with two buttons is opened once per button. Seven
        // kinds have two and three have one, which makes 17 boxes in all.
        for (const int pressed : {msg_dlg_ids::kButton1, msg_dlg_ids::kButton2}) {
            if (pressed == msg_dlg_ids::kButton2 && c.button2 == nullptr) {
                continue;
            }
            // Without this the beeps of earlier boxes would still be listed and the comparison
            // with a one-element vector would fail from the second box on.
            sound.ClearEvents();
            OpenText(c.kind, L"Something happened");
            // A fatal check, because the lookups below need an open box to search in.
            ASSERT_TRUE(IsOpen());
            EXPECT_EQ(Title(), c.title);
            EXPECT_EQ(Text(msg_dlg_ids::kText), L"Something happened");
            EXPECT_EQ(Text(msg_dlg_ids::kButton1), c.button1);
            EXPECT_EQ(Bitmap(msg_dlg_ids::kButton1), c.button1Bitmap);
            EXPECT_TRUE(Visible(msg_dlg_ids::kButton1));
            EXPECT_EQ(Visible(msg_dlg_ids::kButton2), c.button2 != nullptr);
            if (c.button2 != nullptr) {
                EXPECT_EQ(Text(msg_dlg_ids::kButton2), c.button2);
                EXPECT_EQ(Bitmap(msg_dlg_ids::kButton2), L"2206");
            }
            // Message boxes and selections share one dialog, so a plain message must keep all six
            // row texts hidden.
            for (const int id : kRowTexts) {
                EXPECT_FALSE(Visible(id));
            }
            EXPECT_EQ(Beeps(), std::vector<plat::BeepKind>{c.beep});
            driver.Answer(pressed);
            EXPECT_FALSE(IsOpen());
            EXPECT_EQ(answer, pressed == msg_dlg_ids::kButton1 ? 1 : 0);
        }
    }
}

TEST_F(MsgDlgTest, TheIconIsTheKindsPicture) {
    for (const KindCase& c : kKindCases) {
        SCOPED_TRACE(c.kind);
        OpenText(c.kind, L"x");
        const ui::WindowId icon = Ctl(msg_dlg_ids::kIcon);
        EXPECT_EQ(driver.Read<int>([&] {
            // Find yields a general window pointer; the cast reaches the picture id that the
            // static control itself holds, independent of the driver's description.
            return static_cast<const ui::Static*>(ui.System().Find(icon))->BitmapId();
        }),
                  std::stoi(c.icon));
        // Button 1 is shown for all ten kinds, so it can close any box of this loop.
        driver.Answer(msg_dlg_ids::kButton1);
    }
}

TEST_F(MsgDlgTest, ShowMsgTakesTheTextOfTheIdAndAnUnknownKindShowsAsAnError) {
    static const StringTableEntry kStrings[] = {{3013, L"Error in loading config file !"}};
    // Puts the text for id 3013 in place before the box is shown; the scope object has to live
    // until the text has been read.
    BuiltInStringsScope strings{kStrings};
    // 42 lies beyond the last kind, 9. The expected face is that of kind 0: the title Error and a
    // single button that answers true.
    Open([](CMsgDlg& b) { return b.ShowMsg(42, 3013); });
    EXPECT_EQ(Text(msg_dlg_ids::kText), L"Error in loading config file !");
    EXPECT_EQ(Title(), L"Error");
    EXPECT_FALSE(Visible(msg_dlg_ids::kButton2));
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(answer, 1);
}

TEST_F(MsgDlgTest, TheBoxSizesItselfToItsTextWithinTheScreenLimits) {
    const std::wstring medium = L"A message of medium length";
    const ui::Size mediumSize = Measure(g_aFont24, medium);
    std::wstring tall;
    for (int i = 0; i < 20; ++i) {
        // Twenty short lines drive the height to its limit while the width stays at its minimum.
        tall += L"line\r\n";
    }
    struct Case {
        const char* name;
        int kind;
        std::wstring text;
        int width;
        int height;
    };
    // The width is the text width + 2 + 150, held between 340 (300 for kind 1) and 780; the height
    // is held between 200 and 460. The medium text is measured at run time because its width
    // depends on the font, and it has to land strictly between the limits for the formula itself
    // to be tested.
    const Case cases[] = {
        {"short text: minimum width and height", 0, L"ok", 340, 200},
        {"short text, kind 1: its smaller minimum", 1, L"ok", 300, 200},
        {"medium text", 0, medium, mediumSize.cx + 2 + 150, 200},
        {"empty text", 9, L"", 340, 200},
        {"very wide text", 0, std::wstring(200, L'W'), 780, 200},
        {"very tall text", 0, tall, 340, 460},
    };
    ASSERT_GT(mediumSize.cx + 152, 340) << "the medium text must outgrow the minimum";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenText(c.kind, c.text);
        const ui::Rect r = BoxRect();
        EXPECT_EQ(r.Width(), c.width);
        EXPECT_EQ(r.Height(), c.height);
        // The box is centred on the screen: 340 by 200 sits at (230, 140), and the largest size,
        // 780 by 460, leaves 10 pixels on each side.
        EXPECT_EQ(r.left, (800 - c.width) / 2);
        EXPECT_EQ(r.top, (480 - c.height) / 2);
        const ui::Rect text = driver.ScreenRect(Ctl(msg_dlg_ids::kText));
        EXPECT_EQ(text.left - r.left, 100 + 1) << "client (100, 40) inside the thin border";
        EXPECT_EQ(text.top - r.top, 40 + 1);
        driver.Answer(msg_dlg_ids::kButton1);
    }
}

TEST_F(MsgDlgTest, ButtonsArePlacedByTheKindsLayout) {
    struct Case {
        int kind;
        int width1;
        int x1;  // relative to the client area of a 340-wide box
        int width2;
        int x2;
    };
    // A single button covers 100 to 240, centred on the box's middle at 170. Pairs keep a gap from
    // 160 to 180 around that middle, so the 170-wide buttons of kind 6 grow outwards, to -10 on
    // the left and 350 on the right.
    const Case cases[] = {
        {0, 140, 100, 140, 100},  // one button, the hidden second at the same place
        {3, 140, 20, 140, 180},
        {5, 140, 20, 140, 180},
        {6, 170, -10, 170, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        OpenText(c.kind, L"ok");
        const ui::Rect boxRect = BoxRect();
        const ui::Rect b1 = driver.ScreenRect(Ctl(msg_dlg_ids::kButton1));
        // Kind 0 hides this button but its place is checked all the same, so the rectangle is read
        // from the window object on the UI thread.
        const ui::WindowId button2 = Ctl(msg_dlg_ids::kButton2);
        const ui::Rect b2 =
            driver.Read<ui::Rect>([&] { return ui.System().Find(button2)->ScreenRect(); });
        EXPECT_EQ(b1.Width(), c.width1);
        // The 1 taken off here and below is the thin border between the box's outer edge and its
        // client area.
        EXPECT_EQ(b1.left - boxRect.left - 1, c.x1);
        EXPECT_EQ(b2.Width(), c.width2);
        EXPECT_EQ(b2.left - boxRect.left - 1, c.x2);
        EXPECT_EQ(b1.Height(), 50);
        EXPECT_EQ(b1.top - boxRect.top - 1, 200 - 60);
        driver.Answer(msg_dlg_ids::kButton1);
    }
}

TEST_F(MsgDlgTest, ASelectionRowWithAnApplyButtonWidensTheBoxAndGivesItsCode) {
    const auto open = [&](bool middleButton) {
        Open([middleButton](CMsgDlg& b) {
            b.SetApplyRow(0, L"First", false, true, true);
            // The third argument decides whether the row gets an apply button. It is the one thing
            // that differs between the two boxes of this test, so any change in width comes from
            // it.
            b.SetApplyRow(1, L"Second, a longer choice", middleButton, false, true);
            b.SetApplyRow(2, L"Third", false, false, true);
            // Starts at a value that no expectation accepts. Folding `ok` and the code into one
            // bool lets `answer` report both: 1 means that the call returned true and that row 1
            // had replaced the 5 with 20.
            int code = 5;
            const bool ok = b.ShowSelect(10, L"Choose", &code);
            return ok && code == 20;
        });
    };
    open(false);
    // Both asserts keep the width off its limits. At 340 or 780 part of the 160 pixels added for
    // the button column would be swallowed and the comparison below would prove nothing.
    const int plainWidth = BoxRect().Width();
    ASSERT_GT(plainWidth, 340) << "the rows must outgrow the minimum width";
    ASSERT_LT(plainWidth + 160, 780);
    driver.Answer(msg_dlg_ids::kButton2);
    EXPECT_EQ(answer, 0);

    // Done after the first box has returned its answer, since the show call works on this same
    // object while it is open.
    box = CMsgDlg{};
    open(true);
    const ui::Size text = Measure(g_aFont20Bold, L"Choose");
    const int rowsHeight = 3 * 44;
    EXPECT_EQ(BoxRect().Width(), plainWidth + 160);
    // Text, three rows of 44 and 120 for the rest come to text.cy + 254, so the minimum of 200
    // never decides here.
    EXPECT_EQ(BoxRect().Height(), std::max(text.cy + 2 + rowsHeight + 120, 200));
    EXPECT_EQ(Title(), L"Error");
    EXPECT_FALSE(Visible(msg_dlg_ids::kButton1));
    EXPECT_EQ(Text(msg_dlg_ids::kButton2), L"Cancel");
    EXPECT_EQ(Bitmap(msg_dlg_ids::kButton2), L"2206");
    EXPECT_EQ(Text(kRowTexts[1]), L"Second, a longer choice");
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Visible(kRowTexts[i]), i < 3) << i;
        EXPECT_EQ(Visible(kRowButtons[i]), i == 1) << i;
    }
    EXPECT_EQ(Bitmap(kRowButtons[1]), L"2324");
    const ui::Rect boxRect = BoxRect();
    const ui::Rect second = driver.ScreenRect(Ctl(kRowTexts[1]));
    // In client coordinates the text starts at 40 and takes text.cy + 2; row 1 follows after one
    // row of 44.
    EXPECT_EQ(second.top - boxRect.top - 1, text.cy + 2 + 40 + 44);
    EXPECT_EQ(second.Height(), 44);
    driver.Answer(kRowButtons[1]);
    EXPECT_EQ(answer, 1) << "true with code 20";
}

TEST_F(MsgDlgTest, CancelOfASelectionLeavesTheCodeAlone) {
    std::atomic<int> code{33};
    Open([&code](CMsgDlg& b) {
        b.SetApplyRow(0, L"Only", true, false, true);
        // ShowSelect wants a plain int, so a local one is passed and copied back after the box has
        // closed. The atomic carries the value between the threads.
        int c = code;
        const bool ok = b.ShowSelect(10, L"Choose", &c);
        code = c;
        return ok;
    });
    driver.Answer(msg_dlg_ids::kButton2);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(code, 33);
}

TEST_F(MsgDlgTest, EmptyRowsUpToTheHighestRowSetTakeTheirHeight) {
    Open([](CMsgDlg& b) {
        // Rows run from 0 to 5. The calls with 7 and -1 must have no effect, neither on the height
        // nor on row 5, which is set after them.
        b.SetApplyRow(7, L"ignored", true, false, true);
        b.SetApplyRow(-1, L"ignored", true, false, true);
        b.SetApplyRow(5, L"Last", true, false, true);
        int code = 0;
        return b.ShowSelect(10, L"Pick", &code);
    });
    const ui::Size text = Measure(g_aFont20Bold, L"Pick");
    // Row 5 makes six rows count although five are empty: 6 * 44 + 2 + 120 = 386 plus the text
    // height, cut off at 460.
    EXPECT_EQ(BoxRect().Height(), std::min(text.cy + 2 + 6 * 44 + 120, 460));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Visible(kRowTexts[i]), i == 5) << i;
        EXPECT_EQ(Visible(kRowButtons[i]), i == 5) << i;
    }
    const ui::Rect last = driver.ScreenRect(Ctl(kRowTexts[5]));
    EXPECT_EQ(last.top - BoxRect().top - 1, text.cy + 2 + 40 + 5 * 44);
    driver.Answer(kRowButtons[5]);
    EXPECT_EQ(answer, 1);
}

TEST_F(MsgDlgTest, ARowWithoutMinimumHeightTakesItsTextHeight) {
    Open([](CMsgDlg& b) {
        // The last argument false lifts the 44-pixel minimum, so the row is as high as its text
        // plus 2.
        b.SetApplyRow(0, L"Short", false, false, false);
        b.SetApplyRow(1, L"Next", true, false, true);
        int code = 0;
        return b.ShowSelect(10, L"Pick", &code);
    });
    const ui::Size row = Measure(g_aFont20, L"Short");
    // If the text were 42 pixels or higher, a row with the minimum and one without it could not be
    // told apart.
    ASSERT_LT(row.cy + 2, 44);
    const ui::Rect first = driver.ScreenRect(Ctl(kRowTexts[0]));
    const ui::Rect next = driver.ScreenRect(Ctl(kRowTexts[1]));
    EXPECT_EQ(first.Height(), row.cy + 2);
    // Rows are stacked by their real heights, not at multiples of 44.
    EXPECT_EQ(next.top, first.bottom);
    driver.Answer(msg_dlg_ids::kButton2);
}

TEST_F(MsgDlgTest, InRemoteModeEveryBoxAnswersAtOnceAndRetryAbortGivesUp) {
    // Set before any box is opened. No box waits in this mode, so nothing in this test presses a
    // button.
    remote = true;
    for (int kind = 0; kind <= 9; ++kind) {
        SCOPED_TRACE(kind);
        sound.ClearEvents();
        OpenText(kind, L"Remote");
        EXPECT_FALSE(IsOpen());
        // Kind 1 offers Retry and Abort. An automatic yes would mean retrying, so it alone answers
        // 0.
        EXPECT_EQ(answer, kind == 1 ? 0 : 1);
        EXPECT_EQ(Beeps().size(), 1u) << "the box still sounds";
    }
    std::atomic<int> code{44};
    Open([&code](CMsgDlg& b) {
        b.SetApplyRow(0, L"Row", true, false, true);
        int c = code;
        const bool ok = b.ShowSelect(10, L"Choose", &c);
        code = c;
        return ok;
    });
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(code, 44) << "the code passed in comes back";
}

TEST_F(MsgDlgTest, ASwitchOfRemoteModeClosesTheOpenBoxWithTheNegativeAnswer) {
    OpenText(8, L"Sure?");
    ASSERT_TRUE(IsOpen());
    // The message alone is enough to close the box; `remote` stays untouched. The answer is the 0
    // of the second button, not the 1 that kind 8 gives when it is shown in remote mode.
    driver.Broadcast(WM_REMOTE_MODE_CHANGED);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(answer, 0);
}

TEST_F(MsgDlgTest, ALanguageFileGivesTheWordsAndMissingTitlePartsStayEmpty) {
    // Each entry holds several words separated by ¤, and a kind picks its word by position. Kind 4
    // takes the second title, the second word of 22801 and the second of 22802: Warnung, Ja, Nein.
    LoadLanguage(
        L"Name=Deutsch\r\n22800=Fehler¤Warnung\r\n22801=Gut¤Ja¤Nochmal¤Weiter\r\n"
        L"22802=Abbruch¤Nein\r\n");
    OpenText(4, L"Frage");
    EXPECT_EQ(Title(), L"Warnung");
    EXPECT_EQ(Text(msg_dlg_ids::kButton1), L"Ja");
    EXPECT_EQ(Text(msg_dlg_ids::kButton2), L"Nein");
    driver.Answer(msg_dlg_ids::kButton2);
    OpenText(7, L"Frage");
    // Kind 7 needs a third title and the entry has two. The missing part shows as empty; the
    // built-in English word does not step in.
    EXPECT_EQ(Title(), L"");
    EXPECT_EQ(Text(msg_dlg_ids::kButton2), L"Abbruch");
    driver.Answer(msg_dlg_ids::kButton1);
    OpenText(5, L"Frage");
    EXPECT_EQ(Text(msg_dlg_ids::kButton1), L"Weiter");
    EXPECT_EQ(Text(msg_dlg_ids::kButton2), L"") << "no fourth part";
    driver.Answer(msg_dlg_ids::kButton1);
}

TEST_F(MsgDlgTest, WithoutAWindowSystemTheAnswerIsNegative) {
    CUiHost empty;
    // Puts a host without a window system in place for the rest of the test. The call can then run
    // directly in the test body, since no box opens and nothing has to be pressed.
    UiHostScope noSystem{empty};
    CMsgDlg lonely;
    EXPECT_FALSE(lonely.ShowMsgText(9, L"Nobody sees this"));
}

}  // namespace
}  // namespace foundation_ui_test
