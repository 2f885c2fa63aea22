/*
 * Draws the top bar and the column at its right, and keeps the clock, the test name, the memory
 * indicator and the warning banner up to date. The dialog's timer reaches the clock and the
 * indicator through OnTick. Banner messages go through SetBanner, which only records the state,
 * switches the buttons beneath and invalidates the area; the drawing itself happens in Paint.
 * There is one banner state for both kinds, so the latest one switched on replaces the other.
 */
#include "main/MainTopBar.h"

#include <memory>
#include <string>

#include "editors/files/FileMgr.h"
#include "foundation/BoardServices.h"
#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "main/DutButtons.h"
#include "main/MainDlgIds.h"
#include "platform/base/Clock.h"
#include "platform/base/DataRoot.h"
#include "platform/devices/Sound.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/gfx/Dc.h"
#include "platform/ui/gfx/Pen.h"
#include "shell/ProgramState.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr ui::Colorref kTopBarGrey = ui::Rgb(189, 192, 197);
constexpr ui::Colorref kColumnBlue = ui::Rgb(137, 137, 158);
constexpr ui::Colorref kLinePen = ui::Rgb(100, 100, 100);
constexpr ui::Colorref kYellow = ui::Rgb(255, 255, 0);

// Lies just inside the lines that Paint draws at x 97 and 679 and at y 0 and 49, so that filling
// the banner leaves the frame standing.
constexpr ui::Rect kBannerRect{98, 1, 679, 49};
constexpr ui::Colorref kCurrentRed = ui::Rgb(255, 0, 0);
constexpr ui::Colorref kTemperatureBlue = ui::Rgb(100, 100, 130);
constexpr unsigned kTemperatureRunningText = 3421;

constexpr unsigned kTextTestName = 3154;

}  // namespace

CMainTopBar::CMainTopBar(ui::Window& dialog, CDutButtons& dutButtons)
    : m_dialog(dialog), m_dutButtons(dutButtons) {
    if (const auto sound = plat::TheDataRoot().Resolve(GetModuleFolder() + L"\\Testing.wav")) {
        m_warningSound = *sound;
    }
}

void CMainTopBar::Bind(ui::Dialog& dialog) {
    m_memory.Bind(dialog);
    dialog.Bind(main_ids::kTestNameLabel, m_testName);
    dialog.Bind(main_ids::kClockLabel, m_clock);
}

void CMainTopBar::Layout() {
    m_memory.Layout();
    // The name and the clock take the whole width of the column's top, left of which the
    // definition button ends: a long name needs every pixel of it.
    m_testName.Move({680, 3, 800, 25});
    m_testName.SetFont(g_aFont16[0]);
    m_clock.Move({680, 25, 800, 47});
    m_clock.SetFont(g_aFont16[1]);
}

void CMainTopBar::Paint(ui::Dc& dc) {
    dc.FillRect({0, 0, 679, 50}, kTopBarGrey);
    dc.FillRect({679, 0, 800, 430}, kColumnBlue);
    {
        ui::DcState state(dc);
        dc.SelectPen(ui::Pen{kLinePen, 1, ui::PenStyle::Solid});
        dc.MoveTo(0, 0);
        dc.LineTo(800, 0);
        dc.MoveTo(0, 49);
        dc.LineTo(800, 49);
        dc.MoveTo(97, 1);
        dc.LineTo(97, 49);
        dc.MoveTo(679, 1);
        dc.LineTo(679, 49);
    }
    // The banner is painted last, over the grey bar, so each repaint of the dialog brings it back
    // while it is on.
    if (m_banner == Banner::None) {
        return;
    }
    const bool current = m_banner == Banner::Current;
    // Only phase 1 has the coloured ground; with any other phase the text stands on the bar's
    // grey. Messages that alternate the phase therefore make the banner flash without its text
    // disappearing.
    const bool lit = m_nBannerPhase == 1;
    dc.FillRect(kBannerRect, !lit ? kTopBarGrey : current ? kCurrentRed : kTemperatureBlue);
    ui::DcState state(dc);
    dc.SelectFont(g_aFont20Bold[1]);
    dc.SetTextColor(current ? kYellow : ui::kWhite);
    dc.SetBkMode(ui::BkMode::Transparent);
    (void)dc.DrawText(
        LoadLangString(current ? main_ids::kTextCurrentFlowing : kTemperatureRunningText),
        kBannerRect, ui::TextFormat::Center | ui::TextFormat::VCenter | ui::TextFormat::SingleLine);
}

