#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/ui/core/Window.h"
#include "shell/graph/GraphAxis.h"
#include "shell/graph/GraphCurve.h"
#include "shell/graph/GraphLabel.h"
#include "shell/graph/GraphRect.h"

namespace ui {
class ControlFactory;
class Dc;
}  // namespace ui

// The program's chart control: up to nine curves against one X axis and up to three Y axes,
// with a title, fifteen free labels, automatic ranges, tick steps and grid lines. Owners
// configure the parts once, feed points with AddPoint, then Rescale and Draw whenever the
// picture is to follow the data. Dialog templates place it as a control of the class
// "QMGraphCtrl".
//
// Ranges never collapse: a Y data range whose ends meet is widened outward by 2 %, a drawn range
// whose ends meet (at 0) by 1 on each side, the X axis shows a widened range while its data
// range stays as added, and the draw factors
// start at 1.0 and always widen outward, also for negative values. Points that are not finite
// numbers are left out and leave a gap. Painting draws straight into the paint pass's Dc; the
// curves are clipped to the plot rectangle, so axes, labels and titles around it stay intact.
class CQMGraph : public ui::Window {
public:
    static constexpr int kCurves = 9;
    static constexpr int kYAxes = 3;
    static constexpr int kLabels = 15;
    static constexpr const char* kClassName = "QMGraphCtrl";
    // The seconds an X axis of time (StepMode::Time) shows while it has no point and no range
    // of its own: from its minimum on, in place of a second either side of it.
    static constexpr float kEmptyTimeSpan = 60.0F;

    CQMGraph();

    // Lets dialog templates naming "QMGraphCtrl" create the window.
    static void RegisterWindowClass(ui::ControlFactory& factory);

    // --- The parts, open to the owner for their own setters.
    CGraphRect& FrameRect() { return m_frameRect; }
    CGraphRect& PlotRect() { return m_plotRect; }
    CGraphLabel& Title() { return m_title; }
    CGraphAxis& XAxis() { return m_xAxis; }
    // Axis 0..2 (checked).
    CGraphAxis& YAxis(int axis) { return m_aYAxes.at(static_cast<size_t>(axis)); }
    // Curve 0..8 (checked).
    CGraphCurve& Curve(int index) { return m_aCurves.at(static_cast<size_t>(index)); }
    [[nodiscard]] const CGraphCurve& Curve(int index) const {
        return m_aCurves.at(static_cast<size_t>(index));
    }
    // Label 0..14; null for any other index.
    CGraphLabel* Label(int index);

    // --- Configuration.
    void SetDC(ui::Dc* dc);
    void SetFrameColor(ui::Colorref color) { m_frameRect.SetColor(color); }
    void SetPlotColor(ui::Colorref color) { m_plotRect.SetColor(color); }
    void SetFrameRect(int x, int y, int width, int height);
    // Also lays the axis lines along the plot's bottom and left edges and the grid over it.
    void SetPlotRect(int x, int y, int width, int height);
    void SetTitle(std::wstring text) { m_title.SetText(std::move(text)); }
    void SetTitlePos(int x, int y);
    void SetTitleTextColor(ui::Colorref color) { m_title.SetTextColor(color); }
    void SetTitleBkColor(ui::Colorref color) { m_title.SetBkColor(color); }
    void SetTitleBkMode(int mode) { m_title.SetBkMode(mode); }
    void SetTitleFont(std::shared_ptr<const ui::Font> font) { m_title.SetFont(std::move(font)); }
    void SetTitleVertical(bool vertical) { m_title.SetVertical(vertical); }
    void SetTitleVisible(bool visible) { m_title.SetVisible(visible); }

    // Label operations ignore an index outside 0..14.
    void SetLabelText(int index, std::wstring text);
    void SetLabelPos(int index, int x, int y);
    void SetLabelTextColor(int index, ui::Colorref color);
    void SetLabelBkColor(int index, ui::Colorref color);
    void SetLabelBkMode(int index, int mode);
    void SetLabelFont(int index, std::shared_ptr<const ui::Font> font);
    void SetLabelVertical(int index, bool vertical);
    void SetLabelVisible(int index, bool visible);
    void SetLabelAlign(int index, int align);
    void SetLabelBoxVisible(int index, bool visible);
    void SetLabelBox(int index, int left, int top, int right, int bottom);

