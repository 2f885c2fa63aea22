/*
 * Gives the window tests a window that records its events and a base with a headless screen, a
 * virtual clock and a window system. Several probes can write into one log, so a test can compare
 * the order of events across windows as a list of strings. Callbacks and plain fields on a probe
 * let a test change its reactions without deriving a new class.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/VirtualClock.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/screen/HeadlessScreen.h"

namespace ui::testing {

// A window that writes what reaches it into a shared log as "name:event".
class Probe : public Window {
public:
    // The log is kept by reference and must outlive the probe. A class name lets a probe take the
    // place of a template's control, such as "Static".
    Probe(std::string name, std::vector<std::string>& log, std::string className = "Probe")
        : Window(std::move(className)), m_name(std::move(name)), m_log(log) {}

    const std::string& Name() const { return m_name; }
    bool focusOnPress = false;
    std::function<bool(const Message&)> filter;
    std::function<void(Dc&)> paint;
    std::function<CtlColor(Window&)> ctlColor;
    Colorref background = Rgb(255, 255, 255);

    bool FocusOnPress() const override { return focusOnPress; }
    // Without a filter the answer is false; testing it first avoids calling an empty
    // std::function, which would throw.
    bool PreTranslate(const Message& m) override { return filter && filter(m); }

    // Creates a child of `parent` (or a top-level window) with the visible style.
    plat::Status Make(WindowSystem& system, Window* parent, Rect rect, uint32_t extraStyle = 0,
                      int controlId = 0) {
        CreateParams params;
        params.parent = parent;
        params.rect = rect;
        // Extra bits can only add to the visible style, so a probe starts out shown; a test that
        // needs it hidden calls SetVisible(false) afterwards.
        params.style = style::kVisible | extraStyle;
        params.controlId = controlId;
        return Create(system, params);
    }

protected:
    void Log(const std::string& event) { m_log.push_back(m_name + ":" + event); }
    // Written right after the event name, so a press at (3, 4) on "w" is logged as "w:down(3,4)".
    static std::string At(Point p) {
        return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }

    void OnPaint(Dc& dc) override {
        // Logged before the callback, so anything the callback writes comes after the paint entry.
        Log("paint");
        if (paint) {
            paint(dc);
        }
    }
    bool OnEraseBackground(Dc& dc) override {
        Log("erase");
        // The base does the actual erasing; without this call the pixel tests would find no
        // background colours.
        return Window::OnEraseBackground(dc);
    }
    CtlColor OnCtlColor(Dc&, Window& control) override {
        return ctlColor ? ctlColor(control) : CtlColor{};
    }
    Colorref BackgroundColor() const override { return background; }
    void OnTimer(uintptr_t id) override { Log("timer" + std::to_string(id)); }
    void OnLButtonDown(Point p) override { Log("down" + At(p)); }
    void OnLButtonUp(Point p) override { Log("up" + At(p)); }
    void OnRButtonDown(Point p) override { Log("rdown" + At(p)); }
    void OnRButtonUp(Point p) override { Log("rup" + At(p)); }
    void OnPenMove(Point p) override { Log("move" + At(p)); }
    void OnCancelMode() override { Log("cancelmode"); }
    // The other window's id is dropped here and in the focus events, so the log shows that a
    // change happened but not with whom.
    void OnCaptureChanged(WindowId) override { Log("capturechanged"); }
    void OnSetFocus(WindowId) override { Log("setfocus"); }
    void OnKillFocus(WindowId) override { Log("killfocus"); }
    void OnKeyDown(uint16_t vk) override { Log("keydown" + std::to_string(vk)); }
    void OnKeyUp(uint16_t vk) override { Log("keyup" + std::to_string(vk)); }
    void OnChar(wchar_t ch) override { Log("char" + std::to_string(static_cast<int>(ch))); }
    void OnCommand(int id, int code, WindowId) override {
        Log("command" + std::to_string(id) + "/" + std::to_string(code));
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// A window system on a headless screen and a virtual clock, on the test thread as UI thread.
struct CoreFixtureBase {
    // Order matters: the scope refers to the clock and the system to the screen, and the system is
    // built with the virtual clock already in place. Destruction runs in reverse, so the system
    // goes first.
    plat::VirtualClock clock;
    plat::ClockScope clockScope{clock};
    HeadlessScreen screen;
    std::unique_ptr<WindowSystem> system = std::make_unique<WindowSystem>(screen);
    std::vector<std::string> log;

    void Press(Point p) { screen.Inject({InputEvent::Kind::PenDown, p, 0}); }
    void MoveTo(Point p) { screen.Inject({InputEvent::Kind::PenMove, p, 0}); }
    void Release(Point p) { screen.Inject({InputEvent::Kind::PenUp, p, 0}); }
    // A failed ASSERT leaves just this helper; the calling test carries on.
    void AdvanceMs(int64_t ms) { ASSERT_TRUE(clock.AdvanceBy(std::chrono::milliseconds(ms)).ok()); }
};

}  // namespace ui::testing
