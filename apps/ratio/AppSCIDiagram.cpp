/*
 * Draws a winding symbol and, on the second side, a thick link shorting its terminals. The shared
 * winding diagram gets the link as a callback, which works only from the shape it is handed.
 */
#include "apps/ratio/AppSCIDiagram.h"

#include <array>
#include <vector>

#include "platform/ui/gfx/Dc.h"
#include "shell/graph/WindingDiagram.h"

namespace {

// The connection codes of a single coil between two terminals.
constexpr int kSingle = 6;
constexpr int kCtPt = 7;

void DrawShortCircuitLink(ui::Dc& dc, int w, const WindingSymbolShape& shape) {
    if (!shape.shown || w == 0) {
        return;
    }
    const int s = shape.size;
    const int h = shape.halfWidth;
    const int m = shape.lowerHeight;
    const bool singleCoil = shape.connection == kSingle || shape.connection == kCtPt;
    const auto at = [&shape](ui::Point p) {
        return ui::Point{shape.centre.x + p.x, shape.centre.y + p.y};
    };
    dc.SelectPen(ui::Pen{ui::kBlack, 1});
    dc.SelectBrush(ui::Brush{ui::kBlack});
    std::vector<ui::Point> loop;
    if (singleCoil) {
        loop = {{0, -s}, {20, -s}, {20, m}, {0, m}};
    } else {
        // With h = 30 and m = 40 the last four corners are (40, 23), (20, 57), (-20, 57) and (-40,
        // 23), as offsets from the centre.
        loop = {{-20, -s},        {20, -s},         {h + 10, m - 17},
                {h - 10, m + 17}, {10 - h, m + 17}, {-h - 10, m - 17}};
    }
    // The dots come before the 5-wide pen is selected, which would thicken their outlines.
    for (const ui::Point& p : loop) {
        const ui::Point c = at(p);
        dc.Ellipse({c.x - 2, c.y - 2, c.x + 3, c.y + 3});
    }
    dc.SelectPen(ui::Pen{ui::kBlack, 5});
    const auto line = [&](ui::Point from, ui::Point to) {
        const std::array<ui::Point, 2> points{at(from), at(to)};
        dc.Polyline(points);
    };
    if (singleCoil) {
        // Four points give three segments; the side from (0, m) back to (0, -s) stays open.
        for (size_t i = 0; i + 1 < loop.size(); ++i) {
            line(loop[i], loop[i + 1]);
        }
        return;
    }
    // L0-L1, L2-L1, L2-L3, L4-L3, L4-L5, L0-L5: a closed loop past the three terminals.
    for (size_t i = 0; i < loop.size(); ++i) {
        line(loop[i], loop[(i + 1) % loop.size()]);
    }
}

}  // namespace

void DrawWindingDiagramSCI(ui::Dc& dc, int w, std::span<const ui::Colorref, 3> colour) {
    DrawWindingDiagramTR(dc, w, colour, WindingTable::Impedance, &DrawShortCircuitLink);
}
