/*
 * Collects curve points, derives from them the ranges and scales of one X axis and several Y axes,
 * and paints the frame, texts, axes and curves. AddPoint widens the data bounds; Rescale turns
 * these into draw ranges, ticks and curve pixels; Draw paints what the last Rescale left and
 * recomputes nothing. Ticks and curves therefore follow a change of data, bounds or plot size only
 * after Rescale or RescaleAndDraw. Draw(ui::Dc&) lends its Dc to the parts and takes it back at
 * the end.
 */
#include "shell/graph/QMGraph.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/gfx/Dc.h"
#include "platform/ui/resources/ControlFactory.h"
#include "shell/graph/GraphMath.h"

namespace {

// Pixels per data unit; 0 where the span gives no finite scale, which puts every point on the
// start edge instead of at infinity.
float ScaleOf(int pixels, float max, float min) {
    // 400 pixels over 0 to 50 give 8. A zero span gives infinity, or NaN when pixels is 0 as well,
    // and the check below catches both.
    const float scale = static_cast<float>(pixels) / (max - min);
    return std::isfinite(scale) ? scale : 0.0F;
}

}  // namespace

CQMGraph::CQMGraph() : ui::Window(kClassName) {}

void CQMGraph::RegisterWindowClass(ui::ControlFactory& factory) {
    // The check lets the call be repeated for the same factory.
    if (!factory.IsRegistered(kClassName)) {
        factory.RegisterClass(kClassName, [] { return std::make_unique<CQMGraph>(); });
    }
}

// The indexed label setters below all go through this lookup, so an index outside 0 to kLabels - 1
// makes them do nothing. Callers of Label itself have to test for null.
CGraphLabel* CQMGraph::Label(int index) {
    if (index < 0 || index >= kLabels) {
        return nullptr;
    }
    return &m_aLabels[static_cast<size_t>(index)];
}

// --- Configuration.

void CQMGraph::SetDC(ui::Dc* dc) {
    // A part added to the graph has to be reached from here too, because labels, lines and
    // rectangles draw nothing without a Dc.
    m_pDC = dc;
    m_frameRect.SetDC(dc);
    m_plotRect.SetDC(dc);
    m_title.SetDC(dc);
    m_xAxis.SetDC(dc);
    for (CGraphAxis& axis : m_aYAxes) {
        axis.SetDC(dc);
    }
    for (CGraphCurve& curve : m_aCurves) {
        curve.SetDC(dc);
    }
    for (CGraphLabel& label : m_aLabels) {
        label.SetDC(dc);
    }
}

void CQMGraph::SetFrameRect(int x, int y, int width, int height) {
    m_frameRect.SetLeft(x);
    m_frameRect.SetTop(y);
    m_frameRect.SetWidth(width);
    m_frameRect.SetHeight(height);
    // A label of the last tick under the plot's end would pass the frame's edge and be cut.
    m_xAxis.SetTickLabelRoom(x, x + width);
    for (CGraphAxis& axis : m_aYAxes) {
        axis.SetTickLabelRoom(x, x + width);
    }
}

void CQMGraph::SetPlotRect(int x, int y, int width, int height) {
    m_plotRect.SetLeft(x);
    m_plotRect.SetTop(y);
    m_plotRect.SetWidth(width);
    m_plotRect.SetHeight(height);
    // Screen y grows downward, so the plot's bottom is y + height. A plot at (40, 20), 300 wide
    // and 200 high, gives the X axis 40, 220, 340, 220 along the bottom and each Y axis 40, 220,
    // 40, 20 up the left edge.
    m_xAxis.SetRect(x, y + height, x + width, y + height);
    m_xAxis.SetGridSpan(x, y + height, x + width, y);
    for (CGraphAxis& axis : m_aYAxes) {
        axis.SetRect(x, y + height, x, y);
        axis.SetGridSpan(x, y + height, x + width, y);
    }
}

void CQMGraph::SetTitlePos(int x, int y) {
    m_title.SetX(x);
    m_title.SetY(y);
}

void CQMGraph::SetLabelText(int index, std::wstring text) {
    if (CGraphLabel* label = Label(index)) {
        label->SetText(std::move(text));
    }
}

void CQMGraph::SetLabelPos(int index, int x, int y) {
    if (CGraphLabel* label = Label(index)) {
        label->SetX(x);
        label->SetY(y);
    }
}

void CQMGraph::SetLabelTextColor(int index, ui::Colorref color) {
    if (CGraphLabel* label = Label(index)) {
        label->SetTextColor(color);
    }
}

