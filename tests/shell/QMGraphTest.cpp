#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "GraphTestSupport.h"
#include "ShellUiTest.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/resources/DialogTemplate.h"
#include "shell/graph/GraphStyle.h"
#include "shell/graph/QMGraph.h"

namespace graph_test {
namespace {

constexpr ui::Colorref kBlue = ui::Rgb(0, 0, 255);
constexpr ui::Colorref kGreen = ui::Rgb(0, 160, 0);
constexpr ui::Colorref kGrid = ui::Rgb(220, 220, 220);

void StyleAxis(CGraphAxis& axis, AxisOrientation orientation, AxisDirection direction,
               ui::Colorref colour, bool labels) {
    axis.SetOrientation(static_cast<int>(orientation));
    axis.SetGridDirection(static_cast<int>(direction));
    axis.SetStepMode(static_cast<int>(StepMode::Decimal));
    axis.SetTickLabelFormat(static_cast<int>(TickFormat::Number));
    axis.SetLineColor(colour);
    axis.SetLineWidth(1);
    axis.SetTickColor(colour);
    axis.SetTickLength(4);
    axis.SetLabelGap(2);
    axis.SetTickLabelColor(colour);
    axis.SetTickLabelVisible(labels);
    axis.SetGridColor(kGrid);
    axis.SetGridStyle(static_cast<int>(ui::PenStyle::Dot));
    const bool bottom = orientation == AxisOrientation::Bottom;
    const bool left = orientation == AxisOrientation::Left;
    axis.SetTickLabelAlign(static_cast<int>(bottom ? LabelAlign::TopCentre
                                            : left ? LabelAlign::MiddleRight
                                                   : LabelAlign::MiddleLeft));
}

// A graph of `width` x `height` with a plot inset for the axes; the Y axes 1 and 2 stand at
// the plot's right edge and 45 pixels beyond it. Grid lines of the X axis and axis 0 only.
void Configure(CQMGraph& g, int width, int height, bool texts) {
    g.SetFrameRect(0, 0, width, height);
    g.SetFrameColor(ui::Rgb(230, 230, 240));
    const int left = 50, top = 30, right = texts ? 100 : 60, bottom = texts ? 45 : 30;
    g.SetPlotRect(left, top, width - left - right, height - top - bottom);
    g.SetPlotColor(ui::kWhite);
    StyleAxis(g.XAxis(), AxisOrientation::Bottom, AxisDirection::Horizontal, ui::kBlack, texts);
    const ui::Colorref colours[] = {ui::kRed, kBlue, kGreen};
    const int plotRight = width - right;
    for (int a = 0; a < 3; ++a) {
        CGraphAxis& axis = g.YAxis(a);
        StyleAxis(axis, a == 0 ? AxisOrientation::Left : AxisOrientation::Right,
                  AxisDirection::Vertical, colours[a], texts);
        axis.SetGridVisible(a == 0);
        if (a > 0) {
            const int x = plotRight + (a - 1) * 45;
            axis.SetRect(x, height - bottom, x, top);
        }
        g.Curve(a).SetColor(colours[a]);
        g.Curve(a).SetAxis(a);
        g.Curve(a).SetVisible(true);
        g.Curve(a).SetWidth(a == 0 ? 1 : 2);
    }
    g.SetCurveCount(3);
    g.SetYAxisCount(3);
    if (texts) {
        g.SetTitle(L"Cooling curve");
        g.SetTitlePos(width / 2, 6);
        g.SetTitleTextColor(ui::kBlack);
        g.Title().SetAlign(static_cast<int>(LabelAlign::TopCentre));
        g.XAxis().SetTitle(L"t / min");
        g.XAxis().SetTitleX(left + (width - left - right) / 2);
        g.XAxis().SetTitleY(height - 2);
        g.XAxis().SetTitleAlign(static_cast<int>(LabelAlign::BottomCentre));
        g.XAxis().SetTitleTextColor(ui::kBlack);
    } else {
        g.SetTitleVisible(false);
        g.XAxis().SetTitleVisible(false);
        for (int a = 0; a < 3; ++a) {
            g.YAxis(a).SetTitleVisible(false);
        }
    }
}

// Three curves of different magnitudes, one of them with a gap and markers.
void FeedThreeCurves(CQMGraph& g) {
    g.ClearAll();
    g.Curve(1).SetMarkers(true);
    for (int k = 0; k <= 40; ++k) {
        const float t = static_cast<float>(k);
        g.AddPoint(0, t, 80.0F * std::exp(-t / 15.0F) + 20.0F, false);
        g.AddPoint(1, t, 1.2F - 0.015F * t, k == 25);
        g.AddPoint(2, t, -200.0F + 10.0F * t, false);
    }
    g.Rescale();
}

using PixelSet = std::set<std::pair<int, int>>;

PixelSet PixelsOf(const ui::Bitmap& b, ui::Colorref colour) {
    PixelSet set;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            if (b.Pixel(x, y) == colour) {
                set.insert({x, y});
            }
        }
    }
    return set;
}

