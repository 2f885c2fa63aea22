#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/gfx/Brush.h"
#include "platform/ui/gfx/Font.h"
#include "platform/ui/gfx/LineRaster.h"
#include "platform/ui/gfx/Pen.h"
#include "platform/ui/gfx/TextLayout.h"

namespace ui {

class Bitmap;

// The original's background modes, with their numbers.
enum class BkMode { Transparent = 1, Opaque = 2 };

// A drawing context over a cairo ARGB32 (or RGB24) image surface, with the original's pixel
// rules. It works in client coordinates: `origin` is where client (0, 0) lies on the surface.
// Every operation is clipped to the clip list (disjoint rectangles in surface coordinates given
// at construction, narrowed by IntersectClip); an empty list draws nothing.
//
// Shapes are never antialiased; glyphs are grey-antialiased. Selections are plain values (pens,
// brushes) or shared immutable fonts, so nothing selected has to be deleted. Move-only; one
// thread at a time.
class Dc {
public:
    Dc(cairo_surface_t* surface, Point origin, std::vector<Rect> clip);
    ~Dc();
    Dc(Dc&& other) noexcept;
    Dc& operator=(Dc&& other) noexcept;
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;

    // A Dc drawing into `bitmap`, as Bitmap::Dc().
    static Dc ForBitmap(Bitmap& bitmap);

    // The font text uses while none is selected: Tahoma, 16 pixels.
    static std::shared_ptr<const Font> StockFont();

    // --- State. Each setter returns what it replaces. Defaults: black 1-pixel solid pen, white
    // brush, the stock font, black text on a white opaque background.
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    std::shared_ptr<const Font> SelectFont(std::shared_ptr<const Font> font);
    Colorref SetTextColor(Colorref color);
    Colorref SetBkColor(Colorref color);
    BkMode SetBkMode(BkMode mode);
    const Pen& CurrentPen() const { return m_state.pen; }
    const Brush& CurrentBrush() const { return m_state.brush; }
    // The selected font; null while the stock font is in use.
    const std::shared_ptr<const Font>& CurrentFont() const { return m_state.font; }
    Colorref TextColor() const { return m_state.textColor; }
    Colorref BkColor() const { return m_state.bkColor; }
    BkMode GetBkMode() const { return m_state.bkMode; }

    // Saves the state (selections, colours, mode, clip, current position) on a stack; Restore
    // takes back the last one saved (nothing when none is). DcState does both for a scope.
    void Save();
    void Restore();

    // --- Clip, in client coordinates.
    void IntersectClip(const Rect& rect);
    // The smallest rectangle holding the clip; empty when nothing is visible.
    Rect ClipBox() const;
    bool IsVisible(Point p) const;

    // --- Lines with the current pen. A 1-pixel pen draws the pixels of RasterizeLine, the end
    // pixel left out; dash gaps take the background colour in opaque mode only. Wider pens
    // stroke through the pixel centres with round caps and joins. The null pen draws nothing.
    Point MoveTo(int x, int y);
    void LineTo(int x, int y);
    // Lines from point to point, leaving the current position alone.
    void Polyline(std::span<const Point> points);
    Point CurrentPosition() const { return m_state.position; }

    // --- Areas.
    // Fills [left, right) x [top, bottom). The Brush form does nothing for the null brush.
    void FillRect(const Rect& rect, Colorref color);
    void FillRect(const Rect& rect, const Brush& brush);
    // A shape inside [left, right) x [top, bottom): the outline with the pen on the outer pixels
    // (a wider pen centred on them), the inside with the brush.
    void Rectangle(const Rect& rect);
    // The ellipse inscribed in the rectangle, same rules: (x - r, y - r, x + r + 1, y + r + 1)
    // is a disc 2r + 1 pixels across centred on pixel (x, y).
    void Ellipse(const Rect& rect);
    // Row by row from `top` (first row) to `bottom` (last row), linear in each channel.
    void GradientV(const Rect& rect, Colorref top, Colorref bottom);
    void SetPixel(int x, int y, Colorref color);
    // The pixel at (x, y) whatever the clip; kNoColor outside the surface.
    Colorref GetPixel(int x, int y) const;

