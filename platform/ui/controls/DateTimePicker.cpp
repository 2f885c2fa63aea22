/*
 * Shows and edits a date or time as a row of parts that Parse makes from a format string: fields
 * such as the hour, and the literal text between them. Text, rectangles, hit testing and painting
 * are worked out anew from m_parts and m_time, and share the part index. The selection counts
 * fields only, so PartOfField turns it into a part index first. Arrow presses and the up and down
 * keys lead to Step, which notifies the parent; SetTime changes the value without doing so.
 */
#include "platform/ui/controls/DateTimePicker.h"

#include <algorithm>
#include <memory>

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/base/VirtualKeys.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/TextLayout.h"
#include "platform/ui/resources/ControlFactory.h"

namespace ui {

namespace {

constexpr std::wstring_view kTimeFormat = L"HH:mm:ss";
constexpr std::wstring_view kDateFormat = L"yyyy-MM-dd";
// Room between the frame and the text.
constexpr int kPadX = 4;
constexpr TextFormat kOneLine = TextFormat::Left | TextFormat::SingleLine | TextFormat::NoPrefix;

// Pads with zeros but never cuts: Digits(7, 2) is "07" and Digits(12, 1) is "12".
std::wstring Digits(int value, int width) {
    std::wstring text = std::to_wstring(value);
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<size_t>(width) - text.size(), L'0');
    }
    return text;
}

// Steps `value` by delta within [low, high], wrapping around.
int Wrap(int value, int delta, int low, int high) {
    const int span = high - low + 1;
    // The remainder of a negative number is negative in C++, hence the added span. Stepping month
    // 1 by -1 gives -1 % 12 = -1, then 11, and 1 + 11 = 12.
    return low + (((value - low + delta) % span) + span) % span;
}

}  // namespace

// The date format stands in until OnCreate can read the style, so there is a field to select from
// the start.
DateTimePicker::DateTimePicker() : Window("SysDateTimePick32"), m_parts(Parse(kDateFormat)) {
    SetTime(plat::TheClock().LocalTime());
}

// Splits the format into runs of one repeated character, where case matters: "HH:mm" becomes a
// two-digit hour, the literal ":" and a two-digit minute. Characters that name no field are kept
// as literal text.
std::vector<DateTimePicker::Part> DateTimePicker::Parse(std::wstring_view format) {
    std::vector<Part> parts;
    size_t i = 0;
    while (i < format.size()) {
        const wchar_t c = format[i];
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) {
            ++run;
        }
        Field field = Field::Literal;
        switch (c) {
            case L'y':
                field = Field::Year;
                break;
            case L'M':
                field = Field::Month;
                break;
            case L'd':
                field = Field::Day;
                break;
            case L'H':
                field = Field::Hour;
                break;
            case L'm':
                field = Field::Minute;
                break;
            case L's':
                field = Field::Second;
                break;
            default:
                break;
        }
        if (field == Field::Literal) {
            // Neighbouring literal runs join into one part, so ", " is a single part although it
            // is two runs.
            if (parts.empty() || parts.back().field != Field::Literal) {
                parts.push_back({});
            }
            parts.back().literal.append(format.substr(i, run));
        } else if (field == Field::Year) {
            // Only a run of exactly two gives a short year; "y" and "yyyy" both show four digits.
            parts.push_back({field, run == 2 ? 2 : 4, {}});
        } else {
            parts.push_back({field, run >= 2 ? 2 : 1, {}});
        }
        i += run;
    }
    return parts;
}

// An empty format returns to the one the style asks for and lets OnCreate choose again. A format
// without fields is refused before anything changes, which keeps FieldCount at one or more; the
// selection arithmetic relies on that.
bool DateTimePicker::SetFormat(std::wstring_view format) {
    const bool custom = !format.empty();
    std::wstring_view used = format;
    if (!custom) {
        // All bits of the constant must be set; a style with only some of them still shows a date.
        used = (Style() & DateTimeStyle::kTimeFormat) == DateTimeStyle::kTimeFormat ? kTimeFormat
                                                                                    : kDateFormat;
    }
    std::vector<Part> parts = Parse(used);
    if (std::none_of(parts.begin(), parts.end(),
                     [](const Part& p) { return p.field != Field::Literal; })) {
        return false;
    }
    m_parts = std::move(parts);
    m_customFormat = custom;
    // Going from six fields to three with field 5 selected moves the selection to field 2.
    m_selected = std::min(m_selected, FieldCount() - 1);
    Invalidate();
    return true;
}

// An invalid value is refused and the old one kept. The day of the week is computed from the date,
// whatever the caller passed, and milliseconds are dropped.
bool DateTimePicker::SetTime(const plat::DateTime& time) {
    if (!IsValidDateTime(time)) {
        return false;
    }
    m_time = WithDayOfWeek(time);
    m_time.millisecond = 0;
    Invalidate();
    return true;
}