ui::Bitmap Render(CQMGraph& g, int width, int height) {
    ui::Bitmap bitmap = WhiteBitmap(width, height);
    ui::Dc dc = bitmap.Dc();
    g.Draw(dc);
    return bitmap;
}

// --- Ranges.

TEST_F(GraphTest, RangesFollowTheVisiblePoints) {
    auto g = std::make_unique<CQMGraph>();
    g->Curve(0).SetVisible(true);
    g->Curve(1).SetVisible(false);
    g->SetCurveCount(2);

    g->ClearAll();
    g->AddPoint(0, 10, 5, false);
    EXPECT_FLOAT_EQ(g->GetXMin(), 10);
    EXPECT_FLOAT_EQ(g->GetXMax(), 10);
    EXPECT_FLOAT_EQ(g->GetYMin(0), 4.9F);
    EXPECT_FLOAT_EQ(g->GetYMax(0), 5.1F);

    g->AddPoint(1, 500, -500, false);
    EXPECT_FLOAT_EQ(g->GetXMax(), 10);
    EXPECT_FLOAT_EQ(g->GetYMin(0), 4.9F);

    // Zero spans widen outward by 2 %, also for negative values; a span at 0 stays 0..0 in the
    // data (a curve starting at 0 keeps its min) and is drawn over -1..1.
    struct Case {
        float y;
        float min, max;
    } const zeroSpans[] = {{0, 0, 0}, {-5, -5.1F, -4.9F}, {200, 196, 204}};
    for (const Case& c : zeroSpans) {
        SCOPED_TRACE(c.y);
        g->ClearAll();
        g->AddPoint(0, 1, c.y, false);
        g->AddPoint(0, 2, c.y, false);
        EXPECT_FLOAT_EQ(g->GetYMin(0), c.min);
        EXPECT_FLOAT_EQ(g->GetYMax(0), c.max);
        g->SetYMaxFactor(0, 1.1F);
        g->SetYMinFactor(0, 0.9F);
        g->SetAdoptAxisRange(false);
        g->Rescale();
        EXPECT_LT(g->GetDrawMin(0), c.min);
        EXPECT_GT(g->GetDrawMax(0), c.max);
        EXPECT_GE(g->GetDrawMax(0) - g->GetDrawMin(0), c.y == 0 ? 2.0F : 0.0F);
        g->SetAdoptAxisRange(true);
        g->Rescale();
        EXPECT_LT(g->GetDrawMin(0), g->GetDrawMax(0));
        EXPECT_GT(g->YAxis(0).GetTickCount(), 1);
    }

    // Values that are no numbers never reach the ranges.
    g->ClearAll();
    g->AddPoint(0, std::numeric_limits<float>::quiet_NaN(), 1, false);
    g->AddPoint(0, 1, std::numeric_limits<float>::infinity(), false);
    g->AddPoint(0, 2, 3, false);
    g->AddPoint(0, 4, 7, false);
    EXPECT_EQ(g->Curve(0).GetCount(), 2);
    EXPECT_FLOAT_EQ(g->GetXMin(), 2);
    EXPECT_FLOAT_EQ(g->GetYMax(0), 7);
}

