#pragma once

#include <cstdint>

#include "platform/ui/core/Window.h"

namespace ui {

class ControlFactory;

// Progress bar style bits, with the original's values.
struct ProgressStyle {
    static constexpr uint32_t kSmooth = 0x01;  // every bar is smooth on this screen
    static constexpr uint32_t kVertical = 0x04;
};

// Where the bar grows from: Start is the left end of a horizontal bar and the bottom of a
// vertical one.
enum class BarOrigin { Start, End };

// A bar that shows a position within a range: by default 0 to 100, step 10, position 0. The
// position stays inside the range; stepping past the top starts again at the bottom (and past
// the bottom, with a negative step, at the top), so a bar stepped on a timer runs round.
//
// The bar paints every pixel of its client area itself, so erasing is answered as done and
// never asks the parent. A derived class that draws its own bar overrides OnPaint and may use
// PaintBar.
class ProgressBar : public Window {
public:
    ProgressBar();

    // A range whose lower bound is not below the upper one holds the position at the lower.
    void SetRange(int lower, int upper);
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    // Each returns the position before.
    int SetPos(int position);
    int StepIt();
    int GetPos() const { return m_position; }
    // Returns the step before.
    int SetStep(int step);
    int GetStep() const { return m_step; }
    // kNoColor gives the system's colour (highlight for the bar, button face behind it).
    // Each returns the colour before.
    Colorref SetBarColor(Colorref color);
    Colorref SetBkColor(Colorref color);
    // The colours as set; kNoColor where none is.
    Colorref BarColor() const { return m_barColor; }
    Colorref BkColor() const { return m_bkColor; }

    Properties Describe() const override;

protected:
    void OnPaint(Dc& dc) override;
    bool OnEraseBackground(Dc& dc) override;

    // Splits the client area at the position into the bar and the rest; an empty range is all
    // rest.
    void PaintBar(Dc& dc, Colorref bar, Colorref background, BarOrigin origin) const;

private:
    int Clamped(int position) const;
    void SetPosition(int position);

    int m_lower = 0;
    int m_upper = 100;
    int m_position = 0;
    int m_step = 10;
    Colorref m_barColor = kNoColor;
    Colorref m_bkColor = kNoColor;
};

// Makes the factory create a ProgressBar for the template class "msctls_progress32".
void RegisterProgressBar(ControlFactory& factory);

}  // namespace ui
