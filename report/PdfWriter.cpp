#include "report/PdfWriter.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <variant>
#include <vector>

#include "platform/base/Format.h"
#include "platform/pdf/PdfDocument.h"
#include "report/PdfStyle.h"
#include "report/PlotPainter.h"

namespace report {

namespace {

enum class Paint { No, Yes };
enum class Row { Heading, Body };

constexpr double kCellPadX = 4;
constexpr double kCellPadY = 2.2;
constexpr double kMarkRadius = 2.3;
constexpr double kMarkSpace = 2 * kMarkRadius + 3;
constexpr double kBlockGap = 10;
constexpr double kHeadingRuleGap = 2.5;

struct ParagraphLook {
    const pdf::Font& font;
    pdf::Colour colour;
    double before = 0;
    double after = 0;
    // A heading: ruled off below and kept on the page of what follows it.
    bool heading = false;
};

ParagraphLook LookOf(TextStyle textStyle) {
    switch (textStyle) {
        case TextStyle::Title:
            return {style::kTitle, style::kInk, 0, 8, false};
        case TextStyle::Heading:
            return {style::kHeading, style::kInk, 14, 6, true};
        case TextStyle::Subheading:
            return {style::kSubheading, style::kInk, 8, 3.5, false};
        case TextStyle::Body:
            return {style::kBody, style::kInk, 0, 4, false};
        case TextStyle::Note:
            return {style::kNote, style::kQuiet, 0, 4, false};
    }
    return {style::kBody, style::kInk, 0, 4, false};
}

bool KeptWithNext(TextStyle textStyle) {
    return textStyle != TextStyle::Body && textStyle != TextStyle::Note;
}

const pdf::Font& CellFont(const Cell& cell) {
    return cell.verdict == Verdict::None ? style::kCell : style::kCellBold;
}

pdf::Colour CellColour(const Cell& cell) {
    return cell.verdict == Verdict::Fail ? style::kFail : style::kInk;
}

std::optional<pdf::Colour> MarkColour(Verdict verdict) {
    switch (verdict) {
        case Verdict::None:
            return std::nullopt;
        case Verdict::Pass:
            return style::kPass;
        case Verdict::Fail:
            return style::kFail;
        case Verdict::NotAssessed:
            return style::kNotAssessed;
    }
    return std::nullopt;
}

double MarkSpace(const Cell& cell) {
    return cell.verdict == Verdict::None ? 0 : kMarkSpace;
}

pdf::Align AlignOf(const Table& table, size_t column) {
    if (column >= table.align.size()) {
        return pdf::Align::Left;
    }
    switch (table.align[column]) {
        case Align::Left:
            return pdf::Align::Left;
        case Align::Right:
            return pdf::Align::Right;
        case Align::Centre:
            return pdf::Align::Centre;
    }
    return pdf::Align::Left;
}

// The columns of a table across the page and the heights of its rows. A column is as wide as
// its widest text; when they all do not fit, each keeps its longest word and the rest of the
// width goes to the columns in proportion to what they lack, their texts wrapping.
class TablePlan {
public:
    TablePlan(pdf::PdfDocument& document, const Table& table) : m_table(table) {
        size_t count = table.columns.size();
        for (const auto& row : table.rows) {
            count = std::max(count, row.size());
        }
        m_headings.resize(count);
        for (size_t c = 0; c < table.columns.size(); ++c) {
            m_headings[c].text = table.columns[c];
        }
        std::vector<double> natural(count, 0);
        ForEachCell([&](size_t c, const Cell& cell, const pdf::Font& font) {
            natural[c] = std::max(natural[c], document.Measure(font, cell.text).width +
                                                  MarkSpace(cell) + 2 * kCellPadX);
        });
        m_widths = natural;
        const double total = std::accumulate(natural.begin(), natural.end(), 0.0);
        if (total > style::kWidth) {
            std::vector<double> least(count, 0);
            ForEachCell([&](size_t c, const Cell& cell, const pdf::Font& font) {
                least[c] = std::max(least[c], LongestWord(document, font, cell.text) +
                                                  MarkSpace(cell) + 2 * kCellPadX);
            });
            const double leastTotal = std::accumulate(least.begin(), least.end(), 0.0);
            if (leastTotal >= style::kWidth) {
                for (size_t c = 0; c < count; ++c) {
                    m_widths[c] = least[c] * style::kWidth / leastTotal;
                }
            } else {
                ShareSpareWidth(natural, least, style::kWidth - leastTotal);
            }
        }
        m_headingHeight = RowHeight(document, m_headings, Row::Heading);
        for (const auto& row : table.rows) {
            m_rowHeights.push_back(RowHeight(document, row, Row::Body));
        }
    }

