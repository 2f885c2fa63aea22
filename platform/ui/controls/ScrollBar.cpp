/*
 * Turns presses and drags on a scroll bar into scroll messages for the parent, and draws the
 * arrows and the thumb. Measure lays the parts out along the bar's axis, PartRect turns them into
 * rectangles, and both HitTest and OnPaint use those. The mouse handlers here never change
 * m_position: the parent answers a message by calling SetPos. A press lives in m_pressed, with
 * m_track added for a thumb drag, until release or loss of capture ends it with EndScroll.
 */
#include "platform/ui/controls/ScrollBar.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/resources/ControlFactory.h"

namespace ui {

namespace {

// A filled triangle in the middle of `r`, pointing up or left (back) or down or right.
void Arrow(Dc& dc, const Rect& r, bool vertical, bool forward, Colorref color) {
    const int size = std::max(2, std::min(r.Width(), r.Height()) / 4);
    const int cx = r.left + r.Width() / 2;
    const int cy = r.top + r.Height() / 2;
    // Builds the triangle from one-pixel strips. At size 4, pointing back, they lie at offsets -2
    // to 1 from the centre and are 1, 3, 5 and 7 pixels wide; pointing forward runs from 2 down to
    // -1.
    for (int i = 0; i < size; ++i) {
        // Row i from the tip is 2i + 1 pixels wide.
        const int offset = forward ? size / 2 - i : i - size / 2;
        if (vertical) {
            dc.FillRect({cx - i, cy + offset, cx + i + 1, cy + offset + 1}, color);
        } else {
            dc.FillRect({cx + offset, cy - i, cx + offset + 1, cy + i + 1}, color);
        }
    }
}

}  // namespace

ScrollBar::ScrollBar() : Window("ScrollBar") {}

// The last position at which a whole page still fits: 0 to 99 with page 10 ends at 90, and without
// a page at 99. It never falls below m_min, even for a page longer than the range, so the clamps
// that use it have ordered bounds.
int ScrollBar::MaxPos() const {
    const int64_t last = m_page > 0 ? int64_t{m_max} - m_page + 1 : m_max;
    return static_cast<int>(std::max<int64_t>(last, m_min));
}

void ScrollBar::SetRange(int min, int max) {
    m_min = min;
    // A maximum below the minimum is raised to it, leaving a range of one value.
    m_max = std::max(min, max);
    m_position = std::clamp(m_position, m_min, MaxPos());
    Invalidate();
}

void ScrollBar::SetPage(int page) {
    // Zero means no page size: MaxPos then reaches m_max and the thumb is no longer proportional.
    m_page = std::max(0, page);
    m_position = std::clamp(m_position, m_min, MaxPos());
    Invalidate();
}

int ScrollBar::SetPos(int position) {
    const int before = m_position;
    m_position = std::clamp(position, m_min, MaxPos());
    if (m_position != before) {
        Invalidate();
    }
    return before;
}

// Works out where a scroll code would lead without moving there. With 0 to 99, page 10 and
// position 85, PageDown gives 95, cut to 90. A page of zero moves by 1, and the 64-bit sum cannot
// overflow near the limits of int.
int ScrollBar::Target(ScrollCode code) const {
    const int64_t page = std::max(m_page, 1);
    int64_t target = m_position;
    switch (code) {
        case ScrollCode::LineUp:
            target -= 1;
            break;
        case ScrollCode::LineDown:
            target += 1;
            break;
        case ScrollCode::PageUp:
            target -= page;
            break;
        case ScrollCode::PageDown:
            target += page;
            break;
        case ScrollCode::ThumbPosition:
        case ScrollCode::ThumbTrack:
            target = TrackPos();
            break;
        case ScrollCode::Top:
            target = m_min;
            break;
        case ScrollCode::Bottom:
            target = MaxPos();
            break;
        case ScrollCode::EndScroll:
            break;
    }
    return static_cast<int>(std::clamp<int64_t>(target, m_min, MaxPos()));
}

ScrollBar::Layout ScrollBar::Measure(int position) const {
    const Rect client = ClientRect();
    Layout layout;
    layout.length = IsVertical() ? client.Height() : client.Width();
    // On a short bar the two arrows shrink to half the length each, so they never overlap.
    layout.arrow = std::min(kArrowLength, layout.length / 2);
    const int track = layout.length - 2 * layout.arrow;
    // There is no room for even the smallest thumb, and the clamps below would get a lower bound
    // above the upper one.
    if (track < kMinThumb) {
        return layout;
    }
    const int across = IsVertical() ? client.Width() : client.Height();
    const int64_t range = int64_t{m_max} - m_min + 1;
    // The thumb takes the page's share of the track: track 200, range 0 to 99 and page 10 give 200
    // * 10 / 100 = 20 before the limits apply. Without a page it is as long as the bar is wide.
    layout.thumbLength = m_page > 0 ? static_cast<int>(std::clamp<int64_t>(
                                          track * int64_t{m_page} / range, kMinThumb, track))
                                    : std::clamp(across, kMinThumb, track);
    const int64_t span = int64_t{MaxPos()} - m_min;
    const int free = track - layout.thumbLength;
    // Spreads the positions over the pixels the thumb leaves free: with 180 free and a span of 90,
    // position 45 starts 90 pixels past the arrow.
    layout.thumbStart =
        layout.arrow + (span > 0 ? static_cast<int>(free * (int64_t{position} - m_min) / span) : 0);
    return layout;
}

// The inverse of the thumbStart formula in Measure. It reads only the lengths in the layout, not
// its thumbStart, so the position the layout was measured for does not matter.
int ScrollBar::PositionAt(const Layout& layout, int thumbStart) const {
    const int free = layout.length - 2 * layout.arrow - layout.thumbLength;
    const int64_t span = int64_t{MaxPos()} - m_min;
    if (free <= 0 || span <= 0) {
        return m_min;
    }
    // Pulling past either end of the track stops at that end.
    const int64_t offset = std::clamp(thumbStart - layout.arrow, 0, free);
    // Adding half the divisor rounds to the nearest position: with 180 free and a span of 90,
    // offset 91 gives (8190 + 90) / 180 = 46.
    return static_cast<int>(m_min + (offset * span + free / 2) / free);
}

Rect ScrollBar::Slice(int from, int to) const {
    const Rect client = ClientRect();
    if (to <= from) {
        return {};
    }
    return IsVertical() ? Rect{client.left, from, client.right, to}
                        : Rect{from, client.top, to, client.bottom};
}

ScrollBar::Part ScrollBar::HitTest(Point p) const {
    if (!ClientRect().Contains(p)) {
        return Part::None;
    }
    for (const Part part :
         {Part::BackArrow, Part::ForwardArrow, Part::Thumb, Part::BackPage, Part::ForwardPage}) {
        if (PartRect(part).Contains(p)) {
            return part;
        }
    }
    return Part::None;
}

Rect ScrollBar::PartRect(Part part) const {
    const Layout layout = Measure(TrackPos());
    const int thumbEnd = layout.thumbStart + layout.thumbLength;
    const bool hasThumb = layout.thumbLength > 0;
    switch (part) {
        case Part::BackArrow:
            return Slice(0, layout.arrow);
        case Part::ForwardArrow:
            return Slice(layout.length - layout.arrow, layout.length);
        case Part::Thumb:
            return hasThumb ? Slice(layout.thumbStart, thumbEnd) : Rect{};
        case Part::BackPage:
            return hasThumb ? Slice(layout.arrow, layout.thumbStart) : Rect{};
        case Part::ForwardPage:
            return hasThumb ? Slice(thumbEnd, layout.length - layout.arrow) : Rect{};
        case Part::None:
            break;
    }
    return {};
}

Window::Properties ScrollBar::Describe() const {
    Properties p = Window::Describe();
    p["min"] = std::to_wstring(m_min);
    p["max"] = std::to_wstring(m_max);
    p["page"] = std::to_wstring(m_page);
    p["position"] = std::to_wstring(m_position);
    p["track"] = std::to_wstring(TrackPos());
    return p;
}

void ScrollBar::Notify(ScrollCode code, int position) {
    if (Parent() != nullptr) {
        Parent()->Send(IsVertical() ? msg::kVScroll : msg::kHScroll, MakeScrollW(code, position),
                       static_cast<intptr_t>(Id().Value()));
    }
}

void ScrollBar::OnLButtonDown(Point p) {
    const Part part = HitTest(p);
    if (part == Part::None) {
        return;
    }
    m_pressed = part;
    // Keeps the moves and the release coming here when the pen leaves the bar.
    SetCapture();
    Invalidate();
    switch (part) {
        case Part::BackArrow:
            Notify(ScrollCode::LineUp);
            break;
        case Part::ForwardArrow:
            Notify(ScrollCode::LineDown);
            break;
        case Part::BackPage:
            Notify(ScrollCode::PageUp);
            break;
        case Part::ForwardPage:
            Notify(ScrollCode::PageDown);
            break;
        case Part::Thumb:
            // Remembers where on the thumb the pen went down, so the thumb does not jump to it. A
            // thumb at 50 pressed at 58 gives 8, and a move to 68 then asks for a start of 60.
            m_grab = Along(p) - Measure(m_position).thumbStart;
            m_track = m_position;
            break;
        case Part::None:
            break;
    }
}

void ScrollBar::OnPenMove(Point p) {
    if (m_pressed != Part::Thumb) {
        return;
    }
    const int position = PositionAt(Measure(m_position), Along(p) - m_grab);
    // Several pixels can map to one position, so the parent hears only about real changes.
    if (position != m_track) {
        m_track = position;
        Invalidate();
        Notify(ScrollCode::ThumbTrack, position);
    }
}

void ScrollBar::OnLButtonUp(Point) {
    if (m_pressed == Part::None) {
        return;
    }
    // Cleared before the capture is released, so that OnCaptureChanged finds no press and does not
    // treat a normal release as an abandoned one.
    const Part part = std::exchange(m_pressed, Part::None);
    ReleaseCapture();
    Invalidate();
    if (part == Part::Thumb) {
        // Sent before m_track is reset, because Target answers ThumbPosition from TrackPos(). Once
        // the track is gone m_position counts again, so the thumb goes back unless the parent has
        // called SetPos.
        Notify(ScrollCode::ThumbPosition, TrackPos());
        m_track.reset();
    }
    Notify(ScrollCode::EndScroll);
}

// Ends a press without a final position: a dragged thumb is dropped with no ThumbPosition, and the
// parent gets EndScroll alone.
void ScrollBar::AbandonPress() {
    m_pressed = Part::None;
    m_track.reset();
    Invalidate();
    Notify(ScrollCode::EndScroll);
}

void ScrollBar::OnCancelMode() {
    if (m_pressed != Part::None) {
        ReleaseCapture();
        // The release may already have ended it (capture-changed).
        if (m_pressed != Part::None) {
            AbandonPress();
        }
    }
}

void ScrollBar::OnCaptureChanged(WindowId newHolder) {
    // OnLButtonDown sets m_pressed before it takes the capture, so a change that names this bar as
    // the holder must not end the press.
    if (m_pressed != Part::None && newHolder != Id()) {
        AbandonPress();
    }
}

Colorref ScrollBar::BackgroundColor() const {
    return System()->Colors().Get(SysColors::kScrollBar);
}

void ScrollBar::OnPaint(Dc& dc) {
    const SysColors& colors = System()->Colors();
    const Colorref face = colors.Get(SysColors::kButtonFace);
    const Colorref shadow = colors.Get(SysColors::kButtonShadow);
    // A range of one value leaves nothing to scroll, so the arrows are greyed as on a disabled
    // bar.
    const bool live = IsEnabled() && m_max > m_min;
    const Colorref ink = colors.Get(live ? SysColors::kButtonText : SysColors::kGrayText);
    DcState state(dc);
    dc.SelectPen(Pen{shadow});
    for (const Part part : {Part::BackArrow, Part::ForwardArrow, Part::Thumb}) {
        const Rect r = PartRect(part);
        // A bar too short for a thumb gives an empty rectangle, which is passed over here.
        if (r.IsEmpty()) {
            continue;
        }
        // A pressed arrow darkens; the thumb keeps its colour while it is dragged.
        dc.SelectBrush(Brush{m_pressed == part && part != Part::Thumb ? shadow : face});
        dc.Rectangle(r);
        if (part != Part::Thumb) {
            Arrow(dc, r, IsVertical(), part == Part::ForwardArrow, ink);
        }
    }
    if (m_pressed == Part::BackPage || m_pressed == Part::ForwardPage) {
        // Measured afresh at each paint, so the dark area shrinks as the thumb moves towards the
        // pressed side.
        dc.FillRect(PartRect(m_pressed), shadow);
    }
}

void RegisterScrollBar(ControlFactory& factory) {
    factory.RegisterClass("ScrollBar", [] { return std::make_unique<ScrollBar>(); });
}

}  // namespace ui
