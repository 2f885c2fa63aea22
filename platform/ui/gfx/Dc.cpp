/*
 * Draws fills, lines, shapes, text and bitmaps onto a cairo image surface by two routes. Solid
 * fills, thin lines, ellipses and bitmap copies write 32-bit pixels straight into the surface
 * memory, while wide strokes and glyphs go through the context that Cairo() makes when first
 * needed. Callers use coordinates relative to m_origin; the clip and the pixel helpers use surface
 * coordinates. The clip list in m_state limits both routes: the pixel loops cut against it, and
 * Cairo() passes it on again whenever m_clipApplied is false.
 */
#include "platform/ui/gfx/Dc.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/FontFactory.h"
#include "platform/ui/gfx/Pixels.h"

namespace ui {

namespace {

void SetSource(cairo_t* cr, Colorref c) {
    cairo_set_source_rgb(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0);
}

// Width 0 counts as thin too. Thin pens are rasterized here pixel by pixel, wider ones are stroked
// by cairo.
bool IsThin(const Pen& pen) {
    return pen.width <= 1;
}

// Gives a at i = 0 and b at i = n, rounded to nearest between them: from 0 to 255 at i = 1 of n =
// 2 it is (255 + 1) / 2 = 128. n must not be 0.
uint8_t Blend(uint8_t a, uint8_t b, int64_t i, int64_t n) {
    return static_cast<uint8_t>((a * (n - i) + b * i + n / 2) / n);
}

// The pixel loops treat a row as an array of 32-bit words, which holds only for image surfaces in
// these two formats.
bool HasPixels(cairo_surface_t* surface) {
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return false;
    }
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    return format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24;
}

}  // namespace

Dc::Dc(cairo_surface_t* surface, Point origin, std::vector<Rect> clip)
    : m_surface(surface), m_origin(origin) {
    // With a refused surface m_surface stays null, and the drawing methods test for that and do
    // nothing.
    if (!HasPixels(m_surface)) {
        m_surface = nullptr;
        return;
    }
    cairo_surface_reference(m_surface);
    const Rect bounds{0, 0, cairo_image_surface_get_width(m_surface),
                      cairo_image_surface_get_height(m_surface)};
    // The clip arrives in surface coordinates. Cutting it to the surface here is what keeps the
    // raw row writes in bounds, because later calls only shrink it or restore an earlier one.
    for (Rect& r : clip) {
        r = r.Intersect(bounds);
    }
    std::erase_if(clip, [](const Rect& r) { return r.IsEmpty(); });
    m_state.clip = std::move(clip);
}

Dc::~Dc() {
    if (m_cr != nullptr) {
        cairo_destroy(m_cr);
    }
    if (m_surface != nullptr) {
        cairo_surface_destroy(m_surface);
    }
}

// The cairo context and m_clipApplied move together, since the flag describes that context.
// m_spans is left behind because ThinLine clears it before each use.
Dc::Dc(Dc&& other) noexcept
    : m_surface(std::exchange(other.m_surface, nullptr)),
      m_cr(std::exchange(other.m_cr, nullptr)),
      m_clipApplied(other.m_clipApplied),
      m_origin(other.m_origin),
      m_state(std::move(other.m_state)),
      m_saved(std::move(other.m_saved)),
      m_dash(other.m_dash) {}

Dc& Dc::operator=(Dc&& other) noexcept {
    if (this != &other) {
        if (m_cr != nullptr) {
            cairo_destroy(m_cr);
        }
        if (m_surface != nullptr) {
            cairo_surface_destroy(m_surface);
        }
        m_surface = std::exchange(other.m_surface, nullptr);
        m_cr = std::exchange(other.m_cr, nullptr);
        m_clipApplied = other.m_clipApplied;
        m_origin = other.m_origin;
        m_state = std::move(other.m_state);
        m_saved = std::move(other.m_saved);
        m_dash = other.m_dash;
    }
    return *this;
}

Dc Dc::ForBitmap(Bitmap& bitmap) {
    return bitmap.Dc();
}

std::shared_ptr<const Font> Dc::StockFont() {
    return FontFactory::Shared().Get(FontParams{L"Tahoma", -16});
}

// --- State