void CQMGraph::SetLabelBkColor(int index, ui::Colorref color) {
    if (CGraphLabel* label = Label(index)) {
        label->SetBkColor(color);
    }
}

void CQMGraph::SetLabelBkMode(int index, int mode) {
    if (CGraphLabel* label = Label(index)) {
        label->SetBkMode(mode);
    }
}

void CQMGraph::SetLabelFont(int index, std::shared_ptr<const ui::Font> font) {
    if (CGraphLabel* label = Label(index)) {
        label->SetFont(std::move(font));
    }
}

void CQMGraph::SetLabelVertical(int index, bool vertical) {
    if (CGraphLabel* label = Label(index)) {
        label->SetVertical(vertical);
    }
}

void CQMGraph::SetLabelVisible(int index, bool visible) {
    if (CGraphLabel* label = Label(index)) {
        label->SetVisible(visible);
    }
}

void CQMGraph::SetLabelAlign(int index, int align) {
    if (CGraphLabel* label = Label(index)) {
        label->SetAlign(align);
    }
}

void CQMGraph::SetLabelBoxVisible(int index, bool visible) {
    if (CGraphLabel* label = Label(index)) {
        label->SetBoxVisible(visible);
    }
}

void CQMGraph::SetLabelBox(int index, int left, int top, int right, int bottom) {
    if (CGraphLabel* label = Label(index)) {
        label->SetBox(left, top, right, bottom);
    }
}

// Curves at or past the count are neither turned into pixels by Rescale nor drawn, but AddPoint
// still takes their points.
void CQMGraph::SetCurveCount(int count) {
    m_nCurveCount = std::clamp(count, 0, kCurves);
}

// At least one Y axis remains, and a count of 0 or less becomes 1.
void CQMGraph::SetYAxisCount(int count) {
    m_nYAxisCount = std::clamp(count, 1, kYAxes);
}

// The flag leaves the current m_afYMax as it is. The fixed value enters with the axis's first
// point after ClearAll, in Rescale while both X bounds are 0, or at once through RestoreYMax.
void CQMGraph::SetYMaxFixed(int axis, bool fixed) {
    if (ValidAxis(axis)) {
        m_abYMaxFixed[static_cast<size_t>(axis)] = fixed;
    }
}

void CQMGraph::SetYMinFixed(int axis, bool fixed) {
    if (ValidAxis(axis)) {
        m_abYMinFixed[static_cast<size_t>(axis)] = fixed;
    }
}

void CQMGraph::SetYMaxValue(int axis, float value) {
    if (ValidAxis(axis)) {
        m_afFixedYMax[static_cast<size_t>(axis)] = value;
    }
}

void CQMGraph::SetYMinValue(int axis, float value) {
    if (ValidAxis(axis)) {
        m_afFixedYMin[static_cast<size_t>(axis)] = value;
    }
}

void CQMGraph::SetYMaxFactor(int axis, float factor) {
    if (ValidAxis(axis)) {
        m_afMaxFactor[static_cast<size_t>(axis)] = factor;
    }
}

void CQMGraph::SetYMinFactor(int axis, float factor) {
    if (ValidAxis(axis)) {
        m_afMinFactor[static_cast<size_t>(axis)] = factor;
    }
}

// Copies the fixed value whether or not the axis is marked fixed. If it is not, a later AddPoint
// raises the bound again when the curve's maximum lies above it.
void CQMGraph::RestoreYMax(int axis) {
    if (ValidAxis(axis)) {
        m_afYMax[static_cast<size_t>(axis)] = m_afFixedYMax[static_cast<size_t>(axis)];
    }
}

void CQMGraph::RestoreYMin(int axis) {
    if (ValidAxis(axis)) {
        m_afYMin[static_cast<size_t>(axis)] = m_afFixedYMin[static_cast<size_t>(axis)];
    }
}

// An invalid axis gives 0, which a caller cannot tell from a real bound of 0.
float CQMGraph::GetYMax(int axis) const {
    return ValidAxis(axis) ? m_afYMax[static_cast<size_t>(axis)] : 0.0F;
}

float CQMGraph::GetYMin(int axis) const {
    return ValidAxis(axis) ? m_afYMin[static_cast<size_t>(axis)] : 0.0F;
}

// The drawn bound, with factor, rounding and added steps, as opposed to the data bound of GetYMax;
// it is as old as the last Rescale.
float CQMGraph::GetDrawMax(int axis) const {
    return ValidAxis(axis) ? m_afDrawMax[static_cast<size_t>(axis)] : 0.0F;
}

