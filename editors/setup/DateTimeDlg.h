#pragma once

#include "editors/setup/DateTimeIds.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DateTimePicker.h"
#include "platform/ui/controls/MonthCalendar.h"
#include "platform/ui/core/Dialog.h"

// Sets the instrument's local date and time from the touch screen: a month calendar for the
// date, a time picker for the time, both preset with the current local time. OK sets the
// program's own clock (never the host's) and tells every window; a clock that refuses the
// moment is reported and nobody is told.
class CDateTimeDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = date_time_ids::kDialog;

    explicit CDateTimeDlg(ui::WindowSystem& system);

    // True when the dialog ended with OK and the clock was set.
    bool Run();

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    void OnPaint(ui::Dc& dc) override;

private:
    void LayoutControls();
    // The calendar's date moved by whole months, the day kept; a day the target month lacks
    // leaves the calendar where it was.
    void StepMonth(int delta);
    void OnOk();

    CMyButton m_btnOk;
    CMyButton m_btnCancel;
    ui::MonthCalendar m_calendar;
    ui::DateTimePicker m_time;
    ui::Button m_btnPrevious;
    ui::Button m_btnNext;
};
