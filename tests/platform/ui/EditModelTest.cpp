/*
 * Checks the text, selection, line layout and scrolling of EditModel without a window or a font. A
 * measuring function with fixed character widths is handed to the model, so every expected
 * position can be worked out by hand. Most tests build a model through Make, set a selection,
 * apply edits or caret moves and compare the anchor, caret or lines that result. Positions are
 * offsets into the text, where a CR LF counts as two characters but is crossed and deleted as one
 * in a multi-line field.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/EditModel.h"

namespace ui {
namespace {

using Extend = EditModel::Extend;
using Lines = EditModel::Lines;

// Every character is 10 pixels wide, so a 100-pixel view holds ten.
constexpr int kCharWidth = 10;
// Strictly proportional to the length: "abc" is 30 pixels wide, and the position before character
// n of an unscrolled, left-aligned line is at 10 * n.
int Measure(std::wstring_view text) {
    return static_cast<int>(text.size()) * kCharWidth;
}

// The defaults give ten characters to a line and three visible lines. The model comes back with
// the caret at 0 and no limit, so tests set a limit or a selection afterwards.
EditModel Make(Lines lines, std::wstring_view text, int width = 100, int visibleLines = 3) {
    EditModel model(Measure);
    model.SetLines(lines);
    model.SetView(width, visibleLines);
    model.SetText(text);
    return model;
}

// One edit and its outcome. An anchor greater than the caret describes a backward selection, such
// as 4 and 1 in "hello", which covers "ell".
struct EditCase {
    const char* name;
    Lines lines;
    std::wstring text;
    int anchor;
    int caret;
    // Returns what the model's edit method returns: whether anything changed.
    std::function<bool(EditModel&)> act;
    bool changed;
    std::wstring result;
    int resultAnchor;
    int resultCaret;
    // 0 means no limit, which is what the rows that leave it out get.
    int limit = 0;
};

TEST(EditModel, EditingReplacesTheSelectionAndKeepsToLineRulesAndTheLimit) {
    const auto insert = [](const std::wstring& s) {
        // Captures the string by value: the argument is a temporary that is gone by the time the
        // loop below calls the action.
        return [s](EditModel& m) { return m.Insert(s); };
    };
    const auto back = [](EditModel& m) { return m.Backspace(); };
    const auto del = [](EditModel& m) { return m.Delete(); };
    // For the limit rows, the selection is removed first and the rest is the room. "abcde" with 0
    // to 2 selected leaves "cde", so under a limit of 5 two characters of "xyz" fit and the result
    // is "xycde". In "ab" with a limit of 4, "c" and the CR would fit, but that would cut the CR
    // LF, so only "c" goes in.
    const EditCase cases[] = {
        {"typing into an empty field", Lines::Single, L"", 0, 0, insert(L"abc"), true, L"abc", 3,
         3},
        {"typing over a selection", Lines::Single, L"hello", 1, 4, insert(L"X"), true, L"hXo", 2,
         2},
        {"backspace at the start", Lines::Single, L"abc", 0, 0, back, false, L"abc", 0, 0},
        {"backspace takes a backward selection", Lines::Single, L"hello", 4, 1, back, true, L"ho",
         1, 1},
        {"backspace takes a CR LF whole", Lines::Multi, L"ab\r\ncd", 4, 4, back, true, L"abcd", 2,
         2},
        {"delete takes a CR LF whole", Lines::Multi, L"ab\r\ncd", 2, 2, del, true, L"abcd", 2, 2},
        {"delete at the end", Lines::Single, L"abc", 3, 3, del, false, L"abc", 3, 3},
        {"delete in the middle", Lines::Single, L"abc", 1, 1, del, true, L"ac", 1, 1},
        {"a single line stops at the first break", Lines::Single, L"", 0, 0, insert(L"one\r\ntwo"),
         true, L"one", 3, 3},
        {"a multi-line field keeps breaks", Lines::Multi, L"", 0, 0, insert(L"one\r\ntwo"), true,
         L"one\r\ntwo", 8, 8},
        {"pasting past the limit keeps what fits", Lines::Single, L"abc", 3, 3, insert(L"defg"),
         true, L"abcde", 5, 5, 5},
        {"the selection makes room under the limit", Lines::Single, L"abcde", 0, 2, insert(L"xyz"),
         true, L"xycde", 2, 2, 5},
        {"a full field refuses typing", Lines::Single, L"abcde", 5, 5, insert(L"f"), false,
         L"abcde", 5, 5, 5},
        {"a full field keeps its selection", Lines::Single, L"abcde", 1, 2, insert(L"fg"), true,
         L"afcde", 2, 2, 5},
        {"the limit never splits a CR LF", Lines::Multi, L"ab", 2, 2, insert(L"c\r\nd"), true,
         L"abc", 3, 3, 4},
        {"inserting nothing without a selection", Lines::Single, L"ab", 1, 1, insert(L""), false,
         L"ab", 1, 1},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditModel model = Make(c.lines, c.text);
        // The text of each limited row already fits its limit, so only the edit itself is held
        // back by it.
        model.SetLimit(c.limit);
        // Comes after Make because setting a text puts the caret back to 0.
        model.SetSelection(c.anchor, c.caret);
        EXPECT_EQ(c.act(model), c.changed);
        EXPECT_EQ(model.Text(), c.result);
        EXPECT_EQ(model.Anchor(), c.resultAnchor);
        EXPECT_EQ(model.Caret(), c.resultCaret);
    }
}

struct MoveCase {
    const char* name;
    Lines lines;
    std::wstring text;
    int anchor;
    int caret;
    // Run in order on the same model, so a row can check what is remembered between moves, such as
    // the column kept by Down.
    std::vector<std::function<void(EditModel&)>> moves;
    int resultAnchor;
    int resultCaret;
};

TEST(EditModel, CaretMovesCollapseOrExtendTheSelection) {
    const auto left = [](Extend e) { return [e](EditModel& m) { m.Left(e); }; };
    const auto right = [](Extend e) { return [e](EditModel& m) { m.Right(e); }; };
    const auto up = [](Extend e) { return [e](EditModel& m) { m.Up(e); }; };
    const auto down = [](Extend e) { return [e](EditModel& m) { m.Down(e); }; };
    const auto home = [](Extend e) { return [e](EditModel& m) { m.Home(e); }; };
    const auto end = [](Extend e) { return [e](EditModel& m) { m.End(e); }; };
    const Extend no = Extend::No;
    const Extend yes = Extend::Yes;
    const std::wstring lines = L"abcdef\r\nab\r\nabcdefgh";  // lines start at 0, 8 and 12
    // Down from 5 in the three-line text lands on 10, the end of the short line "ab", and the next
    // Down goes back to column 5 of the line starting at 12, which is 17. In a single line Up and
    // Down act as Left and Right: 2, 1, 0 and back to 1.
    const MoveCase cases[] = {
        {"left collapses to the start", Lines::Single, L"hello", 1, 4, {left(no)}, 1, 1},
        {"right collapses to the end", Lines::Single, L"hello", 4, 1, {right(no)}, 4, 4},
        {"shift+left grows from the caret",
         Lines::Single,
         L"hello",
         3,
         3,
         {left(yes), left(yes)},
         3,
         1},
        {"shift+right shrinks a backward selection",
         Lines::Single,
         L"hello",
         4,
         1,
         {right(yes)},
         4,
         2},
        {"left at the start stays", Lines::Single, L"ab", 0, 0, {left(no)}, 0, 0},
        {"right at the end stays", Lines::Single, L"ab", 2, 2, {right(no)}, 2, 2},
        {"right steps over a CR LF", Lines::Multi, L"ab\r\ncd", 2, 2, {right(no)}, 4, 4},
        {"left steps back over a CR LF", Lines::Multi, L"ab\r\ncd", 4, 4, {left(no)}, 2, 2},
        {"home and end of the line", Lines::Multi, lines, 10, 10, {end(no)}, 10, 10},
        {"home", Lines::Multi, lines, 14, 14, {home(no)}, 12, 12},
        {"shift+end selects to the line end", Lines::Multi, lines, 2, 2, {end(yes)}, 2, 6},
        {"home and end of a single line",
         Lines::Single,
         L"hello",
         2,
         2,
         {home(no), end(yes)},
         0,
         5},
        {"down keeps the column over a short line",
         Lines::Multi,
         lines,
         5,
         5,
         {down(no), down(no)},
         17,
         17},
        {"down then up comes back", Lines::Multi, lines, 5, 5, {down(no), up(no)}, 5, 5},
        {"down on the last line stays", Lines::Multi, lines, 14, 14, {down(no)}, 14, 14},
        {"up on the first line stays", Lines::Multi, lines, 3, 3, {up(no)}, 3, 3},
        {"shift+down selects across lines", Lines::Multi, lines, 1, 1, {down(yes)}, 1, 9},
        {"up and down move sideways in a single line",
         Lines::Single,
         L"hello",
         2,
         2,
         {up(no), up(no), down(no)},
         1,
         1},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditModel model = Make(c.lines, c.text);
        model.SetSelection(c.anchor, c.caret);
        for (const auto& move : c.moves) {
            move(model);
        }
        EXPECT_EQ(model.Anchor(), c.resultAnchor);
        EXPECT_EQ(model.Caret(), c.resultCaret);
    }
}

TEST(EditModel, SelectionIsClampedAndNeverSplitsACrLf) {
    EditModel model = Make(Lines::Multi, L"ab\r\ncd");
    // Offset 3 lies between the CR and the LF and moves back to 2; 99 is cut to the text length,
    // 6.
    model.SetSelection(3, 99);
    EXPECT_EQ(model.Anchor(), 2);
    EXPECT_EQ(model.Caret(), 6);
    EXPECT_EQ(model.SelectedText(), L"\r\ncd");
    model.SetSelection(-5, 1);
    EXPECT_EQ(model.Selection(), (std::pair{0, 1}));
    model.SelectAll();
    EXPECT_EQ(model.SelectedText(), L"ab\r\ncd");
    // Switching to one line keeps the positions; the CR LF is plain text there.
    model.SetLines(Lines::Single);
    model.SetSelection(3, 3);
    EXPECT_EQ(model.Caret(), 3);
}

// A text and the lines it must be laid out as in a view ten characters wide.
struct WrapCase {
    const char* name;
    std::wstring text;
    // Each line is start, end and next. The end leaves out the line break and next is where the
    // following line begins, so they differ by 2 after a CR LF, by 1 after a lone CR or LF and by
    // 0 at a wrap or at the end of the text.
    std::vector<EditModel::Line> lines;
};

TEST(EditModel, MultiLineTextBreaksAtLineEndsAndWrapsAfterBlanks) {
    // In "aaaa bbbb cccc" the blank at offset 9 is the last that fits, so the second line starts
    // at 10. Ten letters followed by two blanks fill the view, yet the blanks stay on the first
    // line and it ends at 12. An empty text still has one line.
    const WrapCase cases[] = {
        {"fits", L"abc", {{0, 3, 3}}},
        {"empty", L"", {{0, 0, 0}}},
        {"hard breaks of every kind",
         L"a\r\nb\nc\rd",
         {{0, 1, 3}, {3, 4, 5}, {5, 6, 7}, {7, 8, 8}}},
        {"a break at the end opens a line", L"ab\r\n", {{0, 2, 4}, {4, 4, 4}}},
        {"wraps after the last blank that fits", L"aaaa bbbb cccc", {{0, 10, 10}, {10, 14, 14}}},
        {"blanks at the wrap hang off the line", L"aaaaaaaaaa  bb", {{0, 12, 12}, {12, 14, 14}}},
        {"a run wider than the view breaks anywhere",
         L"abcdefghijklmno",
         {{0, 10, 10}, {10, 15, 15}}},
        {"wrapped line then a hard break",
         L"aaaa bbbb cc\r\nd",
         {{0, 10, 10}, {10, 12, 14}, {14, 15, 15}}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EditModel model = Make(Lines::Multi, c.text);
        // Has to be fatal: the loop below indexes the model's lines by the expected count.
        ASSERT_EQ(model.GetLineList().size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(model.GetLineList()[i].start, c.lines[i].start) << "line " << i;
            EXPECT_EQ(model.GetLineList()[i].end, c.lines[i].end) << "line " << i;
            EXPECT_EQ(model.GetLineList()[i].next, c.lines[i].next) << "line " << i;
        }
    }
}

TEST(EditModel, TheCaretOfAWrappedLineStaysOnIt) {
    EditModel model = Make(Lines::Multi, L"aaaa bbbb cccc");
    EXPECT_EQ(model.LineOf(10), 1) << "the wrap position belongs to the later line";
    model.SetSelection(2, 2);
    model.End(Extend::No);
    // The line ends at 10, but that offset belongs to the next line, so End stops one short at 9
    // to keep the caret on this row.
    EXPECT_EQ(model.Caret(), 9);
    EXPECT_EQ(model.RowOf(model.Caret()), 0);
    model.PlaceAt(0, 500, Extend::No);
    EXPECT_EQ(model.Caret(), 9);
    // No line follows the last one, so here the true end, 14, can be reached.
    model.PlaceAt(1, 500, Extend::No);
    EXPECT_EQ(model.Caret(), 14);
}

TEST(EditModel, PlacingThePenTakesTheNearestPosition) {
    EditModel model = Make(Lines::Multi, L"abc\r\nde");
    struct Case {
        int row;
        int x;
        int caret;
    };
    // The nearer edge wins: 14 is closer to 10 than to 20 and gives 1, while 16 gives 2. The
    // second line starts at 5, so x = 9 there gives 6. Rows outside the text are taken as the
    // first or last line, and an x beyond the line stops at its end, before the break.
    const Case cases[] = {
        {0, 14, 1}, {0, 16, 2}, {0, -20, 0}, {0, 500, 3}, {1, 9, 6}, {5, 0, 5}, {-3, 30, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.x));
        model.PlaceAt(c.row, c.x, Extend::No);
        EXPECT_EQ(model.Caret(), c.caret);
    }
    model.SetSelection(1, 1);
    // The anchor stays at 1 and the caret goes to 5 + 2 = 7.
    model.PlaceAt(1, 20, Extend::Yes);
    EXPECT_EQ(model.Selection(), (std::pair{1, 7}));
}

TEST(EditModel, ASingleLineScrollsSidewaysToTheCaretAndBack) {
    EditModel model = Make(Lines::Single, std::wstring(20, L'x'));
    EXPECT_EQ(model.ScrollX(), 0);
    model.End(Extend::No);
    // 200 pixels of text in a 100-pixel view; the caret after the last character shows.
    EXPECT_EQ(model.ScrollX(), 101);
    // XOf counts from the left edge of the view: 200 - 101 = 99, the last visible column.
    EXPECT_EQ(model.XOf(model.Caret()), 99);
    model.Left(Extend::No);
    EXPECT_EQ(model.ScrollX(), 101) << "a caret in view does not scroll";
    // The caret stood at 19, so 15 characters go and 5 remain, 50 pixels in a view of 100.
    for (int i = 0; i < 15; ++i) {
        model.Backspace();
    }
    EXPECT_EQ(model.Text().size(), 5U);
    EXPECT_EQ(model.ScrollX(), 0) << "no scroll once the text fits";
    model.SetText(std::wstring(20, L'y'));
    EXPECT_EQ(model.ScrollX(), 0);
    EXPECT_EQ(model.Caret(), 0);
}

TEST(EditModel, AMultiLineViewScrollsByLinesToTheCaret) {
    // Each digit with its CR LF takes three characters, so the lines start at 0, 3, 6, 9 and 12
    // and the text is 13 long. Two lines are visible.
    EditModel model = Make(Lines::Multi, L"1\r\n2\r\n3\r\n4\r\n5", 100, 2);
    EXPECT_EQ(model.LineCount(), 5);
    for (int i = 0; i < 3; ++i) {
        model.Down(Extend::No);
    }
    EXPECT_EQ(model.FirstLine(), 2);
    EXPECT_EQ(model.RowOf(model.Caret()), 1);
    // Five lines with two visible leave 3 as the highest first line.
    model.SetFirstLine(10);
    EXPECT_EQ(model.FirstLine(), 3) << "the last page stays full";
    model.SetFirstLine(-1);
    EXPECT_EQ(model.FirstLine(), 0);
    // 14 is past the end and becomes 13, on the last line, out of view.
    model.SetSelection(14, 14);
    EXPECT_EQ(model.FirstLine(), 0) << "setting the selection does not scroll";
    model.ScrollToCaret();
    EXPECT_EQ(model.FirstLine(), 3);
    // The three steps remove "5", then the CR LF as a whole, then "4". That leaves four lines, the
    // last one empty, and the highest first line drops to 2.
    model.Backspace();
    model.Backspace();
    model.Backspace();
    EXPECT_EQ(model.LineCount(), 4);
    EXPECT_EQ(model.FirstLine(), 2);
}

TEST(EditModel, AlignmentPlacesShortLinesAndLongOnesStartLeft) {
    struct Case {
        EditModel::Align align;
        std::wstring text;
        int x;
    };
    // "abc" is 30 pixels wide: centred it starts at (100 - 30) / 2 = 35. Right-aligned it starts
    // at 69 and not 70, so the caret behind the last character falls on column 99 and stays
    // visible. Twelve characters are wider than the view and start at 0.
    const Case cases[] = {
        {EditModel::Align::Left, L"abc", 0},
        {EditModel::Align::Center, L"abc", 35},
        {EditModel::Align::Right, L"abc", 69},
        {EditModel::Align::Right, std::wstring(12, L'a'), 0},
    };
    for (const Case& c : cases) {
        EditModel model = Make(Lines::Single, c.text);
        model.SetAlign(c.align);
        EXPECT_EQ(model.LineX(0), c.x) << static_cast<int>(c.align) << " " << c.text.size();
        // 14 pixels into the text is nearest to the position after the first character, whatever
        // the alignment.
        model.PlaceAt(0, c.x + 14, Extend::No);
        EXPECT_EQ(model.Caret(), 1) << "hit testing follows the alignment";
    }
}

}  // namespace
}  // namespace ui
