/*
 * Holds the fixed pixel layout of the winding dialogs, derives from it the places of symbols,
 * value fields, labels, status pictures and touch areas, and draws the measuring-cable diagram.
 * Winding placement starts at WindingCentre, which chooses a point by table, winding and
 * g_nSecondWinding; the symbol painter calls it too, which keeps controls and drawing aligned.
 * Nothing is cached, so the placing functions have to run again after g_nSecondWinding or a
 * connection changes. The cable diagram stands apart, with columns from GetWindingColumnOffsets
 * laid out around x 340.
 */
#include "shell/graph/WindingLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/ConnectionCodes.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/ProgramState.h"
#include "testrecord/DataGlobals.h"

namespace {

using Centres = std::array<std::array<ui::Point, 3>, 2>;  // [second winding][winding]

// The second side always takes the middle position; the other winding is parked to the lower
// right.
constexpr Centres kCentresA{
    {{{{200, 220}, {495, 220}, {650, 265}}}, {{{200, 220}, {650, 265}, {495, 220}}}}};
// Indexed like kCentresA: in the second row winding 2 stands at (275, 150) and winding 1 is parked
// at (400, 225).
constexpr Centres kCentresB{
    {{{{95, 150}, {275, 150}, {400, 225}}}, {{{95, 150}, {400, 225}, {275, 150}}}}};
// Impedance takes over the ratio positions, so an edit to kCentresB moves both.
constexpr Centres kCentresC = kCentresB;

// Phase touch areas relative to the table-A centre, by measured connection 1..7 and phase.
constexpr std::array<std::array<ui::Rect, 3>, 7> kPhaseAreas{{
    {{{1, -90, 91, 20}, {-70, 21, 71, 91}, {-90, -90, 0, 20}}},    // D
    {{{1, -90, 91, 20}, {-70, 21, 71, 91}, {-90, -90, 0, 20}}},    // Y
    {{{-40, -95, 41, -1}, {1, 0, 83, 80}, {-83, 0, 0, 80}}},       // Yn
    {{{31, -90, 91, 50}, {-90, 1, 30, 91}, {-90, -90, 30, 0}}},    // Z
    {{{-9, -95, 80, -6}, {-9, -5, 85, 80}, {-90, -40, -10, 70}}},  // Zn
    {{{-49, -95, 50, 46}, {0, 0, 0, 0}, {0, 0, 0, 0}}},            // Single
    {{{-49, -95, 50, 46}, {0, 0, 0, 0}, {0, 0, 0, 0}}},            // CT PT
}};

// A value field around the symbol: its offset from the centre's x, its absolute y and its
// alignment (nullopt style: keep).
struct FieldPlace {
    int dx;
    int y;
    int align;  // StaticStyle kLeft/kCenter/kRight, or -1 to keep
};
constexpr int kKeep = -1;
constexpr int kL = static_cast<int>(ui::StaticStyle::kLeft);
constexpr int kC = static_cast<int>(ui::StaticStyle::kCenter);
constexpr int kR = static_cast<int>(ui::StaticStyle::kRight);
// The alignment bits PlaceField has taken out before it sets the new one, so a field going from
// centred to right-aligned does not keep both.
constexpr uint32_t kAlignMask = ui::StaticStyle::kCenter | ui::StaticStyle::kRight;

// One row per connection from CONNECTION_D to CONNECTION_ZN and one entry per field. The rows must
// follow the order of the codes, because PlaceConnectionControls indexes them with code -
// CONNECTION_D.
constexpr std::array<std::array<FieldPlace, 3>, 5> kFieldPlaces{{
    {{{47, 152, kL}, {-67, 277, kC}, {-200, 186, kR}}},  // D
    {{{20, 152, kC}, {-67, 268, kC}, {-150, 186, kC}}},  // Y
    {{{15, 152, kL}, {-30, 277, kC}, {-167, 196, kR}}},  // Yn
    {{{35, 186, kC}, {-87, 277, kC}, {-131, 166, kC}}},  // Z
    {{{42, 152, kL}, {-30, 277, kC}, {-134, 175, kC}}},  // Zn
}};
constexpr FieldPlace kSinglePhaseField{-154, 160, kKeep};

// Resistance leaves the switch by break and shares the final return, which also serves a value
// without a case.
const Centres& CentresOf(WindingTable table) {
    switch (table) {
        case WindingTable::Ratio:
            return kCentresB;
        case WindingTable::Impedance:
            return kCentresC;
        case WindingTable::Resistance:
            break;
    }
    return kCentresA;
}

// Gives null for a negative w or one past the end, so callers may pass short spans or the -1 from
// WindingOfSide. An entry may itself be null, hence the test at each use.
template <class T>
T* At(std::span<T* const> items, int w) {
    return w >= 0 && static_cast<size_t>(w) < items.size() ? items[static_cast<size_t>(w)]
                                                           : nullptr;
}

void MoveTo(ui::Window& window, int x, int y) {
    window.SetPos({x, y});
}

void PlaceField(ui::Window* field, int cx, const FieldPlace& place) {
    if (field == nullptr) {
        return;
    }
    MoveTo(*field, cx + place.dx, place.y);
    if (place.align != kKeep) {
        field->ModifyStyle(kAlignMask, static_cast<uint32_t>(place.align));
    }
    // A changed alignment shows only once the field is painted again.
    field->Invalidate();
}

// The picture of the winding's tap-changer state: none, by hand, by the instrument, each with
// on-load tap changing one higher.
int WindingStateImage(int w) {
    if (w != theSetupData->GetTapControlWinding()) {
        return 0;
    }
    // On-load tap changing adds 2 to the base: by hand 1 becomes 3, by the instrument 2 becomes 4.
    // The result therefore stays within 0..4 and indexes kWindingStateBitmaps.
    const int base = theSetupData->GetRemoteControlled() != 0 ? 2 : 1;
    return theSetupData->GetOnLoad() != 0 ? base + 2 : base;
}

// Picture and label sit side by side around the winding's centre: with x 200 the picture starts at
// 131 and the label spans 199 to 269. Only y0 and the table differ between the three public
// variants.
void PlaceWindingStatusAt(WindingTable table, int y0, int w, std::span<ui::Static* const> pictures,
                          std::span<ui::Window* const> labels) {
    const int x = WindingCentre(table, w).x;
    if (ui::Static* picture = At(pictures, w)) {
        MoveTo(*picture, x - 69, y0);
        picture->SetBitmap(kWindingStateBitmaps.at(static_cast<size_t>(WindingStateImage(w))));
    }
    if (ui::Window* label = At(labels, w)) {
        label->Move(ui::Rect{x - 1, y0, x - 1 + 70, y0 + 34});
    }
}

}  // namespace