    [[nodiscard]] const Table& Source() const { return m_table; }
    [[nodiscard]] size_t Columns() const { return m_widths.size(); }
    [[nodiscard]] double Width(size_t column) const { return m_widths[column]; }
    [[nodiscard]] double TotalWidth() const {
        return std::accumulate(m_widths.begin(), m_widths.end(), 0.0);
    }
    [[nodiscard]] const std::vector<Cell>& Headings() const { return m_headings; }
    [[nodiscard]] double HeadingHeight() const { return m_headingHeight; }
    [[nodiscard]] double RowHeight(size_t row) const { return m_rowHeights[row]; }
    // What must fit on a page for the table to begin there.
    [[nodiscard]] double FirstHeight() const {
        return m_headingHeight + (m_rowHeights.empty() ? 0 : m_rowHeights.front());
    }

private:
    template <class Visit>
    void ForEachCell(Visit visit) const {
        for (size_t c = 0; c < m_headings.size(); ++c) {
            visit(c, m_headings[c], style::kCellBold);
        }
        for (const auto& row : m_table.rows) {
            for (size_t c = 0; c < row.size(); ++c) {
                visit(c, row[c], CellFont(row[c]));
            }
        }
    }

    // The width beyond the columns' least goes first to the columns that lack the least for their
    // widest text, each up to an equal share of what is left: short texts stay on one line and
    // the long ones wrap, instead of every column wrapping a little.
    void ShareSpareWidth(const std::vector<double>& natural, const std::vector<double>& least,
                         double spare) {
        std::vector<size_t> order(natural.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return natural[a] - least[a] < natural[b] - least[b];
        });
        for (size_t i = 0; i < order.size(); ++i) {
            const size_t c = order[i];
            const double given =
                std::min(natural[c] - least[c], spare / static_cast<double>(order.size() - i));
            m_widths[c] = least[c] + given;
            spare -= given;
        }
    }

    static double LongestWord(pdf::PdfDocument& document, const pdf::Font& font,
                              const std::wstring& text) {
        double longest = 0;
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = std::min(text.find(L' ', start), text.size());
            if (end > start) {
                longest = std::max(longest,
                                   document.Measure(font, text.substr(start, end - start)).width);
            }
            start = end + 1;
        }
        return longest;
    }

    double RowHeight(pdf::PdfDocument& document, const std::vector<Cell>& row, Row kind) const {
        // An empty row is as high as a line of text.
        double height = document.Measure(style::kCell, L"0").height;
        for (size_t c = 0; c < row.size(); ++c) {
            const pdf::Font& font = kind == Row::Heading ? style::kCellBold : CellFont(row[c]);
            const double inner = m_widths[c] - 2 * kCellPadX - MarkSpace(row[c]);
            height = std::max(
                height, document.Measure(font, row[c].text, inner, AlignOf(m_table, c)).height);
        }
        return height + 2 * kCellPadY;
    }

    const Table& m_table;
    std::vector<Cell> m_headings;
    std::vector<double> m_widths;
    double m_headingHeight = 0;
    std::vector<double> m_rowHeights;
};

// The plan of each table of a document, by the index of its block. A plan measures every cell
// of its table, and the heading before the table and both passes over the document need it, so
// each is made once: a full test's report has some ten thousand cells.
using TablePlans = std::vector<std::optional<TablePlan>>;

TablePlans PlanTables(pdf::PdfDocument& document, const Document& source) {
    TablePlans plans(source.blocks.size());
    for (size_t i = 0; i < source.blocks.size(); ++i) {
        if (const auto* table = std::get_if<Table>(&source.blocks[i])) {
            plans[i].emplace(document, *table);
        }
    }
    return plans;
}

