#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/base/Colorref.h"
#include "platform/ui/gfx/Font.h"
#include "shell/graph/GraphLabel.h"
#include "shell/graph/GraphLine.h"
#include "shell/graph/GraphTick.h"

namespace ui {
class Dc;
}

// Where the ticks and their labels stand against the axis line.
enum class AxisOrientation { Bottom = 0, Left = 1, Top = 2, Right = 3 };
// How the values run: along x (grid lines vertical) or upward along y (grid lines horizontal).
enum class AxisDirection { Horizontal = 0, Vertical = 1 };
// How the step is chosen: 1-2-5 decimal steps, steps of seconds, minutes and hours, or whole
// numbers.
enum class StepMode { Decimal = 0, Time = 1, Integer = 2 };
// The tick label texts.
enum class TickFormat {
    Number = 0,
    Seconds = 1,
    Minutes = 2,
    Hours = 3,
    MinSec = 4,
    HourMin = 5,
    MinSecOrHourMin = 6,
    Milliseconds = 7,
    Integer = 8,
};

// One axis of the graph window: its line, title, up to 20 ticks with labels and up to 20 grid
// lines. It chooses a tick step so that the tick count stays between two bounds, rounds its
// range outward to whole steps and writes the tick labels.
//
// A zero span (max equal to min, or a range that is not a finite number) gets step 0 and a
// single tick at min instead of a division by zero; a span too wide for the steps of its
// series goes on in 1-2-5 decades; and no placement ever uses more than the 20 entries.
class CGraphAxis {
public:
    static constexpr int kMaxTicks = 20;

    // --- Look and geometry.
    void SetOrientation(int orientation) { m_nOrientation = orientation; }
    void SetGridDirection(int direction) { m_nDirection = direction; }
    void SetTicksVisible(bool visible) { m_bTicksVisible = visible; }
    void SetTickLength(int pixels) { m_nTickLength = pixels; }
    void SetLabelGap(int pixels) { m_nLabelGap = pixels; }
    void SetTickCount(int count);
    void SetGridVisible(bool visible) { m_bGridVisible = visible; }
    void SetGridLineCount(int count);
    void SetUnusedOption(uint8_t option) { m_byUnusedOption = option; }
    void SetStepMode(int mode) { m_nStepMode = mode; }
    [[nodiscard]] int GetStepMode() const { return m_nStepMode; }
    void SetTickLabelFormat(int format) { m_nTickLabelFormat = format; }
    void SetMax(float max) { m_fMax = max; }
    void SetMin(float min) { m_fMin = min; }
    void SetScale(float scale) { m_fScale = scale; }
    void SetMaxTicks(int ticks) { m_nMaxTicks = ticks; }
    void SetMinTicks(int ticks) { m_nMinTicks = ticks; }
    [[nodiscard]] float GetMax() const { return m_fMax; }
    [[nodiscard]] float GetMin() const { return m_fMin; }
    [[nodiscard]] float GetStep() const { return m_fStep; }
    [[nodiscard]] float GetMaxInSteps() const { return m_fMaxInSteps; }
    [[nodiscard]] float GetMinInSteps() const { return m_fMinInSteps; }

    void SetTickColor(ui::Colorref color);
    void SetTickWidth(int width);
    void SetTickLabelColor(ui::Colorref color);
    void SetTickLabelBkColor(ui::Colorref color);
    void SetTickLabelBkMode(int mode);
    void SetTickLabelVisible(bool visible);
    [[nodiscard]] bool IsTickLabelVisible() const { return m_bTickLabelVisible; }
    void SetTickLabelFont(std::shared_ptr<const ui::Font> font);
    void SetTickLabelVertical(bool vertical);
    void SetTickLabelAlign(int align);
    // The columns the tick labels stay inside, moved in where they would pass an end.
    void SetTickLabelRoom(int left, int right);
    void SetGridColor(ui::Colorref color);
    void SetGridWidth(int width);
    void SetGridStyle(int style);

    void SetLineColor(ui::Colorref color) { m_line.SetColor(color); }
    void SetLineWidth(int width) { m_line.SetWidth(width); }
    void SetTitle(std::wstring text) { m_title.SetText(std::move(text)); }
    void SetTitleX(int x) { m_title.SetX(x); }
    void SetTitleY(int y) { m_title.SetY(y); }
    void SetTitleTextColor(ui::Colorref color) { m_title.SetTextColor(color); }
    void SetTitleBkColor(ui::Colorref color) { m_title.SetBkColor(color); }
    void SetTitleBkMode(int mode) { m_title.SetBkMode(mode); }
    void SetTitleFont(std::shared_ptr<const ui::Font> font) { m_title.SetFont(std::move(font)); }
    void SetTitleVertical(bool vertical) { m_title.SetVertical(vertical); }
    void SetTitleVisible(bool visible) { m_title.SetVisible(visible); }
    [[nodiscard]] bool IsTitleVisible() const { return m_title.IsVisible(); }
    void SetTitleAlign(int align) { m_title.SetAlign(align); }

