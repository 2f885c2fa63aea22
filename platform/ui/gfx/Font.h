#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Result.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;

namespace ui {

class FontConfig;

// The character set value of GB2312 texts (the SimSun fonts of a Chinese user language).
constexpr int kCharsetGb2312 = 134;
// The quality value that asks for glyphs without antialiasing; every other value gives grey
// antialiasing.
constexpr int kQualityNonAntialiased = 3;

// How the program asks for a font, with the original's fields and meanings:
// - height < 0: character height in pixels (the pango absolute size |height|); height > 0: cell
//   height, ascent + descent; 0: the default of 16 pixels;
// - weight 100..1000, 400 regular, 700 bold (0 means regular);
// - escapement in tenths of a degree counter-clockwise: 900 runs the text upward;
// - charset picks the language the shaping and the fallback order follow (134: Chinese);
// - quality 3 turns glyph antialiasing off.
struct FontParams {
    std::wstring face = L"Tahoma";
    int height = 0;
    int weight = 400;
    int escapement = 0;
    int charset = 0;
    int quality = 0;
    friend bool operator==(const FontParams&, const FontParams&) = default;
    friend auto operator<=>(const FontParams&, const FontParams&) = default;
};

// A resolved font: immutable, shared by every window and Dc that selects it. Metrics are whole
// pixels: the cairo font options hint metrics, so advances and the line height are the same on
// every machine.
class Font {
public:
    [[nodiscard]] static plat::Result<std::shared_ptr<const Font>> Create(
        std::shared_ptr<FontConfig> config, const FontParams& params);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontParams& Params() const { return m_params; }
    int Ascent() const { return m_ascent; }
    int Descent() const { return m_descent; }
    // The distance between the lines of a text.
    int LineHeight() const { return m_ascent + m_descent; }
    int Escapement() const { return m_params.escapement; }
    // The family fontconfig chose for the face, e.g. "DejaVu Sans" for "Tahoma".
    const std::wstring& Family() const { return m_family; }

    const FontConfig& Config() const { return *m_config; }
    // Only under Config().Lock().
    PangoContext* Context() const { return m_context; }
    const PangoFontDescription* Description() const { return m_description; }

    // One line of text shaped in this font, with its logical width in pixels.
    struct ShapedLine {
        PangoLayout* layout = nullptr;
        int width = 0;
    };
    // Where word wrapping at a width breaks a paragraph: byte offset and length of each line.
    using Breaks = std::vector<std::pair<int, int>>;
    // Shaping is the dear part of drawing a text, and the screen repaints the same labels over
    // and over (a warning kept on top repaints itself every few ticks), so both are made once
    // per text and kept. Only under Config().Lock(); the layout comes with a reference of the
    // caller's own, which it drops with g_object_unref.
    [[nodiscard]] ShapedLine Shape(std::string_view utf8) const;
    [[nodiscard]] const Breaks& Wrap(std::string_view utf8, int wrapWidth) const;

private:
    Font(std::shared_ptr<FontConfig> config, const FontParams& params)
        : m_config(std::move(config)), m_params(params) {}

    std::shared_ptr<FontConfig> m_config;
    FontParams m_params;
    PangoContext* m_context = nullptr;
    PangoFontDescription* m_description = nullptr;
    int m_ascent = 0;
    int m_descent = 0;
    std::wstring m_family;
    // Under Config().Lock(). Emptied once they grow past a bound, so that ever-changing texts
    // (a clock, a reading) cannot pile up.
    mutable std::map<std::string, ShapedLine, std::less<>> m_shaped;
    mutable std::map<std::pair<std::string, int>, Breaks> m_breaks;
    void ForgetShapes() const;
};

}  // namespace ui
