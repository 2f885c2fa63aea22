/*
 * Draws the connection symbol of one winding: coils coloured by phase, grey leads and dots, and,
 * for a winding that is shown, its name and terminal labels. Both public functions go through
 * DrawSymbol, which picks the look for the table, builds a Symbol around (0, 0), takes the coil
 * segments for the connection code from it and lets Painter shift them to the winding's centre.
 * Later strokes cover earlier ones, so the order counts: dots, leads, coils, stripes, the caller's
 * mark, then text. The geometry uses the connection in theSetupData and the labels the one in
 * theDutData, so the two codes can differ within one picture.
 */
#include "shell/graph/WindingDiagram.h"

#include <array>
#include <string>
#include <vector>

#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/graph/WindingLayout.h"
#include "testrecord/DataGlobals.h"

namespace {

struct VariantLook {
    WindingTable table;
    int shownSize;
    int shownWidth;
    int nameTop;  // the winding-name box runs from cx - 65 to cx - 15, 30 pixels high
};

// nameTop belongs to the centre y of the same table (84 with 220, 46 with 150), so moving a centre
// in the layout tables leaves the name behind unless it changes too. The 100 and 13 are repeated
// in GetWindingSymbolRect and must stay equal to it.
constexpr VariantLook LookOf(WindingTable table) {
    if (table == WindingTable::Resistance) {
        return {table, 100, 13, 84};
    }
    return {table, 70, 9, 46};
}

// Used for a winding that is not shown, whatever the table. GetWindingSymbolRect repeats this 25
// and 5.
constexpr int kSmallSize = 25;
constexpr int kSmallWidth = 5;
constexpr ui::Colorref kGrey = 0xA59C94;
constexpr unsigned kTextArbitraryPhase = 3251;

// The numeric order matters: DrawSymbol tests kY to kZn as one range to decide on the centre dot.
enum Code { kNone = 0, kD = 1, kY = 2, kYn = 3, kZ = 4, kZn = 5, kSingle = 6, kCtPt = 7 };

// A straight piece carrying one coil. The phase indexes the caller's three colours; a zigzag phase
// consists of two pieces.
struct Segment {
    ui::Point start;
    ui::Point end;
    int phase;
    ui::Point stripeOffset;  // where a stripe across this coil sits (Y and Z)
};

// The geometry of one symbol, relative to its centre, in whole pixels.
struct Symbol {
    // Members are initialised in declaration order, so h and m must stay ahead of the points built
    // from them. Size 100 and width 13 give r 6, q 3, a 1, b 2, h 86, m 50, hence T1 (86, 50), K0
    // (28, -50) and K2 (-57, 0).
    int s, d, r, q, a, b, h, m;
    ui::Point T0, T1, T2, T3, K0, K1, K2;

    explicit Symbol(int size, int width)
        : s(size),
          d(width),
          r(width / 2),
          q(width / 4),
          a(static_cast<int>(width * 0.125)),
          b(static_cast<int>(width * 0.21650635)),
          h(static_cast<int>(size * 0.8660254)),
          m(static_cast<int>(size * 0.5)),
          T0{0, -size},
          T1{h, m},
          T2{-h, m},
          T3{0, m},
          K0{static_cast<int>(0.57735 * size * 0.5), -m},
          K1{static_cast<int>(0.57735 * size * 0.5), m},
          K2{-static_cast<int>(0.57735 * size), 0} {}

    // Star and zigzag pieces run outward from the centre, delta pieces from terminal to terminal.
    // An unknown code yields an empty list, so no coil is drawn for it.
    std::vector<Segment> Segments(int code) const {
        const ui::Point O{0, 0};
        switch (code) {
            case kD:
                return {{T0, T1, 0, {}}, {T1, T2, 1, {}}, {T2, T0, 2, {}}};
            case kY:
            case kYn:
                // Each offset is about a quarter of the stroke width at right angles to its arm: a
                // and b are the width times cos 60° / 4 and sin 60° / 4, with 1 added after
                // truncation. At width 13 the arm to T1 gets (2, -3).
                return {
                    {O, T0, 0, {-q, 0}}, {O, T1, 1, {a + 1, -(b + 1)}}, {O, T2, 2, {a + 1, b + 1}}};
            case kZ:
            case kZn:
                return {{O, K0, 0, {-(b + 1), -(a + 1)}},
                        {K0, T0, 0, {-(b + 1), a + 1}},
                        {O, K1, 1, {b + 1, -(a + 1)}},
                        {K1, T1, 1, {0, -q}},
                        {O, K2, 2, {0, q}},
                        {K2, T2, 2, {b + 1, a + 1}}};
            case kSingle:
            case kCtPt:
                return {{T0, T3, 0, {}}};
            default:
                return {};
        }
    }
};

// A point `fraction` of the way along a segment, truncated toward the centre's grid.
ui::Point Along(const Segment& seg, double fraction) {
    return {seg.start.x + static_cast<int>((seg.end.x - seg.start.x) * fraction),
            seg.start.y + static_cast<int>((seg.end.y - seg.start.y) * fraction)};
}
// The coil takes the middle 60 % of a segment and leaves a fifth at each end for the grey lead. On
// the delta side T0 to T1 at size 100 it runs from (17, -70) to (68, 20).
ui::Point CoilStart(const Segment& seg) {
    return Along(seg, 0.2);
}
ui::Point CoilEnd(const Segment& seg) {
    return Along(seg, 0.8);
}

class Painter {
public:
    Painter(ui::Dc& dc, ui::Point centre) : m_dc(dc), m_c(centre) {}

