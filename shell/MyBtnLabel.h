#pragma once

#include <cstdint>

#include "platform/ui/controls/Static.h"

// A label that looks like a button: a gradient or a solid face in one of four colour schemes,
// an optional frame and its text centred in a chosen font. Its owner highlights it (the
// selected entry of a row of labels); highlighting turns the gradient green and the solid face
// of scheme 0 red.
class CMyBtnLabel : public ui::Static {
public:
    CMyBtnLabel() = default;

    // Moves and sizes the label in its parent's client coordinates and stores its look:
    // gradient (0 solid), the font (SelectControlFont), whether it has a frame, and the colour
    // scheme 0..3.
    void Setup(int x, int y, int width, int height, uint8_t gradient, uint32_t fontIndex,
               uint8_t tahomaFont, uint8_t frame, uint32_t colourScheme);
    // The face and the font alone.
    void SetColors(uint8_t gradient, uint32_t fontIndex, uint8_t tahomaFont);
    void SetHighlight(uint32_t highlight);
    uint32_t Highlight() const { return m_nHighlight; }

    Properties Describe() const override;

protected:
    void OnPaint(ui::Dc& dc) override;
    // The face covers the whole label.
    bool OnEraseBackground(ui::Dc& dc) override { return true; }

private:
    uint8_t m_bGradient = 0;
    uint32_t m_nFontIndex = 0;
    uint8_t m_bTahoma = 0;
    uint8_t m_bFrame = 1;
    uint32_t m_nColourScheme = 0;
    uint32_t m_nHighlight = 0;
};