TEST_F(GraphTest, FixedBoundsHoldAndRestore) {
    auto g = std::make_unique<CQMGraph>();
    g->Curve(0).SetVisible(true);
    g->SetCurveCount(1);
    g->SetXMaxFixed(true);
    g->SetXMaxValue(100);
    g->ClearAll();
    for (float x : {0.0F, 50.0F, 150.0F}) {
        g->AddPoint(0, x, 1, false);
    }
    EXPECT_FLOAT_EQ(g->GetXMax(), 100);
    g->SetXMaxValue(120);
    g->RestoreXMax();
    EXPECT_FLOAT_EQ(g->GetXMax(), 120);

    // Without any point, a rescale shows the fixed range.
    g->SetXMinFixed(true);
    g->SetXMinValue(10);
    g->ClearAll();
    g->Rescale();
    EXPECT_FLOAT_EQ(g->XAxis().GetMin(), 10);
    EXPECT_FLOAT_EQ(g->XAxis().GetMax(), 120);
    EXPECT_GT(g->XAxis().GetTickCount(), 1);
}

// An X axis of time without a point shows its first minute from 0:00 to 1:00, not a second
// either side of zero; an axis of plain numbers keeps its widened range.
TEST_F(GraphTest, AnEmptyTimeAxisShowsItsFirstMinute) {
    struct Case {
        StepMode mode;
        TickFormat format;
        float min;
        float max;
        std::wstring first;
        std::wstring last;
    };
    for (const Case& c :
         {Case{StepMode::Time, TickFormat::MinSec, 0, CQMGraph::kEmptyTimeSpan, L"0:00", L"1:00"},
          Case{StepMode::Time, TickFormat::MinSecOrHourMin, 0, CQMGraph::kEmptyTimeSpan, L"0:00",
               L"1:00"},
          Case{StepMode::Decimal, TickFormat::Number, -1, 1, L"-1", L"1"}}) {
        SCOPED_TRACE(static_cast<int>(c.format));
        auto g = std::make_unique<CQMGraph>();
        Configure(*g, 400, 240, false);
        g->XAxis().SetStepMode(static_cast<int>(c.mode));
        g->XAxis().SetTickLabelFormat(static_cast<int>(c.format));
        g->ClearAll();
        g->Rescale();
        const CGraphAxis& x = g->XAxis();
        EXPECT_FLOAT_EQ(x.GetMin(), c.min);
        EXPECT_FLOAT_EQ(x.GetMax(), c.max);
        ASSERT_GT(x.GetTickCount(), 1);
        EXPECT_EQ(x.GetTick(0).GetLabel().GetText(), c.first);
        EXPECT_EQ(x.GetTick(x.GetTickCount() - 1).GetLabel().GetText(), c.last);
    }
}

// A tick label under the plot's end, close to the frame's edge, moves in and shows whole rather
// than being cut by the edge; a label with room stays centred under its tick.
TEST_F(GraphTest, ATickLabelAtTheFramesEdgeStaysWholeInside) {
    constexpr int kWidth = 300;
    constexpr int kHeight = 200;
    constexpr int kPlotRight = kWidth - 4;
    auto g = std::make_unique<CQMGraph>();
    g->SetFrameRect(0, 0, kWidth, kHeight);
    g->SetPlotRect(40, 20, kPlotRight - 40, 150);
    StyleAxis(g->XAxis(), AxisOrientation::Bottom, AxisDirection::Horizontal, ui::kBlack, true);
    g->XAxis().SetStepMode(static_cast<int>(StepMode::Time));
    g->XAxis().SetTickLabelFormat(static_cast<int>(TickFormat::MinSec));
    g->ClearAll();
    g->Rescale();
    const CGraphAxis& x = g->XAxis();
    ASSERT_GT(x.GetTickCount(), 1);
    ui::Bitmap b = WhiteBitmap(kWidth, kHeight);
    ui::Dc dc = b.Dc();
    g->SetDC(&dc);
    const CGraphLabel& last = x.GetTick(x.GetTickCount() - 1).GetLabel();
    EXPECT_EQ(last.GetText(), L"1:00");
    const ui::Rect whole = last.TextRect();
    EXPECT_LE(whole.right, kWidth);
    EXPECT_GT(whole.right, kPlotRight) << "it stays under its tick as far as it can";
    const ui::Rect first = x.GetTick(0).GetLabel().TextRect();
    EXPECT_NEAR((first.left + first.right) / 2.0, 40.0, 1.0) << "centred under the first tick";
    g->SetDC(nullptr);
}

