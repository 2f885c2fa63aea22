/*
 * Keeps the text as one string, with the anchor and caret as indexes into it, and derives from it
 * the list of lines to show. A change of text, measure, line mode or view width rebuilds that list
 * through Relayout before positions or scrolling are worked out, since those read it. Caret keys
 * and pen presses end in MoveCaret, and edits in Replace; both finish by scrolling the caret into
 * view. An x coordinate counts from the left edge of the view, with the horizontal scroll already
 * taken off.
 */
#include "platform/ui/controls/EditModel.h"

#include <algorithm>

namespace ui {

namespace {

bool IsBreak(wchar_t c) {
    return c == L'\r' || c == L'\n';
}

}  // namespace

EditModel::EditModel(Measure measure) : m_measure(std::move(measure)) {
    Relayout();
}

void EditModel::SetMeasure(Measure measure) {
    m_measure = std::move(measure);
    Relayout();
    ClampScroll();
}

void EditModel::SetLines(Lines lines) {
    m_lines = lines;
    Relayout();
    // A single line allows a caret between CR and LF; multi-line mode does not, so both ends are
    // snapped once the mode has changed.
    m_anchor = Snap(m_anchor);
    m_caret = Snap(m_caret);
    m_firstLine = 0;
    m_scrollX = 0;
    m_goalX.reset();
}

void EditModel::SetAlign(Align align) {
    m_align = align;
    Relayout();
    ClampScroll();
}

void EditModel::SetView(int width, int visibleLines) {
    m_viewWidth = std::max(0, width);
    // At least one visible line keeps the scroll arithmetic meaningful in a very low window. A
    // width of 0 turns wrapping off in WrapLine.
    m_visibleLines = std::max(1, visibleLines);
    Relayout();
    ClampScroll();
}

void EditModel::SetText(std::wstring_view text) {
    m_text.assign(text);
    Relayout();
    m_anchor = 0;
    m_caret = 0;
    m_firstLine = 0;
    m_scrollX = 0;
    m_goalX.reset();
}

void EditModel::SetLimit(int limit) {
    // Text already longer than the new limit is not cut; the limit takes effect in Insert.
    m_limit = limit > 0 ? limit : kDefaultLimit;
}

std::pair<int, int> EditModel::Selection() const {
    return std::minmax(m_anchor, m_caret);
}

std::wstring EditModel::SelectedText() const {
    const auto [from, to] = Selection();
    return m_text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

void EditModel::SetSelection(int anchor, int caret) {
    m_anchor = Snap(anchor);
    m_caret = Snap(caret);
    m_goalX.reset();
}

void EditModel::SelectAll() {
    SetSelection(0, static_cast<int>(m_text.size()));
}

// Brings a position into the text and, in multi-line mode, off the middle of a CR LF: in
// "ab\r\ncd" 3 becomes 2, and 10 becomes 6.
int EditModel::Snap(int position) const {
    const int p = std::clamp(position, 0, static_cast<int>(m_text.size()));
    if (IsMulti() && p > 0 && p < static_cast<int>(m_text.size()) && m_text[p - 1] == L'\r' &&
        m_text[p] == L'\n') {
        return p - 1;
    }
    return p;
}

int EditModel::Width(int from, int to) const {
    if (to <= from || !m_measure) {
        return 0;
    }
    return m_measure(std::wstring_view(m_text).substr(static_cast<size_t>(from),
                                                      static_cast<size_t>(to - from)));
}

// Each line holds its start, the end of what it shows, and the start of what follows. "ab\r\ncd"
// gives {0, 2, 4} and {4, 6, 6} when nothing wraps. Empty text still gives one line, and a final
// break adds an empty one, so the list is never empty.
void EditModel::Relayout() {
    m_lineList.clear();
    const int size = static_cast<int>(m_text.size());
    if (!IsMulti()) {
        m_lineList.push_back({0, size, size});
        return;
    }
    int start = 0;
    for (int i = 0; i < size;) {
        if (!IsBreak(m_text[i])) {
            ++i;
            continue;
        }
        const int next =
            m_text[i] == L'\r' && i + 1 < size && m_text[i + 1] == L'\n' ? i + 2 : i + 1;
        WrapLine(start, i, next);
        start = next;
        i = next;
    }
    WrapLine(start, size, size);
}

// Splits one paragraph at blanks where it can. With characters one unit wide and a view of 5,
// "hello world" becomes "hello " and "world", while "ab cdefg" fits up to "ab cd" and goes back to
// the blank, giving "ab " and "cdefg". A word with no blank before the limit is cut where it stops
// fitting.
void EditModel::WrapLine(int start, int end, int next) {
    int from = start;
    while (m_viewWidth > 0 && Width(from, end) > m_viewWidth) {
        // The longest run from `from` that fits; at least one character, so wrapping ends.
        int fits = from + 1;
        // The binary search relies on a longer run never being narrower than a shorter one.
        for (int low = from + 1, high = end; low <= high;) {
            const int mid = low + (high - low) / 2;
            if (Width(from, mid) <= m_viewWidth) {
                fits = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        int wrap = fits;
        if (m_text[fits] == L' ') {
            // Blanks at a wrap hang off the end of the line rather than start the next.
            while (wrap < end && m_text[wrap] == L' ') {
                ++wrap;
            }
        } else {
            for (int i = fits - 1; i > from; --i) {
                if (m_text[i] == L' ') {
                    wrap = i + 1;
                    break;
                }
            }
        }
        // What is left reaches the end of the paragraph, as trailing blanks or one character wider
        // than the view, so the final push below takes it along with the line break.
        if (wrap >= end) {
            break;
        }
        m_lineList.push_back({from, wrap, wrap});
        from = wrap;
    }
    m_lineList.push_back({from, end, next});
}

// Finds the last line that starts at or before the position. A position where a line wraps
// therefore belongs to the later line, and one inside a line break to the line before it.
int EditModel::LineOf(int position) const {
    const auto after = std::upper_bound(m_lineList.begin(), m_lineList.end(), position,
                                        [](int p, const Line& line) { return p < line.start; });
    return std::max(0, static_cast<int>(after - m_lineList.begin()) - 1);
}

std::wstring_view EditModel::LineText(int line) const {
    const Line& l = m_lineList[static_cast<size_t>(line)];
    return std::wstring_view(m_text).substr(static_cast<size_t>(l.start),
                                            static_cast<size_t>(l.end - l.start));
}

int EditModel::LineX(int line) const {
    if (m_align == Align::Left) {
        return -m_scrollX;
    }
    const Line& l = m_lineList[static_cast<size_t>(line)];
    const int room = m_viewWidth - Width(l.start, l.end);
    // Right: the caret after the last character stays inside.
    const int offset = m_align == Align::Center ? room / 2 : room - 1;
    return std::max(0, offset) - m_scrollX;
}

int EditModel::XOf(int position) const {
    const int line = LineOf(position);
    return LineX(line) + Width(m_lineList[static_cast<size_t>(line)].start, position);
}

int EditModel::PositionAt(int line, int x) const {
    // Rows above the first line or below the last are allowed and land on the nearest line, as a
    // drag past the edge needs.
    const int index = std::clamp(line, 0, LineCount() - 1);
    const Line& l = m_lineList[static_cast<size_t>(index)];
    // A caret at the end of a wrapped line would show at the start of the next one.
    const bool wrapped = l.end == l.next && index + 1 < LineCount();
    const int last = wrapped ? std::max(l.start, l.end - 1) : l.end;
    const int offset = x - LineX(index);
    // The first position at or right of x, then whichever of it and the one before is nearer.
    int low = l.start;
    int high = last;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (Width(l.start, mid) < offset) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    // With characters 10 wide, an offset of 14 finds position 2 first, then picks 1, being 4 away
    // rather than 6. A tie, such as 15, goes to the right.
    if (low > l.start && offset - Width(l.start, low - 1) < Width(l.start, low) - offset) {
        return low - 1;
    }
    return low;
}

// Moving without extending brings the anchor along, which drops the selection. The position is not
// snapped here, so callers must pass a valid one.
void EditModel::MoveCaret(int position, Extend extend) {
    m_caret = position;
    if (extend == Extend::No) {
        m_anchor = position;
    }
    ScrollToCaret();
}

void EditModel::Left(Extend extend) {
    m_goalX.reset();
    // A plain Left only collapses the selection to its start: with 3 to 7 selected the caret goes
    // to 3, not one step from where it was. Right does the same with the end.
    if (extend == Extend::No && HasSelection()) {
        MoveCaret(Selection().first, extend);
        return;
    }
    int p = m_caret;
    if (p > 0) {
        // A CR LF counts as one step, which keeps the caret out of its middle.
        p -= IsMulti() && p >= 2 && m_text[p - 2] == L'\r' && m_text[p - 1] == L'\n' ? 2 : 1;
    }
    MoveCaret(p, extend);
}

void EditModel::Right(Extend extend) {
    m_goalX.reset();
    if (extend == Extend::No && HasSelection()) {
        MoveCaret(Selection().second, extend);
        return;
    }
    const int size = static_cast<int>(m_text.size());
    int p = m_caret;
    if (p < size) {
        p += IsMulti() && p + 1 < size && m_text[p] == L'\r' && m_text[p + 1] == L'\n' ? 2 : 1;
    }
    MoveCaret(p, extend);
}

void EditModel::Up(Extend extend) {
    if (!IsMulti()) {
        Left(extend);
        return;
    }
    // The goal is the x where a run of Up and Down began. Passing through a short line leaves it
    // as it was, so the caret returns to its column on the next long one; other moves and edits
    // reset it.
    const int goal = m_goalX.value_or(XOf(m_caret));
    const int line = LineOf(m_caret);
    // On the first line the caret stays, though a move without extending still drops the
    // selection.
    MoveCaret(line > 0 ? PositionAt(line - 1, goal) : m_caret, extend);
    m_goalX = goal;
}

void EditModel::Down(Extend extend) {
    if (!IsMulti()) {
        Right(extend);
        return;
    }
    const int goal = m_goalX.value_or(XOf(m_caret));
    const int line = LineOf(m_caret);
    MoveCaret(line + 1 < LineCount() ? PositionAt(line + 1, goal) : m_caret, extend);
    m_goalX = goal;
}

void EditModel::Home(Extend extend) {
    m_goalX.reset();
    MoveCaret(m_lineList[static_cast<size_t>(LineOf(m_caret))].start, extend);
}

void EditModel::End(Extend extend) {
    m_goalX.reset();
    // On a wrapped line PositionAt stops one character short, at 5 for "hello " followed by
    // "world", so the caret stays on this line and pressing End again does not move it on.
    const int line = LineOf(m_caret);
    // The far right of the line: the nearest position to an x past its end.
    MoveCaret(PositionAt(line, LineX(line) + Width(m_lineList[static_cast<size_t>(line)].start,
                                                   m_lineList[static_cast<size_t>(line)].end)),
              extend);
}

void EditModel::PlaceAt(int row, int x, Extend extend) {
    m_goalX.reset();
    // The row counts from the first visible line, so it depends on the scrolling at the time of
    // the call.
    MoveCaret(PositionAt(IsMulti() ? m_firstLine + row : 0, x), extend);
}

// Does the actual edit for Insert, Backspace and Delete, leaving the caret after the new text. It
// checks neither range nor limit. The layout is rebuilt before scrolling, because ScrollToCaret
// looks the caret up in the line list.
void EditModel::Replace(int from, int to, std::wstring_view text) {
    m_text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), text);
    Relayout();
    m_goalX.reset();
    const int caret = from + static_cast<int>(text.size());
    m_anchor = caret;
    m_caret = caret;
    ScrollToCaret();
}

bool EditModel::Insert(std::wstring_view text) {
    if (!IsMulti()) {
        // A single line takes pasted text up to its first break: "ab\r\ncd" inserts "ab".
        text = text.substr(0, std::min(text.size(), text.find_first_of(L"\r\n")));
    }
    const auto [from, to] = Selection();
    // The selection is about to go, so it does not count: with a limit of 10 and 9 characters, 4
    // of them selected, 5 are kept and 5 may come in.
    const int kept = static_cast<int>(m_text.size()) - (to - from);
    const auto room = static_cast<size_t>(std::max(0, m_limit - kept));
    if (text.size() > room) {
        text = text.substr(0, room);
        // Half a CR LF would leave a lone CR behind.
        if (!text.empty() && text.back() == L'\r') {
            text.remove_suffix(1);
        }
        if (text.empty()) {
            return false;
        }
    }
    // Empty text with a selection passes this test and removes it, which is how Backspace and
    // Delete use Insert. That works even when the text is over its limit.
    if (text.empty() && from == to) {
        return false;
    }
    Replace(from, to, text);
    return true;
}

bool EditModel::Backspace() {
    if (HasSelection()) {
        return Insert({});
    }
    if (m_caret == 0) {
        return false;
    }
    const int p = m_caret;
    Replace(p - (IsMulti() && p >= 2 && m_text[p - 2] == L'\r' && m_text[p - 1] == L'\n' ? 2 : 1),
            p, {});
    return true;
}

bool EditModel::Delete() {
    if (HasSelection()) {
        return Insert({});
    }
    const int size = static_cast<int>(m_text.size());
    const int p = m_caret;
    if (p >= size) {
        return false;
    }
    Replace(p,
            p + (IsMulti() && p + 1 < size && m_text[p] == L'\r' && m_text[p + 1] == L'\n' ? 2 : 1),
            {});
    return true;
}

void EditModel::SetFirstLine(int line) {
    m_firstLine = line;
    ClampScroll();
}

int EditModel::MaxScrollX() const {
    if (IsMulti()) {
        return 0;
    }
    // The extra pixel leaves room for the caret after the last character: text 150 wide in a view
    // of 100 scrolls up to 51, showing that caret at 99.
    return std::max(0, Width(0, static_cast<int>(m_text.size())) - m_viewWidth + 1);
}

void EditModel::ClampScroll() {
    m_scrollX = std::clamp(m_scrollX, 0, MaxScrollX());
    // With 10 lines and 4 visible the first line is at most 6; when all lines fit it is 0.
    m_firstLine = std::clamp(m_firstLine, 0, std::max(0, LineCount() - m_visibleLines));
}

void EditModel::ScrollToCaret() {
    if (IsMulti()) {
        const int line = LineOf(m_caret);
        if (line < m_firstLine) {
            m_firstLine = line;
        } else if (line >= m_firstLine + m_visibleLines) {
            m_firstLine = line - m_visibleLines + 1;
        }
    } else {
        // XOf has the scroll taken off, so adding it back gives an x that does not change while
        // the scroll is being set.
        const int x = XOf(m_caret) + m_scrollX;
        if (x < m_scrollX) {
            m_scrollX = x;
        } else if (x >= m_scrollX + m_viewWidth) {
            m_scrollX = x - m_viewWidth + 1;
        }
    }
    ClampScroll();
}

}  // namespace ui