// One pass over the document, page by page. The first pass only counts the pages; the second
// paints them, with the count in every footer. Both break the pages alike, as every measure
// comes from the same document.
class PageRun {
public:
    PageRun(pdf::PdfDocument& document, const Document& source, const TablePlans& plans,
            Paint paint, int pageCount)
        : m_document(document),
          m_source(source),
          m_plans(plans),
          m_paint(paint),
          m_pageCount(pageCount) {}

    // Gives the number of pages.
    int Run() {
        const auto& blocks = m_source.blocks;
        for (size_t i = 0; i < blocks.size(); ++i) {
            std::visit([&](const auto& block) { Place(block, i); }, blocks[i]);
        }
        PaintFooter();
        return m_page;
    }

private:
    [[nodiscard]] bool Fits(double height) const { return m_y + height <= style::kBottom; }

    // A new page when `height` does not fit on what is left of this one, unless this one is
    // still empty: a block taller than a page starts at its top and runs past its foot.
    void MakeRoom(double height) {
        if (m_used && !Fits(height)) {
            NewPage();
        }
    }

    void NewPage() {
        PaintFooter();
        if (m_paint == Paint::Yes) {
            m_document.NextPage();
        }
        ++m_page;
        m_y = style::kTop;
        m_used = false;
    }

    void PaintFooter() {
        if (m_paint == Paint::No) {
            return;
        }
        const double third = style::kWidth * 0.32;
        const double top = style::kFooterTop;
        m_document.Line({style::kLeft, top - 4}, {style::kLeft + style::kWidth, top - 4},
                        {0.4, style::kRule});
        m_document.Text(style::kFooter, style::kQuiet, m_source.footerLeft, {style::kLeft, top},
                        third, pdf::Align::Left);
        m_document.Text(style::kFooter, style::kQuiet, m_source.footerCentre,
                        {style::kLeft + third, top}, style::kWidth - 2 * third, pdf::Align::Centre);
        m_document.Text(style::kFooter, style::kQuiet,
                        plat::Sprintf(m_source.pageText, m_page, m_pageCount),
                        {style::kLeft + style::kWidth - third, top}, third, pdf::Align::Right);
    }