    // 0..9 and 1..3; values outside are held at the nearest bound.
    void SetCurveCount(int count);
    void SetYAxisCount(int count);
    void SetXMaxTicks(int ticks) { m_nXMaxTicks = ticks; }
    void SetXMinTicks(int ticks) { m_nXMinTicks = ticks; }
    void SetYMaxTicks(int ticks) { m_nYMaxTicks = ticks; }
    void SetYMinTicks(int ticks) { m_nYMinTicks = ticks; }
    void SetXMaxFixed(bool fixed) { m_bXMaxFixed = fixed; }
    void SetXMinFixed(bool fixed) { m_bXMinFixed = fixed; }
    void SetXMaxValue(float value) { m_fFixedXMax = value; }
    void SetXMinValue(float value) { m_fFixedXMin = value; }
    // Axis operations ignore an axis outside 0..2.
    void SetYMaxFixed(int axis, bool fixed);
    void SetYMinFixed(int axis, bool fixed);
    void SetYMaxValue(int axis, float value);
    void SetYMinValue(int axis, float value);
    void SetYMaxFactor(int axis, float factor);
    void SetYMinFactor(int axis, float factor);
    void SetAdoptAxisRange(bool adopt) { m_bAdoptAxisRange = adopt; }
    void RestoreXMax() { m_fXMax = m_fFixedXMax; }
    void RestoreXMin() { m_fXMin = m_fFixedXMin; }
    void RestoreYMax(int axis);
    void RestoreYMin(int axis);

    // --- Data and drawing.
    // Empties all curves; ranges 0 and the next visible point starts them again.
    void ClearAll();
    // Appends the point to curve `curve` (0..8; others are ignored) and widens the ranges when
    // the curve is visible.
    void AddPoint(int curve, float x, float y, bool penUp);
    [[nodiscard]] float GetXMax() const { return m_fXMax; }
    [[nodiscard]] float GetXMin() const { return m_fXMin; }
    // The data range of an axis; 0 for an axis outside 0..2.
    [[nodiscard]] float GetYMax(int axis) const;
    [[nodiscard]] float GetYMin(int axis) const;
    // The range an axis is drawn over after the last Rescale.
    [[nodiscard]] float GetDrawMax(int axis) const;
    [[nodiscard]] float GetDrawMin(int axis) const;

    void Rescale();
    // Paints into the window's client Dc (nothing while the window does not exist).
    void Draw();
    // Paints into `dc`: frame, plot, title, labels, axes, then the curves clipped to the plot.
    void Draw(ui::Dc& dc);
    void RescaleAndDraw();

    void ComputeScales();
    void ComputeCurvePixels(int curve);
    void ComputeAllCurvePixels();
    void DrawCurve(int curve);
    void DrawCurves();

protected:
    void OnPaint(ui::Dc& dc) override { Draw(dc); }

private:
    // Hands the axis its tick bounds, range and scale.
    void ConfigureAxis(CGraphAxis& axis, int maxTicks, int minTicks, float max, float min,
                       float scale);
    // The X range the axis and the pixels use: the data range, widened when its ends meet.
    void UpdateXDrawRange();
    [[nodiscard]] static bool ValidAxis(int axis) { return axis >= 0 && axis < kYAxes; }

    ui::Dc* m_pDC = nullptr;
    CGraphRect m_frameRect;
    CGraphRect m_plotRect;
    CGraphLabel m_title;
    CGraphAxis m_xAxis;
    std::array<CGraphAxis, kYAxes> m_aYAxes;
    std::array<CGraphLabel, kLabels> m_aLabels;
    std::array<CGraphCurve, kCurves> m_aCurves;

    float m_fXMax = 0;
    float m_fXMin = 0;
    float m_fXDrawMax = 0;
    float m_fXDrawMin = 0;
    float m_fXScale = 0;
    std::array<float, kYAxes> m_afYMax{};
    std::array<float, kYAxes> m_afYMin{};
    std::array<float, kYAxes> m_afDrawMax{1.03F, 1.03F, 1.03F};
    std::array<float, kYAxes> m_afDrawMin{0.97F, 0.97F, 0.97F};
    std::array<float, kYAxes> m_afYScale{};
    std::array<float, kYAxes> m_afMaxFactor{1, 1, 1};
    std::array<float, kYAxes> m_afMinFactor{1, 1, 1};
    bool m_bXMaxFixed = false;
    bool m_bXMinFixed = false;
    float m_fFixedXMax = 0;
    float m_fFixedXMin = 0;
    std::array<bool, kYAxes> m_abYMaxFixed{};
    std::array<bool, kYAxes> m_abYMinFixed{};
    std::array<float, kYAxes> m_afFixedYMax{};
    std::array<float, kYAxes> m_afFixedYMin{};
    bool m_bFirstXPoint = true;
    std::array<bool, kYAxes> m_abFirstYPoint{true, true, true};
    int m_nCurveCount = 0;
    int m_nYAxisCount = 1;
    int m_nXMaxTicks = 9;
    int m_nXMinTicks = 3;
    int m_nYMaxTicks = 8;
    int m_nYMinTicks = 3;
    bool m_bAdoptAxisRange = true;
};
