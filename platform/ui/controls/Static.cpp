/*
 * Draws text labels and stored bitmaps inside optional sunken edges, and reports presses to the
 * parent when its style asks for that. The style's kind bits choose between text and picture, and
 * they are read afresh on each paint, so a style change needs no other state. At creation a
 * picture turns its own text into a bitmap id; from then on SetBitmap keeps the id, the bitmap and
 * the kind in step. Painting relies on the erase step having run first on the same Dc, since that
 * is where the text colour and background mode are set.
 */
#include "platform/ui/controls/Static.h"

#include <optional>
#include <string>

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "platform/ui/resources/ControlFactory.h"

namespace ui {

namespace {

// A picture's template text names its bitmap: "2250" or "#2250".
std::optional<uint16_t> BitmapIdOf(std::wstring_view text) {
    if (text.starts_with(L'#')) {
        text.remove_prefix(1);
    }
    // Five digits are enough for 65535 and keep the sum below from overflowing 32 bits: the
    // largest, 99999, is turned away by the range check at the end.
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    uint32_t id = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return std::nullopt;
        }
        id = id * 10 + static_cast<uint32_t>(c - L'0');
    }
    // 0 is refused because SetBitmap takes it to mean no bitmap.
    if (id == 0 || id > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(id);
}

TextFormat FormatOf(uint32_t style) {
    const uint32_t kind = style & StaticStyle::kKindMask;
    TextFormat format = kind == StaticStyle::kCenter  ? TextFormat::Center
                        : kind == StaticStyle::kRight ? TextFormat::Right
                                                      : TextFormat::Left;
    if ((style & StaticStyle::kNoPrefix) != 0) {
        format = format | TextFormat::NoPrefix;
    }
    // Tested before the kinds, so a vertically centred static is one line whatever its kind: style
    // 0x0201 gives Center, SingleLine and VCenter, without WordBreak.
    if ((style & StaticStyle::kCenterImage) != 0) {
        return format | TextFormat::SingleLine | TextFormat::VCenter;
    }
    if (kind == StaticStyle::kSimple) {
        return format | TextFormat::SingleLine;
    }
    if (kind == StaticStyle::kLeftNoWordWrap) {
        return format;
    }
    return format | TextFormat::WordBreak;
}

// One pixel around the inside of `r`, lit from the top left: a sunken ring when the top-left
// colour is the darker one.
void Ring(Dc& dc, const Rect& r, Colorref topLeft, Colorref bottomRight) {
    // The strips meet without overlapping, and the bottom-right colour takes the top-right and
    // bottom-left corners. On a 10 by 10 rectangle they cover 9 + 8 + 10 + 9 = 36 pixels, the
    // whole outline once.
    dc.FillRect({r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    dc.FillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, topLeft);
    dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    dc.FillRect({r.right - 1, r.top, r.right, r.bottom - 1}, bottomRight);
}

}  // namespace

Static::Static() : Window("Static") {}

bool Static::IsPicture() const {
    return (Style() & StaticStyle::kKindMask) == StaticStyle::kBitmap;
}

void Static::SetBitmap(uint16_t id) {
    m_bitmapId = id;
    m_bitmap = id != 0 ? BitmapStore::Shared().Get(id) : nullptr;
    // Replaces just the kind bits, so a text static becomes a picture and its other styles stay.
    ModifyStyle(StaticStyle::kKindMask, StaticStyle::kBitmap);
    Invalidate();
}

bool Static::PassesPressThrough() const {
    return (Style() & StaticStyle::kNotify) == 0;
}

Window::Properties Static::Describe() const {
    Properties p = Window::Describe();
    if (IsPicture()) {
        p["bitmap"] = std::to_wstring(m_bitmapId);
    }
    return p;
}

// Text that names no valid id leaves the bitmap null, and the picture then paints its edges alone.
void Static::OnCreate() {
    if (IsPicture()) {
        if (const std::optional<uint16_t> id = BitmapIdOf(Text())) {
            SetBitmap(*id);
        }
    }
}

int Static::EdgeWidth() const {
    const uint32_t ex = ExStyle();
    const bool sunken =
        (Style() & StaticStyle::kSunken) != 0 || (ex & StaticExStyle::kStaticEdge) != 0;
    // Must match the rings PaintEdges draws. kSunken and kStaticEdge share one ring, so both
    // together add 1, and with the client edge the width is 3.
    return ((ex & StaticExStyle::kClientEdge) != 0 ? 2 : 0) + (sunken ? 1 : 0);
}

Rect Static::ContentRect() const {
    const int edge = EdgeWidth();
    const Rect inside = ClientRect().Inflate(-edge, -edge);
    // A control too small for its edges gives an empty rectangle, not an inverted one: 4 pixels
    // less 3 on either side would be -2 wide.
    return inside.IsEmpty() ? Rect{} : inside;
}

void Static::PaintEdges(Dc& dc) const {
    const SysColors& colors = System()->Colors();
    const Colorref shadow = colors.Get(SysColors::kButtonShadow);
    const Colorref highlight = colors.Get(SysColors::kButtonHighlight);
    Rect r = ClientRect();
    if ((ExStyle() & StaticExStyle::kClientEdge) != 0) {
        Ring(dc, r, shadow, highlight);
        r = r.Inflate(-1, -1);
        Ring(dc, r, colors.Get(SysColors::kDarkShadow3d), colors.Get(SysColors::kLight3d));
        // Two steps inwards in all, so that the sunken ring below lands inside the client edge and
        // not on top of it.
        r = r.Inflate(-1, -1);
    }
    if ((Style() & StaticStyle::kSunken) != 0 || (ExStyle() & StaticExStyle::kStaticEdge) != 0) {
        Ring(dc, r, shadow, highlight);
    }
}

void Static::OnPaint(Dc& dc) {
    PaintEdges(dc);
    if (!IsPicture()) {
        dc.SelectFont(GetFont());
        dc.DrawText(Text(), ContentRect(), FormatOf(Style()));
        return;
    }
    if (m_bitmap != nullptr) {
        const Rect content = ContentRect();
        DcState state(dc);
        // Keeps a bitmap larger than the content rectangle from painting over the edges.
        dc.IntersectClip(content);
        dc.Blit(content.TopLeft(), *m_bitmap, {0, 0, m_bitmap->Width(), m_bitmap->Height()});
    }
}

bool Static::OnEraseBackground(Dc& dc) {
    // The defaults the parent's control-colour answer may change.
    dc.SetTextColor(
        System()->Colors().Get(IsEnabled() ? SysColors::kStaticText : SysColors::kGrayText));
    dc.SetBkMode(BkMode::Transparent);
    // Has to come after the defaults: set later, they would overwrite the colours the parent
    // chose.
    return Window::OnEraseBackground(dc);
}

Colorref Static::BackgroundColor() const {
    return System()->Colors().Get(SysColors::kStaticBackground);
}

void Static::OnLButtonDown(Point) {
    if ((Style() & StaticStyle::kNotify) != 0) {
        NotifyParent(notify::kClicked);
    }
}

void RegisterStatic(ControlFactory& factory) {
    factory.RegisterClass("Static", [] { return std::make_unique<Static>(); });
}

}  // namespace ui