    // What of the block `index` must stand on the page of a heading before it: the heading
    // that follows a heading brings what follows it too.
    double FirstHeight(size_t index) {
        if (index >= m_source.blocks.size()) {
            return 0;
        }
        const Block& block = m_source.blocks[index];
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            const ParagraphLook look = LookOf(paragraph->style);
            return m_document.Measure(look.font, L"0").height + Keep(paragraph->style, index + 1);
        }
        if (std::holds_alternative<Table>(block)) {
            return m_plans[index]->FirstHeight();
        }
        if (const auto* plot = std::get_if<Plot>(&block)) {
            return PlotPainter(m_document, *plot).Height();
        }
        return 0;
    }

    // The room a paragraph of that style needs below its last line for the block `next`.
    double Keep(TextStyle textStyle, size_t next) {
        if (!KeptWithNext(textStyle)) {
            return 0;
        }
        const ParagraphLook look = LookOf(textStyle);
        return (look.heading ? kHeadingRuleGap + 1 : 0) + look.after + FirstHeight(next);
    }

    void Place(const Paragraph& paragraph, size_t index) {
        const ParagraphLook look = LookOf(paragraph.style);
        const std::vector<std::wstring> lines =
            m_document.WrapLines(look.font, paragraph.text, style::kWidth);
        const double keep = Keep(paragraph.style, index + 1);
        for (size_t i = 0; i < lines.size(); ++i) {
            const double height = m_document.Measure(look.font, lines[i]).height;
            const double before = i == 0 && m_used ? look.before : 0;
            const double last = i + 1 == lines.size() ? keep : 0;
            MakeRoom(before + height + last);
            m_y += m_used ? before : 0;
            if (m_paint == Paint::Yes) {
                m_document.Text(look.font, look.colour, lines[i], {style::kLeft, m_y});
            }
            m_y += height;
            m_used = true;
        }
        if (look.heading) {
            m_y += kHeadingRuleGap;
            if (m_paint == Paint::Yes) {
                m_document.Line({style::kLeft, m_y}, {style::kLeft + style::kWidth, m_y},
                                {0.6, style::kRule});
            }
            m_y += 1;
        }
        m_y += look.after;
    }

    void Place(const Table& table, size_t index) {
        const TablePlan& plan = *m_plans[index];
        if (plan.Columns() == 0) {
            return;
        }
        MakeRoom(plan.FirstHeight());
        PaintHeadingRow(plan);
        for (size_t r = 0; r < table.rows.size(); ++r) {
            if (!Fits(plan.RowHeight(r))) {
                PaintTableFoot(plan);
                NewPage();
                PaintHeadingRow(plan);
            }
            if (m_paint == Paint::Yes) {
                if (r % 2 == 1) {
                    m_document.FillRect({style::kLeft, m_y}, plan.TotalWidth(), plan.RowHeight(r),
                                        style::kStripe);
                }
                PaintRow(plan, table.rows[r], Row::Body);
            }
            m_y += plan.RowHeight(r);
        }
        PaintTableFoot(plan);
        m_y += kBlockGap;
    }

    void PaintHeadingRow(const TablePlan& plan) {
        if (m_paint == Paint::Yes) {
            const double right = style::kLeft + plan.TotalWidth();
            const double foot = m_y + plan.HeadingHeight();
            m_document.FillRect({style::kLeft, m_y}, plan.TotalWidth(), plan.HeadingHeight(),
                                style::kHeadingFill);
            m_document.Line({style::kLeft, m_y}, {right, m_y}, {0.8, style::kRule});
            m_document.Line({style::kLeft, foot}, {right, foot}, {0.5, style::kRule});
            PaintRow(plan, plan.Headings(), Row::Heading);
        }
        m_y += plan.HeadingHeight();
        m_used = true;
    }

    void PaintTableFoot(const TablePlan& plan) {
        if (m_paint == Paint::Yes) {
            m_document.Line({style::kLeft, m_y}, {style::kLeft + plan.TotalWidth(), m_y},
                            {0.8, style::kRule});
        }
    }

    void PaintRow(const TablePlan& plan, const std::vector<Cell>& row, Row kind) {
        double x = style::kLeft;
        for (size_t c = 0; c < row.size(); ++c) {
            PaintCell(row[c], kind == Row::Heading ? style::kCellBold : CellFont(row[c]),
                      AlignOf(plan.Source(), c), x, plan.Width(c));
            x += plan.Width(c);
        }
    }

    void PaintCell(const Cell& cell, const pdf::Font& font, pdf::Align align, double x,
                   double width) {
        double left = x + kCellPadX;
        double inner = width - 2 * kCellPadX;
        const double top = m_y + kCellPadY;
        if (const std::optional<pdf::Colour> mark = MarkColour(cell.verdict)) {
            const double lineHeight = m_document.Measure(font, L"0").height;
            m_document.FillCircle({left + kMarkRadius, top + lineHeight / 2}, kMarkRadius, *mark);
            left += kMarkSpace;
            inner -= kMarkSpace;
        }
        m_document.Text(font, CellColour(cell), cell.text, {left, top}, inner, align);
    }

    void Place(const Plot& plot, size_t) {
        PlotPainter painter(m_document, plot);
        MakeRoom(painter.Height());
        if (m_paint == Paint::Yes) {
            painter.Draw(m_y);
        }
        m_y += painter.Height() + kBlockGap;
        m_used = true;
    }

    void Place(const PageBreak&, size_t) {
        if (m_used) {
            NewPage();
        }
    }

    pdf::PdfDocument& m_document;
    const Document& m_source;
    const TablePlans& m_plans;
    const Paint m_paint;
    const int m_pageCount;
    int m_page = 1;
    double m_y = style::kTop;
    // Something stands on this page already.
    bool m_used = false;
};

}  // namespace

plat::Status WritePdf(const Document& document, const std::string& hostPath) {
    auto created = pdf::PdfDocument::Create(hostPath);
    if (!created) {
        return created.error();
    }
    pdf::PdfDocument& pdf = *created.value();
    pdf.SetTitle(document.title);
    const TablePlans plans = PlanTables(pdf, document);
    const int pages = PageRun(pdf, document, plans, Paint::No, 0).Run();
    PageRun(pdf, document, plans, Paint::Yes, pages).Run();
    return pdf.Finish();
}

}  // namespace report
