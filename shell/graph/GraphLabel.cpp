#include "shell/graph/GraphLabel.h"

#include <algorithm>

#include "foundation/ui/UiGlobals.h"
#include "platform/ui/gfx/Dc.h"

namespace {

constexpr ui::TextFormat kOneLine = ui::TextFormat::SingleLine | ui::TextFormat::NoClip;

// How far the text box moves so that the aligned point lies on the anchor, for a box W wide
// and H high.
ui::Point AlignOffset(int align, int w, int h) {
    switch (static_cast<LabelAlign>(align)) {
        case LabelAlign::TopLeft:
            return {0, 0};
        case LabelAlign::TopRight:
            return {-w, 0};
        case LabelAlign::BottomLeft:
            return {0, -h};
        case LabelAlign::BottomRight:
            return {-w, -h};
        case LabelAlign::TopCentre:
            return {-w / 2, 0};
        case LabelAlign::MiddleLeft:
            return {0, -h / 2};
        case LabelAlign::MiddleRight:
            return {-w, -h / 2};
        case LabelAlign::BottomCentre:
            return {-w / 2, -h};
        case LabelAlign::Centre:
            return {-w / 2, -h / 2};
    }
    return {0, 0};
}

}  // namespace

std::shared_ptr<const ui::Font> CGraphLabel::EffectiveFont() const {
    return m_font ? m_font : g_aFont16[1];
}

ui::Rect CGraphLabel::TextRect() const {
    if (m_pDC == nullptr) {
        return {};
    }
    ui::DcState keep(*m_pDC);
    m_pDC->SelectFont(EffectiveFont());
    const ui::Rect measured =
        m_pDC->CalcTextRect(m_strText, ui::Rect{m_nX, m_nY, m_nX, m_nY}, kOneLine);
    const int w = measured.Width();
    const int h = measured.Height();
    // Turned text runs upward from the anchor, so its box is h wide and w high.
    const int boxW = m_bVertical ? h : w;
    const int boxH = m_bVertical ? w : h;
    const ui::Point off = AlignOffset(m_nAlign, boxW, boxH);
    const ui::Rect placed = ui::Rect{m_nX, m_nY, m_nX + boxW, m_nY + boxH}.Offset(off.x, off.y);
    if (!m_room) {
        return placed;
    }
    const auto [left, right] = *m_room;
    return placed.Offset(std::max(left - placed.left, std::min(0, right - placed.right)), 0);
}

void CGraphLabel::Draw() const {
    if (m_pDC == nullptr || !m_bVisible) {
        return;
    }
    if (m_bBoxVisible) {
        m_pDC->FillRect(m_box, m_crBk);
    }
    const ui::Rect rect = TextRect();
    ui::DcState keep(*m_pDC);
    m_pDC->SelectFont(EffectiveFont());
    m_pDC->SetBkMode(m_nBkMode == 2 ? ui::BkMode::Opaque : ui::BkMode::Transparent);
    m_pDC->SetTextColor(m_crText);
    m_pDC->SetBkColor(m_crBk);
    if (m_bVertical) {
        // A turned font starts at the box's bottom left and writes upward.
        m_pDC->DrawText(m_strText, ui::Rect{rect.left, rect.bottom, rect.right, rect.top},
                        kOneLine);
    } else {
        m_pDC->DrawText(m_strText, rect, kOneLine);
    }
}
