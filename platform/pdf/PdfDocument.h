#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/base/Result.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace ui {
class FontConfig;
}

namespace pdf {

// A4 portrait in points (1/72 inch), the unit of every length here.
inline constexpr double kA4Width = 595.276;
inline constexpr double kA4Height = 841.890;

enum class Weight { Regular, Bold };

// A face of the program's own font configuration, the one the screen draws with: DejaVu Sans
// unless another of its families is named.
struct Font {
    double size = 10;
    Weight weight = Weight::Regular;
    std::wstring family = L"DejaVu Sans";
    friend auto operator<=>(const Font&, const Font&) = default;
};

struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
    static constexpr Colour Grey(double level) { return {level, level, level}; }
};

enum class Dash { Solid, Dashed };

struct Pen {
    double width = 0.5;
    Colour colour;
    Dash dash = Dash::Solid;
};

struct Point {
    double x = 0;
    double y = 0;
};

enum class Align { Left, Centre, Right };

// The measure of a text as laid out: the width of its widest line, the height and the number of
// its lines.
struct TextExtent {
    double width = 0;
    double height = 0;
    int lines = 0;
};

// A PDF document of vector pages: text shaped by pango in the program's fonts, embedded as
// subsets so that the text can be searched and copied, lines, rectangles and polylines. The
// origin is the top left corner of the page, y runs down.
//
// A text is laid out in a box of `width` points, wrapped at words to that width and aligned in
// it; a width of 0 leaves each of its lines whole, starting at the left edge.
//
// The file is written through a temporary file beside the target, which Finish renames over it
// once the document is whole; a document destroyed unfinished, or a failed Finish, leaves no file
// and an older file as it was. One thread at a time uses a document.
class PdfDocument {
public:
    // A document of A4 portrait pages.
    [[nodiscard]] static plat::Result<std::unique_ptr<PdfDocument>> Create(
        const std::string& hostPath);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // The title in the document's information, which viewers show as the window's title.
    void SetTitle(std::wstring_view title);

    [[nodiscard]] TextExtent Measure(const Font& font, std::wstring_view text, double width = 0,
                                     Align align = Align::Left);
    // The lines the text breaks into at `width`, blanks at the breaks left out, so that a
    // caller can place them one by one (on more than one page).
    [[nodiscard]] std::vector<std::wstring> WrapLines(const Font& font, std::wstring_view text,
                                                      double width);
    void Text(const Font& font, const Colour& colour, std::wstring_view text, Point topLeft,
              double width = 0, Align align = Align::Left);

    void Line(Point from, Point to, const Pen& pen);
    void Polyline(const std::vector<Point>& points, const Pen& pen);
    void FillRect(Point topLeft, double width, double height, const Colour& colour);
    void StrokeRect(Point topLeft, double width, double height, const Pen& pen);
    void FillCircle(Point centre, double radius, const Colour& colour);

    // Ends the page drawn so far; what follows goes on a new one.
    void NextPage();

    // Ends the last page and writes the file. The document takes no more drawing afterwards.
    [[nodiscard]] plat::Status Finish();

private:
    // The temporary file that cairo writes the document into.
    struct Sink;

    explicit PdfDocument(std::unique_ptr<Sink> sink);
    // A text laid out in its box, and its measure.
    struct Laid {
        PangoLayout* layout = nullptr;
        TextExtent extent;
    };

    // The layout of the text in that box, made and measured once and kept for measuring and
    // drawing. Under the font configuration's lock.
    const Laid& LayoutOf(const Font& font, std::wstring_view text, double width, Align align);
    // The layout of a text in a box `width` wide, and how far right of the box's left edge it
    // goes: a text of one line that fits is laid out once, unwrapped, and moved to its
    // alignment, so that measuring a table's cells and painting them shape each text once.
    const Laid& BoxLayoutOf(const Font& font, std::wstring_view text, double width, Align align,
                            double& offset);
    void Stroke(const Pen& pen);

    using LayoutKey = std::tuple<Font, double, Align, std::wstring>;

    std::unique_ptr<Sink> m_sink;
    std::shared_ptr<ui::FontConfig> m_fonts;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    PangoContext* m_context = nullptr;
    std::map<LayoutKey, Laid> m_layouts;
};

}  // namespace pdf
