/*
 * Animates a small window from a second thread while the caller is busy. Callers leave values and
 * change flags in m_fields under m_mutex; Run copies them into m_frame under that lock and
 * repaints after releasing it, so Paint takes no lock. Overlays are opened and closed on the
 * caller's side, also outside the lock, and Run picks up the current one on each round. m_wake
 * cuts a wait short when the window closes or a new overlay has to be painted.
 */
#include "shell/ThrdPrgDlg.h"

#include "foundation/LangText.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/UiHost.h"
#include "platform/base/Clock.h"
#include "platform/base/Format.h"
#include "platform/ui/base/SysColors.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/Dc.h"
#include "platform/ui/screen/Overlay.h"
#include "platform/ui/screen/Screen.h"

namespace {

constexpr int64_t kTickNs = 100'000'000;
// The bar runs round: ten steps fill it, the next empties it again.
constexpr int kBarSteps = 10;

// In the window's client coordinates; the thin border puts the client area one pixel in.
constexpr int kBorder = 1;
// All three rectangles are centred on x = 199, the middle of the client area, which is 398 wide:
// 400 for the window less a border pixel on each side.
constexpr ui::Rect kBar{99, 64, 99 + 200, 64 + 30};
constexpr ui::Rect kPercentLabel{149, 114, 149 + 100, 114 + 22};
constexpr ui::Rect kDetailLabel{124, 114, 124 + 150, 114 + 22};

constexpr ui::TextFormat kLabelFormat = ui::TextFormat::Center | ui::TextFormat::VCenter |
                                        ui::TextFormat::SingleLine | ui::TextFormat::NoPrefix;

std::wstring CaptionOf(const std::wstring& title, const std::wstring& subtitle) {
    return subtitle.empty() ? title : plat::Sprintf(L"%s (%s)", title, subtitle);
}

std::wstring PercentText(int percent) {
    return plat::Sprintf(L"%d%%", percent);
}

}  // namespace

CThrdPrgDlg::CThrdPrgDlg() {
    if (const CUiHost* host = UiHostScope::Current()) {
        m_system = host->system;
    }
}

CThrdPrgDlg::~CThrdPrgDlg() {
    Close();
}

void CThrdPrgDlg::Start(unsigned titleId, std::wstring_view text) {
    if (m_system == nullptr) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // m_bStarted is never cleared, so an object serves one operation, and a Start after Close
        // does nothing.
        if (m_bClosing || m_bStarted) {
            return;
        }
        m_bStarted = true;
        m_fields.strTitle = LoadLangString(titleId);
        m_fields.strSubtitle = text;
    }
    const ui::SysColors& colors = m_system->Colors();
    // Filled before the overlay and the thread exist, because Paint reads it without a lock.
    m_look = {colors.Get(ui::SysColors::kWindowFrame), colors.Get(ui::SysColors::kStaticBackground),
              colors.Get(ui::SysColors::kStaticText),  colors.Get(ui::SysColors::kHighlight),
              colors.Get(ui::SysColors::kButtonFace),  g_aFont16Bold[1]};
    m_boxWatch.emplace([this](bool boxOpen) { MakeWay(boxOpen); });
    // If a box is open already, the window starts without an overlay and MakeWay opens one once
    // the boxes are gone.
    if (!CMsgDlgWatch::AnyOpen()) {
        std::shared_ptr<ui::Overlay> overlay = OpenOverlay();
        std::lock_guard lock(m_mutex);
        m_overlay = std::move(overlay);
    }
    // Started last, so that Run finds the look complete and any overlay in place for its first
    // paint.
    m_thread = std::thread([this] { Run(); });
}

std::shared_ptr<ui::Overlay> CThrdPrgDlg::OpenOverlay() {
    return m_system->GetScreen().OpenOverlay(kWindowRect, [this](ui::Dc& dc) { Paint(dc); });
}

void CThrdPrgDlg::MakeWay(bool boxOpen) {
    // The new overlay is opened before the lock is taken and the old one closed after it is
    // released, so m_mutex is not held during either call.
    std::shared_ptr<ui::Overlay> fresh = boxOpen ? nullptr : OpenOverlay();
    std::shared_ptr<ui::Overlay> gone;
    {
        std::lock_guard lock(m_mutex);
        if (m_bClosing) {
            // Close has already taken m_overlay away, so an overlay stored now would stay on the
            // screen; it is closed below instead.
            gone = std::move(fresh);
        } else {
            // Only the progress thread paints: it holds the frame.
            gone = std::exchange(m_overlay, std::move(fresh));
            // Only a new overlay cuts the wait short. When a box opens, the thread sleeps on until
            // its tick and then finds m_overlay null.
            m_bRepaintNow = m_overlay != nullptr;
        }
    }
    if (gone) {
        gone->Close();
    }
    m_wake.notify_all();
}

void CThrdPrgDlg::SetSubtitle(std::wstring_view text) {
    std::lock_guard lock(m_mutex);
    m_fields.strSubtitle = text;
    m_fields.bTitleChanged = true;
}

void CThrdPrgDlg::SetDetail(std::wstring_view text) {
    std::lock_guard lock(m_mutex);
    m_fields.strDetail = text;
    m_fields.bDetailChanged = true;
}

// The number only appears as text and is not limited to 0 to 100; the bar does not follow it.
void CThrdPrgDlg::SetPercent(int value) {
    std::lock_guard lock(m_mutex);
    m_fields.nPercent = value;
    m_fields.bPercentChanged = true;
}

void CThrdPrgDlg::ShowPercent(bool on) {
    std::lock_guard lock(m_mutex);
    m_fields.bPercentVisible = on;
}

