/*
 * Turns a GraphStyle, which is plain data, into setter calls on a graph, and builds the look that
 * the family's graphs start from. ApplyGraphStyle walks the graph from the frame to the free
 * labels and leaves the repeated work to ApplyAxis and ApplyLook, which translate fonts,
 * background modes and enums into the pointers and ints the setters take. Nothing here calls
 * Rescale, so that has to follow before ticks and curves fit a changed plot size or changed
 * factors.
 */
#include "shell/graph/GraphStyle.h"

#include <memory>

#include "foundation/ui/UiGlobals.h"
#include "platform/ui/gfx/Font.h"

namespace {

// Null stands for Language: CGraphLabel then looks up g_aFont16[1] whenever it measures or draws,
// whereas the other cases keep the font found at the moment the style is applied.
std::shared_ptr<const ui::Font> FontOf(GraphFont font) {
    switch (font) {
        case GraphFont::Regular10:
            return g_aFont10[1];
        case GraphFont::Regular14:
            return g_aFont14[1];
        case GraphFont::Bold14:
            return g_aFont14Bold[1];
        case GraphFont::Regular16:
            return g_aFont16[1];
        case GraphFont::Language:
            break;
    }
    return nullptr;
}

// The parts keep the background modes of the original: 1 transparent, 2 opaque.
int BkModeOf(TextBack back) {
    return back == TextBack::Opaque ? 2 : 1;
}

// Leaves the label's text, anchor and box alone, since a look holds none of them.
void ApplyLook(CGraphLabel& label, const GraphTextLook& look) {
    label.SetTextColor(look.text);
    label.SetBkColor(look.back);
    label.SetBkMode(BkModeOf(look.backMode));
    label.SetFont(FontOf(look.font));
    label.SetAlign(static_cast<int>(look.align));
    label.SetVisible(look.visible);
}

// Writes every field of the style, so no value of an earlier style survives. A field added to
// GraphAxisStyle needs its line here or it has no effect.
void ApplyAxis(CGraphAxis& axis, const GraphAxisStyle& style) {
    axis.SetOrientation(static_cast<int>(style.orientation));
    axis.SetGridDirection(static_cast<int>(style.gridDirection));
    axis.SetStepMode(static_cast<int>(style.steps));
    axis.SetTickLabelFormat(static_cast<int>(style.tickFormat));
    axis.SetLineColor(style.line);
    axis.SetLineWidth(style.lineWidth);
    axis.SetTickColor(style.tick);
    axis.SetTickWidth(style.tickWidth);
    axis.SetTickLength(style.tickLength);
    axis.SetTickCount(style.tickCount);
    axis.SetTicksVisible(style.ticksVisible);
    axis.SetLabelGap(style.labelGap);
    const GraphTextLook& labels = style.tickLabels;
    axis.SetTickLabelColor(labels.text);
    axis.SetTickLabelBkColor(labels.back);
    axis.SetTickLabelBkMode(BkModeOf(labels.backMode));
    axis.SetTickLabelFont(FontOf(labels.font));
    axis.SetTickLabelAlign(static_cast<int>(labels.align));
    axis.SetTickLabelVisible(labels.visible);
    axis.SetGridColor(style.grid);
    axis.SetGridWidth(style.gridWidth);
    axis.SetGridStyle(static_cast<int>(style.gridPen));
    axis.SetGridLineCount(style.gridLines);
    axis.SetGridVisible(style.gridVisible);
    axis.SetTitleX(style.titleAt.x);
    axis.SetTitleY(style.titleAt.y);
    const GraphTextLook& title = style.title;
    axis.SetTitleTextColor(title.text);
    axis.SetTitleBkColor(title.back);
    axis.SetTitleBkMode(BkModeOf(title.backMode));
    axis.SetTitleFont(FontOf(title.font));
    axis.SetTitleAlign(static_cast<int>(title.align));
    axis.SetTitleVisible(title.visible);
}

constexpr GraphTextLook kFamilyLook{.text = kGraphFamilyText,
                                    .back = kGraphFamilyBack,
                                    .backMode = TextBack::Opaque,
                                    .font = GraphFont::Regular16};

// Holds what the X and Y axes have in common; fields not named keep the defaults of
// GraphAxisStyle, such as a tickWidth of 1.
GraphAxisStyle FamilyAxis() {
    return {
        .line = kGraphFamilyText,
        .lineWidth = 1,
        .tick = kGraphFamilyText,
        .tickLength = 10,
        .tickCount = 5,
        .labelGap = 1,
        .tickLabels = {.text = kFamilyLook.text,
                       .back = kFamilyLook.back,
                       .backMode = kFamilyLook.backMode,
                       .font = kFamilyLook.font,
                       .visible = true},
        .grid = kGraphFamilyGrid,
        .gridWidth = 1,
        .gridPen = ui::PenStyle::Dash,
        .title = kFamilyLook,
    };
}

}  // namespace

