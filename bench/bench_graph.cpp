// Graph speed: the redraw of a graph window of nine curves, each fed 10,000 points (a curve
// keeps its first 3250), on three Y axes with ticks, labels and grids. Goal: under 8 ms for
// the drawing; the rescale with its pixel computation is measured beside it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "foundation/ui/UiGlobals.h"
#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/graph/QMGraph.h"

namespace {

// AddPoint is called for all 10,000 points of a curve, those past its capacity included, but only
// in MakeGraph, so feeding stays outside the timed loops.
constexpr int kPointsFed = 10000;
constexpr int kWidth = 780;
constexpr int kHeight = 400;

// Gives a graph that is ready to draw: layout, axes and curves are set first, then the points,
// then one Rescale. Both benchmarks create Fonts before calling it.
std::unique_ptr<CQMGraph> MakeGraph() {
    auto g = std::make_unique<CQMGraph>();
    g->SetFrameRect(0, 0, kWidth, kHeight);
    g->SetFrameColor(ui::Rgb(230, 230, 240));
    g->SetPlotRect(60, 30, kWidth - 160, kHeight - 70);
    g->SetPlotColor(ui::Rgb(255, 255, 255));
    g->SetTitle(L"Nine curves");
    g->SetTitlePos(kWidth / 2, 5);
    // The X axis and the three Y axes share one setup; comparing addresses tells which is the X
    // axis, and only orientation, grid direction, step mode and label format depend on it.
    for (CGraphAxis* axis : {&g->XAxis(), &g->YAxis(0), &g->YAxis(1), &g->YAxis(2)}) {
        const bool x = axis == &g->XAxis();
        axis->SetOrientation(static_cast<int>(x ? AxisOrientation::Bottom : AxisOrientation::Left));
        axis->SetGridDirection(
            static_cast<int>(x ? AxisDirection::Horizontal : AxisDirection::Vertical));
        axis->SetStepMode(static_cast<int>(x ? StepMode::Time : StepMode::Decimal));
        axis->SetTickLabelFormat(
            static_cast<int>(x ? TickFormat::MinSecOrHourMin : TickFormat::Number));
        axis->SetLineColor(ui::Rgb(0, 0, 0));
        axis->SetTickColor(ui::Rgb(0, 0, 0));
        axis->SetTickLength(4);
        axis->SetLabelGap(2);
        axis->SetTickLabelVisible(true);
        axis->SetTickLabelColor(ui::Rgb(0, 0, 0));
        axis->SetGridColor(ui::Rgb(200, 200, 200));
        axis->SetGridStyle(static_cast<int>(ui::PenStyle::Dot));
    }
    g->SetYAxisCount(3);
    g->SetCurveCount(CQMGraph::kCurves);
    for (int i = 0; i < CQMGraph::kCurves; ++i) {
        CGraphCurve& curve = g->Curve(i);
        curve.SetVisible(true);
        // Three curves to an axis: 0, 3 and 6 on the first, 1, 4 and 7 on the second, 2, 5 and 8
        // on the third.
        curve.SetAxis(i % 3);
        // Both varying channels stay within a byte for nine curves: curve 8 gets red 224 and blue
        // 40.
        curve.SetColor(
            ui::Rgb(static_cast<uint8_t>(28 * i), 80, static_cast<uint8_t>(200 - 20 * i)));
        curve.SetWidth(i % 3 == 0 ? 2 : 1);
        curve.SetMarkers(i == 8);
    }
    g->ClearAll();
    for (int i = 0; i < CQMGraph::kCurves; ++i) {
        for (int k = 0; k < kPointsFed; ++k) {
            const float t = static_cast<float>(k);
            // Amplitude and offset differ by curve, so the axes get different ranges: curve 0
            // swings between -10 and 10, curve 8 between -80 and 100. A period is about 628
            // points.
            g->AddPoint(i, t, (i + 1) * 10.0F * std::sin(t * 0.01F + i) + 5.0F * (i % 3), false);
        }
    }
    // BM_GraphRedraw never rescales in its loop, so it draws with the scaling computed here.
    g->Rescale();
    return g;
}

// Holds the user-interface globals for a scope. Declared before the graph, it is destroyed after
// it.
struct Fonts {
    Fonts() { CreateUiGlobals(L"EN"); }
    ~Fonts() { ReleaseUiGlobals(); }
};

void BM_GraphRedraw(benchmark::State& state) {
    Fonts fonts;
    auto graph = MakeGraph();
    ui::Bitmap bitmap({kWidth, kHeight});
    for (auto _ : state) {
        ui::Dc dc = bitmap.Dc();
        graph->Draw(dc);
        benchmark::DoNotOptimize(bitmap.Surface());
    }
}
BENCHMARK(BM_GraphRedraw)->Unit(benchmark::kMillisecond);

// The points do not change between iterations, so the time above that of BM_GraphRedraw is what
// Rescale adds.
void BM_GraphRescaleAndRedraw(benchmark::State& state) {
    Fonts fonts;
    auto graph = MakeGraph();
    ui::Bitmap bitmap({kWidth, kHeight});
    for (auto _ : state) {
        graph->Rescale();
        ui::Dc dc = bitmap.Dc();
        graph->Draw(dc);
        benchmark::DoNotOptimize(bitmap.Surface());
    }
}
BENCHMARK(BM_GraphRescaleAndRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