// Any g_nSecondWinding other than 1 selects the first row, and a w outside 0..2 falls back to
// winding 0, so an unused side's -1 yields winding 0's centre and not an error.
ui::Point WindingCentre(WindingTable table, int w) {
    const size_t second = g_nSecondWinding == 1 ? 1 : 0;
    const size_t winding = w >= 0 && w < 3 ? static_cast<size_t>(w) : 0;
    return CentresOf(table)[second][winding];
}

bool IsListView() {
    return g_nViewMode == VIEW_LIST;
}

bool IsCurveView() {
    return g_nViewMode == VIEW_CURVE;
}

bool IsListOrCurveView() {
    return IsListView() || IsCurveView();
}

// Side 0 is winding 0; any other side is winding 2 when g_nSecondWinding is 1, else winding 1. A
// winding the test object does not use gives -1, which callers must check before indexing with it.
int WindingOfSide(int side) {
    const int winding = side == 0 ? 0 : (g_nSecondWinding == 1 ? 2 : 1);
    return theDutData->IsWindingUsed(winding) ? winding : -1;
}

int WindingOfOtherSide(int side) {
    return WindingOfSide(side == 0 ? 1 : 0);
}

// The count is held to 1..3, which DrawCableConnectionDiagram relies on when it indexes three
// colours. Neighbouring columns are 192 pixels apart; for one column the offsets keep their
// initial values.
WindingColumns GetWindingColumnOffsets() {
    WindingColumns columns;
    columns.count = std::clamp(static_cast<int>(theSetupData->GetClsMode()), 1, 3);
    if (columns.count == 2) {
        columns.offsets = {-96, 96, 0};
    } else if (columns.count == 3) {
        columns.offsets = {-192, 0, 192};
    }
    return columns;
}

