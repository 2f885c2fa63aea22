#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/core/Window.h"

namespace ui {

class Bitmap;
class ControlFactory;

// Static control style bits, with the original's values. The low five bits are the kind.
struct StaticStyle {
    static constexpr uint32_t kLeft = 0x0000;
    static constexpr uint32_t kCenter = 0x0001;
    static constexpr uint32_t kRight = 0x0002;
    static constexpr uint32_t kSimple = 0x000B;  // one line, left, no wrap
    static constexpr uint32_t kLeftNoWordWrap = 0x000C;
    static constexpr uint32_t kBitmap = 0x000E;
    static constexpr uint32_t kKindMask = 0x001F;
    static constexpr uint32_t kNoPrefix = 0x0080;
    static constexpr uint32_t kNotify = 0x0100;
    // On a text static: one line, centred vertically.
    static constexpr uint32_t kCenterImage = 0x0200;
    static constexpr uint32_t kSunken = 0x1000;
};

// Extended window styles a static draws as edges inside its client area (there is no other
// non-client area on this screen).
struct StaticExStyle {
    static constexpr uint32_t kClientEdge = 0x00000200;  // two pixels, sunken
    static constexpr uint32_t kStaticEdge = 0x00020000;  // one pixel, sunken
};

// A label or a picture.
//
// Text: aligned left, centred or right by the kind, which ModifyStyle may change at run time;
// long lines wrap at word boundaries unless the kind is single-line; "&&" shows "&" unless
// kNoPrefix. Before it erases, the static asks its parent for its colours with the
// control-colour message: the parent may set the text colour and background mode on the Dc and
// answer a fill colour. Disabled text is grey unless the parent says otherwise.
//
// Picture (kind kBitmap): the bitmap of the shared store is drawn as it is at 0,0; a template
// names it by its text ("2250" or "#2250").
//
// A static with kNotify tells its parent "clicked" when pressed (on the press, so that a pop-up
// it opens gets the release); without it, presses pass through to what lies beneath.
class Static : public Window {
public:
    Static();

    // Makes the static a picture of bitmap `id` of the shared store; 0 shows none.
    void SetBitmap(uint16_t id);
    uint16_t BitmapId() const { return m_bitmapId; }
    // The picture's bitmap; null when it has none or the id is unknown.
    const std::shared_ptr<const Bitmap>& GetBitmap() const { return m_bitmap; }
    bool IsPicture() const;

    bool PassesPressThrough() const override;
    Properties Describe() const override;

protected:
    void OnCreate() override;
    void OnPaint(Dc& dc) override;
    bool OnEraseBackground(Dc& dc) override;
    Colorref BackgroundColor() const override;
    void OnLButtonDown(Point p) override;

    // The client area inside the edges the styles draw.
    Rect ContentRect() const;

private:
    int EdgeWidth() const;
    void PaintEdges(Dc& dc) const;

    uint16_t m_bitmapId = 0;
    std::shared_ptr<const Bitmap> m_bitmap;
};

// Makes the factory create a Static for the template class "Static".
void RegisterStatic(ControlFactory& factory);

}  // namespace ui
