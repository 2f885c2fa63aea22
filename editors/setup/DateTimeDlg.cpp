/*
 * Collects a date and a time in two separate controls and joins them into one moment when OK is
 * pressed. Both controls are preset when the dialog opens, and the arrow buttons move the calendar
 * by a month. The clock is set first, then the other windows are told, and then the dialog ends
 * with IDOK; leaving in another way does not touch the clock.
 */
#include "editors/setup/DateTimeDlg.h"

#include "editors/setup/DateTimeIds.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/base/Clock.h"
#include "platform/base/HostServices.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/popups/PopupButton.h"

namespace {

constexpr unsigned kTextClockRefused = 3700;

constexpr ui::Rect kDialogRect{10, 10, 790, 470};

}  // namespace

CDateTimeDlg::CDateTimeDlg(ui::WindowSystem& system) : ui::Dialog(system, kDialogId) {
    Bind(date_time_ids::kOk, m_btnOk);
    Bind(date_time_ids::kCancel, m_btnCancel);
    Bind(date_time_ids::kCalendar, m_calendar);
    Bind(date_time_ids::kTime, m_time);
    Bind(date_time_ids::kPrevious, m_btnPrevious);
    Bind(date_time_ids::kNext, m_btnNext);
    // A change between remote and local operation ends the dialog like Cancel, with a result that
    // Run reports as false.
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        EndDialog(0);
        return intptr_t{0};
    });
}

bool CDateTimeDlg::Run() {
    return RunModal() == IDOK;
}

bool CDateTimeDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(kDialogId, *this);
    LayoutControls();
    m_calendar.SetFirstDayOfWeek(ui::FirstDay::Monday);
    // One reading serves both controls, so the date and the time belong together even around
    // midnight.
    const plat::DateTime now = plat::TheClock().LocalTime();
    m_calendar.SetCurSel(now);
    m_time.SetTime(now);
    return false;
}

void CDateTimeDlg::LayoutControls() {
    Move(kDialogRect);
    const ui::Rect client = ClientRect();
    const int w = client.Width();
    const int h = client.Height();
    m_btnCancel.Setup(w - 150, h - 70, 130, 50, 1, 0, 0, 0, 0, 0, 2206, 2, 10, 10, 0);
    m_btnOk.Setup(w - 300, h - 70, 130, 50, 1, 0, 0, 0, 0, 0, 2205, 2, 10, 10, 0);
    m_calendar.Move({20, 54, 20 + 440, 54 + 384});
    m_calendar.SetFont(g_aFont32[0]);
    m_time.Move({480, 54, 480 + 280, 54 + 80});
    m_time.SetFont(g_aFont32[0]);
    // The large arrows lie over the calendar's own small ones.
    m_btnPrevious.Move({59, 70, 59 + 40, 70 + 40});
    m_btnNext.Move({380, 70, 380 + 40, 70 + 40});
    m_btnPrevious.SetFont(g_aFont36[0]);
    m_btnNext.SetFont(g_aFont36[0]);
    // The arrows overlap the calendar's area and must be above it to be seen and touched.
    m_btnPrevious.Raise();
    m_btnNext.Raise();
}

void CDateTimeDlg::StepMonth(int delta) {
    m_btnOk.SetFocus();
    plat::DateTime date = m_calendar.GetCurSel();
    // The carry sets the month to 12 or 1 outright, which fits the steps of -1 and 1 that
    // OnCommand passes. January 2024 less one gives month 0, hence December 2023.
    date.month += delta;
    if (date.month < 1) {
        date.month = 12;
        --date.year;
    } else if (date.month > 12) {
        date.month = 1;
        ++date.year;
    }
    // Only the date counts here, since OnOk takes the time of day from the picker.
    date.hour = 0;
    date.minute = 0;
    date.second = 0;
    date.millisecond = 0;
    (void)m_calendar.SetCurSel(date);
}

void CDateTimeDlg::OnOk() {
    plat::DateTime moment = m_calendar.GetCurSel();
    const plat::DateTime time = m_time.GetTime();
    moment.hour = time.hour;
    moment.minute = time.minute;
    moment.second = time.second;
    // The picked time is taken to the whole second, without a leftover fraction from the
    // calendar's value.
    moment.millisecond = 0;
    // The host keeps the moment for this program only; a host that cannot is reported.
    if (!plat::TheHost().SetLocalTime(moment).ok()) {
        CMsgDlg(this).ShowMsg(msgkind::kError, kTextClockRefused);
        // The dialog stays open after a refusal, with the entries kept, so the operator can change
        // them or cancel.
        return;
    }
    System()->Broadcast(WM_DATE_TIME_CHANGED, 0, 0);
    EndDialog(IDOK);
}

void CDateTimeDlg::OnCommand(int controlId, int code, ui::WindowId) {
    if (code != ui::notify::kClicked) {
        return;
    }
    switch (controlId) {
        case date_time_ids::kOk:
            OnOk();
            break;
        case date_time_ids::kCancel:
            EndDialog(0);
            break;
        case date_time_ids::kPrevious:
            StepMonth(-1);
            break;
        case date_time_ids::kNext:
            StepMonth(1);
            break;
        default:
            break;
    }
}

void CDateTimeDlg::OnPaint(ui::Dc& dc) {
    DrawCaptionBar(dc, *this);
}