TEST_F(GraphTest, YAxesShareTheirTickRows) {
    auto g = std::make_unique<CQMGraph>();
    g->SetPlotRect(0, 0, 300, 200);
    g->Curve(0).SetVisible(true);
    g->Curve(1).SetVisible(true);
    g->Curve(1).SetAxis(1);
    g->SetCurveCount(2);
    g->SetYAxisCount(2);
    for (int a = 0; a < 2; ++a) {
        g->YAxis(a).SetGridDirection(static_cast<int>(AxisDirection::Vertical));
        g->YAxis(a).SetOrientation(static_cast<int>(AxisOrientation::Left));
    }
    g->ClearAll();
    // Axis 0: 0..3.5 gives step 1 and 0..4, five ticks; axis 1: 0..5.5 gives 0..6, seven.
    g->AddPoint(0, 0, 0, false);
    g->AddPoint(0, 1, 3.5F, false);
    g->AddPoint(1, 0, 0, false);
    g->AddPoint(1, 1, 5.5F, false);
    g->Rescale();
    EXPECT_EQ(g->YAxis(0).GetTickCount(), 7);
    EXPECT_EQ(g->YAxis(1).GetTickCount(), 7);
    EXPECT_FLOAT_EQ(g->GetDrawMax(0), 6);  // 4 and two of its steps
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(g->YAxis(0).GetTick(i).GetLine().GetStart().y,
                  g->YAxis(1).GetTick(i).GetLine().GetStart().y);
    }
}

TEST_F(GraphTest, CurveKeepsItsCapacityAndIndices) {
    auto g = std::make_unique<CQMGraph>();
    g->Curve(0).SetVisible(true);
    g->SetCurveCount(1);
    g->ClearAll();
    for (int k = 0; k < CGraphCurve::kMaxPoints; ++k) {
        g->AddPoint(0, static_cast<float>(k), 1, false);
    }
    g->AddPoint(0, 1e6F, 1e6F, false);
    EXPECT_EQ(g->Curve(0).GetCount(), CGraphCurve::kMaxPoints);
    EXPECT_FLOAT_EQ(g->Curve(0).GetMaxX(), CGraphCurve::kMaxPoints - 1);
    EXPECT_FLOAT_EQ(g->GetYMax(0), 1.02F);

    // Indices out of range are ignored, never written.
    EXPECT_EQ(g->Label(15), nullptr);
    EXPECT_EQ(g->Label(-1), nullptr);
    g->SetLabelText(15, L"x");
    g->SetLabelPos(-1, 1, 1);
    g->AddPoint(9, 1, 1, false);
    g->SetYMaxFixed(3, true);
    g->SetCurveCount(12);
    g->Curve(0).SetAxis(3);
    EXPECT_EQ(g->Curve(0).GetAxis(), 0);
}

// --- Curves on the plot.

class CurvePixels : public GraphTest {
protected:
    // A 100 x 80 plot at (10, 10) with a black axis line and no grid or texts.
    CurvePixels() {
        g->SetFrameRect(0, 0, 120, 100);
        g->SetFrameColor(ui::kWhite);
        g->SetPlotRect(10, 10, 100, 80);
        g->SetPlotColor(ui::kWhite);
        g->SetTitleVisible(false);
        g->XAxis().SetLineColor(ui::kBlack);
        g->XAxis().SetGridVisible(false);
        g->XAxis().SetTicksVisible(false);
        g->YAxis(0).SetGridVisible(false);
        g->YAxis(0).SetTicksVisible(false);
        g->YAxis(0).SetLineColor(ui::kBlack);
        g->YAxis(0).SetGridDirection(static_cast<int>(AxisDirection::Vertical));
        g->YAxis(0).SetOrientation(static_cast<int>(AxisOrientation::Left));
        g->Curve(0).SetVisible(true);
        g->Curve(0).SetColor(ui::kRed);
        g->SetCurveCount(1);
        g->ClearAll();
    }
    ui::Bitmap Draw() {
        g->Rescale();
        return Render(*g, 120, 100);
    }
    std::unique_ptr<CQMGraph> g = std::make_unique<CQMGraph>();
};

