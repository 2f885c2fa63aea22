#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/core/Window.h"

namespace ui {

class ControlFactory;

// Scroll bar style bits, with the original's values.
struct ScrollBarStyle {
    static constexpr uint32_t kHorizontal = 0x0;
    static constexpr uint32_t kVertical = 0x1;
};

// The codes of the scroll messages, with the original's numbers; Up and Down also mean left and
// right on a horizontal bar.
enum class ScrollCode : uint16_t {
    LineUp = 0,
    LineDown = 1,
    PageUp = 2,
    PageDown = 3,
    ThumbPosition = 4,  // the drag ended here
    ThumbTrack = 5,     // the thumb is being dragged here
    Top = 6,
    Bottom = 7,
    EndScroll = 8,
};

// The scroll message's w: the code in the low and, for the thumb codes, the position in the high
// 16 bits (ScrollBar::TrackPos gives positions beyond 16 bits).
constexpr uintptr_t MakeScrollW(ScrollCode code, int position) {
    return (static_cast<uintptr_t>(static_cast<uint16_t>(position)) << 16) |
           static_cast<uint16_t>(code);
}
constexpr ScrollCode ScrollCodeOf(uintptr_t w) {
    return static_cast<ScrollCode>(w & 0xFFFF);
}
constexpr int ScrollPositionOf(uintptr_t w) {
    return static_cast<int>((w >> 16) & 0xFFFF);
}

// A scroll bar control, in the metrics of this screen: 40 pixels thick, arrows 60 pixels long
// (each at most half of a shorter bar).
//
// As on the original, the bar does not move itself: a press on an arrow or beside the thumb,
// and dragging the thumb, send the horizontal or vertical scroll message to the parent (w the
// code and position, l the bar's WindowId value), and the parent sets the new position, for
// which Target gives the usual answer. While the thumb is dragged it follows the pen (TrackPos)
// and snaps back to the position unless the parent moves it. Every press ends with EndScroll.
class ScrollBar : public Window {
public:
    static constexpr int kThickness = 40;
    static constexpr int kArrowLength = 60;
    static constexpr int kMinThumb = 20;

    // The parts along the bar, from the top (left) end.
    enum class Part { None, BackArrow, BackPage, Thumb, ForwardPage, ForwardArrow };

    ScrollBar();

    bool IsVertical() const { return (Style() & ScrollBarStyle::kVertical) != 0; }

    // Range 0 to 100 and no page at first. The position stays within [Min, MaxPos].
    void SetRange(int min, int max);
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    // The visible amount: it sizes the thumb and keeps the last page whole (MaxPos = Max -
    // Page + 1); 0 gives a square thumb.
    void SetPage(int page);
    int Page() const { return m_page; }
    int MaxPos() const;
    // Returns the position before.
    int SetPos(int position);
    int GetPos() const { return m_position; }
    // Where the dragged thumb is, up to and including the ThumbPosition message; the position
    // otherwise.
    int TrackPos() const { return m_track.value_or(m_position); }
    // The position a parent moves to on `code`: a line is 1, a page the page (at least 1),
    // the thumb codes give TrackPos; clamped to the range.
    int Target(ScrollCode code) const;

    Part HitTest(Point p) const;
    // The part's rectangle in client coordinates; empty for a part the bar does not show.
    Rect PartRect(Part part) const;

    Properties Describe() const override;

protected:
    void OnPaint(Dc& dc) override;
    Colorref BackgroundColor() const override;
    void OnLButtonDown(Point p) override;
    void OnPenMove(Point p) override;
    void OnLButtonUp(Point p) override;
    void OnCancelMode() override;
    void OnCaptureChanged(WindowId newHolder) override;

private:
    // Lengths along the bar, in pixels.
    struct Layout {
        int length = 0;
        int arrow = 0;
        int thumbStart = 0;
        int thumbLength = 0;  // 0: no thumb
    };

    Layout Measure(int position) const;
    int PositionAt(const Layout& layout, int thumbStart) const;
    int Along(Point p) const { return IsVertical() ? p.y : p.x; }
    // The slice [from, to) of the client area along the bar.
    Rect Slice(int from, int to) const;
    void Notify(ScrollCode code, int position = 0);
    // Ends a press cut short (cancel-mode, capture taken away).
    void AbandonPress();

    int m_min = 0;
    int m_max = 100;
    int m_page = 0;
    int m_position = 0;
    Part m_pressed = Part::None;
    int m_grab = 0;  // the pen's distance from the thumb's start while dragging
    std::optional<int> m_track;
};

// Makes the factory create a ScrollBar for the template class "ScrollBar".
void RegisterScrollBar(ControlFactory& factory);

}  // namespace ui