Pen Dc::SelectPen(const Pen& pen) {
    // The dash pattern starts afresh on each selection, even when the same pen is selected again.
    m_dash = DashState(pen.style);
    return std::exchange(m_state.pen, pen);
}

Brush Dc::SelectBrush(const Brush& brush) {
    return std::exchange(m_state.brush, brush);
}

std::shared_ptr<const Font> Dc::SelectFont(std::shared_ptr<const Font> font) {
    return std::exchange(m_state.font, std::move(font));
}

Colorref Dc::SetTextColor(Colorref color) {
    return std::exchange(m_state.textColor, color);
}

Colorref Dc::SetBkColor(Colorref color) {
    return std::exchange(m_state.bkColor, color);
}

BkMode Dc::SetBkMode(BkMode mode) {
    return std::exchange(m_state.bkMode, mode);
}

void Dc::Save() {
    m_saved.push_back(m_state);
}

// Without a matching Save this does nothing. The current position comes back too, as it is part of
// the state.
void Dc::Restore() {
    if (m_saved.empty()) {
        return;
    }
    // Compared before the state is overwritten. The dash progress is not part of the saved state,
    // so with an unchanged pen the pattern simply runs on.
    const bool penChanged = m_saved.back().pen != m_state.pen;
    m_state = std::move(m_saved.back());
    m_saved.pop_back();
    // The restored clip may be larger than the one cairo holds, so Cairo() has to set it up again.
    m_clipApplied = false;
    if (penChanged) {
        m_dash = DashState(m_state.pen.style);
    }
}

std::shared_ptr<const Font> Dc::EffectiveFont() const {
    return m_state.font != nullptr ? m_state.font : StockFont();
}

// --- Clip

void Dc::IntersectClip(const Rect& rect) {
    // From the caller's coordinates to the clip's: with the origin at (10, 5), the rectangle (0,
    // 0, 20, 20) becomes (10, 5, 30, 25).
    const Rect r = rect.Offset(m_origin.x, m_origin.y);
    std::vector<Rect>& clip = m_state.clip;
    for (Rect& c : clip) {
        c = c.Intersect(r);
    }
    std::erase_if(clip, [](const Rect& c) { return c.IsEmpty(); });
    m_clipApplied = false;
}

// One box around all clip rectangles, in surface coordinates. It can also cover pixels between
// them that are clipped away, so it serves as a limit for rasterizing and dirty marking, not as a
// test for a single pixel.
Rect Dc::ClipBounds() const {
    Rect box;
    for (const Rect& c : m_state.clip) {
        box = box.Union(c);
    }
    return box;
}

Rect Dc::ClipBox() const {
    const Rect box = ClipBounds();
    // An empty box is given back at zero instead of being shifted by the origin.
    return box.IsEmpty() ? Rect{} : box.Offset(-m_origin.x, -m_origin.y);
}

bool Dc::IsVisible(Point p) const {
    const Point s{p.x + m_origin.x, p.y + m_origin.y};
    return std::ranges::any_of(m_state.clip, [s](const Rect& c) { return c.Contains(s); });
}

// Call it anew before drawing through cairo rather than keeping the pointer across clip changes,
// since a changed clip reaches the context only here. It needs a non-null m_surface, which the
// callers check.
cairo_t* Dc::Cairo() {
    if (m_cr == nullptr) {
        m_cr = cairo_create(m_surface);
        cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
        m_clipApplied = false;
    }
    if (!m_clipApplied) {
        // The translation of the previous setup is still active and the clip rectangles are in
        // surface coordinates, so the matrix goes back to identity first. The old clip is reset
        // because cairo can only narrow a clip, and a leftover path would otherwise become part of
        // the new one.
        cairo_identity_matrix(m_cr);
        cairo_reset_clip(m_cr);
        cairo_new_path(m_cr);
        for (const Rect& c : m_state.clip) {
            cairo_rectangle(m_cr, c.left, c.top, c.Width(), c.Height());
        }
        // No rectangles means that nothing is visible; the zero-size rectangle makes cairo clip
        // everything away.
        if (m_state.clip.empty()) {
            cairo_rectangle(m_cr, 0, 0, 0, 0);
        }
        cairo_clip(m_cr);
        // Comes after the clip, so that strokes and text can be given in the caller's coordinates.
        cairo_translate(m_cr, m_origin.x, m_origin.y);
        m_clipApplied = true;
    }
    return m_cr;
}

