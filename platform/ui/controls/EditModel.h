#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

// The text, caret, selection, line layout and scrolling of an edit control, without a window:
// the edit paints and feeds input through it, and tests drive it with any width function.
//
// Positions are character indices into the text, 0 to its length. The selection runs from the
// anchor to the caret (the end that moves); an empty selection is the caret alone.
//
// Single-line: the whole text is one line, scrolled sideways to keep the caret in view;
// inserted text stops at its first line break. Multi-line: CR LF, CR and LF break lines, a
// caret never stands inside a CR LF, and lines wider than the view wrap after their last
// blank that fits (or, for a run without one, after the last character that fits); the view
// shows whole lines from the first visible one.
//
// Coordinates: x is in pixels from the left of the text area, after alignment and sideways
// scrolling; rows count the lines from the first visible one.
class EditModel {
public:
    // The width in pixels of a run of text on one line.
    using Measure = std::function<int(std::wstring_view)>;

    enum class Lines { Single, Multi };
    enum class Align { Left, Center, Right };
    enum class Extend { No, Yes };

    // What a user may type into a field nobody limited, as on the original.
    static constexpr int kDefaultLimit = 32767;

    struct Line {
        int start = 0;
        int end = 0;   // the line's text ends here (a break is not part of it)
        int next = 0;  // where the next line starts: past the break, or end for a wrapped line
    };

    explicit EditModel(Measure measure);

    // --- Layout.
    void SetMeasure(Measure measure);
    void SetLines(Lines lines);
    Lines GetLines() const { return m_lines; }
    void SetAlign(Align align);
    // The text area's width in pixels and how many lines it shows (at least one is assumed).
    void SetView(int width, int visibleLines);

    // --- Text. SetText takes the text as it is (no limit), puts the caret at 0 and scrolls home.
    const std::wstring& Text() const { return m_text; }
    void SetText(std::wstring_view text);
    // The most characters typing and pasting may make the text; 0 or less gives the default.
    void SetLimit(int limit);
    int Limit() const { return m_limit; }

    // --- Selection.
    int Anchor() const { return m_anchor; }
    int Caret() const { return m_caret; }
    // Start and end, in order.
    std::pair<int, int> Selection() const;
    bool HasSelection() const { return m_anchor != m_caret; }
    std::wstring SelectedText() const;
    // Clamps both to the text and moves them out of any CR LF; the view does not scroll.
    void SetSelection(int anchor, int caret);
    void SelectAll();

    // --- Editing; each gives false when the text stayed as it was, and keeps the caret in view.
    // Replaces the selection with as much of `text` as the limit leaves room for.
    bool Insert(std::wstring_view text);
    // The selection, or else the character (a CR LF counts as one) before or after the caret.
    bool Backspace();
    bool Delete();

    // --- Caret movement; Extend::Yes moves the caret only, growing or shrinking the selection.
    // Without Extend a left or right move over a selection collapses it to that side.
    void Left(Extend extend);
    void Right(Extend extend);
    // Up and down keep the pixel column the caret had before the first of them; a single-line
    // text moves as left and right.
    void Up(Extend extend);
    void Down(Extend extend);
    void Home(Extend extend);
    void End(Extend extend);
    // Puts the caret at the position nearest the point of the view, as the pen does.
    void PlaceAt(int row, int x, Extend extend);

    // --- Geometry.
    const std::vector<Line>& GetLineList() const { return m_lineList; }
    int LineCount() const { return static_cast<int>(m_lineList.size()); }
    // The line holding a position; at a wrap the later line.
    int LineOf(int position) const;
    // Where the position shows: its row (may be outside the view) and x.
    int RowOf(int position) const { return LineOf(position) - m_firstLine; }
    int XOf(int position) const;
    // The x where the line's text starts.
    int LineX(int line) const;
    std::wstring_view LineText(int line) const;
    // The position nearest to x on a line.
    int PositionAt(int line, int x) const;

    // --- Scrolling.
    int FirstLine() const { return m_firstLine; }
    // Clamped so that the last page stays full.
    void SetFirstLine(int line);
    int VisibleLines() const { return m_visibleLines; }
    int ScrollX() const { return m_scrollX; }
    void ScrollToCaret();

private:
    int Width(int from, int to) const;
    int Snap(int position) const;
    bool IsMulti() const { return m_lines == Lines::Multi; }
    void Relayout();
    void WrapLine(int start, int end, int next);
    // A caret move: the new caret, extending or collapsing the selection.
    void MoveCaret(int position, Extend extend);
    void Replace(int from, int to, std::wstring_view text);
    int MaxScrollX() const;
    void ClampScroll();

    Measure m_measure;
    Lines m_lines = Lines::Single;
    Align m_align = Align::Left;
    int m_viewWidth = 0;
    int m_visibleLines = 1;
    std::wstring m_text;
    int m_limit = kDefaultLimit;
    int m_anchor = 0;
    int m_caret = 0;
    std::optional<int> m_goalX;  // the column of a run of up and down moves
    std::vector<Line> m_lineList;
    int m_firstLine = 0;
    int m_scrollX = 0;
};

}  // namespace ui