    // --- Text in the current font and text colour; in opaque mode each line's cell is first
    // filled with the background colour.
    // Draws `text` in `rect` by the flags and returns the height of the text. Without
    // SingleLine, CR LF, CR and LF break lines; with WordBreak long lines wrap to the width of
    // `rect`. Horizontal alignment applies to every line, vertical alignment to single lines.
    // The text is clipped to `rect` unless NoClip. With CalcRect nothing is drawn. A font with
    // an escapement draws its lines turned about (left, top), without alignment or clipping to
    // `rect`: escapement 900 runs upward from (left, top) with the glyph tops to the left.
    int DrawText(std::wstring_view text, const Rect& rect, TextFormat format);
    // The rectangle DrawText would fill: `rect` with right = left + the widest line and bottom
    // = top + the text height.
    Rect CalcTextRect(std::wstring_view text, const Rect& rect, TextFormat format);
    // One line at (x, y), the top-left of its cell; no prefixes, no clip but the Dc's.
    void TextOut(int x, int y, std::wstring_view text);
    // Width of one line and the line height, in the current font.
    Size TextExtent(std::wstring_view text);

    // --- Bitmaps.
    // Frame `frame` of a strip of `frames` equal frames (0 = the whole strip) at (x, y). The
    // frame's bottom-left pixel is its transparent colour: pixels of that colour leave the
    // target as it was.
    void DrawFrame(const Bitmap& strip, int x, int y, int frames, int frame);
    // The part `source` of `bitmap` at `at`, pixels of colour `key` left out.
    void DrawTransparent(const Bitmap& bitmap, const Rect& source, Point at, Colorref key);
    // Copies the part `source` of `bitmap` to `at` as it is.
    void Blit(Point at, const Bitmap& bitmap, const Rect& source);

    cairo_surface_t* Surface() const { return m_surface; }
    Point Origin() const { return m_origin; }

private:
    struct State {
        Pen pen;
        Brush brush;
        std::shared_ptr<const Font> font;
        Colorref textColor = Rgb(0, 0, 0);
        Colorref bkColor = Rgb(255, 255, 255);
        BkMode bkMode = BkMode::Opaque;
        std::vector<Rect> clip;  // surface coordinates
        Point position;
    };

    enum class Fill { Ink, Gaps };
    enum class Outline { Open, Closed };

    std::shared_ptr<const Font> EffectiveFont() const;
    // The cairo context with the clip in force and client coordinates as user space.
    cairo_t* Cairo();
    Rect ClipBounds() const;  // surface coordinates
    // Around direct pixel writes, so that cairo's view of the surface stays in step.
    void BeginPixels();
    void EndPixels(const Rect& touched);
    void FillSurfaceRect(const Rect& surfaceRect, uint32_t pixel);
    void ThinLine(Point from, Point to, DashState& dash);
    void WideStroke(std::span<const Point> points, const Pen& pen, Outline outline);
    void FillSpans(Fill which, uint32_t pixel);
    // Copies as it is, or with `key` (a raw pixel value) left out and the rest composed over
    // the target.
    void CopyPixels(const Bitmap& bitmap, const Rect& source, Point at,
                    std::optional<uint32_t> key);
    // The ellipse about (cx, cy) with half-axes rx, ry less the inner one (surface coordinates).
    void FillEllipse(double cx, double cy, double rx, double ry, double innerRx, double innerRy,
                     uint32_t pixel);
    void DrawLayout(const TextLayout& layout, const Rect& rect, TextFormat format, int escapement);

    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    bool m_clipApplied = false;
    Point m_origin;
    State m_state;
    std::vector<State> m_saved;
    DashState m_dash{PenStyle::Solid};
    std::vector<LineSpan> m_spans;
};

// Saves a Dc's state for a scope, so a helper leaves the Dc as it found it.
class DcState {
public:
    explicit DcState(Dc& dc) : m_dc(dc) { m_dc.Save(); }
    ~DcState() { m_dc.Restore(); }
    DcState(const DcState&) = delete;
    DcState& operator=(const DcState&) = delete;

private:
    Dc& m_dc;
};

}  // namespace ui