float CQMGraph::GetDrawMin(int axis) const {
    return ValidAxis(axis) ? m_afDrawMin[static_cast<size_t>(axis)] : 0.0F;
}

// --- Data.

void CQMGraph::ClearAll() {
    for (CGraphCurve& curve : m_aCurves) {
        curve.Clear();
    }
    // Rescale reads 0 in both X bounds as a graph without data. The draw ranges keep their last
    // values until then, and fixed bounds and factors survive the clearing.
    m_fXMax = m_fXMin = 0;
    m_afYMax.fill(0);
    m_afYMin.fill(0);
    m_bFirstXPoint = true;
    m_abFirstYPoint.fill(true);
}

// Stores the point in its curve and then widens the X range, which all curves share, and the Y
// range of the curve's own axis. After the first point a bound that is not fixed only moves
// outward here; ClearAll is what starts it afresh.
void CQMGraph::AddPoint(int index, float x, float y, bool penUp) {
    if (index < 0 || index >= kCurves) {
        return;
    }
    CGraphCurve& curve = m_aCurves[static_cast<size_t>(index)];
    curve.AddPoint(x, y, penUp);
    // Invisible curves never move the ranges, and a point the curve left out has no place.
    if (!curve.IsVisible() || !std::isfinite(x) || !std::isfinite(y) || curve.GetCount() == 0) {
        return;
    }
    const auto a = static_cast<size_t>(curve.GetAxis());
    // The first point replaces the 0 left by ClearAll. Without this, data from 20 to 25 would keep
    // a min of 0.
    if (m_bFirstXPoint) {
        m_fXMax = m_bXMaxFixed ? m_fFixedXMax : x;
        m_fXMin = m_bXMinFixed ? m_fFixedXMin : x;
        m_bFirstXPoint = false;
    }
    if (m_abFirstYPoint[a]) {
        m_afYMax[a] = m_abYMaxFixed[a] ? m_afFixedYMax[a] : y;
        m_afYMin[a] = m_abYMinFixed[a] ? m_afFixedYMin[a] : y;
        m_abFirstYPoint[a] = false;
    }
    if (!m_bXMaxFixed && curve.GetMaxX() > m_fXMax) {
        m_fXMax = curve.GetMaxX();
    }
    if (!m_bXMinFixed && curve.GetMinX() < m_fXMin) {
        m_fXMin = curve.GetMinX();
    }
    if (!m_abYMaxFixed[a] && curve.GetMaxY() > m_afYMax[a]) {
        m_afYMax[a] = curve.GetMaxY();
    }
    if (!m_abYMinFixed[a] && curve.GetMinY() < m_afYMin[a]) {
        m_afYMin[a] = curve.GetMinY();
    }
    // A span at 0 is left for the rescale to widen, so that a curve starting at 0 keeps 0 as
    // its min.
    if (m_afYMin[a] != 0) {
        // A first point at 20 makes the range 19.6 to 20.4, and a second at 25 makes it 19.6 to
        // 25, so the lower margin stays. Starting at 0, the same steps give 0 to 0 and then 0 to 5
        // for a second point at 5.
        std::tie(m_afYMin[a], m_afYMax[a]) = WidenZeroSpan(m_afYMin[a], m_afYMax[a]);
    }
}

// --- Scales and ranges.

void CQMGraph::UpdateXDrawRange() {
    // Only a graph without points takes this way. A single real point at 5 goes through
    // WidenZeroSpan and gets 4.9 to 5.1.
    if (m_bFirstXPoint && m_fXMin == m_fXMax &&
        static_cast<StepMode>(m_xAxis.GetStepMode()) == StepMode::Time) {
        m_fXDrawMin = m_fXMin;
        m_fXDrawMax = m_fXMin + kEmptyTimeSpan;
        return;
    }
    std::tie(m_fXDrawMin, m_fXDrawMax) = WidenZeroSpan(m_fXMin, m_fXMax);
}

// Needs the plot rectangle and the draw ranges, and has to run again after either changes, or
// ticks and curves would be placed by different measures.
void CQMGraph::ComputeScales() {
    m_fXScale = ScaleOf(m_plotRect.GetWidth(), m_fXDrawMax, m_fXDrawMin);
    for (size_t a = 0; a < kYAxes; ++a) {
        m_afYScale[a] = ScaleOf(m_plotRect.GetHeight(), m_afDrawMax[a], m_afDrawMin[a]);
    }
}

