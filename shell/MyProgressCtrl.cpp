/*
 * Paints the bar from its start in mode 0 and from its end in every other mode.
 */
#include "shell/MyProgressCtrl.h"

void CMyProgressCtrl::SetMode(uint32_t mode) {
    m_nMode = mode;
    Invalidate();
}

void CMyProgressCtrl::OnPaint(ui::Dc& dc) {
    if (Lower() >= Upper()) {
        return;
    }
    PaintBar(dc, BarColor(), BkColor(), m_nMode == 0 ? ui::BarOrigin::Start : ui::BarOrigin::End);
}