// --- Pixels

void Dc::BeginPixels() {
    // Cairo may still hold drawing back; it must reach the memory before pixels are read or
    // written directly.
    cairo_surface_flush(m_surface);
}

void Dc::EndPixels(const Rect& touched) {
    // Tells cairo which surface area changed behind its back, so that it does not go on using
    // older contents.
    if (!touched.IsEmpty()) {
        cairo_surface_mark_dirty_rectangle(m_surface, touched.left, touched.top, touched.Width(),
                                           touched.Height());
    }
}

// Takes surface coordinates and a ready pixel value. It neither flushes nor marks, so callers wrap
// a whole series of fills in one BeginPixels and a closing EndPixels.
void Dc::FillSurfaceRect(const Rect& surfaceRect, uint32_t pixel) {
    for (const Rect& c : m_state.clip) {
        const Rect r = c.Intersect(surfaceRect);
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* row = PixelRow(m_surface, y);
            std::fill(row + r.left, row + r.right, pixel);
        }
    }
}

void Dc::FillRect(const Rect& rect, Colorref color) {
    if (m_surface == nullptr || rect.IsEmpty()) {
        return;
    }
    const Rect r = rect.Offset(m_origin.x, m_origin.y);
    BeginPixels();
    FillSurfaceRect(r, PixelOf(color));
    EndPixels(r.Intersect(ClipBounds()));
}

void Dc::FillRect(const Rect& rect, const Brush& brush) {
    if (!brush.IsNull()) {
        FillRect(rect, brush.color);
    }
}

void Dc::SetPixel(int x, int y, Colorref color) {
    // Going through FillRect gives the single pixel the origin and the clip as well.
    FillRect(Rect{x, y, x + 1, y + 1}, color);
}

// Reads regardless of the clip; only the surface's own edges limit it.
Colorref Dc::GetPixel(int x, int y) const {
    if (m_surface == nullptr) {
        return kNoColor;
    }
    const int sx = x + m_origin.x;
    const int sy = y + m_origin.y;
    if (sx < 0 || sy < 0 || sx >= cairo_image_surface_get_width(m_surface) ||
        sy >= cairo_image_surface_get_height(m_surface)) {
        return kNoColor;
    }
    cairo_surface_flush(m_surface);
    return ColorrefOf(PixelRow(m_surface, sy)[sx]);
}

void Dc::GradientV(const Rect& rect, Colorref top, Colorref bottom) {
    if (m_surface == nullptr || rect.IsEmpty()) {
        return;
    }
    const Rect r = rect.Offset(m_origin.x, m_origin.y);
    // Counting to height - 1 gives the first row exactly the top colour and the last row exactly
    // the bottom one: three rows from 0 to 255 get 0, 128 and 255. A single row takes the top
    // colour, as Blend would divide by zero.
    const int64_t last = rect.Height() - 1;
    BeginPixels();
    for (int64_t i = 0; i <= last; ++i) {
        const Colorref c = last == 0 ? top
                                     : Rgb(Blend(RedOf(top), RedOf(bottom), i, last),
                                           Blend(GreenOf(top), GreenOf(bottom), i, last),
                                           Blend(BlueOf(top), BlueOf(bottom), i, last));
        const int y = r.top + static_cast<int>(i);
        // The colour depends on the row within the whole rectangle, so clipping hides rows without
        // squeezing the gradient.
        FillSurfaceRect(Rect{r.left, y, r.right, y + 1}, PixelOf(c));
    }
    EndPixels(r.Intersect(ClipBounds()));
}

// --- Lines

void Dc::FillSpans(Fill which, uint32_t pixel) {
    Rect touched;
    for (const LineSpan& s : m_spans) {
        // Each pass takes one kind of span, the drawn dashes or the gaps between them.
        if (s.ink != (which == Fill::Ink)) {
            continue;
        }
        const Rect span{s.x0, s.y, s.x1, s.y + 1};
        FillSurfaceRect(span, pixel);
        touched = touched.Union(span);
    }
    EndPixels(touched.Intersect(ClipBounds()));
}