// Also serves to overwrite the rounded range that an earlier ComputeTicks left in the axis.
void CQMGraph::ConfigureAxis(CGraphAxis& axis, int maxTicks, int minTicks, float max, float min,
                             float scale) {
    axis.SetMaxTicks(maxTicks);
    axis.SetMinTicks(minTicks);
    axis.SetMax(max);
    axis.SetMin(min);
    axis.SetScale(scale);
}

// Works in a fixed order: data bounds, factors, scales, ticks of each axis, equal interval counts
// on the Y axes, scales again, and curve pixels last. Each stage reads what the one before it
// wrote, so moving one leaves the ticks and the curves on different ranges.
void CQMGraph::Rescale() {
    // Nothing added since ClearAll: the fixed bounds alone make the picture.
    if (m_fXMax == 0 && m_fXMin == 0) {
        if (m_bXMinFixed) {
            m_fXMin = m_fFixedXMin;
        }
        if (m_bXMaxFixed) {
            m_fXMax = m_fFixedXMax;
        }
        for (size_t a = 0; a < kYAxes; ++a) {
            if (m_abYMinFixed[a]) {
                m_afYMin[a] = m_afFixedYMin[a];
            }
            if (m_abYMaxFixed[a]) {
                m_afYMax[a] = m_afFixedYMax[a];
            }
        }
    }
    for (size_t a = 0; a < kYAxes; ++a) {
        // Data from 10 to 50 with factors 0.9 and 1.1 is drawn from 9 to 55. The results go to the
        // draw bounds and leave the data bounds alone, so repeated calls do not apply the factors
        // twice.
        std::tie(m_afDrawMin[a], m_afDrawMax[a]) =
            WidenZeroSpan(ApplyLowerFactor(m_afYMin[a], m_afMinFactor[a]),
                          ApplyUpperFactor(m_afYMax[a], m_afMaxFactor[a]));
    }
    UpdateXDrawRange();
    ComputeScales();

    ConfigureAxis(m_xAxis, m_nXMaxTicks, m_nXMinTicks, m_fXDrawMax, m_fXDrawMin, m_fXScale);
    for (size_t a = 0; a < kYAxes; ++a) {
        ConfigureAxis(m_aYAxes[a], m_nYMaxTicks, m_nYMinTicks, m_afDrawMax[a], m_afDrawMin[a],
                      m_afYScale[a]);
    }
    // The X axis keeps its step but spans exactly the data range: its rounded range is
    // dropped again.
    m_xAxis.ComputeTicks();
    ComputeScales();
    ConfigureAxis(m_xAxis, m_nXMaxTicks, m_nXMinTicks, m_fXDrawMax, m_fXDrawMin, m_fXScale);
    m_xAxis.PlaceTicks(true);

    const auto axes = static_cast<size_t>(m_nYAxisCount);
    for (size_t a = 0; a < axes; ++a) {
        m_aYAxes[a].ComputeTicks();
    }
    for (size_t a = 0; a < axes; ++a) {
        CGraphAxis& axis = m_aYAxes[a];
        // Either way the axis and the curves end up on one range: the draw range takes the axis's
        // rounded ends, or the axis is set back to the range computed from the data and factors.
        if (m_bAdoptAxisRange) {
            m_afDrawMax[a] = axis.GetMax();
            m_afDrawMin[a] = axis.GetMin();
        } else {
            axis.SetMax(m_afDrawMax[a]);
            axis.SetMin(m_afDrawMin[a]);
        }
    }

    // All Y axes show as many intervals as the one with the most, so their ticks share the
    // pixel rows.
    std::array<float, kYAxes> ticks{};
    size_t reference = 0;
    for (size_t a = 0; a < axes; ++a) {
        // The count includes both end ticks, so 0 to 5 steps give 6. On a tie the axis with the
        // lower index stays the reference.
        ticks[a] = m_aYAxes[a].GetMaxInSteps() - m_aYAxes[a].GetMinInSteps() + 1;
        if (ticks[a] > ticks[reference]) {
            reference = a;
        }
    }
    for (size_t a = 0; a < axes; ++a) {
        CGraphAxis& axis = m_aYAxes[a];
        // With counts of 6 and 4, the second axis lacks 2. If it runs from 0 to 30 in steps of 10,
        // its max becomes 30 + 2 * 10 = 50, and both axes then show five intervals.
        const float missing = ticks[reference] - ticks[a];
        // An axis of a single value (step 0) has no step to add.
        if (a == reference || missing <= 0 || axis.GetStep() <= 0) {
            continue;
        }
        // The axis grows only at its top; the min is rebuilt as its number of steps times the
        // step.
        m_afDrawMax[a] += missing * axis.GetStep();
        m_afDrawMin[a] = axis.GetStep() * axis.GetMinInSteps();
        axis.SetMax(m_afDrawMax[a]);
        axis.SetMin(m_afDrawMin[a]);
    }

    // The ranges have changed since the last call, and both PlaceTicks and the curve pixels need
    // the final scales.
    ComputeScales();
    for (size_t a = 0; a < axes; ++a) {
        m_aYAxes[a].SetScale(m_afYScale[a]);
        m_aYAxes[a].PlaceTicks(true);
    }
    ComputeAllCurvePixels();
}