// Labels a and b share one place and c goes 26 pixels below. Only positions change here, not
// visibility.
void PlaceWindingLabels(int w, std::span<ui::Window* const> a, std::span<ui::Window* const> b,
                        std::span<ui::Window* const> c) {
    const int x = WindingCentre(WindingTable::Resistance, w).x;
    if (ui::Window* label = At(a, w)) {
        MoveTo(*label, x - 165, 73);
    }
    if (ui::Window* label = At(b, w)) {
        MoveTo(*label, x - 165, 73);
    }
    if (ui::Window* label = At(c, w)) {
        MoveTo(*label, x - 163, 99);
    }
}

// Follows the measured connection. For Yn on winding 0 in table A (x 200) the fields go to (215,
// 152), (170, 277) and (33, 196). A code outside the known ones moves nothing.
void PlaceConnectionControls(int w, std::span<ui::Window* const, 3> fields) {
    const int x = WindingCentre(WindingTable::Resistance, w).x;
    const int code = theSetupData->GetWindingConnection(w);
    if (code >= CONNECTION_D && code <= CONNECTION_ZN) {
        const auto& places = kFieldPlaces[static_cast<size_t>(code - CONNECTION_D)];
        for (size_t i = 0; i < 3; ++i) {
            PlaceField(fields[i], x, places[i]);
        }
    } else if (code == CONNECTION_SINGLE || code == CONNECTION_CT_PT) {
        // Only the first field has a place with a single phase; the other two stay where they
        // were.
        PlaceField(fields[0], x, kSinglePhaseField);
    }
}

void PlaceWindingStatusWide(int w, std::span<ui::Static* const> pictures,
                            std::span<ui::Window* const> labels) {
    PlaceWindingStatusAt(WindingTable::Resistance, 320, w, pictures, labels);
}

void PlaceWindingStatus(int w, std::span<ui::Static* const> pictures,
                        std::span<ui::Window* const> labels) {
    PlaceWindingStatusAt(WindingTable::Ratio, 210, w, pictures, labels);
}

void PlaceWindingStatusAlt(int w, std::span<ui::Static* const> pictures,
                           std::span<ui::Window* const> labels) {
    PlaceWindingStatusAt(WindingTable::Impedance, 210, w, pictures, labels);
}

// Repeats the sizes DrawWindingDiagram uses, with one stroke width as margin, and leaves the
// labels out. For a shown winding centred at (200, 220), H is 13 + 86 = 99 and the result is (101,
// 107, 299, 283).
ui::Rect GetWindingSymbolRect(int w) {
    const bool shown = IsWindingShown(w);
    const int S = shown ? 100 : 25;
    const int M = shown ? 13 : 5;
    const int H = M + static_cast<int>(S * 0.8660254);
    const ui::Point c = WindingCentre(WindingTable::Resistance, w);
    return ui::Rect{-H, -(M + S), H, static_cast<int>(S * 0.5) + M}.Offset(c.x, c.y);
}

// Arguments out of range give an empty rectangle. Single and CT PT have an area for phase 0 only;
// phases 1 and 2 yield one of zero size at the centre.
ui::Rect GetWindingAreaRect(int w, int phase, int connection) {
    if (connection < CONNECTION_D || connection > CONNECTION_CT_PT || phase < 0 || phase > 2) {
        return {};
    }
    const ui::Point c = WindingCentre(WindingTable::Resistance, w);
    return kPhaseAreas[static_cast<size_t>(connection - CONNECTION_D)][static_cast<size_t>(phase)]
        .Offset(c.x, c.y);
}

// --- The measuring-cable diagram.

namespace {

constexpr ui::Colorref kCableGrey = 0xA59C94;
constexpr ui::Colorref kDarkGrey = 0x646464;
constexpr ui::Colorref kSeriesLink = ui::Rgb(200, 100, 0);
constexpr int kCableWidth = 4;

// The span points into the list's temporary array, which lives until the call returns, so it must
// not be stored.
void Lines(ui::Dc& dc, std::initializer_list<ui::Point> points) {
    dc.Polyline(std::span<const ui::Point>(points.begin(), points.size()));
}

void Text(ui::Dc& dc, const std::wstring& text, const ui::Rect& rect, ui::TextFormat horizontal) {
    dc.DrawText(text, rect,
                horizontal | ui::TextFormat::VCenter | ui::TextFormat::SingleLine |
                    ui::TextFormat::NoPrefix);
}

}  // namespace

