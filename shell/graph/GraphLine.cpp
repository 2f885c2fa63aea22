/*
 * Stores up to two points and draws the segment between them with a pen built from plain style
 * numbers.
 */
#include "shell/graph/GraphLine.h"

#include "platform/ui/gfx/Dc.h"

ui::Pen GraphPen(int style, int width, ui::Colorref color) {
    // Checked before the cast, so that a style such as -1 becomes Solid instead of an enum value
    // outside the list.
    const bool known = style >= 0 && style <= static_cast<int>(ui::PenStyle::Null);
    return ui::Pen{color, width, known ? static_cast<ui::PenStyle>(style) : ui::PenStyle::Solid};
}

void CGraphLine::AddPoint(int x, int y) {
    if (m_nPoints == 0) {
        m_start = {x, y};
    } else if (m_nPoints == 1) {
        m_end = {x, y};
    } else {
        return;
    }
    ++m_nPoints;
}

void CGraphLine::Draw() const {
    if (m_pDC == nullptr || m_nPoints < 2) {
        return;
    }
    ui::DcState keep(*m_pDC);
    m_pDC->SelectPen(GraphPen(m_nStyle, m_nWidth, m_crColor));
    m_pDC->SetBkMode(ui::BkMode::Transparent);
    m_pDC->MoveTo(m_start.x, m_start.y);
    m_pDC->LineTo(m_end.x, m_end.y);
}
