/*
 * Collects a data series with its running extremes, keeps a second list of the same points in
 * pixels, and draws that list as lines or square markers. The two lists are filled and cleared
 * independently, so the caller must refill the pixels after the data or the scale changes. Drawing
 * reads only the pixels and does not check the visibility or marker flags, which is left to the
 * caller.
 */
#include "shell/graph/GraphCurve.h"

#include <cmath>
#include <span>

#include "platform/ui/gfx/Dc.h"

void CGraphCurve::AddPoint(float x, float y, bool penUp) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        // Gaps before the first stored point are not remembered, since there is no line to break.
        m_bGapPending = m_nCount > 0;
        return;
    }
    // Returns before the extremes are touched, so they describe stored points only.
    if (m_nCount >= kMaxPoints) {
        return;
    }
    if (m_nCount == 0) {
        // Seeded from the first point; starting at 0 would pull 0 into the range of a series
        // running from 50 to 60.
        m_fMaxX = m_fMinX = x;
        m_fMaxY = m_fMinY = y;
    }
    const auto i = static_cast<size_t>(m_nCount);
    m_afX[i] = x;
    m_afY[i] = y;
    m_abPenUp[i] = (penUp || m_bGapPending) ? 1 : 0;
    m_bGapPending = false;
    if (x > m_fMaxX) {
        m_fMaxX = x;
    }
    if (x < m_fMinX) {
        m_fMinX = x;
    }
    if (y > m_fMaxY) {
        m_fMaxY = y;
    }
    if (y < m_fMinY) {
        m_fMinY = y;
    }
    ++m_nCount;
}

void CGraphCurve::Clear() {
    m_nCount = 0;
    m_fMaxX = m_fMinX = m_fMaxY = m_fMinY = 0;
    m_bGapPending = false;
}

void CGraphCurve::AddPixel(int x, int y, bool penUp) {
    if (m_nPixels >= kMaxPoints) {
        return;
    }
    const auto i = static_cast<size_t>(m_nPixels);
    m_aPixels[i] = {x, y};
    m_abPixelPenUp[i] = penUp ? 1 : 0;
    ++m_nPixels;
}

void CGraphCurve::SetAxis(int axis) {
    if (axis >= 0 && axis <= 2) {
        m_nAxis = axis;
    }
}

void CGraphCurve::DrawLine() const {
    if (m_pDC == nullptr || m_nPixels < 2) {
        return;
    }
    ui::DcState keep(*m_pDC);
    m_pDC->SelectPen(GraphPen(m_nStyle, m_nWidth, m_crColor));
    m_pDC->SetBkMode(ui::BkMode::Transparent);
    // Each piece goes out as one polyline, so a wide pen joins its corners round and a dash
    // pattern keeps its rhythm along the piece.
    const std::span<const ui::Point> pixels(m_aPixels.data(), static_cast<size_t>(m_nPixels));
    size_t start = 0;
    for (size_t i = 1; i <= pixels.size(); ++i) {
        // The end test comes first: it closes the last piece and keeps the flag from being read
        // past the pixels. Five pixels with a pen-up at 3 give the pieces 0 to 2 and 3 to 4.
        if (i == pixels.size() || m_abPixelPenUp[i] != 0) {
            if (i - start >= 2) {
                m_pDC->Polyline(pixels.subspan(start, i - start));
            }
            start = i;
        }
    }
}

void CGraphCurve::DrawMarkers() const {
    if (m_pDC == nullptr) {
        return;
    }
    for (int i = 0; i < m_nPixels; ++i) {
        const ui::Point p = m_aPixels[static_cast<size_t>(i)];
        // The right and bottom edges are exclusive: x 10 gives 9 to 12 and fills columns 9, 10 and
        // 11.
        m_pDC->FillRect(ui::Rect{p.x - 1, p.y - 1, p.x + 2, p.y + 2}, m_crColor);
    }
}
