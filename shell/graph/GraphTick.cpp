/*
 * Pairs one line with one label and gives both the same Dc.
 */
#include "shell/graph/GraphTick.h"

CGraphTick::CGraphTick() {
    m_line.SetWidth(1);
    m_label.SetY(1);
    m_label.SetVisible(false);
}

void CGraphTick::SetDC(ui::Dc* dc) {
    m_pDC = dc;
    m_line.SetDC(dc);
    m_label.SetDC(dc);
}

void CGraphTick::Draw() const {
    m_line.Draw();
    m_label.Draw();
}
