#pragma once

#include <array>
#include <optional>

#include "foundation/ui/DialogHelpers.h"
#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/gfx/Pen.h"
#include "shell/graph/GraphAxis.h"
#include "shell/graph/GraphLabel.h"
#include "shell/graph/GraphLine.h"
#include "shell/graph/QMGraph.h"

// The look of a graph window as data: what its owner used to set part by part. A value left as
// declared here is the look the part has before anyone sets it, so applying a style with a part
// untouched leaves that part as it was made. The texts themselves are content, not style: the
// owner sets them.

// The colours of the family's look (FamilyGraphStyle): the dialog's light blue-grey behind dark
// text, and the grid's grey.
inline constexpr ui::Colorref kGraphFamilyBack = kDialogBackground;
inline constexpr ui::Colorref kGraphFamilyText = ui::Rgb(41, 44, 49);
inline constexpr ui::Colorref kGraphFamilyGrid = ui::Rgb(100, 100, 100);

// The program's fonts a text of the graph takes. Language: none of its own, the 16-pixel font
// of the language.
enum class GraphFont { Language, Regular10, Regular14, Bold14, Regular16 };

// Whether a text paints the background of its box.
enum class TextBack { Transparent, Opaque };

// How a text looks: its colours, font and which point of its box lies on its anchor.
struct GraphTextLook {
    ui::Colorref text = kGraphPartColor;
    ui::Colorref back = kGraphPartColor;
    TextBack backMode = TextBack::Transparent;
    GraphFont font = GraphFont::Language;
    LabelAlign align = LabelAlign::TopLeft;
    bool visible = true;
};

// A free label: its anchor, look and the box drawn behind it (none without one).
struct GraphLabelStyle {
    ui::Point at;
    GraphTextLook look;
    std::optional<ui::Rect> box;
};

struct GraphAxisStyle {
    AxisOrientation orientation = AxisOrientation::Bottom;
    AxisDirection gridDirection = AxisDirection::Horizontal;
    StepMode steps = StepMode::Decimal;
    TickFormat tickFormat = TickFormat::Number;
    ui::Colorref line = kGraphPartColor;
    int lineWidth = 0;
    ui::Colorref tick = kGraphPartColor;
    int tickWidth = 1;
    int tickLength = 0;
    int tickCount = 2;
    bool ticksVisible = true;
    // Pixels between a tick and its label.
    int labelGap = 0;
    // The tick labels stand where the ticks are: their look alone.
    GraphTextLook tickLabels{.visible = false};
    ui::Colorref grid = kGraphPartColor;
    int gridWidth = 0;
    ui::PenStyle gridPen = ui::PenStyle::Solid;
    int gridLines = 0;
    bool gridVisible = true;
    ui::Point titleAt;
    GraphTextLook title;
};

struct GraphCurveStyle {
    ui::Colorref color = kGraphPartColor;
    int width = 0;
    bool markers = false;
    bool visible = false;
    int axis = 0;
};

// The range factors of a Y axis: how far its drawn range reaches beyond its data.
struct GraphYRange {
    float maxFactor = 1;
    float minFactor = 1;
};

// A rectangle as CQMGraph::SetFrameRect and SetPlotRect take it.
struct GraphBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct GraphStyle {
    GraphBox frame;
    ui::Colorref frameColor = kGraphPartColor;
    GraphBox plot;
    ui::Colorref plotColor = kGraphPartColor;
    ui::Point titleAt;
    GraphTextLook title;
    GraphAxisStyle x;
    std::array<GraphAxisStyle, CQMGraph::kYAxes> y{};
    std::array<GraphYRange, CQMGraph::kYAxes> yRanges{};
    int yAxisCount = 1;
    int yMaxTicks = 8;
    int yMinTicks = 3;
    // The X axis starts here whatever its data; free without.
    std::optional<float> xFixedMin;
    bool adoptAxisRange = true;
    std::array<GraphCurveStyle, CQMGraph::kCurves> curves{};
    int curveCount = 0;
    std::array<GraphLabelStyle, CQMGraph::kLabels> labels{};
};

// The look the measurement applications' graphs share: dark text on the dialog's light blue-grey,
// dashed grey grid lines, 16-pixel texts on opaque backgrounds, time along the bottom axis and
// values up the left one. Each application changes what differs.
[[nodiscard]] GraphStyle FamilyGraphStyle();

// Sets every part of the graph as the style says; the data and the texts stay.
void ApplyGraphStyle(CQMGraph& graph, const GraphStyle& style);
