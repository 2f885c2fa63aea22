#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/controls/DateValue.h"
#include "platform/ui/core/Window.h"

namespace ui {

class ControlFactory;

// Date-time picker style bits, with the original's values.
struct DateTimeStyle {
    // Shows the time of day ("HH:mm:ss") instead of the date until SetFormat gives a format.
    static constexpr uint32_t kTimeFormat = 0x0009;
};

// A line of date and time fields with an up and a down arrow at its right end, for a touch
// screen: a tap on a field selects it, the arrows (or the Up and Down keys) step the selected
// field by one, wrapping within its range, and Left and Right move the selection. Each change
// by the user sends the parent the notify message with the date-time change code and the new
// value (DateNotify); SetTime notifies nobody.
//
// The format is a pattern of fields and literal text: "yyyy" (or "yy") year, "MM" or "M" month,
// "dd" or "d" day, "HH" or "H" hour 0-23, "mm" or "m" minute, "ss" or "s" second; the doubled
// letters pad to two digits; every other character stands as it is. A day beyond the length of
// the month that a step of the month or the year reaches is cut to the month's last day, so the
// value is always a date that exists.
class DateTimePicker : public Window {
public:
    // Starts at the platform clock's local time.
    DateTimePicker();

    // An empty format goes back to the style's own. False (and no change) for a format without
    // a field.
    bool SetFormat(std::wstring_view format);

    plat::DateTime GetTime() const { return m_time; }
    // Refuses a moment that does not exist (31 February, 24:00...). Milliseconds are dropped.
    bool SetTime(const plat::DateTime& time);

    // The value as the format shows it.
    std::wstring DisplayText() const;
    // The selected field, counted among the fields from the left.
    int SelectedField() const;
    // The rectangles of field `index` and of the two arrows, in client coordinates; empty for a
    // field out of range.
    Rect FieldRect(int index) const;
    Rect UpArrowRect() const;
    Rect DownArrowRect() const;

    bool FocusOnPress() const override { return true; }
    Properties Describe() const override;

protected:
    void OnCreate() override;
    void OnPaint(Dc& dc) override;
    Colorref BackgroundColor() const override;
    void OnLButtonDown(Point p) override;
    void OnKeyDown(uint16_t vk) override;
    void OnSetFont(Redraw redraw) override;

private:
    enum class Field { Literal, Year, Month, Day, Hour, Minute, Second };
    struct Part {
        Field field = Field::Literal;
        int digits = 0;  // for a field: 2 pads to two digits (year: 2 shows the last two)
        std::wstring literal;
    };

    static std::vector<Part> Parse(std::wstring_view format);
    std::wstring PartText(const Part& part) const;
    // Part index of the n-th field, -1 when there is none.
    int PartOfField(int n) const;
    int FieldCount() const;
    // Text runs of every part, from the left edge of the text area.
    std::vector<Rect> PartRects() const;
    int SpinWidth() const;
    std::shared_ptr<const Font> UsedFont() const;
    void Step(int delta);
    void MoveSelection(int delta);

    std::vector<Part> m_parts;
    bool m_customFormat = false;
    int m_selected = 0;  // among the fields
    plat::DateTime m_time;
};

// Makes the factory create a DateTimePicker for the template class "SysDateTimePick32".
void RegisterDateTimePicker(ControlFactory& factory);

}  // namespace ui
