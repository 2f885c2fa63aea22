#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <cairo.h>

#include "platform/ui/base/Geometry.h"
#include "platform/ui/gfx/Font.h"

typedef struct _PangoLayout PangoLayout;

namespace ui {

// DrawText's format flags, with the original's values so that quoted flag words carry over.
// Left and Top are the zero defaults.
enum class TextFormat : uint32_t {
    Left = 0x0,
    Top = 0x0,
    Center = 0x1,
    Right = 0x2,
    VCenter = 0x4,  // single line only
    Bottom = 0x8,   // single line only
    WordBreak = 0x10,
    SingleLine = 0x20,
    NoClip = 0x100,
    CalcRect = 0x400,
    NoPrefix = 0x800,
};

constexpr TextFormat operator|(TextFormat a, TextFormat b) {
    return static_cast<TextFormat>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool Has(TextFormat format, TextFormat flag) {
    return (static_cast<uint32_t>(format) & static_cast<uint32_t>(flag)) != 0;
}

// The mnemonic rule of button and label texts: "&&" shows one "&", "&x" shows "x" (no
// underline is drawn on this screen) and a lone "&" at the end shows nothing.
[[nodiscard]] std::wstring StripPrefixes(std::wstring_view text);

// Hard line breaks: CR LF, CR and LF each end a line. "" is one empty line.
[[nodiscard]] std::vector<std::wstring_view> SplitLines(std::wstring_view text);

// A text broken into lines by the DrawText rules and measured in one font. It holds the font
// configuration's lock for its whole life, so make it, measure, draw and drop it in one go.
class TextLayout {
public:
    // `wrapWidth` counts only with WordBreak (and without SingleLine): lines break at pango's
    // line-break opportunities (blanks, between CJK characters) to fit it; a run wider than it
    // stays whole. Blanks at a soft break do not count toward the line's width.
    TextLayout(const Font& font, std::wstring_view text, TextFormat format, int wrapWidth);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    int LineCount() const { return static_cast<int>(m_lines.size()); }
    int LineWidth(int line) const { return m_lines[line].width; }
    int LineHeight() const { return m_font.LineHeight(); }
    // Widest line by line count x line height.
    Size Extent() const;

    // Draws a line with the top-left of its cell at (x, y) in the user space of `cr`, in the
    // source colour of `cr`.
    void DrawLine(cairo_t* cr, int line, double x, double y) const;

private:
    struct Line {
        PangoLayout* layout = nullptr;
        int width = 0;
    };
    void AddLine(std::string_view utf8);

    const Font& m_font;
    std::unique_lock<std::mutex> m_lock;
    std::vector<Line> m_lines;
};

// One line as TextOut draws it (no prefixes, no breaks): its width and the line height.
[[nodiscard]] Size MeasureLine(const Font& font, std::wstring_view text);

}  // namespace ui