// The dash state is advanced in place, so a caller that passes the same one for several segments
// gets a pattern that runs on around the corners.
void Dc::ThinLine(Point from, Point to, DashState& dash) {
    const Point a{from.x + m_origin.x, from.y + m_origin.y};
    const Point b{to.x + m_origin.x, to.y + m_origin.y};
    m_spans.clear();
    RasterizeLine(a, b, ClipBounds(), dash, m_spans);
    if (m_spans.empty()) {
        return;
    }
    BeginPixels();
    FillSpans(Fill::Ink, PixelOf(m_state.pen.color));
    // Gaps are painted in the background colour only in opaque mode; otherwise what lies beneath
    // stays visible.
    if (m_state.bkMode == BkMode::Opaque) {
        FillSpans(Fill::Gaps, PixelOf(m_state.bkColor));
    }
}

void Dc::WideStroke(std::span<const Point> points, const Pen& pen, Outline outline) {
    if (points.empty()) {
        return;
    }
    cairo_t* cr = Cairo();
    cairo_new_path(cr);
    for (const Point& p : points) {
        // The half pixel puts the path on pixel centres: point (3, 4) becomes (3.5, 4.5). The
        // first call has no current point, so cairo treats it as a move.
        cairo_line_to(cr, p.x + 0.5, p.y + 0.5);
    }
    if (outline == Outline::Closed) {
        // Closing the path gives the last corner a round join like the others, instead of two
        // loose ends.
        cairo_close_path(cr);
    }
    SetSource(cr, pen.color);
    cairo_set_line_width(cr, pen.width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

Point Dc::MoveTo(int x, int y) {
    // A new start point restarts the dashes, whereas successive LineTo calls share m_dash and
    // continue them.
    m_dash.Restart();
    return std::exchange(m_state.position, Point{x, y});
}

void Dc::LineTo(int x, int y) {
    // The position moves even when the null pen or a missing surface means that nothing is drawn.
    const Point from = std::exchange(m_state.position, Point{x, y});
    const Pen& pen = m_state.pen;
    if (m_surface == nullptr || pen.IsNull()) {
        return;
    }
    if (IsThin(pen)) {
        ThinLine(from, Point{x, y}, m_dash);
    } else {
        const Point ends[] = {from, Point{x, y}};
        WideStroke(ends, pen, Outline::Open);
    }
}

void Dc::Polyline(std::span<const Point> points) {
    const Pen& pen = m_state.pen;
    if (m_surface == nullptr || pen.IsNull() || points.size() < 2) {
        return;
    }
    if (!IsThin(pen)) {
        WideStroke(points, pen, Outline::Open);
        return;
    }
    // A dash state of its own leaves m_dash, and so a running LineTo sequence, undisturbed. The
    // current position is neither used nor moved.
    DashState dash(pen.style);
    for (size_t i = 1; i < points.size(); ++i) {
        ThinLine(points[i - 1], points[i], dash);
    }
}

// --- Shapes

void Dc::Rectangle(const Rect& rect) {
    if (m_surface == nullptr || rect.IsEmpty()) {
        return;
    }
    const Pen& pen = m_state.pen;
    if (pen.IsNull()) {
        FillRect(rect, m_state.brush);
        return;
    }
    // Leaves out the outermost pixels, which belong to the outline: for (0, 0, 10, 6) the brush
    // covers (1, 1, 9, 5). With the null pen above, it covers the whole rectangle.
    FillRect(rect.Inflate(-1, -1), m_state.brush);
    if (!IsThin(pen)) {
        // Right and bottom are exclusive, so the outer pixels lie one less: a rectangle from 0 to
        // 10 has its right side on column 9.
        const Point corners[] = {{rect.left, rect.top},
                                 {rect.right - 1, rect.top},
                                 {rect.right - 1, rect.bottom - 1},
                                 {rect.left, rect.bottom - 1}};
        WideStroke(corners, pen, Outline::Closed);
        return;
    }
    // At two pixels or fewer there is no interior, so the outline is the whole rectangle, filled
    // solid whatever the pen's dash style.
    if (rect.Width() <= 2 || rect.Height() <= 2) {
        FillRect(rect, pen.color);
        return;
    }
    // Around the outer pixels; each side leaves out its end pixel, which the next side draws.
    const Point corners[] = {{rect.left, rect.top},
                             {rect.right - 1, rect.top},
                             {rect.right - 1, rect.bottom - 1},
                             {rect.left, rect.bottom - 1},
                             {rect.left, rect.top}};
    DashState dash(pen.style);
    for (size_t i = 1; i < std::size(corners); ++i) {
        ThinLine(corners[i - 1], corners[i], dash);
    }
}

namespace {

// The pixels of row y whose centres lie inside the ellipse about (cx, cy) with half-axes rx,
// ry: [x0, x1), or an empty span.
std::pair<int, int> EllipseRow(double cx, double cy, double rx, double ry, int y) {
    // FillEllipse relies on this empty span for a missing hole, when the inner half-axes are zero
    // or negative.
    if (rx <= 0 || ry <= 0) {
        return {0, 0};
    }
    const double dy = (y + 0.5 - cy) / ry;
    const double q = 1.0 - dy * dy;
    if (q < 0) {
        return {0, 0};
    }
    // A hair of slack keeps pixel centres exactly on the edge inside on both sides alike.
    const double half = rx * std::sqrt(q) + 1e-9;
    // For a 4 by 4 ellipse about (2, 2), row 0 has dy = -0.75 and half about 1.32, so x0 =
    // ceil(0.18) = 1 and x1 = floor(2.82) + 1 = 3: the two middle pixels.
    const int x0 = static_cast<int>(std::ceil(cx - half - 0.5));
    const int x1 = static_cast<int>(std::floor(cx + half - 0.5)) + 1;
    return x0 < x1 ? std::pair{x0, x1} : std::pair{0, 0};
}

}  // namespace

void Dc::FillEllipse(double cx, double cy, double rx, double ry, double innerRx, double innerRy,
                     uint32_t pixel) {
    if (rx <= 0 || ry <= 0) {
        return;
    }
    const int top = static_cast<int>(std::floor(cy - ry));
    const int bottom = static_cast<int>(std::ceil(cy + ry));
    Rect touched;
    for (int y = top; y < bottom; ++y) {
        const auto [x0, x1] = EllipseRow(cx, cy, rx, ry, y);
        if (x0 >= x1) {
            continue;
        }
        const auto [i0, i1] = EllipseRow(cx, cy, innerRx, innerRy, y);
        // The hole splits the row in two. In a one-pixel ring 4 wide and high, row 1 spans [0, 4)
        // with the hole [1, 3), leaving columns 0 and 3. Row 0 misses the hole and is filled
        // across.
        if (i0 < i1) {
            FillSurfaceRect(Rect{x0, y, i0, y + 1}, pixel);
            FillSurfaceRect(Rect{i1, y, x1, y + 1}, pixel);
        } else {
            FillSurfaceRect(Rect{x0, y, x1, y + 1}, pixel);
        }
        touched = touched.Union(Rect{x0, y, x1, y + 1});
    }
    EndPixels(touched.Intersect(ClipBounds()));
}

void Dc::Ellipse(const Rect& rect) {
    if (m_surface == nullptr || rect.IsEmpty()) {
        return;
    }
    const Pen& pen = m_state.pen;
    const Brush& brush = m_state.brush;
    // Pixel (x, y) belongs to an ellipse when its centre (x + 0.5, y + 0.5) lies inside, so the
    // ellipse with half-axes W/2 and H/2 about the rectangle's centre spans exactly its width and
    // height. The outline is a ring along that edge: one pixel wide for a thin pen, a wider pen
    // centred on the outer pixels.
    const Rect r = rect.Offset(m_origin.x, m_origin.y);
    const double cx = r.left + r.Width() / 2.0;
    const double cy = r.top + r.Height() / 2.0;
    const double rx = r.Width() / 2.0;
    const double ry = r.Height() / 2.0;
    const double penWidth = pen.IsNull() ? 0.0 : std::max(pen.width, 1);
    // The ring reaches from `inner` inside the edge to `outer` outside it. A pen of width 5 gives
    // 3 inside and 2 outside, centred half a pixel inside the edge; a thin pen gives 1 and 0, and
    // the null pen 0 and 0.
    const double outer = penWidth <= 1 ? 0.0 : penWidth / 2.0 - 0.5;
    const double inner = penWidth <= 1 ? penWidth : penWidth / 2.0 + 0.5;
    BeginPixels();
    if (!brush.IsNull()) {
        // The fill uses the same half-axes as the ring's hole, so the two meet without a gap or an
        // overlap.
        FillEllipse(cx, cy, rx - inner, ry - inner, 0, 0, PixelOf(brush.color));
    }
    if (!pen.IsNull()) {
        FillEllipse(cx, cy, rx + outer, ry + outer, rx - inner, ry - inner, PixelOf(pen.color));
    }
}

// --- Text

int Dc::DrawText(std::wstring_view text, const Rect& rect, TextFormat format) {
    // Empty text gives height 0 without looking up a font.
    const std::shared_ptr<const Font> font = text.empty() ? nullptr : EffectiveFont();
    if (font == nullptr) {
        return 0;
    }
    const TextLayout layout(*font, text, format, rect.Width());
    if (!Has(format, TextFormat::CalcRect) && m_surface != nullptr) {
        DrawLayout(layout, rect, format, font->Escapement());
    }
    // The laid-out height is returned even when CalcRect or a missing surface keeps the text from
    // being drawn.
    return layout.Extent().cy;
}

Rect Dc::CalcTextRect(std::wstring_view text, const Rect& rect, TextFormat format) {
    const std::shared_ptr<const Font> font = text.empty() ? nullptr : EffectiveFont();
    if (font == nullptr) {
        return Rect{rect.left, rect.top, rect.left, rect.top};
    }
    const Size extent = TextLayout(*font, text, format, rect.Width()).Extent();
    // Measured from the top left corner of `rect`; right, centre and bottom alignment do not shift
    // the result.
    return Rect{rect.left, rect.top, rect.left + extent.cx, rect.top + extent.cy};
}

void Dc::DrawLayout(const TextLayout& layout, const Rect& rect, TextFormat format, int escapement) {
    const int lineHeight = layout.LineHeight();
    const bool opaque = m_state.bkMode == BkMode::Opaque;
    // Rotated text turns about the top left corner of `rect`; the alignment flags and the clipping
    // to `rect` are not applied to it.
    if (escapement != 0) {
        cairo_t* cr = Cairo();
        cairo_save(cr);
        cairo_translate(cr, rect.left, rect.top);
        // The escapement counts tenths of a degree counter-clockwise, while cairo's positive
        // angles turn clockwise with y pointing down, hence the minus: 900 gives -pi/2, and the
        // text runs upwards.
        cairo_rotate(cr, -escapement * std::numbers::pi / 1800.0);
        for (int i = 0; i < layout.LineCount(); ++i) {
            if (opaque) {
                cairo_rectangle(cr, 0, i * lineHeight, layout.LineWidth(i), lineHeight);
                SetSource(cr, m_state.bkColor);
                cairo_fill(cr);
            }
            SetSource(cr, m_state.textColor);
            layout.DrawLine(cr, i, 0, i * lineHeight);
        }
        cairo_restore(cr);
        return;
    }
    const bool clip = !Has(format, TextFormat::NoClip);
    if (clip) {
        // Narrows the clip just for this text; the Restore at the end brings the old one back.
        Save();
        IntersectClip(rect);
    }
    int top = rect.top;
    if (Has(format, TextFormat::SingleLine)) {
        if (Has(format, TextFormat::Bottom)) {
            top = rect.bottom - lineHeight;
        } else if (Has(format, TextFormat::VCenter)) {
            top = rect.top + (rect.Height() - lineHeight) / 2;
        }
    }
    for (int i = 0; i < layout.LineCount(); ++i) {
        const int width = layout.LineWidth(i);
        int left = rect.left;
        if (Has(format, TextFormat::Right)) {
            left = rect.right - width;
        } else if (Has(format, TextFormat::Center)) {
            left = rect.left + (rect.Width() - width) / 2;
        }
        const int y = top + i * lineHeight;
        if (opaque) {
            FillRect(Rect{left, y, left + width, y + lineHeight}, m_state.bkColor);
        }
        // Fetched after IntersectClip, so that the glyphs are cut to the narrowed clip.
        cairo_t* cr = Cairo();
        SetSource(cr, m_state.textColor);
        layout.DrawLine(cr, i, left, y);
    }
    if (clip) {
        Restore();
    }
}

void Dc::TextOut(int x, int y, std::wstring_view text) {
    // The rectangle is empty and only carries the position, so NoClip is essential: clipping to it
    // would hide the text.
    DrawText(text, Rect{x, y, x, y},
             TextFormat::SingleLine | TextFormat::NoPrefix | TextFormat::NoClip);
}

Size Dc::TextExtent(std::wstring_view text) {
    const std::shared_ptr<const Font> font = EffectiveFont();
    return font != nullptr ? MeasureLine(*font, text) : Size{};
}

// --- Bitmaps

void Dc::CopyPixels(const Bitmap& bitmap, const Rect& source, Point at,
                    std::optional<uint32_t> key) {
    if (m_surface == nullptr || bitmap.Surface() == nullptr) {
        return;
    }
    const Rect src = source.Intersect(Rect{0, 0, bitmap.Width(), bitmap.Height()});
    if (src.IsEmpty()) {
        return;
    }
    // Where the usable source lands on the surface.
    const int dx = at.x + m_origin.x - source.left;
    // The shift uses the source as asked for, not as cut to the bitmap, so a cut part leaves its
    // place untouched: source.left = -2 drawn at x = 10 puts bitmap column 0 at 12.
    const int dy = at.y + m_origin.y - source.top;
    const Rect target = src.Offset(dx, dy);
    BeginPixels();
    // The source can have pending cairo drawing of its own.
    cairo_surface_flush(bitmap.Surface());
    for (const Rect& c : m_state.clip) {
        const Rect r = c.Intersect(target);
        for (int y = r.top; y < r.bottom; ++y) {
            // Subtracting the shift leads from the surface pixel back to its source pixel.
            const uint32_t* from = PixelRow(bitmap.Surface(), y - dy) + (r.left - dx);
            uint32_t* to = PixelRow(m_surface, y) + r.left;
            // Without a key the pixels are copied as they are, alpha included, with no blending.
            if (!key) {
                std::copy(from, from + r.Width(), to);
                continue;
            }
            for (int x = 0; x < r.Width(); ++x) {
                // Pixels equal to the key in all 32 bits are skipped; the others are blended over
                // the target by their alpha.
                if (from[x] != *key) {
                    to[x] = Over(from[x], to[x]);
                }
            }
        }
    }
    EndPixels(target.Intersect(ClipBounds()));
}

void Dc::Blit(Point at, const Bitmap& bitmap, const Rect& source) {
    CopyPixels(bitmap, source, at, std::nullopt);
}

void Dc::DrawTransparent(const Bitmap& bitmap, const Rect& source, Point at, Colorref key) {
    CopyPixels(bitmap, source, at, PixelOf(key));
}

void Dc::DrawFrame(const Bitmap& strip, int x, int y, int frames, int frame) {
    // A frame outside the strip draws nothing. With frames at 0 the whole strip is a single
    // picture and `frame` is ignored.
    if (frames > 0 && (frame < 0 || frame >= frames)) {
        return;
    }
    // Integer division leaves surplus columns unused: a strip 100 wide with 3 frames has frames of
    // 33, and frame 2 starts at 66.
    const int width = strip.FrameWidth(frames);
    const int left = frames > 0 ? frame * width : 0;
    if (strip.Surface() == nullptr || width <= 0 || strip.Height() <= 0) {
        return;
    }
    cairo_surface_flush(strip.Surface());
    // The bottom left pixel of the frame itself names its transparent colour, so frames of one
    // strip may differ in it. The checks above make sure that this pixel exists.
    const uint32_t key = PixelRow(strip.Surface(), strip.Height() - 1)[left];
    CopyPixels(strip, Rect{left, 0, left + width, strip.Height()}, Point{x, y}, key);
}

}  // namespace ui
