/*
 * Resolves a font request into a Pango context, a description and whole-pixel metrics, then shapes
 * and wraps text with them. Create does the setup under the configuration's lock: context options
 * and language first, then the description, then the metrics that depend on both, and last a font
 * load that tells which family was chosen. Shape and Wrap build their layouts from that same
 * context and description, so widths and breaks agree with the stored metrics. Both fill caches
 * inside a const Font and take no lock themselves, unlike Create and the destructor.
 */
#include "platform/ui/gfx/Font.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "platform/base/TextCodec.h"
#include "platform/ui/gfx/FontConfig.h"

namespace ui {

namespace {

constexpr int kDefaultHeightPx = 16;
// Texts kept shaped per font: the labels of a few screens.
constexpr size_t kShapedLimit = 512;

// Fixed glyph options: whole-pixel metrics everywhere, grey antialiasing unless the font asks
// for none.
void SetFontOptions(PangoContext* context, int quality) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(
        options, quality == kQualityNonAntialiased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    // The context keeps its own copy of the options, so the local object can be destroyed right
    // after.
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, TRUE);
}

struct Metrics {
    int ascent = 0;
    int descent = 0;
};

Metrics MetricsOf(PangoContext* context, const PangoFontDescription* description) {
    PangoFontMetrics* metrics =
        pango_context_get_metrics(context, description, pango_context_get_language(context));
    Metrics m{PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics)),
              PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(metrics))};
    pango_font_metrics_unref(metrics);
    return m;
}

}  // namespace

plat::Result<std::shared_ptr<const Font>> Font::Create(std::shared_ptr<FontConfig> config,
                                                       const FontParams& params) {
    if (config == nullptr) {
        return plat::Error{0, "font: no font configuration"};
    }
    std::shared_ptr<Font> font(new Font(std::move(config), params));
    // Declared after the font, so a failed font is destroyed (which locks too) after unlocking.
    auto lock = font->m_config->Lock();
    font->m_context = pango_font_map_create_context(font->m_config->FontMap());
    SetFontOptions(font->m_context, params.quality);
    pango_context_set_language(
        font->m_context,
        pango_language_from_string(params.charset == kCharsetGb2312 ? "zh-cn" : "en"));

    font->m_description = pango_font_description_new();
    PangoFontDescription* description = font->m_description;
    const std::string family = plat::EncodeUtf8(params.face);
    pango_font_description_set_family(description, family.c_str());
    // Zero and negative weights become regular; others are held to 100..1000, so 50 gives 100.
    const int weight = params.weight <= 0 ? 400 : std::clamp(params.weight, 100, 1000);
    pango_font_description_set_weight(description, static_cast<PangoWeight>(weight));
    // The default is stored as a negative height, so 0 means 16 pixels of character size and skips
    // the cell-height scaling below.
    const int height = params.height == 0 ? -kDefaultHeightPx : params.height;
    pango_font_description_set_absolute_size(description, double(std::abs(height)) * PANGO_SCALE);
    Metrics metrics = MetricsOf(font->m_context, description);
    if (height > 0 && metrics.ascent + metrics.descent > 0) {
        // A cell height: scale the character size so that ascent + descent come out at it.
        const double size = double(height) * height / (metrics.ascent + metrics.descent);
        pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
        metrics = MetricsOf(font->m_context, description);
    }
    font->m_ascent = metrics.ascent;
    font->m_descent = metrics.descent;

    PangoFont* loaded = pango_context_load_font(font->m_context, description);
    if (loaded == nullptr) {
        return plat::Error{0, "font: no font for face " + family};
    }
    PangoFontDescription* chosen = pango_font_describe(loaded);
    const char* chosenFamily = pango_font_description_get_family(chosen);
    // The family name belongs to the description, so it is copied out before that is freed.
    font->m_family = plat::DecodeUtf8(chosenFamily != nullptr ? chosenFamily : "");
    pango_font_description_free(chosen);
    g_object_unref(loaded);
    return std::shared_ptr<const Font>(std::move(font));
}

// On a miss the new layout's first reference stays with the cache. The extra one taken for the
// caller keeps its layout alive even if a later call empties the cache.
Font::ShapedLine Font::Shape(std::string_view utf8) const {
    auto found = m_shaped.find(utf8);
    if (found == m_shaped.end()) {
        if (m_shaped.size() >= kShapedLimit) {
            ForgetShapes();
        }
        PangoLayout* layout = pango_layout_new(m_context);
        pango_layout_set_font_description(layout, m_description);
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
        PangoRectangle logical{};
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
        found = m_shaped.emplace(std::string(utf8), ShapedLine{layout, logical.width}).first;
    }
    g_object_ref(found->second.layout);
    return found->second;
}

// The returned reference points into the cache: it survives further insertions, but not a later
// miss that finds the cache full and clears it.
const Font::Breaks& Font::Wrap(std::string_view utf8, int wrapWidth) const {
    std::pair<std::string, int> key(utf8, std::max(wrapWidth, 0));
    auto found = m_breaks.find(key);
    if (found != m_breaks.end()) {
        return found->second;
    }
    if (m_breaks.size() >= kShapedLimit) {
        m_breaks.clear();
    }
    PangoLayout* layout = pango_layout_new(m_context);
    pango_layout_set_font_description(layout, m_description);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    // Pango takes a negative width as no wrapping. The key's width is held at 0 or more, so a
    // negative wrapWidth wraps as tightly as 0 and shares its entry.
    pango_layout_set_width(layout, key.second * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    Breaks breaks;
    for (GSList* it = pango_layout_get_lines_readonly(layout); it != nullptr; it = it->next) {
        const auto* line = static_cast<const PangoLayoutLine*>(it->data);
        // Only offsets and lengths are kept, because the lines themselves go away with the layout.
        breaks.emplace_back(line->start_index, line->length);
    }
    g_object_unref(layout);
    return m_breaks.emplace(std::move(key), std::move(breaks)).first->second;
}

void Font::ForgetShapes() const {
    for (auto& [text, line] : m_shaped) {
        g_object_unref(line.layout);
    }
    m_shaped.clear();
}

Font::~Font() {
    // The lock is a local, released before the members are destroyed, so m_config still holds the
    // configuration when it unlocks.
    auto lock = m_config->Lock();
    ForgetShapes();
    if (m_description != nullptr) {
        pango_font_description_free(m_description);
    }
    if (m_context != nullptr) {
        g_object_unref(m_context);
    }
}

}  // namespace ui
