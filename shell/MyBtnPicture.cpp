/*
 * Paints a static control as a framed button face with one picture of its bitmap strip in the
 * middle. SetState and SetHighlight store the look and ask for a repaint, and OnPaint picks the
 * face and the picture from that and from the enabled state.
 */
#include "shell/MyBtnPicture.h"

#include <string>

#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/Dc.h"

void CMyBtnPicture::SetState(uint16_t gradient, uint16_t frames) {
    m_nGradient = gradient;
    m_nFrames = frames;
    Invalidate();
}

void CMyBtnPicture::SetHighlight(uint8_t highlight) {
    m_bHighlight = highlight;
    Invalidate();
}

ui::Window::Properties CMyBtnPicture::Describe() const {
    Properties p = ui::Static::Describe();
    p["highlight"] = std::to_wstring(m_bHighlight);
    return p;
}

void CMyBtnPicture::OnPaint(ui::Dc& dc) {
    const ui::Rect client = ClientRect();
    const bool highlighted = m_bHighlight != 0;
    if (m_nGradient != 0) {
        const CMyGradient g = highlighted ? kMyGradientSelected : kMyGradient;
        dc.GradientV(client, g.top, g.bottom);
    } else {
        dc.FillRect(client, highlighted ? ui::Rgb(255, 0, 0) : ui::Rgb(215, 210, 210));
    }
    // The frame is drawn as an outline only, with a null brush, so that the face stays visible.
    dc.SelectPen({kMyFrameColor, 1, ui::PenStyle::Solid});
    dc.SelectBrush(ui::Brush::Null());
    dc.Rectangle(client);
    if (const auto& bitmap = GetBitmap(); bitmap != nullptr) {
        // The second picture is used only if the strip has one; with m_nFrames at 0 or 1 a
        // disabled control keeps picture 0.
        const uint16_t frame = !IsEnabled() && m_nFrames > 1 ? 1 : 0;
        // Centres one picture, not the whole strip: a picture 32 wide in a client area of 60
        // starts at (60 - 32) / 2 = 14.
        DrawBitmapFrameTransparent(dc, *bitmap,
                                   (client.Width() - bitmap->FrameWidth(m_nFrames)) / 2,
                                   (client.Height() - bitmap->Height()) / 2, m_nFrames, frame);
    }
}
