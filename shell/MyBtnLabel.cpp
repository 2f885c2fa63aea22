/*
 * Paints a static control as a button face in layers: the gradient or solid fill, then the
 * optional frame, then the text. The setters only store the look and invalidate the control;
 * OnPaint works out the colours from the stored fields each time. The gradient replaces the
 * scheme's two fill colours, but the scheme still sets the colour of disabled text.
 */
#include "shell/MyBtnLabel.h"

#include <array>
#include <string>

#include "foundation/ui/MyButton.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/ui/gfx/Dc.h"

namespace {

// One row of the scheme table: the solid face in its normal and highlighted state, and the text
// colour while the control is disabled.
struct SchemeColours {
    ui::Colorref fill;
    ui::Colorref highlighted;
    ui::Colorref disabledText;
};

// Schemes 1 to 3 fill the same whether highlighted or not, and their disabled text vanishes
// into the face.
constexpr std::array<SchemeColours, 4> kSchemes = {{
    {ui::Rgb(215, 210, 210), ui::Rgb(255, 0, 0), kMyDisabledText},
    {ui::Rgb(189, 192, 197), ui::Rgb(189, 192, 197), ui::Rgb(189, 192, 197)},
    {ui::Rgb(255, 255, 0), ui::Rgb(255, 255, 0), ui::Rgb(255, 255, 0)},
    {ui::Rgb(0, 255, 0), ui::Rgb(0, 255, 0), ui::Rgb(0, 255, 0)},
}};

}  // namespace

// Needs no Invalidate of its own, since SetColors, called last, asks for the repaint once the
// frame and the scheme are stored.
void CMyBtnLabel::Setup(int x, int y, int width, int height, uint8_t gradient, uint32_t fontIndex,
                        uint8_t tahomaFont, uint8_t frame, uint32_t colourScheme) {
    Move({x, y, x + width, y + height});
    m_bFrame = frame;
    m_nColourScheme = colourScheme;
    SetColors(gradient, fontIndex, tahomaFont);
}

void CMyBtnLabel::SetColors(uint8_t gradient, uint32_t fontIndex, uint8_t tahomaFont) {
    m_bGradient = gradient;
    m_nFontIndex = fontIndex;
    m_bTahoma = tahomaFont;
    Invalidate();
}

void CMyBtnLabel::SetHighlight(uint32_t highlight) {
    m_nHighlight = highlight;
    Invalidate();
}

// Adds the highlight to the properties of the base class, as the number that was set and not as a
// yes or no.
ui::Window::Properties CMyBtnLabel::Describe() const {
    Properties p = ui::Static::Describe();
    p["highlight"] = std::to_wstring(m_nHighlight);
    return p;
}

void CMyBtnLabel::OnPaint(ui::Dc& dc) {
    const ui::Rect client = ClientRect();
    // A scheme beyond the table draws as scheme 0.
    const SchemeColours& scheme = kSchemes[m_nColourScheme < kSchemes.size() ? m_nColourScheme : 0];
    const bool highlighted = m_nHighlight != 0;
    if (m_bGradient != 0) {
        const CMyGradient g = highlighted ? kMyGradientSelected : kMyGradient;
        dc.GradientV(client, g.top, g.bottom);
    } else {
        dc.FillRect(client, highlighted ? scheme.highlighted : scheme.fill);
    }
    // The null brush makes Rectangle draw the outline alone; a filled one would cover the face
    // painted just before.
    if (m_bFrame != 0) {
        dc.SelectPen({kMyFrameColor, 1, ui::PenStyle::Solid});
        dc.SelectBrush(ui::Brush::Null());
        dc.Rectangle(client);
    }
    dc.SelectFont(SelectControlFont(static_cast<int>(m_nFontIndex), m_bTahoma != 0));
    dc.SetTextColor(IsEnabled() ? ui::Rgb(0, 0, 0) : scheme.disabledText);
    dc.SetBkMode(ui::BkMode::Transparent);
    ui::TextFormat format =
        ui::TextFormat::Center | ui::TextFormat::VCenter | ui::TextFormat::SingleLine;
    // The control's own style decides whether prefix characters in its text are drawn as they
    // stand.
    if ((Style() & ui::StaticStyle::kNoPrefix) != 0) {
        format = format | ui::TextFormat::NoPrefix;
    }
    dc.DrawText(Text(), client, format);
}
