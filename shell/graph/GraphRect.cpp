/*
 * Paints the stored rectangle in its colour, or nothing without a Dc.
 */
#include "shell/graph/GraphRect.h"

#include "platform/ui/gfx/Dc.h"

void CGraphRect::Fill() const {
    if (m_pDC != nullptr) {
        m_pDC->FillRect(m_rect, m_crColor);
    }
}
