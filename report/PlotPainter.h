#pragma once

#include <vector>

#include "platform/pdf/PdfDocument.h"
#include "report/AxisScale.h"
#include "report/ReportDocument.h"

namespace report {

// Draws a plot across the text width of a page: its title, the frame with round ticks and their
// values, the axes' labels, the series and a legend of those that have a name. A point that is
// not a finite number is a gap in its series; the axes span the points that are.
class PlotPainter {
public:
    PlotPainter(pdf::PdfDocument& document, const Plot& plot);

    // From the top of the title to the foot of the legend: a plot is never split over pages.
    [[nodiscard]] double Height() const { return m_height; }
    void Draw(double top);

private:
    struct LegendItem {
        const Series* series = nullptr;
        size_t index = 0;
        double x = 0;
        int row = 0;
    };

    [[nodiscard]] double YLabelSpace() const;
    [[nodiscard]] pdf::Point Place(double x, double y) const;
    void DrawSeries(const Series& series, size_t index);
    void DrawSample(const Series& series, size_t index, double x, double y);

    pdf::PdfDocument& m_document;
    const Plot& m_plot;
    AxisScale m_xScale;
    AxisScale m_yScale;
    double m_titleHeight = 0;
    double m_labelHeight = 0;
    double m_yTicksWidth = 0;
    std::vector<LegendItem> m_legend;
    int m_legendRows = 0;
    double m_height = 0;
    // The frame of the area the series are drawn in, on the page, once Draw knows the top.
    double m_areaLeft = 0;
    double m_areaTop = 0;
    double m_areaRight = 0;
    double m_areaBottom = 0;
};

}  // namespace report
