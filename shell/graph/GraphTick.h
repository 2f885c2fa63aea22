/*
 * Joins a line and a label into one unit that an axis can place, colour and draw, by passing each
 * setter on to the part concerned. The two are positioned separately, so moving a tick means
 * setting both.
 */
#pragma once

#include <memory>
#include <string>

#include "shell/graph/GraphLabel.h"
#include "shell/graph/GraphLine.h"

// A tick mark of an axis with its label. The label starts hidden at anchor (0, 1) until the
// axis shows its tick labels.
class CGraphTick {
public:
    CGraphTick();

    void SetDC(ui::Dc* dc);
    // The line ignores a third point, so ResetLine has to come before the two calls that place the
    // mark anew.
    void AddLinePoint(int x, int y) { m_line.AddPoint(x, y); }
    void ResetLine() { m_line.Reset(); }
    void SetLineColor(ui::Colorref color) { m_line.SetColor(color); }
    void SetLineWidth(int width) { m_line.SetWidth(width); }
    void SetLabelText(std::wstring text) { m_label.SetText(std::move(text)); }
    void SetLabelX(int x) { m_label.SetX(x); }
    void SetLabelY(int y) { m_label.SetY(y); }
    void SetLabelColor(ui::Colorref color) { m_label.SetTextColor(color); }
    void SetLabelBkColor(ui::Colorref color) { m_label.SetBkColor(color); }
    void SetLabelBkMode(int mode) { m_label.SetBkMode(mode); }
    void SetLabelFont(std::shared_ptr<const ui::Font> font) { m_label.SetFont(std::move(font)); }
    void SetLabelVertical(bool vertical) { m_label.SetVertical(vertical); }
    void SetLabelVisible(bool visible) { m_label.SetVisible(visible); }
    void SetLabelAlign(int align) { m_label.SetAlign(align); }
    // In a room from 0 to 300, a label 40 wide that would start at 280 moves left by 20 and starts
    // at 260.
    void SetLabelRoom(int left, int right) { m_label.SetRoom(left, right); }

    [[nodiscard]] const CGraphLine& GetLine() const { return m_line; }
    [[nodiscard]] const CGraphLabel& GetLabel() const { return m_label; }

    // The mark, then the label.
    void Draw() const;

private:
    ui::Dc* m_pDC = nullptr;
    CGraphLine m_line;
    CGraphLabel m_label;
};