ui::CtlColor CMainTopBar::ColorOf(ui::Dc& dc, const ui::Window& control) const {
    switch (control.ControlId()) {
        case main_ids::kDefinitionLabel:
        case main_ids::kDefinitionPicture:
            return ui::CtlColor::Fill(kTopBarGrey);
        case main_ids::kRamLabel:
        case main_ids::kStorageLabel:
            if (m_memory.ShowsShortage(control.ControlId())) {
                dc.SetTextColor(kYellow);
                return ui::CtlColor::Fill(ui::kRed);
            }
            return ui::CtlColor::Fill(kTopBarGrey);
        case main_ids::kTestNameLabel:
            // The colour is chosen anew at each repaint, which is why ShowUnsavedData needs only
            // to invalidate the label.
            dc.SetTextColor(theMeasStatus->HasUnsavedData() ? kYellow : ui::kWhite);
            return ui::CtlColor::Fill(kColumnBlue);
        case main_ids::kClockLabel:
            dc.SetTextColor(ui::kWhite);
            return ui::CtlColor::Fill(kColumnBlue);
        default:
            return {};
    }
}

// While the bar is covered the clock is left alone, and OnUncovered must be called afterwards to
// catch up.
void CMainTopBar::OnTick(bool covered) {
    if (!covered) {
        UpdateClock();
    }
    m_memory.OnTick(covered);
}

void CMainTopBar::OnUncovered() {
    UpdateClock();
    m_memory.Update();
}

void CMainTopBar::ResetClock() {
    // No second of the minute equals -1, so the text is certain to be set. Otherwise a clock put
    // forward by exactly one hour at second 5 would still read 5 and keep the old time until the
    // next second.
    m_nLastSecond = -1;
    UpdateClock();
}

void CMainTopBar::UpdateClock() {
    const int64_t now = plat::TheClock().WallNs() / 1'000'000'000;
    // Comparing the second spares the label a new text on ticks within the same second: 125.4 s
    // and 125.9 s both give 5.
    const int second = static_cast<int>(now % 60);
    if (second != m_nLastSecond) {
        m_nLastSecond = second;
        m_clock.SetText(FormatTimeOfDay(0, now));
    }
}

void CMainTopBar::ShowTestName() {
    const std::wstring& name = theFileMgr->GetTestName();
    const std::wstring text = name.empty() ? LoadLangString(kTextTestName) : name;
    // The largest of the top bar's sizes in which the whole name fits its place, a few pixels in
    // from each side: the smallest holds sixteen of the widest capitals.
    constexpr int kInset = 4;
    // The fonts are tried in the order given, so they must stay sorted from large to small. A
    // client width of 120 pixels leaves 116 for the text.
    const std::shared_ptr<const ui::Font> font =
        LargestFontThatHolds({&g_aFont16, &g_aFont14, &g_aFont12, &g_aFont10, &g_aFont8}, 0, text,
                             m_testName.ClientRect().Width() - kInset);
    // When no size is found, the label keeps its present font and still gets the whole text.
    if (font != nullptr) {
        m_testName.SetFont(font);
    }
    m_testName.SetText(text);
}

void CMainTopBar::ShowUnsavedData() {
    m_testName.Invalidate();
}

void CMainTopBar::ToggleMemoryIndicator() {
    m_memory.Toggle();
}

void CMainTopBar::ShowMemoryIndicator() {
    m_memory.Show();
}

void CMainTopBar::OnCurrentFlowing(bool on, intptr_t phase) {
    SetBanner(Banner::Current, on, phase);
    // The sound setting is read at each message, so switching it off during a measurement silences
    // the warning at the next one, while the banner stays on.
    if (on && theUserSettings->GetSound()) {
        (void)plat::TheSound().Play(m_warningSound, plat::Loop::Yes, plat::NoStop::Yes);
    } else {
        plat::TheSound().Stop();
    }
}

void CMainTopBar::OnTempMeasRunning(bool on, intptr_t phase) {
    SetBanner(Banner::Temperature, on, phase);
}

void CMainTopBar::SetBanner(Banner banner, bool on, intptr_t phase) {
    // The buttons share the banner's place and give way to it while it is on.
    m_dutButtons.SetVisible(!on);
    if (on) {
        m_banner = banner;
        m_nBannerPhase = phase;
    } else {
        // Switching off clears whichever banner is shown, not just the kind passed in.
        m_banner = Banner::None;
    }
    m_dialog.Invalidate(kBannerRect);
}

void CMainTopBar::EndCurrentBanner() {
    plat::TheSound().Stop();
    // The sound is stopped in any case, but a temperature banner must survive, and SetBanner would
    // clear it without this check.
    if (m_banner == Banner::Current) {
        SetBanner(Banner::Current, false, 0);
    }
}
