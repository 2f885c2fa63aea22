/*
 * Draws pages through one cairo context onto a PDF surface whose bytes stream into an atomic file
 * writer. Text goes through a cache of pango layouts, so measuring a text and painting it later
 * use the same shaped result. The public methods that use pango take the font configuration's
 * lock, and the private layout helpers expect it to be held already. Drawing calls report no
 * errors: cairo and the sink remember them until Finish, which commits the file only if nothing
 * failed.
 */
#include "platform/pdf/PdfDocument.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <array>
#include <cmath>
#include <optional>

#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/gfx/FontConfig.h"
#include "platform/ui/gfx/FontFactory.h"

namespace pdf {

// Cairo holds a raw pointer to this object as its closure, so it needs a fixed address on the heap
// and must outlive the surface's last write.
struct PdfDocument::Sink {
    explicit Sink(plat::AtomicFileWriter fileWriter) : writer(std::move(fileWriter)) {}

    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
        auto* sink = static_cast<Sink*>(closure);
        plat::Status written =
            sink->writer.Write({reinterpret_cast<const char*>(data), size_t(length)});
        if (!written) {
            if (!sink->error) {
                sink->error = written.error();
            }
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    plat::AtomicFileWriter writer;
    // The first write that failed: cairo keeps only its own status code of it.
    std::optional<plat::Error> error;
};

namespace {

// Shapes and positions as they are in the font's outlines: the page is vector output, where
// hinting to a pixel grid would only move glyphs off their true advances.
void SetFontOptions(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    // Pango keeps its own copy, so the options can be destroyed right after.
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
}

PangoAlignment PangoAlignmentOf(Align align) {
    switch (align) {
        case Align::Left:
            return PANGO_ALIGN_LEFT;
        case Align::Centre:
            return PANGO_ALIGN_CENTER;
        case Align::Right:
            return PANGO_ALIGN_RIGHT;
    }
    return PANGO_ALIGN_LEFT;
}

// PANGO_SCALE is 1024, so 10240 pango units are 10 points.
double Points(int pangoUnits) {
    return double(pangoUnits) / PANGO_SCALE;
}

}  // namespace

plat::Result<std::unique_ptr<PdfDocument>> PdfDocument::Create(const std::string& hostPath) {
    auto writer = plat::AtomicFileWriter::Create(hostPath);
    if (!writer) {
        return writer.error();
    }
    std::unique_ptr<PdfDocument> document(
        new PdfDocument(std::make_unique<Sink>(std::move(writer.value()))));
    // A constructor can't return an error, so the check is made here. A context created on a
    // failed surface takes over that surface's error, so this one status covers both.
    if (const cairo_status_t status = cairo_status(document->m_cr);
        status != CAIRO_STATUS_SUCCESS) {
        return plat::Error{0, "pdf " + hostPath + ": " + cairo_status_to_string(status)};
    }
    return document;
}

PdfDocument::PdfDocument(std::unique_ptr<Sink> sink)
    : m_sink(std::move(sink)), m_fonts(ui::FontFactory::Shared().Config()) {
    m_surface =
        cairo_pdf_surface_create_for_stream(&Sink::Write, m_sink.get(), kA4Width, kA4Height);
    m_cr = cairo_create(m_surface);
    // The font map belongs to a configuration shared beyond this document, so pango work on it
    // happens under the lock.
    auto lock = m_fonts->Lock();
    m_context = pango_font_map_create_context(m_fonts->FontMap());
    SetFontOptions(m_context);
    pango_context_set_language(m_context, pango_language_from_string("en"));
}

PdfDocument::~PdfDocument() {
    // Destroying a surface that was never finished finishes it now, which may still use the fonts
    // and call Sink::Write. That is why the lock covers the whole body; m_sink and m_fonts are
    // members and go only after it.
    auto lock = m_fonts->Lock();
    for (auto& [key, laid] : m_layouts) {
        g_object_unref(laid.layout);
    }
    g_object_unref(m_context);
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

void PdfDocument::SetTitle(std::wstring_view title) {
    cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE,
                                   plat::EncodeUtf8(title).c_str());
}

// Entries stay until the destructor, and a std::map never moves its nodes, so a returned reference
// stays valid while later calls add layouts. The width is compared exactly: 100 and 100.5 make two
// entries.
const PdfDocument::Laid& PdfDocument::LayoutOf(const Font& font, std::wstring_view text,
                                               double width, Align align) {
    LayoutKey key(font, width, align, std::wstring(text));
    if (auto found = m_layouts.find(key); found != m_layouts.end()) {
        return found->second;
    }
    PangoLayout* layout = pango_layout_new(m_context);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, plat::EncodeUtf8(font.family).c_str());
    pango_font_description_set_weight(
        description, font.weight == Weight::Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is not scaled by the font map's resolution, so size 10 is 10 points on the
    // page.
    pango_font_description_set_absolute_size(description, font.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    // Without a set width pango breaks only where the text itself has a line break. With one,
    // 100.3 points are 102707.2 units and become 102708; a word too long for the box is broken
    // inside.
    if (width > 0) {
        // Rounded up, so that a text measured at a width fits in a box of that width.
        pango_layout_set_width(layout, int(std::ceil(width * PANGO_SCALE)));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, PangoAlignmentOf(align));
    }
    const std::string utf8 = plat::EncodeUtf8(text);
    pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
    PangoRectangle logical{};
    // The logical rectangle, not the ink, so the height includes the font's line spacing and suits
    // stacking texts.
    pango_layout_get_extents(layout, nullptr, &logical);
    const TextExtent extent{Points(logical.width), Points(logical.height),
                            pango_layout_get_line_count(layout)};
    return m_layouts.emplace(std::move(key), Laid{layout, extent}).first->second;
}

const PdfDocument::Laid& PdfDocument::BoxLayoutOf(const Font& font, std::wstring_view text,
                                                  double width, Align align, double& offset) {
    offset = 0;
    // Looked up with width 0 and Left whatever the caller asked for, so boxes of different widths
    // and alignments share this one entry.
    const Laid& line = LayoutOf(font, text, 0, Align::Left);
    if (width <= 0) {
        return line;
    }
    const double used = line.extent.width;
    // Several lines must be aligned one by one, which a single offset can't do, so pango aligns
    // them within the box and the offset stays 0.
    if (line.extent.lines != 1 || used > width) {
        return LayoutOf(font, text, width, align);
    }
    // A text 40 wide in a box of 100 moves right by 30 when centred and by 60 when right-aligned.
    switch (align) {
        case Align::Left:
            break;
        case Align::Centre:
            offset = (width - used) / 2;
            break;
        case Align::Right:
            offset = width - used;
            break;
    }
    return line;
}

TextExtent PdfDocument::Measure(const Font& font, std::wstring_view text, double width,
                                Align align) {
    auto lock = m_fonts->Lock();
    double offset = 0;
    // Takes the same path as Text, so the measure matches what is drawn. For a single line that
    // fits, the width is the text's own, not the box's.
    return BoxLayoutOf(font, text, width, align, offset).extent;
}

std::vector<std::wstring> PdfDocument::WrapLines(const Font& font, std::wstring_view text,
                                                 double width) {
    auto lock = m_fonts->Lock();
    PangoLayout* layout = LayoutOf(font, text, width, Align::Left).layout;
    const char* utf8 = pango_layout_get_text(layout);
    std::vector<std::wstring> lines;
    for (GSList* it = pango_layout_get_lines_readonly(layout); it != nullptr; it = it->next) {
        const auto* line = static_cast<const PangoLayoutLine*>(it->data);
        // Start and length count bytes of the layout's UTF-8 text, so the line is cut out there
        // and decoded afterwards.
        std::string_view piece(utf8 + line->start_index, size_t(line->length));
        // A line of nothing but blanks becomes an empty string and is still returned, so the line
        // count holds.
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) {
            piece.remove_suffix(1);
        }
        lines.push_back(plat::DecodeUtf8(piece));
    }
    return lines;
}

void PdfDocument::Text(const Font& font, const Colour& colour, std::wstring_view text,
                       Point topLeft, double width, Align align) {
    auto lock = m_fonts->Lock();
    double offset = 0;
    PangoLayout* layout = BoxLayoutOf(font, text, width, align, offset).layout;
    cairo_set_source_rgb(m_cr, colour.red, colour.green, colour.blue);
    // Pango places the layout's top left corner at the current point, so y is the top of the text
    // and not its baseline.
    cairo_move_to(m_cr, topLeft.x + offset, topLeft.y);
    pango_cairo_show_layout(m_cr, layout);
}

// Strokes the path the caller has built and clears it. The context remembers width, colour and
// dash between calls, so all three are set each time; a solid pen has to switch off an earlier
// dash. Dashes are 4 points long with gaps of 2.5, repeating every 6.5.
void PdfDocument::Stroke(const Pen& pen) {
    static constexpr std::array<double, 2> kDashed{4.0, 2.5};
    cairo_set_line_width(m_cr, pen.width);
    cairo_set_source_rgb(m_cr, pen.colour.red, pen.colour.green, pen.colour.blue);
    if (pen.dash == Dash::Dashed) {
        cairo_set_dash(m_cr, kDashed.data(), int(kDashed.size()), 0);
    } else {
        cairo_set_dash(m_cr, nullptr, 0, 0);
    }
    cairo_stroke(m_cr);
}

void PdfDocument::Line(Point from, Point to, const Pen& pen) {
    cairo_move_to(m_cr, from.x, from.y);
    cairo_line_to(m_cr, to.x, to.y);
    Stroke(pen);
}

void PdfDocument::Polyline(const std::vector<Point>& points, const Pen& pen) {
    if (points.size() < 2) {
        return;
    }
    // Round joins avoid long spikes at sharp angles. The mitre is put back below because
    // StrokeRect draws its corners with whatever join is set.
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(m_cr, points.front().x, points.front().y);
    for (size_t i = 1; i < points.size(); ++i) {
        cairo_line_to(m_cr, points[i].x, points[i].y);
    }
    Stroke(pen);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
}

void PdfDocument::FillRect(Point topLeft, double width, double height, const Colour& colour) {
    cairo_rectangle(m_cr, topLeft.x, topLeft.y, width, height);
    cairo_set_source_rgb(m_cr, colour.red, colour.green, colour.blue);
    cairo_fill(m_cr);
}

void PdfDocument::StrokeRect(Point topLeft, double width, double height, const Pen& pen) {
    cairo_rectangle(m_cr, topLeft.x, topLeft.y, width, height);
    Stroke(pen);
}

void PdfDocument::FillCircle(Point centre, double radius, const Colour& colour) {
    // An arc is joined by a line to the current point if there is one, such as a point left by the
    // move in Text; a new sub-path prevents that.
    cairo_new_sub_path(m_cr);
    cairo_arc(m_cr, centre.x, centre.y, radius, 0, 2 * G_PI);
    cairo_set_source_rgb(m_cr, colour.red, colour.green, colour.blue);
    cairo_fill(m_cr);
}

void PdfDocument::NextPage() {
    cairo_show_page(m_cr);
}

plat::Status PdfDocument::Finish() {
    // Read before the surface is finished, so that an error from drawing takes precedence over one
    // that finishing causes.
    cairo_status_t status = cairo_status(m_cr);
    {
        // The fonts' subsets are made from pango's fonts here.
        auto lock = m_fonts->Lock();
        // Writes out what cairo still holds through Sink::Write, so the writer may be moved out of
        // the sink only after this.
        cairo_surface_finish(m_surface);
    }
    // The temporary file goes with the writer when this ends, unless the writer renamed it.
    plat::AtomicFileWriter writer = std::move(m_sink->writer);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_status(m_surface);
    }
    // Checked before cairo's status, which for a failed write would say only that writing failed,
    // while this error holds the writer's own reason.
    if (m_sink->error) {
        return *m_sink->error;
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        return plat::Error{0, std::string("pdf: ") + cairo_status_to_string(status)};
    }
    // Reached only when drawing, finishing and every write succeeded; the earlier returns drop the
    // writer uncommitted.
    return writer.Commit();
}

}  // namespace pdf