std::wstring DateTimePicker::PartText(const Part& part) const {
    switch (part.field) {
        case Field::Literal:
            return part.literal;
        case Field::Year:
            // Only the display is shortened: 2005 shows as "05" while m_time keeps the full year.
            return part.digits == 2 ? Digits(m_time.year % 100, 2) : Digits(m_time.year, 4);
        case Field::Month:
            return Digits(m_time.month, part.digits);
        case Field::Day:
            return Digits(m_time.day, part.digits);
        case Field::Hour:
            return Digits(m_time.hour, part.digits);
        case Field::Minute:
            return Digits(m_time.minute, part.digits);
        case Field::Second:
            return Digits(m_time.second, part.digits);
    }
    return {};
}

std::wstring DateTimePicker::DisplayText() const {
    std::wstring text;
    for (const Part& part : m_parts) {
        text += PartText(part);
    }
    return text;
}

int DateTimePicker::FieldCount() const {
    return static_cast<int>(std::count_if(m_parts.begin(), m_parts.end(),
                                          [](const Part& p) { return p.field != Field::Literal; }));
}

// Counts n down at fields only, as the && skips the decrement for literals. In "HH:mm:ss", field 1
// is part 2, after the hour and the colon. A negative or too large n gives -1.
int DateTimePicker::PartOfField(int n) const {
    for (int i = 0; i < static_cast<int>(m_parts.size()); ++i) {
        if (m_parts[static_cast<size_t>(i)].field != Field::Literal && n-- == 0) {
            return i;
        }
    }
    return -1;
}

int DateTimePicker::SelectedField() const {
    return m_selected;
}

std::shared_ptr<const Font> DateTimePicker::UsedFont() const {
    return GetFont() != nullptr ? GetFont() : Dc::StockFont();
}

int DateTimePicker::SpinWidth() const {
    const Rect client = ClientRect();
    // Half the height but at least 16, and never over a third of the width: a 120 by 40 client
    // gives 20, and one 30 wide gives 10.
    return std::min(client.Width() / 3, std::max(16, client.Height() / 2));
}

// Returns one rectangle per part, in the order of m_parts. Widths come from the current text, so
// with a proportional font a changed value can shift the fields after it; the result should not be
// kept across a change.
std::vector<Rect> DateTimePicker::PartRects() const {
    const std::shared_ptr<const Font> font = UsedFont();
    const Rect client = ClientRect();
    const int lineHeight = font->LineHeight();
    const int top = client.top + (client.Height() - lineHeight) / 2;
    std::vector<Rect> rects;
    int x = client.left + kPadX;
    for (const Part& part : m_parts) {
        const TextLayout layout(*font, PartText(part), kOneLine, 0);
        const int width = layout.Extent().cx;
        rects.push_back({x, top, x + width, top + lineHeight});
        x += width;
    }
    return rects;
}

Rect DateTimePicker::FieldRect(int index) const {
    const int part = PartOfField(index);
    return part < 0 ? Rect{} : PartRects()[static_cast<size_t>(part)];
}

Rect DateTimePicker::UpArrowRect() const {
    const Rect client = ClientRect();
    return {client.right - SpinWidth(), client.top, client.right, client.top + client.Height() / 2};
}

// Both arrows split at the same half height, so an odd pixel goes to this one: 25 becomes 12 and
// 13.
Rect DateTimePicker::DownArrowRect() const {
    const Rect client = ClientRect();
    return {client.right - SpinWidth(), client.top + client.Height() / 2, client.right,
            client.bottom};
}

// Changes the selected field alone, with no carry into its neighbours: one hour after 23 is 0 on
// the same day. Years stop at their limits where the other fields wrap around.
void DateTimePicker::Step(int delta) {
    const int part = PartOfField(m_selected);
    if (part < 0) {
        return;
    }
    plat::DateTime t = m_time;
    switch (m_parts[static_cast<size_t>(part)].field) {
        case Field::Year:
            t.year = std::clamp(t.year + delta, kFirstDateYear, kLastDateYear);
            break;
        case Field::Month:
            t.month = Wrap(t.month, delta, 1, 12);
            break;
        case Field::Day:
            t.day = Wrap(t.day, delta, 1, plat::DaysInMonth(t.year, t.month));
            break;
        case Field::Hour:
            t.hour = Wrap(t.hour, delta, 0, 23);
            break;
        case Field::Minute:
            t.minute = Wrap(t.minute, delta, 0, 59);
            break;
        case Field::Second:
            t.second = Wrap(t.second, delta, 0, 59);
            break;
        case Field::Literal:
            return;
    }
    // A new month or year may be too short for the day: January 31 stepped by a month becomes
    // February 28 or 29. The day is not remembered, so the next step gives March 28 or 29.
    t.day = std::min(t.day, plat::DaysInMonth(t.year, t.month));
    // A year already at its limit ends here, so the parent hears only of real changes.
    if (t == m_time) {
        return;
    }
    m_time = WithDayOfWeek(t);
    Invalidate();
    if (Parent() != nullptr) {
        // The notification lives on the stack, so the parent may use it only during the call.
        // m_time is already updated, so a handler that reads the picker sees the new value.
        DateNotify change{{Id(), ControlId(), notify::kDateTimeChange}, m_time};
        Parent()->Send(msg::kNotify, static_cast<uintptr_t>(ControlId()),
                       reinterpret_cast<intptr_t>(&change));
    }
}