// Maps the stored points of one curve to screen pixels with the present draw ranges. The old
// pixels are dropped first, so a repeated call does not add them twice.
void CQMGraph::ComputeCurvePixels(int index) {
    if (index < 0 || index >= kCurves) {
        return;
    }
    ComputeScales();
    CGraphCurve& curve = m_aCurves[static_cast<size_t>(index)];
    const auto a = static_cast<size_t>(curve.GetAxis());
    const int left = m_plotRect.GetLeft();
    const int bottom = m_plotRect.GetTop() + m_plotRect.GetHeight();
    curve.ClearPixels();
    for (int k = 0; k < curve.GetCount(); ++k) {
        // With left 40, min 0 and scale 2, x 30 lands on pixel 100.
        const int px = left + GraphPixelOffset((curve.GetX(k) - m_fXDrawMin) * m_fXScale);
        // Subtracted from the bottom because screen y grows downward: with bottom 220, min 10 and
        // scale 4, y 35 gives 220 - 100 = 120.
        const int py = bottom - GraphPixelOffset((curve.GetY(k) - m_afDrawMin[a]) * m_afYScale[a]);
        curve.AddPixel(px, py, curve.IsPenUp(k));
    }
}

// Hidden curves are skipped and keep the pixels they had, so a curve that is shown later needs a
// Rescale or ComputeCurvePixels before it is drawn.
void CQMGraph::ComputeAllCurvePixels() {
    for (int i = 0; i < m_nCurveCount; ++i) {
        if (m_aCurves[static_cast<size_t>(i)].IsVisible()) {
            ComputeCurvePixels(i);
        }
    }
}

// --- Drawing.

void CQMGraph::Draw() {
    if (!IsCreated()) {
        return;
    }
    ui::Dc dc = ClientDc();
    Draw(dc);
}

void CQMGraph::Draw(ui::Dc& dc) {
    SetDC(&dc);
    // Later parts paint over earlier ones: the fills come first because they would cover
    // everything else, and the curves last so that they lie on top of the axes.
    m_frameRect.Fill();
    m_plotRect.Fill();
    m_title.Draw();
    for (const CGraphLabel& label : m_aLabels) {
        label.Draw();
    }
    m_xAxis.Draw();
    for (int a = 0; a < m_nYAxisCount; ++a) {
        m_aYAxes[static_cast<size_t>(a)].Draw();
    }
    {
        // Curve pieces outside the plot never reach the screen.
        ui::DcState keep(dc);
        // Clipping starts only now, because titles and tick labels may lie outside the plot.
        dc.IntersectClip(m_plotRect.GetRect());
        DrawCurves();
    }
    // The Dc may be a local of Draw(), so no part may keep its address after this call.
    SetDC(nullptr);
}

// Before the window is created the ranges, ticks and pixels are still renewed, and only the
// painting is left out.
void CQMGraph::RescaleAndDraw() {
    Rescale();
    Draw();
}

// Neither tests visibility nor clips: DrawCurves does the first, and Draw(ui::Dc&) does the second
// and supplies the Dc.
void CQMGraph::DrawCurve(int index) {
    if (index < 0 || index >= kCurves) {
        return;
    }
    const CGraphCurve& curve = m_aCurves[static_cast<size_t>(index)];
    curve.DrawLine();
    if (curve.HasMarkers()) {
        curve.DrawMarkers();
    }
}

// Draws in index order, so where curves cross, the one with the higher index lies on top.
void CQMGraph::DrawCurves() {
    for (int i = 0; i < m_nCurveCount; ++i) {
        if (m_aCurves[static_cast<size_t>(i)].IsVisible()) {
            DrawCurve(i);
        }
    }
}