GraphStyle FamilyGraphStyle() {
    GraphStyle style{
        .frameColor = kGraphFamilyBack, .plotColor = ui::Rgb(0, 0, 0), .title = kFamilyLook};
    style.x = FamilyAxis();
    // The time mode also decides the empty picture: with both X bounds at 0 the axis runs from 0
    // over kEmptyTimeSpan, where another mode would get -1 to 1.
    style.x.steps = StepMode::Time;
    style.x.tickFormat = TickFormat::MinSecOrHourMin;
    style.x.tickLabels.align = LabelAlign::TopCentre;
    style.x.gridLines = 4;
    // The whole-axis assignment comes first, because it would overwrite the orientation and
    // alignment set after it. All Y axes get the look, so raising yAxisCount is enough to show a
    // second one in it.
    for (GraphAxisStyle& y : style.y) {
        y = FamilyAxis();
        y.orientation = AxisOrientation::Left;
        y.gridDirection = AxisDirection::Vertical;
        y.tickLabels.align = LabelAlign::MiddleRight;
        y.gridLines = 5;
    }
    return style;
}

void ApplyGraphStyle(CQMGraph& graph, const GraphStyle& style) {
    graph.SetFrameRect(style.frame.x, style.frame.y, style.frame.width, style.frame.height);
    graph.SetFrameColor(style.frameColor);
    graph.SetPlotRect(style.plot.x, style.plot.y, style.plot.width, style.plot.height);
    graph.SetPlotColor(style.plotColor);
    graph.SetTitlePos(style.titleAt.x, style.titleAt.y);
    ApplyLook(graph.Title(), style.title);
    ApplyAxis(graph.XAxis(), style.x);
    for (int axis = 0; axis < CQMGraph::kYAxes; ++axis) {
        const auto a = static_cast<size_t>(axis);
        ApplyAxis(graph.YAxis(axis), style.y.at(a));
        graph.SetYMaxFactor(axis, style.yRanges.at(a).maxFactor);
        graph.SetYMinFactor(axis, style.yRanges.at(a).minFactor);
    }
    graph.SetYAxisCount(style.yAxisCount);
    graph.SetYMaxTicks(style.yMaxTicks);
    graph.SetYMinTicks(style.yMinTicks);
    // Without xFixedMin the flag is off and the stored 0 has no effect. The current bound is not
    // touched here: a fixed min enters with the first point after ClearAll, or in Rescale while
    // both X bounds are 0.
    graph.SetXMinFixed(style.xFixedMin.has_value());
    graph.SetXMinValue(style.xFixedMin.value_or(0.0F));
    graph.SetAdoptAxisRange(style.adoptAxisRange);
    for (int k = 0; k < CQMGraph::kCurves; ++k) {
        const GraphCurveStyle& c = style.curves.at(static_cast<size_t>(k));
        CGraphCurve& curve = graph.Curve(k);
        // AddPoint reads the curve's visibility and axis as each point arrives, so the style
        // should be in place before the data for the points to count in the right range.
        curve.SetColor(c.color);
        curve.SetWidth(c.width);
        curve.SetMarkers(c.markers);
        curve.SetVisible(c.visible);
        curve.SetAxis(c.axis);
    }
    graph.SetCurveCount(style.curveCount);
    for (int k = 0; k < CQMGraph::kLabels; ++k) {
        const GraphLabelStyle& l = style.labels.at(static_cast<size_t>(k));
        // Label returns null only outside 0 to kLabels - 1, which this loop never leaves, hence no
        // check.
        CGraphLabel& label = *graph.Label(k);
        label.SetX(l.at.x);
        label.SetY(l.at.y);
        ApplyLook(label, l.look);
        if (l.box) {
            label.SetBox(l.box->left, l.box->top, l.box->right, l.box->bottom);
        }
        // A label without a box keeps its former rectangle stored, and this call hides it.
        label.SetBoxVisible(l.box.has_value());
    }
}
