#include "platform/ui/gfx/FontConfig.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#if defined(__SANITIZE_THREAD__)
#define TESTSET_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TESTSET_THREAD_SANITIZER 1
#endif
#endif

#ifdef TESTSET_THREAD_SANITIZER
// Pango sorts fonts on helper threads ("[pango] FcFontSetSort") and hands the results over
// with glib's futex-based locks, which ThreadSanitizer cannot see: the patterns and tables
// those threads make and free then look like races, and tearing a font map down looks like
// unlocking on the wrong thread. This file is linked wherever text is drawn, so the reports
// are suppressed here for every program. Glib serves nothing but pango in this program.
// The detector looks the hook up by name; no header of its own declares it.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
    return "race:FcValueSave\n"
           "race:libglib-2.0.so\n"
           "called_from_lib:libfontconfig.so\n"
           "mutex:libpangoft2-1.0.so\n";
}
#endif

namespace ui {

FontConfig::~FontConfig() {
    if (m_fontMap != nullptr) {
        g_object_unref(m_fontMap);
    }
    if (m_config != nullptr) {
        FcConfigDestroy(m_config);
    }
}

std::filesystem::path FontConfig::DefaultFile() {
    return std::filesystem::path(TESTSET_RESOURCE_DIR) / "fonts" / "fonts.conf";
}

void FontConfig::MakeCurrent() const {
    if (m_config != nullptr) {
        FcConfigSetCurrent(m_config);
    }
}

std::shared_ptr<FontConfig> FontConfig::System() {
    PangoFontMap* fontMap = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap), 96.0);
    return std::shared_ptr<FontConfig>(new FontConfig(nullptr, fontMap));
}

plat::Result<std::shared_ptr<FontConfig>> FontConfig::Load(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return plat::Error{error.value(), "fontconfig: no file " + file.string()};
    }
    FcConfig* config = FcConfigCreate();
    if (config == nullptr) {
        return plat::Error{0, "fontconfig: cannot create a configuration"};
    }
    const std::string name = file.string();
    if (FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(name.c_str()), FcTrue) !=
            FcTrue ||
        FcConfigBuildFonts(config) != FcTrue) {
        FcConfigDestroy(config);
        return plat::Error{0, "fontconfig: cannot load " + name};
    }
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
    if (fonts == nullptr || fonts->nfont == 0) {
        FcConfigDestroy(config);
        return plat::Error{0, "fontconfig: " + name + " names no usable font"};
    }
    PangoFontMap* fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (fontMap == nullptr || !PANGO_IS_FC_FONT_MAP(fontMap)) {
        if (fontMap != nullptr) {
            g_object_unref(fontMap);
        }
        FcConfigDestroy(config);
        return plat::Error{0, "pango: no fontconfig font map"};
    }
    // The font map takes its own reference on the configuration.
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), config);
    // Sizes are absolute pixels; the resolution only keeps points and pixels the same.
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap), 96.0);
    return std::shared_ptr<FontConfig>(new FontConfig(config, fontMap));
}

}  // namespace ui
