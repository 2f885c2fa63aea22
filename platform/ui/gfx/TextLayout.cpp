/*
 * Breaks a text into lines, shapes each one with pango and keeps the shaped layouts for measuring
 * and drawing. The constructor does all the breaking: it strips prefixes, splits at hard breaks,
 * wraps each paragraph if asked, and passes every resulting piece to AddLine. Extent and DrawLine
 * then only read the stored lines. The configuration's lock is taken before the first shaping and
 * released after the last layout is dropped.
 */
#include "platform/ui/gfx/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "platform/base/TextCodec.h"
#include "platform/ui/gfx/FontConfig.h"

namespace ui {

namespace {

bool IsBreak(wchar_t c) {
    return c == L'\r' || c == L'\n';
}

// Blanks that a soft line break leaves at the end of a line.
bool IsTrailingBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimTrailingBlanks(std::string_view line) {
    // U+3000 IDEOGRAPHIC SPACE, the blank of CJK texts.
    constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
    // The loop removes mixed runs of blanks; the ideographic space has to match with all three of
    // its bytes.
    for (;;) {
        if (!line.empty() && IsTrailingBlank(line.back())) {
            line.remove_suffix(1);
        } else if (line.ends_with(kIdeographicSpace)) {
            line.remove_suffix(kIdeographicSpace.size());
        } else {
            return line;
        }
    }
}

}  // namespace

std::wstring StripPrefixes(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&') {
            if (i + 1 == text.size()) {
                break;
            }
            // The character after an ampersand is copied without being tested, so "&&&x" becomes
            // "&x".
            ++i;
        }
        out.push_back(text[i]);
    }
    return out;
}

// The views point into `text`, which must outlive them. A break at the very end adds an empty last
// line: "a\r\n\nb\n" gives "a", "", "b" and "".
std::vector<std::wstring_view> SplitLines(std::wstring_view text) {
    std::vector<std::wstring_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsBreak(text[i])) {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

TextLayout::TextLayout(const Font& font, std::wstring_view text, TextFormat format, int wrapWidth)
    : m_font(font), m_lock(font.Config().Lock()) {
    std::wstring shown =
        Has(format, TextFormat::NoPrefix) ? std::wstring(text) : StripPrefixes(text);
    if (Has(format, TextFormat::SingleLine)) {
        // Breaks are removed, not replaced by blanks: "a\r\nb" is shown as "ab".
        std::erase_if(shown, IsBreak);
        AddLine(plat::EncodeUtf8(shown));
        return;
    }
    const bool wrap = Has(format, TextFormat::WordBreak);
    for (std::wstring_view paragraph : SplitLines(shown)) {
        const std::string utf8 = plat::EncodeUtf8(paragraph);
        // An empty paragraph still gets a line, so blank lines keep their height.
        if (!wrap || utf8.empty()) {
            AddLine(utf8);
            continue;
        }
        const Font::Breaks& breaks = m_font.Wrap(utf8, wrapWidth);
        // Each break is a byte offset and a byte length in the UTF-8 text, not a count of
        // characters.
        for (size_t i = 0; i < breaks.size(); ++i) {
            const std::string_view piece = std::string_view(utf8).substr(
                static_cast<size_t>(breaks[i].first), static_cast<size_t>(breaks[i].second));
            // Only pieces that end at a soft break lose their blanks; the last piece of a
            // paragraph keeps them and they count in its width.
            AddLine(i + 1 < breaks.size() ? TrimTrailingBlanks(piece) : piece);
        }
    }
}

// Each line owns one reference to its layout. This body runs before m_lock is destroyed, so the
// layouts are released while the lock is still held.
TextLayout::~TextLayout() {
    for (Line& line : m_lines) {
        g_object_unref(line.layout);
    }
}

void TextLayout::AddLine(std::string_view utf8) {
    const Font::ShapedLine shaped = m_font.Shape(utf8);
    m_lines.push_back({shaped.layout, shaped.width});
}

Size TextLayout::Extent() const {
    int width = 0;
    for (const Line& line : m_lines) {
        width = std::max(width, line.width);
    }
    return {width, LineCount() * LineHeight()};
}

void TextLayout::DrawLine(cairo_t* cr, int line, double x, double y) const {
    // Pango draws a layout line from its baseline, so the top of the cell is moved down by the
    // ascent.
    cairo_move_to(cr, x, y + m_font.Ascent());
    pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(m_lines[line].layout, 0));
    // Pango's fonts are only safe under the lock: the context must not keep one beyond it.
    cairo_set_font_face(cr, nullptr);
}

// The temporary layout takes the configuration's lock, and the mutex is not recursive: do not call
// this while the same thread holds it, for instance through a live TextLayout.
Size MeasureLine(const Font& font, std::wstring_view text) {
    TextLayout layout(font, text, TextFormat::SingleLine | TextFormat::NoPrefix, 0);
    return layout.Extent();
}

}  // namespace ui
