/*
 * Keeps a rectangle as four edges but lets callers place it by position and size, so that moving
 * it keeps its size.
 */
#pragma once

#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "shell/graph/GraphLine.h"

namespace ui {
class Dc;
}

// A filled rectangle of the graph (frame and plot area); right and bottom follow every setter.
class CGraphRect {
public:
    // The old width is read before m_rect is replaced: a rectangle from 0 to 100 moved to 30 ends
    // at 130.
    void SetLeft(int left) { m_rect = {left, m_rect.top, left + GetWidth(), m_rect.bottom}; }
    void SetTop(int top) { m_rect = {m_rect.left, top, m_rect.right, top + GetHeight()}; }
    // Counts from the current left edge, so position and size can be set in either order.
    void SetWidth(int width) { m_rect.right = m_rect.left + width; }
    void SetHeight(int height) { m_rect.bottom = m_rect.top + height; }
    [[nodiscard]] int GetLeft() const { return m_rect.left; }
    [[nodiscard]] int GetTop() const { return m_rect.top; }
    [[nodiscard]] int GetWidth() const { return m_rect.Width(); }
    [[nodiscard]] int GetHeight() const { return m_rect.Height(); }
    [[nodiscard]] const ui::Rect& GetRect() const { return m_rect; }

    void SetColor(ui::Colorref color) { m_crColor = color; }
    void SetDC(ui::Dc* dc) { m_pDC = dc; }
    void Fill() const;

private:
    ui::Dc* m_pDC = nullptr;
    ui::Colorref m_crColor = kGraphPartColor;
    ui::Rect m_rect;
};