TEST_F(CurvePixels, PenUpPointStartsANewPiece) {
    const float ys[] = {0, 1, 0, 1, 0};
    for (int k = 0; k < 5; ++k) {
        g->AddPoint(0, static_cast<float>(k), ys[k], k == 3);
    }
    const PixelSet red = PixelsOf(Draw(), ui::kRed);
    // X 0..4 over 100 pixels: the points lie at x 10, 35, 60, 85 and 110.
    ASSERT_EQ(g->Curve(0).GetPixel(2).x, 60);
    ASSERT_EQ(g->Curve(0).GetPixel(3).x, 85);
    int inGap = 0, first = 0, second = 0;
    for (const auto& [x, y] : red) {
        inGap += (x > 60 && x < 85) ? 1 : 0;
        first += x < 60 ? 1 : 0;
        second += x > 85 ? 1 : 0;
    }
    EXPECT_EQ(inGap, 0);
    EXPECT_GT(first, 40);
    EXPECT_GT(second, 15);
}

TEST_F(CurvePixels, SinglePointShowsOnlyItsMarker) {
    g->AddPoint(0, 10, 5, false);
    EXPECT_TRUE(PixelsOf(Draw(), ui::kRed).empty());
    g->Curve(0).SetMarkers(true);
    const PixelSet red = PixelsOf(Draw(), ui::kRed);
    const ui::Point p = g->Curve(0).GetPixel(0);
    PixelSet square;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            square.insert({p.x + dx, p.y + dy});
        }
    }
    EXPECT_EQ(red, square);
}

TEST_F(CurvePixels, CurveIsCutAtThePlotEdges) {
    g->SetYMaxFixed(0, true);
    g->SetYMaxValue(0, 5);
    g->SetYMinFixed(0, true);
    g->SetYMinValue(0, 0);
    g->Curve(0).SetWidth(3);
    g->Curve(0).SetMarkers(true);
    g->AddPoint(0, 0, 1, false);
    g->AddPoint(0, 1, 40, false);
    g->AddPoint(0, 2, -30, false);
    g->AddPoint(0, 3, 2, false);
    const ui::Bitmap b = Draw();
    const PixelSet red = PixelsOf(b, ui::kRed);
    ASSERT_FALSE(red.empty());
    for (const auto& [x, y] : red) {
        EXPECT_TRUE((ui::Rect{10, 10, 110, 90}.Contains({x, y}))) << x << "," << y;
    }
    // The X axis line below the plot stays whole.
    for (int x = 10; x < 110; ++x) {
        EXPECT_EQ(b.Pixel(x, 90), ui::kBlack) << x;
    }
}

// --- Pictures.

TEST_F(GraphTest, ThreeAxesMatchTheReference) {
    auto g = std::make_unique<CQMGraph>();
    Configure(*g, 400, 240, false);
    FeedThreeCurves(*g);
    const ui::Bitmap b = Render(*g, 400, 240);
    Shoot(b, "graph_three_axes_lines");
    EXPECT_TRUE(DiffFromReference(b, "graph_three_axes").empty());
}

// --- Styles.

