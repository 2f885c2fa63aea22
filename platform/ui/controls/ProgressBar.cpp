/*
 * Keeps a position within a range and paints it as two rectangles that together fill the client
 * area. SetRange, SetPos and StepIt all store the position through SetPosition, which repaints
 * only on a change. OnPaint picks the colours and leaves the geometry to PaintBar.
 */
#include "platform/ui/controls/ProgressBar.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/resources/ControlFactory.h"

namespace ui {

ProgressBar::ProgressBar() : Window("msctls_progress32") {}

int ProgressBar::Clamped(int position) const {
    // The check also protects std::clamp, which needs its bounds in order.
    return m_lower < m_upper ? std::clamp(position, m_lower, m_upper) : m_lower;
}

void ProgressBar::SetPosition(int position) {
    if (position != m_position) {
        m_position = position;
        Invalidate();
    }
}

void ProgressBar::SetRange(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
    SetPosition(Clamped(m_position));
    // Needed even when the position stays the same, because its share of the bar depends on the
    // range.
    Invalidate();
}

int ProgressBar::SetPos(int position) {
    const int before = m_position;
    SetPosition(Clamped(position));
    return before;
}

int ProgressBar::StepIt() {
    const int before = m_position;
    // The sum is taken in 64 bits so that it cannot overflow. With 0 to 100 and step 10, 90 goes
    // to 100, and only the following step, 110, wraps to 0.
    const int64_t next = int64_t{m_position} + m_step;
    if (next > m_upper) {
        SetPosition(m_lower);
    } else if (next < m_lower) {
        // Clamped turns the upper bound into the lower one when the range is empty.
        SetPosition(Clamped(m_upper));
    } else {
        SetPosition(static_cast<int>(next));
    }
    return before;
}

int ProgressBar::SetStep(int step) {
    return std::exchange(m_step, step);
}

Colorref ProgressBar::SetBarColor(Colorref color) {
    Invalidate();
    return std::exchange(m_barColor, color);
}

Colorref ProgressBar::SetBkColor(Colorref color) {
    Invalidate();
    return std::exchange(m_bkColor, color);
}

Window::Properties ProgressBar::Describe() const {
    Properties p = Window::Describe();
    p["lower"] = std::to_wstring(m_lower);
    p["upper"] = std::to_wstring(m_upper);
    p["position"] = std::to_wstring(m_position);
    p["step"] = std::to_wstring(m_step);
    return p;
}

bool ProgressBar::OnEraseBackground(Dc&) {
    return true;
}

void ProgressBar::OnPaint(Dc& dc) {
    const SysColors& colors = System()->Colors();
    PaintBar(dc, m_barColor != kNoColor ? m_barColor : colors.Get(SysColors::kHighlight),
             m_bkColor != kNoColor ? m_bkColor : colors.Get(SysColors::kButtonFace),
             BarOrigin::Start);
}

void ProgressBar::PaintBar(Dc& dc, Colorref bar, Colorref background, BarOrigin origin) const {
    const Rect client = ClientRect();
    const bool vertical = (Style() & ProgressStyle::kVertical) != 0;
    const int length = vertical ? client.Height() : client.Width();
    // Multiplies before dividing, in 64 bits: length 200, range 0 to 50 and position 20 give 200 *
    // 20 / 50 = 80 pixels.
    const int filled = m_lower < m_upper
                           ? static_cast<int>(int64_t{length} * (int64_t{m_position} - m_lower) /
                                              (int64_t{m_upper} - m_lower))
                           : 0;
    // Whether the bar lies at the low coordinates of its axis (left, top).
    const bool low = vertical == (origin == BarOrigin::End);
    // A vertical bar growing from Start lies at the bottom, so its split is counted from the far
    // end: length 100 with 30 filled splits at 70, and the bar covers 70 to 100.
    const int split = low ? filled : length - filled;
    Rect first = client;
    Rect second = client;
    if (vertical) {
        first.bottom = split;
        second.top = split;
    } else {
        first.right = split;
        second.left = split;
    }
    dc.FillRect(first, low ? bar : background);
    dc.FillRect(second, low ? background : bar);
}

void RegisterProgressBar(ControlFactory& factory) {
    factory.RegisterClass("msctls_progress32", [] { return std::make_unique<ProgressBar>(); });
}

}  // namespace ui