void CThrdPrgDlg::ShowDetail(bool on) {
    std::lock_guard lock(m_mutex);
    m_fields.bDetailVisible = on;
}

void CThrdPrgDlg::Close() {
    std::shared_ptr<ui::Overlay> overlay;
    {
        std::lock_guard lock(m_mutex);
        if (m_bClosing) {
            return;
        }
        // Set in the same locked step that takes the overlay, so a MakeWay that comes later cannot
        // put another one up.
        m_bClosing = true;
        overlay = std::move(m_overlay);
    }
    m_wake.notify_all();
    m_boxWatch.reset();
    // Off the screen at once, even while the thread is painting or has not painted yet.
    if (overlay) {
        overlay->Close();
    }
    // The join lets a repaint under way finish before the members it reads can be destroyed. There
    // is no thread to join if Start was not called or returned early.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CThrdPrgDlg::Run() {
    plat::ClockThread declared("progress window");
    plat::Clock& clock = plat::TheClock();
    std::shared_ptr<ui::Overlay> overlay;
    {
        std::lock_guard lock(m_mutex);
        TakeAll();
        overlay = m_overlay;
    }
    int64_t next = clock.MonotonicNs();
    for (;;) {
        if (overlay) {
            overlay->Repaint();
        }
        // A tick that came late is not made up for: the next one keeps to the grid.
        const int64_t now = clock.MonotonicNs();
        // With the grid starting at 0 ms, a paint done at 30 ms waits for 100; one done at 250 ms
        // waits for 300, and the ticks at 100 and 200 are dropped. After an early wake-up the next
        // tick is still ahead and stays where it was.
        while (next <= now) {
            next += kTickNs;
        }
        std::unique_lock lock(m_mutex);
        if (clock.WaitUntil(lock, m_wake, next, [this] { return m_bClosing || m_bRepaintNow; })) {
            if (m_bClosing) {
                return;
            }
            // Back after a message box: the frame as it was, the bar where it stood.
            m_bRepaintNow = false;
        } else {
            TakeChanges();
            // The position runs from 0 to 10, eleven states, so a full round takes 1.1 seconds.
            m_frame.nBarPos = m_frame.nBarPos >= kBarSteps ? 0 : m_frame.nBarPos + 1;
        }
        // This copy keeps the overlay alive while it is repainted without the lock, even if
        // MakeWay or Close lets go of it meanwhile. While it is null the bar keeps stepping
        // unseen.
        overlay = m_overlay;
    }
}

void CThrdPrgDlg::TakeAll() {
    // Start sets the title without raising its flag, so this unconditional copy is what brings it
    // into the first frame.
    m_frame.strCaption = CaptionOf(m_fields.strTitle, m_fields.strSubtitle);
    m_frame.strPercent = PercentText(m_fields.nPercent);
    m_frame.bPercentShown = m_fields.bPercentVisible;
    m_frame.strDetail = m_fields.strDetail;
    m_frame.bDetailShown = m_fields.bDetailVisible;
    m_fields.bTitleChanged = false;
}

void CThrdPrgDlg::TakeChanges() {
    if (m_fields.bTitleChanged) {
        m_frame.strCaption = CaptionOf(m_fields.strTitle, m_fields.strSubtitle);
        m_fields.bTitleChanged = false;
    }
    if (m_fields.bPercentChanged) {
        m_frame.strPercent = PercentText(m_fields.nPercent);
        m_frame.bPercentShown = m_fields.bPercentVisible;
        m_fields.bPercentChanged = false;
    }
    if (m_fields.bDetailChanged) {
        m_frame.strDetail = m_fields.strDetail;
        m_frame.bDetailShown = m_fields.bDetailVisible;
        m_fields.bDetailChanged = false;
    }
}

void CThrdPrgDlg::Paint(ui::Dc& dc) const {
    const int w = kWindowRect.Width();
    const int h = kWindowRect.Height();
    dc.FillRect({0, 0, w, h}, m_look.border);
    dc.FillRect({kBorder, kBorder, w - kBorder, h - kBorder}, m_look.background);
    const auto client = [](const ui::Rect& r) { return r.Offset(kBorder, kBorder); };

    // The caption strip of the program's dialogs, its text cut at the border.
    const ui::Rect strip = client({0, 0, w - 2 * kBorder, kCaptionBarHeight});
    dc.FillRect(strip, kCaptionBarColor);
    dc.SelectFont(m_look.font);
    dc.SetBkMode(ui::BkMode::Transparent);
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    dc.DrawText(m_frame.strCaption, {strip.left + 5, strip.top + 3, strip.right, strip.bottom},
                ui::TextFormat::SingleLine | ui::TextFormat::NoPrefix);

    const ui::Rect bar = client(kBar);
    // Multiplying first keeps the integer division exact: at position 3 the 200 pixel bar is
    // filled for 200 * 3 / 10 = 60 pixels, from x = 100 to 160 once the border is added. Position
    // 0 leaves it empty and 10 fills it.
    const int filled = bar.Width() * m_frame.nBarPos / kBarSteps;
    dc.FillRect({bar.left, bar.top, bar.left + filled, bar.bottom}, m_look.bar);
    dc.FillRect({bar.left + filled, bar.top, bar.right, bar.bottom}, m_look.barBackground);

    dc.SetTextColor(m_look.text);
    if (m_frame.bPercentShown) {
        dc.DrawText(m_frame.strPercent, client(kPercentLabel), kLabelFormat);
    }
    if (m_frame.bDetailShown) {
        dc.DrawText(m_frame.strDetail, client(kDetailLabel), kLabelFormat);
    }
}