// A style left as declared is the look each part has before anyone sets it: applied to a graph,
// it leaves the graph as it was made, its texts, lines and curves drawn alike.
TEST_F(GraphTest, AStyleLeftAsDeclaredLeavesTheGraphAsMade) {
    constexpr GraphBox kFrame{0, 0, 400, 240};
    constexpr GraphBox kPlot{50, 30, 250, 165};
    // Colours of their own behind the texts, so that a background a text paints shows.
    const auto fill = [](CQMGraph& g) {
        g.SetFrameColor(ui::kBlack);
        g.SetPlotColor(ui::kWhite);
        g.SetTitle(L"Title");
        g.XAxis().SetTitle(L"X");
        for (int a = 0; a < CQMGraph::kYAxes; ++a) {
            g.YAxis(a).SetTitle(L"Y" + std::to_wstring(a));
        }
        for (int k = 0; k < CQMGraph::kLabels; ++k) {
            g.SetLabelText(k, L"Label " + std::to_wstring(k));
            g.SetLabelPos(k, 20 * k, 12 * k);
        }
        FeedThreeCurves(g);
    };
    auto made = std::make_unique<CQMGraph>();
    made->SetFrameRect(kFrame.x, kFrame.y, kFrame.width, kFrame.height);
    made->SetPlotRect(kPlot.x, kPlot.y, kPlot.width, kPlot.height);
    fill(*made);
    auto styled = std::make_unique<CQMGraph>();
    ApplyGraphStyle(*styled, GraphStyle{.frame = kFrame, .plot = kPlot});
    fill(*styled);
    // The label positions are content here: a style without them places every label at 0, 0.
    for (int k = 0; k < CQMGraph::kLabels; ++k) {
        styled->SetLabelPos(k, 20 * k, 12 * k);
    }

    const ui::Bitmap expected = Render(*made, 400, 240);
    const ui::Bitmap seen = Render(*styled, 400, 240);
    int differing = 0;
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            differing += expected.Pixel(x, y) != seen.Pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    for (int k = 0; k < CQMGraph::kCurves; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(styled->Curve(k).IsVisible(), made->Curve(k).IsVisible());
        EXPECT_EQ(styled->Curve(k).HasMarkers(), made->Curve(k).HasMarkers());
        EXPECT_EQ(styled->Curve(k).GetAxis(), made->Curve(k).GetAxis());
    }
}

// The graph as a window on the screen, made by its class name as a dialog template makes it.
class GraphWindowTest : public shell_test::ShellUiTest {};

TEST_F(GraphWindowTest, ThreeAxesOnTheScreen) {
    ui::Window* made = nullptr;
    driver.Do([&] {
        CQMGraph::RegisterWindowClass(ui.System().Controls());
        std::unique_ptr<ui::Window> window = ui.System().Controls().Create("qmgraphctrl");
        auto* graph = dynamic_cast<CQMGraph*>(window.get());
        ASSERT_NE(graph, nullptr);
        ASSERT_TRUE(
            graph->Create(ui.System(), {.rect = {100, 100, 600, 400}, .style = ui::style::kVisible})
                .ok());
        Configure(*graph, 500, 300, true);
        FeedThreeCurves(*graph);
        graph->Invalidate();
        made = window.release();  // the test deletes it at the end
    });
    Shoot("graph_three_axes");
    // The plot is white, the red curve and the blue axis 1 line are on the screen.
    EXPECT_EQ(Pixel(100 + 300, 100 + 35), ui::kWhite);
    EXPECT_EQ(Pixel(100 + 400, 100 + 200), kBlue);
    driver.Do([&] {
        made->Destroy();
        delete made;
    });
}

// A dialog whose template names the graph's class gets a graph window in that place, as the
// heat run's curve view does.
constexpr std::array<ui::ControlTemplate, 1> kGraphControls{
    {{951,
      CQMGraph::kClassName,
      ui::style::kChild | ui::style::kVisible,
      0,
      L"",
      {20, 30, 520, 330}}}};
constexpr ui::DialogTemplate kGraphDialog{
    950, ui::style::kPopup | ui::style::kVisible, 0, {0, 0, 800, 480}, L"Graph", kGraphControls};

TEST_F(GraphWindowTest, ATemplateNamingTheClassMakesAGraph) {
    ui.Run([&] {
        CQMGraph::RegisterWindowClass(ui.System().Controls());
        ASSERT_TRUE(ui.System().Resources().Add(kGraphDialog).ok());
    });
    ui::Dialog& dialog = ui.Make<ui::Dialog>(ui.System(), kGraphDialog.id);
    driver.Do([&] { ui.System().RunMain(dialog); });
    const bool made = driver.Read<bool>([&] {
        auto* graph = dynamic_cast<CQMGraph*>(dialog.FindDescendant(951));
        return graph != nullptr && graph->IsCreated() &&
               graph->WindowRect() == ui::Rect{20, 30, 520, 330};
    });
    EXPECT_TRUE(made);
}

}  // namespace
}  // namespace graph_test
