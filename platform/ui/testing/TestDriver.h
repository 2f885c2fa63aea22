#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/base/Input.h"
#include "platform/ui/base/WindowId.h"
#include "platform/ui/core/Keyboard.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/testing/Idle.h"

namespace plat {
class VirtualClock;
}

namespace ui {

class WindowSystem;

// Drives a running UI from the test thread, as a person at the screen would: every action goes
// in through the input queue or as a task that whichever loop runs takes (nested modal loops
// included), and then the driver waits until the UI is idle (see Idle). A modal dialog waiting
// for the user is idle, so an action that opens a message box returns with the box open.
// Reads run on the UI thread. A UI that does not become idle within the real-time limit fails
// the test with what was busy, naming the handler.
//
// Windows are named by id; a window that cannot be found fails the test and gives the null id,
// which every later call takes as "nothing there".
class TestDriver {
public:
    struct Options {
        std::chrono::milliseconds idleLimit{10'000};
    };

    // `clock` is the virtual clock the UI runs on, or null on a real one (Advance then fails).
    TestDriver(WindowSystem& system, plat::VirtualClock* clock);
    TestDriver(WindowSystem& system, plat::VirtualClock* clock, Options options);

    // Extra idle conditions (a remote executor with nothing queued...).
    void AddIdleCheck(std::string name, std::function<bool()> isIdle);

    // --- Find.
    // The top-most live top-level window made from the dialog template.
    WindowId Top(int dialogId);
    // A descendant by control id or, for pages, by template id.
    WindowId Ctl(WindowId window, int id);
    // The innermost running modal dialog.
    WindowId Modal();
    // Finds without failing: null when absent.
    WindowId FindTop(int dialogId);
    WindowId FindCtl(WindowId window, int id);

    // --- Read.
    std::wstring Text(WindowId window);
    bool Visible(WindowId window);
    bool Enabled(WindowId window);
    Rect ScreenRect(WindowId window);
    WindowId Focus();
    Window::Properties Describe(WindowId window);
    // The pixel on screen (overlays included), as presented.
    Colorref Pixel(Point p);
    plat::Status Screenshot(const std::filesystem::path& png);
    // Runs fn on the UI thread and gives its result (fn must not open a loop).
    template <class T>
    T Read(const std::function<T()>& fn) {
        T value{};
        RunRead([&] { value = fn(); });
        return value;
    }

    // --- Act.
    // Presses and releases at the centre of the window's visible part through real hit testing;
    // fails the test if the press would not reach it (or, for a static that lets presses
    // through, its dialog).
    void Click(WindowId window);
    void ClickAt(Point p);
    // Holds the pen on the window for `ms` of clock time, then releases.
    void Hold(WindowId window, int64_t ms);
    void Drag(Point from, Point to, int steps = 4);
    void Key(uint16_t vk);
    // Types the text on the US layout, Shift held for capitals and shifted symbols.
    void Type(std::wstring_view text);
    void Post(WindowId window, uint32_t id, uintptr_t w = 0, intptr_t l = 0);
    void Broadcast(uint32_t id, uintptr_t w = 0, intptr_t l = 0);
    // Runs fn as a task of the loop that runs, then settles; fn may open modal dialogs.
    void Do(std::function<void()> fn);
    // Clicks a control of the innermost modal dialog (22801 OK/Yes, 22802 Cancel/No...).
    void Answer(int controlId);

    // --- Time.
    // Moves the virtual clock by ms, stopping at every timer and sleeper on the way and settling
    // at each.
    void Advance(int64_t ms);
    // Moves the virtual clock in steps of `stepMs`, reading done() on the UI thread after each
    // as Advance and Read would, until it holds; false when `limitMs` has passed first (in
    // whole steps). done() must read only what the UI thread changes: the UI thread looks at it
    // each time it has done its work, and the clock stops only at the end of a step after which
    // it may hold, so the driver does not wake the program at every step.
    bool AdvanceUntil(const std::function<bool()>& done, int64_t limitMs, int64_t stepMs);
    void Settle();

    // The point Click would press; nothing when no part of the window shows.
    std::optional<Point> ClickPoint(WindowId window);

private:
    void RunRead(const std::function<void()>& fn);
    void Inject(const InputEvent& event);
    void KeyEvent(uint16_t vk, KeyAction action);
    // Advance to a clock time, with or without the test's idle checks.
    void AdvanceToNs(int64_t targetNs);

    WindowSystem& m_system;
    plat::VirtualClock* m_clock;
    Options m_options;
    Idle m_idle;
};

}  // namespace ui
