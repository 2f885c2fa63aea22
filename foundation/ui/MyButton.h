#pragma once

#include <cstdint>

#include "foundation/NoValue.h"
#include "platform/ui/base/Colorref.h"
#include "platform/ui/controls/Button.h"

// The look that the program's owner-drawn controls share: the colour of their frame pen, the
// grey of disabled text, and the face gradient (top, bottom) of a plain and of a selected or
// highlighted control.
struct CMyGradient {
    ui::Colorref top;
    ui::Colorref bottom;
};
inline constexpr ui::Colorref kMyFrameColor = ui::Rgb(100, 100, 100);
inline constexpr ui::Colorref kMyDisabledText = ui::Rgb(132, 130, 132);
inline constexpr CMyGradient kMyGradient{ui::Rgb(255, 255, 255), ui::Rgb(164, 169, 176)};
inline constexpr CMyGradient kMyGradientSelected{ui::Rgb(255, 255, 255), ui::Rgb(153, 204, 0)};

// The program's owner-drawn picture button: a gradient or solid face in one of three colour
// schemes, a frame on chosen sides, and a bitmap frame beside or above the text. As a check box
// or radio button it shows its box or ring at the left end, ticked or dotted while checked. A left
// press tells the parent (WM_BUTTON_PRESSED) before the button handles it; a right press (the pen
// held down) acts as a click.
class CMyButton : public ui::Button {
public:
    // A margin that is not set.
    static constexpr int kMarginNotSet = NO_VALUE_INT;

    CMyButton();

    // Moves and sizes the button in its parent's client coordinates (the z-order stays) and
    // stores its look:
    // - fillStyle: 0 solid, otherwise a vertical gradient; colourScheme 0..2; selected 0 normal,
    //   1 selected;
    // - fontIndex and tahomaFont pick the font (SelectControlFont);
    // - layout: 0 bitmap left of the text, 1 text left of the bitmap, 2 bitmap above the text,
    //   3 text above the bitmap;
    // - bitmapId (0 none), cut into `frames` equal pictures: normal, then disabled;
    // - margin1, margin2: the gaps that place bitmap and text (kMarginNotSet where not set);
    // - frameShape: 0 all four sides, 1 open on the left, 2 on the right, 3 at the top, 4 at the
    //   bottom, 5 no frame.
    void Setup(int x, int y, int width, int height, uint16_t fillStyle, uint16_t colourScheme,
               uint32_t selected, uint32_t fontIndex, uint8_t tahomaFont, uint32_t layout,
               uint16_t bitmapId, uint16_t frames, int margin1, int margin2, uint32_t frameShape);
    // The same where the button stands.
    void SetupSize(int width, int height, uint16_t fillStyle, uint16_t colourScheme,
                   uint32_t selected, uint32_t fontIndex, uint8_t tahomaFont, uint32_t layout,
                   uint16_t bitmapId, uint16_t frames, int margin1, int margin2,
                   uint32_t frameShape);
    // The look alone.
    void SetLook(uint16_t fillStyle, uint16_t colourScheme, uint32_t selected, uint32_t fontIndex,
                 uint8_t tahomaFont, uint32_t layout, uint16_t bitmapId, uint16_t frames,
                 int margin1, int margin2, uint32_t frameShape);

    // What owners change on a set-up button as their state changes; each repaints it.
    void SetSelected(uint32_t selected);
    void SetBitmapId(uint16_t bitmapId);
    void SetFrameShape(uint32_t frameShape);

    uint16_t BitmapId() const { return m_bitmapId; }
    uint32_t Selected() const { return m_selected; }
    uint32_t FrameShape() const { return m_frameShape; }

    Properties Describe() const override;

protected:
    void DrawItem(const ui::DrawItemInfo& item) override;
    void OnLButtonDown(ui::Point p) override;
    void OnRButtonDown(ui::Point p) override;

private:
    uint16_t m_fillStyle = 0;
    uint16_t m_colourScheme = 0;
    int32_t m_layout = 0;
    int32_t m_fontIndex = 0;
    uint8_t m_tahomaFont = 0;
    uint16_t m_frames = 0;
    int32_t m_margin1 = kMarginNotSet;
    int32_t m_margin2 = kMarginNotSet;
    uint32_t m_selected = 0;
    uint16_t m_bitmapId = 0;
    uint32_t m_frameShape = 0;
};