void DateTimePicker::MoveSelection(int delta) {
    // Stops at the first and last field instead of wrapping; the clamp needs at least one field,
    // which SetFormat guarantees.
    const int selected = std::clamp(m_selected + delta, 0, FieldCount() - 1);
    if (selected != m_selected) {
        m_selected = selected;
        Invalidate();
    }
}

void DateTimePicker::OnCreate() {
    // The style's format is known only now; one the owner set before stays.
    if (!m_customFormat) {
        SetFormat({});
    }
}

void DateTimePicker::OnSetFont(Redraw redraw) {
    if (redraw == Redraw::Yes) {
        // Rectangles are measured on demand, so a new font needs no other update than a repaint.
        Invalidate();
    }
}

void DateTimePicker::OnLButtonDown(Point p) {
    if (UpArrowRect().Contains(p)) {
        Step(1);
        return;
    }
    if (DownArrowRect().Contains(p)) {
        Step(-1);
        return;
    }
    // A tap selects the field under it, or the nearest one to its left (a literal between two
    // fields belongs to the field before it).
    const std::vector<Rect> rects = PartRects();
    // Counts the fields passed up to the part under the pen. In "HH:mm" a press on the colon stops
    // with field 0, and one right of all text ends on the last field. On a literal before the
    // first field it stays -1 and the selection is kept.
    int field = -1;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i].field != Field::Literal) {
            ++field;
        }
        if (p.x < rects[i].right) {
            break;
        }
    }
    if (field >= 0 && field != m_selected) {
        m_selected = field;
        Invalidate();
    }
}

void DateTimePicker::OnKeyDown(uint16_t key) {
    switch (key) {
        case vk::kUp:
            Step(1);
            break;
        case vk::kDown:
            Step(-1);
            break;
        case vk::kLeft:
            MoveSelection(-1);
            break;
        case vk::kRight:
            MoveSelection(1);
            break;
        default:
            break;
    }
}

Colorref DateTimePicker::BackgroundColor() const {
    return System()->Colors().Get(SysColors::kWindow);
}

void DateTimePicker::OnPaint(Dc& dc) {
    const SysColors& colors = System()->Colors();
    const Rect client = ClientRect();
    DcState state(dc);
    dc.SelectFont(GetFont());
    dc.SetBkMode(BkMode::Transparent);
    const Colorref text = colors.Get(IsEnabled() ? SysColors::kWindowText : SysColors::kGrayText);
    const std::vector<Rect> rects = PartRects();
    const int selectedPart = PartOfField(m_selected);
    for (size_t i = 0; i < m_parts.size(); ++i) {
        // A disabled picker shows no highlight, though m_selected is kept for when it is enabled
        // again.
        const bool selected = static_cast<int>(i) == selectedPart && IsEnabled();
        if (selected) {
            dc.FillRect(rects[i], colors.Get(SysColors::kHighlight));
        }
        dc.SetTextColor(selected ? colors.Get(SysColors::kHighlightText) : text);
        dc.TextOut(rects[i].left, rects[i].top, PartText(m_parts[i]));
    }
    const Colorref face = colors.Get(SysColors::kButtonFace);
    const Colorref frame = colors.Get(SysColors::kButtonShadow);
    dc.SelectPen(Pen{frame});
    // Painted after the text, so the buttons cover any part of it that reaches under them.
    for (const Rect& arrow : {UpArrowRect(), DownArrowRect()}) {
        dc.SelectBrush(Brush{face});
        dc.Rectangle(arrow);
    }
    DrawArrow(dc, UpArrowRect(), ArrowDirection::Up, text);
    DrawArrow(dc, DownArrowRect(), ArrowDirection::Down, text);
    // The frame comes last and unfilled, so it lies over the edges of the text and arrows without
    // hiding what is inside.
    dc.SelectBrush(Brush::Null());
    dc.Rectangle(client);
}

Window::Properties DateTimePicker::Describe() const {
    Properties p = Window::Describe();
    p["value"] = DisplayText();
    p["field"] = std::to_wstring(m_selected);
    return p;
}

void RegisterDateTimePicker(ControlFactory& factory) {
    factory.RegisterClass("SysDateTimePick32", [] { return std::make_unique<DateTimePicker>(); });
}

}  // namespace ui