void DrawCableConnectionDiagram(ui::Dc& dc, std::span<const ui::Colorref, 3> colours) {
    const WindingColumns columns = GetWindingColumnOffsets();
    const int n = columns.count;
    const CUserSettings& user = *theUserSettings;
    const bool separateSupply = theSetupData->GetClsSepSupply() != 0;
    // With a separate supply the loop ends carry their own labels; otherwise the current enters at
    // the first column's left terminal and leaves at the last column's right one.
    const std::wstring leftEnd =
        separateSupply ? user.GetCableEndLabel(false) : user.GetCableTerminalLabel(0, false);
    const std::wstring rightEnd =
        separateSupply ? user.GetCableEndLabel(true) : user.GetCableTerminalLabel(n - 1, true);

    ui::DcState keep(dc);
    dc.SelectFont(g_aFont16Bold[1]);
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    dc.SetBkMode(ui::BkMode::Transparent);
    const ui::Pen cable{kCableGrey, kCableWidth};

    // The current loop from the source out to the outer terminals of the chain.
    const int a = (192 * n - 72) / 2;
    // Here a is the distance from x 340 to the chain's outer terminals and b that to the vertical
    // leads. Two columns give a = 156 and b = 230: the left terminal is at 184, which equals -96 +
    // 280 in the column loop, so a must change along with the column spacing.
    const int b = (140 * n + 180) / 2;
    dc.SelectPen(cable);
    Lines(dc, {{315, 120}, {340 - b, 120}, {340 - b, 270}, {340 - a, 270}});
    Lines(dc, {{365, 120}, {340 + b, 120}, {340 + b, 270}, {340 + a, 270}});
    Text(dc, leftEnd, {340 - b + 5, 244, 340 - b + 45, 270}, ui::TextFormat::Center);
    Text(dc, rightEnd, {340 + b - 45, 244, 340 + b - 5, 270}, ui::TextFormat::Center);

    dc.SelectPen(ui::Pen{kCableGrey, 2});
    // Two short strokes form an arrowhead pointing left on the source's left lead. The lead covers
    // x 254 for each column count, as its far end lies at 180, 110 or 40.
    Lines(dc, {{254, 120}, {266, 114}});
    Lines(dc, {{254, 119}, {266, 125}});

    dc.SelectPen(ui::Pen{kDarkGrey, kCableWidth});
    // Without a fill the circle leaves the vertical line drawn through it visible.
    dc.SelectBrush(ui::Brush::Null());
    Lines(dc, {{340, 95}, {340, 145}});
    dc.Ellipse({315, 95, 365, 145});

    dc.SelectPen(ui::Pen{kSeriesLink, kCableWidth});
    // Joins a column's right terminal to the next one's left: x + 472 is the next column's x +
    // 280, given the spacing of 192. A single column has no link.
    for (int i = 0; i + 1 < n; ++i) {
        const int x = columns.offsets[static_cast<size_t>(i)];
        Lines(dc, {{x + 400, 270}, {x + 472, 270}});
    }

    for (int i = 0; i < n; ++i) {
        const int x = columns.offsets[static_cast<size_t>(i)];
        // Selected anew in each pass, because the previous one ended with the thin dark pen.
        dc.SelectPen(cable);
        Lines(dc, {{x + 280, 270}, {x + 272, 285}, {x + 272, 318}});
        Lines(dc, {{x + 400, 270}, {x + 408, 285}, {x + 408, 318}});
        Text(dc, user.GetCableTerminalLabel(i, false), {x + 244, 287, x + 266, 313},
             ui::TextFormat::Right);
        Text(dc, user.GetCableTerminalLabel(i, true), {x + 414, 287, x + 436, 313},
             ui::TextFormat::Left);

        dc.SelectPen(ui::Pen{colours[static_cast<size_t>(i)], kCableWidth});
        // The terminal dots leave a solid brush selected; without this the boxes from the second
        // column on would be filled.
        dc.SelectBrush(ui::Brush::Null());
        dc.Rectangle({x + 300, 255, x + 380, 285});
        Lines(dc, {{x + 300, 270}, {x + 280, 270}});
        Lines(dc, {{x + 380, 270}, {x + 400, 270}});

        // The terminal dots come last in the pass, so they cover the joints of cable, link and
        // winding at x + 280 and x + 400.
        dc.SelectPen(ui::Pen{kDarkGrey, 1});
        dc.SelectBrush(ui::Brush{kDarkGrey});
        dc.Ellipse({x + 274, 264, x + 286, 276});
        dc.Ellipse({x + 394, 264, x + 406, 276});
    }
}
