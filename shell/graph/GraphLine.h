#pragma once

#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/gfx/Pen.h"

namespace ui {
class Dc;
}

// The graph's start colour of every part, so that a part nobody coloured still shows on the
// white plot as a faint line rather than vanishing or shouting.
inline constexpr ui::Colorref kGraphPartColor = 0xF0E6E6;

// A two-point line of the graph (axis line, tick mark, grid line). The first AddPoint sets the
// start, the second the end; more points are ignored until Reset.
class CGraphLine {
public:
    void AddPoint(int x, int y);
    void Reset() { m_nPoints = 0; }
    [[nodiscard]] int GetPointCount() const { return m_nPoints; }
    [[nodiscard]] ui::Point GetStart() const { return m_start; }
    [[nodiscard]] ui::Point GetEnd() const { return m_end; }

    void SetColor(ui::Colorref color) { m_crColor = color; }
    void SetWidth(int width) { m_nWidth = width; }
    void SetStyle(int style) { m_nStyle = style; }
    void SetDC(ui::Dc* dc) { m_pDC = dc; }

    // Nothing without a Dc or without both points.
    void Draw() const;

private:
    ui::Point m_start;
    ui::Point m_end;
    int m_nPoints = 0;
    ui::Dc* m_pDC = nullptr;
    ui::Colorref m_crColor = kGraphPartColor;
    int m_nWidth = 0;
    int m_nStyle = 0;
};

// The pen of a graph part: the original's style numbers, unknown ones drawn solid.
[[nodiscard]] ui::Pen GraphPen(int style, int width, ui::Colorref color);
