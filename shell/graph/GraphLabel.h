#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/gfx/Font.h"
#include "shell/graph/GraphLine.h"

namespace ui {
class Dc;
}

// Which point of a label's text box lies on its anchor.
enum class LabelAlign {
    TopLeft = 0,
    TopRight = 1,
    BottomLeft = 2,
    BottomRight = 3,
    TopCentre = 4,
    MiddleLeft = 5,
    MiddleRight = 6,
    BottomCentre = 7,
    Centre = 8,
};

// A one-line text at an anchor point, with nine alignments, a turned (upward) mode for the
// vertical font and an optional background box. Alignment starts at top left and the box
// empty, so a label nobody arranged still draws where its anchor says.
class CGraphLabel {
public:
    void SetText(std::wstring text) { m_strText = std::move(text); }
    [[nodiscard]] std::wstring GetText() const { return m_strText; }
    void SetX(int x) { m_nX = x; }
    void SetY(int y) { m_nY = y; }
    void SetTextColor(ui::Colorref color) { m_crText = color; }
    void SetBkColor(ui::Colorref color) { m_crBk = color; }
    // 1 transparent, 2 opaque; anything else counts as transparent.
    void SetBkMode(int mode) { m_nBkMode = mode; }
    // Null: the 16-pixel language font.
    void SetFont(std::shared_ptr<const ui::Font> font) { m_font = std::move(font); }
    void SetVertical(bool vertical) { m_bVertical = vertical; }
    void SetVisible(bool visible) { m_bVisible = visible; }
    [[nodiscard]] bool IsVisible() const { return m_bVisible; }
    // 0..8 (LabelAlign); any other value places the top left on the anchor.
    void SetAlign(int align) { m_nAlign = align; }
    void SetBoxVisible(bool visible) { m_bBoxVisible = visible; }
    void SetBox(int left, int top, int right, int bottom) { m_box = {left, top, right, bottom}; }
    // The columns [left, right) the text stays inside: where its anchor would put it across an
    // end, it moves in, whole, rather than being cut there (a tick label at the graph's edge).
    void SetRoom(int left, int right) { m_room = {left, right}; }
    void SetDC(ui::Dc* dc) { m_pDC = dc; }

    // The rectangle the text takes in the Dc's current state: its box moved by the alignment.
    // A vertical label's rectangle is the one its turned text covers. Empty without a Dc.
    [[nodiscard]] ui::Rect TextRect() const;
    // Nothing without a Dc or while hidden, not even the box.
    void Draw() const;

private:
    std::shared_ptr<const ui::Font> EffectiveFont() const;

    bool m_bVertical = false;
    bool m_bVisible = true;
    bool m_bBoxVisible = false;
    ui::Dc* m_pDC = nullptr;
    std::shared_ptr<const ui::Font> m_font;
    ui::Colorref m_crBk = kGraphPartColor;
    ui::Colorref m_crText = kGraphPartColor;
    std::wstring m_strText;
    int m_nAlign = 0;
    ui::Rect m_box;
    std::optional<std::pair<int, int>> m_room;
    int m_nBkMode = 1;
    int m_nX = 0;
    int m_nY = 0;
};
