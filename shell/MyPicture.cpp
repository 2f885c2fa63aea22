/*
 * Paints the static's bitmap over a filled background; moving the control also replaces that
 * colour.
 */
#include "shell/MyPicture.h"

#include "foundation/ui/DialogHelpers.h"
#include "platform/ui/gfx/Dc.h"

void CMyPicture::Place(int x, int y, ui::Colorref background) {
    m_crBackground = background;
    Invalidate();
    SetPos({x, y});
}

void CMyPicture::OnPaint(ui::Dc& dc) {
    dc.FillRect(ClientRect(), m_crBackground);
    // Without a bitmap only the fill shows.
    if (const auto& bitmap = GetBitmap(); bitmap != nullptr) {
        DrawBitmapFrameTransparent(dc, *bitmap, 0, 0, 1, 0);
    }
}