    // The axis line's two points.
    void SetRect(int x1, int y1, int x2, int y2);
    // The rectangle the grid lines cross.
    void SetGridSpan(int x1, int y1, int x2, int y2);
    void SetDC(ui::Dc* dc);

    // |x2 - x1| along a bottom or top axis, |y2 - y1| along a left or right one.
    [[nodiscard]] int GetLength() const;
    [[nodiscard]] int GetStart() const;

    // Writes each tick label in place of the label format when set: an axis of positions
    // that stand for names.
    std::function<std::wstring(float)> m_pfnTickLabel;

    // --- Computation.
    // The step and the outward-rounded range (decimal and integer modes; the time mode
    // chooses its step while placing).
    void ComputeTicks();
    void ComputeDecimalTicks();
    void ComputeIntegerTicks();
    // The ticks, their labels and, with `gridLines`, the grid lines of the current range.
    void PlaceTicks(bool gridLines);
    void PlaceStepTicks(bool gridLines);
    void PlaceTimeTicks(bool gridLines);
    // A tick at pixel position `position` along the axis; ignored when all 20 are in use.
    void AddTick(int position, std::wstring text);
    void AddGridLine(int position);
    void ResetTicks();
    void ResetGridLines();
    // The text of the tick label of value `v` in `format`, for a step `step`.
    [[nodiscard]] std::wstring BuildLabels(float v, int format, float step) const;

    [[nodiscard]] int GetTickCount() const { return m_nTickCount; }
    [[nodiscard]] int GetGridLineCount() const { return m_nGridLineCount; }
    [[nodiscard]] const CGraphTick& GetTick(int i) const {
        return m_aTicks.at(static_cast<size_t>(i));
    }
    [[nodiscard]] const CGraphLine& GetGridLine(int i) const {
        return m_aGridLines.at(static_cast<size_t>(i));
    }

    // The line, the title, the ticks and, when the grid is visible, the grid lines.
    void Draw() const;

private:
    // A look applied to all 20 entries alike.
    template <class F>
    void EachTick(F apply) {
        for (CGraphTick& tick : m_aTicks) {
            apply(tick);
        }
    }
    template <class F>
    void EachGridLine(F apply) {
        for (CGraphLine& line : m_aGridLines) {
            apply(line);
        }
    }
    // Rounds the range outward to whole multiples of the stored step.
    void RoundOutward();
    // Pixel position of value `v` along the axis.
    [[nodiscard]] int PositionOf(float v) const;
    void PlaceValues(float first, float step, int count, bool gridLines, float labelStep);
    [[nodiscard]] bool HasZeroSpan() const;

    ui::Dc* m_pDC = nullptr;
    CGraphLine m_line;
    CGraphLabel m_title;
    std::array<CGraphTick, kMaxTicks> m_aTicks;
    std::array<CGraphLine, kMaxTicks> m_aGridLines;
    int m_nOrientation = 0;
    int m_nDirection = 0;
    int m_nTickLabelAlign = 0;
    uint8_t m_byUnusedOption = 0;
    bool m_bTickLabelVertical = false;
    bool m_bTickLabelVisible = false;
    bool m_bGridVisible = true;
    bool m_bTicksVisible = true;
    std::shared_ptr<const ui::Font> m_tickLabelFont;
    ui::Colorref m_crTick = kGraphPartColor;
    ui::Colorref m_crTickLabelBk = kGraphPartColor;
    ui::Colorref m_crTickLabel = kGraphPartColor;
    ui::Colorref m_crGrid = kGraphPartColor;
    int m_nTickLength = 0;
    int m_nLabelGap = 0;
    int m_nX1 = 0;
    int m_nY1 = 0;
    int m_nX2 = 0;
    int m_nY2 = 0;
    int m_nGridX1 = 0;
    int m_nGridY1 = 0;
    int m_nGridX2 = 0;
    int m_nGridY2 = 0;
    float m_fMax = 0;
    float m_fMin = 0;
    float m_fScale = 0;
    float m_fStep = 0;
    float m_fMaxInSteps = 0;
    float m_fMinInSteps = 0;
    int m_nStepMode = 0;
    int m_nTickLabelFormat = 0;
    int m_nMaxTicks = 8;
    int m_nMinTicks = 3;
    int m_nGridLineCount = 0;
    int m_nTickCount = 2;
};

// The tick step for a range: 1 when the range lies within the tick-count bounds, else the
// first step of the mode's series that gives a count strictly between them. Exposed for the
// graph's tests.
[[nodiscard]] float ChooseAxisStep(StepMode mode, float range, int maxTicks, int minTicks);