    ui::Point Abs(ui::Point p) const { return {m_c.x + p.x, m_c.y + p.y}; }

    // A filled circle of radius `radius` centred on pixel p, with the selected pen and brush.
    void Dot(ui::Point p, int radius) {
        const ui::Point at = Abs(p);
        // The extra 1 makes the box 2 * radius + 1 wide, which puts p in its middle. With radius r
        // the dot is then as wide as an odd stroke: width 13 has r 6 and a dot of 13.
        m_dc.Ellipse({at.x - radius, at.y - radius, at.x + radius + 1, at.y + radius + 1});
    }
    void Line(ui::Point from, ui::Point to) {
        const std::array<ui::Point, 2> points{Abs(from), Abs(to)};
        m_dc.Polyline(points);
    }

private:
    ui::Dc& m_dc;
    ui::Point m_c;
};

ui::Point Shift(ui::Point p, ui::Point by) {
    return {p.x + by.x, p.y + by.y};
}

// Changes font, text colour and background mode without restoring them; it relies on the DcState
// held by DrawSymbol.
void DrawTexts(ui::Dc& dc, int w, ui::Point c, const Symbol& sy, const VariantLook& look) {
    dc.SetTextColor(ui::kBlack);
    dc.SetBkMode(ui::BkMode::Transparent);
    const auto text = [&](const std::wstring& t, const ui::Rect& rect, ui::TextFormat align) {
        dc.DrawText(t, rect,
                    align | ui::TextFormat::VCenter | ui::TextFormat::SingleLine |
                        ui::TextFormat::NoPrefix);
    };
    using ui::TextFormat;
    dc.SelectFont(g_aFont20[1]);
    text(theDutData->GetWindingName(w), {c.x - 65, look.nameTop, c.x - 15, look.nameTop + 30},
         TextFormat::Center);
    dc.SelectFont(g_aFont16[1]);
    const int s = sy.s, r = sy.r, h = sy.h, m = sy.m;
    const int code = theDutData->GetConnection(w);
    // The box ends where the top terminal's dot begins: for size 100 and a centre y of 220 it
    // spans 88 to 114.
    text(theDutData->GetTerminalLabel(w, 0), {c.x - 20, c.y - s - r - 26, c.x + 20, c.y - s - r},
         TextFormat::Center);
    // A single coil has only the ends 0 and 3, so labels 1 and 2 are skipped.
    if (code == kSingle || code == kCtPt) {
        text(theDutData->GetTerminalLabel(w, 3),
             {c.x - 20, c.y + m + r, c.x + 20, c.y + m + r + 26}, TextFormat::Center);
        return;
    }
    text(theDutData->GetTerminalLabel(w, 1),
         {c.x + h + r + 5, c.y + m - 13, c.x + h + r + 45, c.y + m + 13}, TextFormat::Left);
    text(theDutData->GetTerminalLabel(w, 2),
         {c.x - h - r - 45, c.y + m - 13, c.x - h - r - 5, c.y + m + 13}, TextFormat::Right);
    if (code == kYn) {
        text(theDutData->GetTerminalLabel(w, 3), {c.x - 20, c.y + 7, c.x + 20, c.y + 33},
             TextFormat::Center);
    } else if (code == kZn) {
        // Moved left of the centre, because the zigzag's K1 piece runs down to the right.
        text(theDutData->GetTerminalLabel(w, 3), {c.x - 43, c.y, c.x - 3, c.y + 26},
             TextFormat::Right);
    }
}

void DrawSymbol(ui::Dc& dc, int w, std::span<const ui::Colorref, 3> colour, WindingTable table,
                WindingSymbolMark mark) {
    const VariantLook look = LookOf(table);
    // In this case no symbol is drawn and mark is not called. Tables other than Resistance get one
    // text at a fixed place that does not depend on w; Resistance gets nothing.
    if (theDutData->IsThreePhaseArbitrary(0)) {
        if (table != WindingTable::Resistance) {
            ui::DcState keep(dc);
            dc.SelectFont(g_aFont20[1]);
            dc.SetTextColor(ui::kBlack);
            dc.SetBkMode(ui::BkMode::Transparent);
            dc.DrawText(LoadLangString(kTextArbitraryPhase), {110, 130, 310, 160},
                        ui::TextFormat::Center | ui::TextFormat::VCenter |
                            ui::TextFormat::SingleLine | ui::TextFormat::NoPrefix);
        }
        return;
    }
    const bool shown = IsWindingShown(w);
    const Symbol sy(shown ? look.shownSize : kSmallSize, shown ? look.shownWidth : kSmallWidth);
    const ui::Point c = WindingCentre(look.table, w);
    const int code = theSetupData->GetWindingConnection(w);
    const std::vector<Segment> segments = sy.Segments(code);
    Painter paint(dc, c);
    ui::DcState keep(dc);

    // Dots: terminals, centre and bends, and both ends of every coil.
    const ui::Pen dotPen{kGrey, 1};
    const ui::Brush dotBrush{kGrey};
    dc.SelectPen(dotPen);
    dc.SelectBrush(dotBrush);
    if (code == kSingle || code == kCtPt) {
        paint.Dot(sy.T0, sy.r);
        paint.Dot(sy.T3, sy.r);
    } else {
        // Delta has no centre point. A code without coils still gets the three terminal dots
        // below.
        if (code >= kY && code <= kZn) {
            paint.Dot({0, 0}, sy.r);
        }
        for (const ui::Point& t : {sy.T0, sy.T1, sy.T2}) {
            paint.Dot(t, sy.r);
        }
        if (code == kZ || code == kZn) {
            for (const ui::Point& k : {sy.K0, sy.K1, sy.K2}) {
                paint.Dot(k, sy.r);
            }
        }
    }
    for (const Segment& seg : segments) {
        paint.Dot(CoilStart(seg), sy.r);
        paint.Dot(CoilEnd(seg), sy.r);
    }

    dc.SelectPen(ui::Pen{kGrey, sy.d});
    for (const Segment& seg : segments) {
        paint.Line(seg.start, CoilStart(seg));
        paint.Line(CoilEnd(seg), seg.end);
    }
    // Painted after the leads, so the phase colour wins where the two meet.
    for (const Segment& seg : segments) {
        dc.SelectPen(ui::Pen{colour[static_cast<size_t>(seg.phase)], sy.d});
        paint.Line(CoilStart(seg), CoilEnd(seg));
    }

    // Without a brought-out neutral, measuring phase i runs through the coils of phases i and
    // j = i + 1: each coil of j carries a stripe in i's colour when the two differ.
    if (code == kY || code == kZ) {
        // For i = 0 the coils of phase 1 get phase 0's colour; i = 2 wraps round to phase 0. In a
        // zigzag both pieces of phase j are striped.
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            const ui::Colorref ci = colour[static_cast<size_t>(i)];
            if (ci == colour[static_cast<size_t>(j)]) {
                continue;
            }
            for (const Segment& seg : segments) {
                if (seg.phase != j) {
                    continue;
                }
                const ui::Point from = Shift(CoilStart(seg), seg.stripeOffset);
                const ui::Point to = Shift(CoilEnd(seg), seg.stripeOffset);
                dc.SelectPen(dotPen);
                dc.SelectBrush(dotBrush);
                paint.Dot(from, sy.q);
                paint.Dot(to, sy.q);
                // Pen and end dots match in width: stroke 13 gives r + 1 = 7 and 2 * q + 1 = 7.
                // That is about half the stroke, so the coil's own colour stays visible beside the
                // stripe.
                dc.SelectPen(ui::Pen{ci, sy.r + 1});
                paint.Line(from, to);
            }
        }
    }

    // Also called for small symbols, with shown false. It runs while keep is in scope, and
    // DrawTexts then sets its own font and text colour.
    if (mark != nullptr) {
        mark(dc, w,
             {.centre = c,
              .size = sy.s,
              .halfWidth = sy.h,
              .lowerHeight = sy.m,
              .connection = code,
              .shown = shown});
    }
    if (shown) {
        DrawTexts(dc, w, c, sy, look);
    }
}

}  // namespace

void DrawWindingDiagram(ui::Dc& dc, int w, std::span<const ui::Colorref, 3> colour) {
    DrawSymbol(dc, w, colour, WindingTable::Resistance, nullptr);
}

// The table selects centre and look together, so passing Resistance here gives the large symbol.
void DrawWindingDiagramTR(ui::Dc& dc, int w, std::span<const ui::Colorref, 3> colour,
                          WindingTable table, WindingSymbolMark mark) {
    DrawSymbol(dc, w, colour, table, mark);
}
