/*
 * Turns a test's calls into input events and tasks for the UI thread, and brings window state back
 * to the test. Window reads go through RunRead, which blocks until its task has run; actions queue
 * their events or task and then wait in Settle for the Idle object to agree. Each read looks its
 * window up again by id inside the task, so no window pointer crosses between threads. Virtual
 * time moves through AdvanceToNs, which settles before and after. Since the calls block on the UI
 * thread's progress, they must come from another thread.
 */
#include "platform/ui/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/VirtualClock.h"
#include "platform/ui/base/Region.h"
#include "platform/ui/base/VirtualKeys.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/Keyboard.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/screen/Screen.h"

namespace ui {

namespace {

// Names a window for failure messages: class name and control id, then the template id when it is
// not zero.
std::string Describe(const Window* w) {
    if (w == nullptr) {
        return "nothing";
    }
    std::string text(w->ClassName());
    text += " " + std::to_string(w->ControlId());
    if (w->TemplateId() != 0) {
        text += " (template " + std::to_string(w->TemplateId()) + ")";
    }
    return text;
}

std::string At(Point p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

}  // namespace

TestDriver::TestDriver(WindowSystem& system, plat::VirtualClock* clock)
    : TestDriver(system, clock, Options{}) {}

TestDriver::TestDriver(WindowSystem& system, plat::VirtualClock* clock, Options options)
    : m_system(system), m_clock(clock), m_options(options), m_idle(system, clock) {}

void TestDriver::AddIdleCheck(std::string name, std::function<bool()> isIdle) {
    m_idle.AddCheck(std::move(name), std::move(isIdle));
}

// Runs fn as a task and blocks until it has finished. When the UI has quit, fn does not run and
// Read returns its value-initialised result: a null id, false or an empty string.
void TestDriver::RunRead(const std::function<void()>& fn) {
    // Held by the task as well, so a read that times out leaves nothing dangling behind.
    struct Pending {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto pending = std::make_shared<Pending>();
    const bool queued = m_system.PostTask([fn, pending] {
        fn();
        // The flag is set under the mutex after fn has returned, so a caller that sees it set also
        // sees everything fn wrote.
        std::lock_guard lock(pending->mutex);
        pending->finished = true;
        pending->done.notify_all();
    });
    if (!queued) {
        ADD_FAILURE() << "TestDriver: the UI has quit; nothing can be read";
        return;
    }
    std::unique_lock lock(pending->mutex);
    // The predicate covers a task that finished before the wait began, as well as spurious
    // wake-ups.
    if (!pending->done.wait_for(lock, m_options.idleLimit, [&] { return pending->finished; })) {
        // fn refers to the caller's frame: going on would let it write into a dead one.
        std::fprintf(stderr, "TestDriver: a read did not run within %lld ms; UI busy in %s\n",
                     static_cast<long long>(m_options.idleLimit.count()),
                     m_system.DescribeBusy().c_str());
        std::abort();
    }
}

void TestDriver::Settle() {
    if (const auto busy = m_idle.Wait(m_options.idleLimit)) {
        ADD_FAILURE() << "TestDriver: the UI did not become idle within "
                      << m_options.idleLimit.count() << " ms: " << *busy;
    }
}

// --- Find.

WindowId TestDriver::FindTop(int dialogId) {
    return Read<WindowId>([&] {
        // The first match wins. ClickPoint relies on the same front-to-back order of this list.
        for (Window* w : m_system.TopLevelWindows()) {
            if (w->TemplateId() == dialogId) {
                return w->Id();
            }
        }
        return WindowId{};
    });
}

WindowId TestDriver::FindCtl(WindowId window, int id) {
    return Read<WindowId>([&] {
        const Window* parent = m_system.Find(window);
        if (parent == nullptr) {
            return WindowId{};
        }
        // Control ids come first: the search by template id below starts only when no descendant
        // carries `id` as its control id.
        if (Window* w = parent->FindDescendant(id)) {
            return w->Id();
        }
        // Goes depth first: a child is tested before its own children, and these before its next
        // sibling. The lambda needs a named std::function type because it calls itself.
        std::function<WindowId(const Window&)> page = [&](const Window& w) -> WindowId {
            for (const Window* child : w.Children()) {
                if (child->TemplateId() == id) {
                    return child->Id();
                }
                if (const WindowId found = page(*child)) {
                    return found;
                }
            }
            return {};
        };
        return page(*parent);
    });
}

WindowId TestDriver::Top(int dialogId) {
    const WindowId id = FindTop(dialogId);
    if (!id) {
        ADD_FAILURE() << "TestDriver: no top-level window from dialog template " << dialogId;
    }
    return id;
}

WindowId TestDriver::Ctl(WindowId window, int id) {
    const WindowId found = FindCtl(window, id);
    // A null `window` stays silent because the lookup that gave it has normally failed the test
    // already: Ctl(Top(5), 7) without such a dialog reports one failure, from Top.
    if (!found && window) {
        ADD_FAILURE() << "TestDriver: no control " << id << " in that window";
    }
    return found;
}

WindowId TestDriver::Modal() {
    return Read<WindowId>([&] {
        const Dialog* dialog = m_system.InnermostModal();
        return dialog != nullptr ? dialog->Id() : WindowId{};
    });
}

// --- Read.

std::wstring TestDriver::Text(WindowId window) {
    // A window that is gone reads as empty text, just like one that has none; the reads below
    // likewise fall back to false or an empty value.
    return Read<std::wstring>([&] {
        const Window* w = m_system.Find(window);
        return w != nullptr ? w->Text() : std::wstring();
    });
}

bool TestDriver::Visible(WindowId window) {
    return Read<bool>([&] {
        const Window* w = m_system.Find(window);
        return w != nullptr && w->IsVisible();
    });
}

bool TestDriver::Enabled(WindowId window) {
    return Read<bool>([&] {
        const Window* w = m_system.Find(window);
        return w != nullptr && w->IsEnabled();
    });
}

Rect TestDriver::ScreenRect(WindowId window) {
    return Read<Rect>([&] {
        const Window* w = m_system.Find(window);
        return w != nullptr ? w->ScreenRect() : Rect{};
    });
}

WindowId TestDriver::Focus() {
    return Read<WindowId>([&] {
        const Window* w = m_system.Focus();
        return w != nullptr ? w->Id() : WindowId{};
    });
}

Window::Properties TestDriver::Describe(WindowId window) {
    return Read<Window::Properties>([&] {
        const Window* w = m_system.Find(window);
        return w != nullptr ? w->Describe() : Window::Properties{};
    });
}

// Asks the screen from the calling thread, without a task on the UI thread. A point for which the
// screen has no pixel gives kNoColor.
Colorref TestDriver::Pixel(Point p) {
    return m_system.GetScreen().ShownPixel(p).value_or(kNoColor);
}

plat::Status TestDriver::Screenshot(const std::filesystem::path& png) {
    return m_system.GetScreen().WritePng(png);
}

// --- Act.

std::optional<Point> TestDriver::ClickPoint(WindowId window) {
    return Read<std::optional<Point>>([&]() -> std::optional<Point> {
        Window* w = m_system.Find(window);
        if (w == nullptr || !w->IsVisible()) {
            return std::nullopt;
        }
        Region shown(w->VisibleScreenRect());
        const Window* top = w->TopLevel();
        // Windows listed before this one's top-level window lie above it, so each one that is
        // shown is cut out of the visible part. The walk stops at its own top-level window, as
        // those behind cover nothing.
        for (const Window* above : m_system.TopLevelWindows()) {
            if (above == top) {
                break;
            }
            if (above->IsShown()) {
                shown.Subtract(above->ScreenRect());
            }
        }
        // What is left may be several rectangles, and the centre of them all could lie under a
        // covering window, so the point is the centre of the largest one. If a 100 x 40 window at
        // the origin has its left 60 columns covered, 60..100 remains and the point is (80, 20).
        // Equal areas keep the first; the products are 64-bit so that they cannot overflow an int.
        const Rect* largest = nullptr;
        for (const Rect& r : shown.Rects()) {
            if (largest == nullptr ||
                static_cast<long long>(r.Width()) * r.Height() >
                    static_cast<long long>(largest->Width()) * largest->Height()) {
                largest = &r;
            }
        }
        if (largest == nullptr) {
            return std::nullopt;
        }
        return Point{(largest->left + largest->right) / 2, (largest->top + largest->bottom) / 2};
    });
}

void TestDriver::Inject(const InputEvent& event) {
    m_system.DeliverInput(event);
}

void TestDriver::Click(WindowId window) {
    const std::optional<Point> p = ClickPoint(window);
    if (!p) {
        ADD_FAILURE() << "TestDriver: cannot click a window that is gone or hidden";
        return;
    }
    // Works out who would get the press before anything is sent, so a covered or captured click
    // fails with both windows named instead of acting on the wrong one. A capture takes precedence
    // over the hit test at the point.
    const std::string miss = Read<std::string>([&]() -> std::string {
        const Window* w = m_system.Find(window);
        const Window* target = m_system.Capture();
        if (target == nullptr) {
            target = m_system.PressTargetAt(*p);
        }
        if (w == nullptr || target == w) {
            return {};
        }
        // A static that lets presses through is clicked by pressing what lies beneath it.
        if (target != nullptr && w->PassesPressThrough() && target->TopLevel() == w->TopLevel()) {
            return {};
        }
        // The qualified name reaches the free function above; plain Describe would find the member
        // that takes an id.
        return "a press at " + At(*p) + " on " + ::ui::Describe(w) + " would reach " +
               ::ui::Describe(target) + (m_system.Capture() != nullptr ? " (capture)" : "");
    });
    if (!miss.empty()) {
        ADD_FAILURE() << "TestDriver: " << miss;
        return;
    }
    ClickAt(*p);
}

// Presses whatever lies at the point, with no check of the target. Both events are queued before
// the one wait.
void TestDriver::ClickAt(Point p) {
    Inject({InputEvent::Kind::PenDown, p, 0});
    Inject({InputEvent::Kind::PenUp, p, 0});
    Settle();
}

void TestDriver::Hold(WindowId window, int64_t ms) {
    const std::optional<Point> p = ClickPoint(window);
    if (!p) {
        ADD_FAILURE() << "TestDriver: cannot hold on a window that is gone or hidden";
        return;
    }
    Inject({InputEvent::Kind::PenDown, *p, 0});
    // Lets the press be handled first, so that a timer it starts is already running when the clock
    // moves.
    Settle();
    Advance(ms);
    // The release goes to the point found before the press, even if the window has since moved or
    // closed.
    Inject({InputEvent::Kind::PenUp, *p, 0});
    Settle();
}

void TestDriver::Drag(Point from, Point to, int steps) {
    Inject({InputEvent::Kind::PenDown, from, 0});
    // At least one move is sent, and the last one lands exactly on `to`. From x = 10 to x = 50 in
    // 4 steps the moves are at 20, 30, 40 and 50. Multiplying before dividing keeps rounding
    // errors from adding up.
    const int n = std::max(steps, 1);
    for (int i = 1; i <= n; ++i) {
        Inject({InputEvent::Kind::PenMove,
                {from.x + (to.x - from.x) * i / n, from.y + (to.y - from.y) * i / n},
                0});
    }
    Inject({InputEvent::Kind::PenUp, to, 0});
    Settle();
}

// Only queues the event; callers settle once their whole sequence is in.
void TestDriver::KeyEvent(uint16_t vk, KeyAction action) {
    Inject(
        {action == KeyAction::Down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, {}, vk});
}

void TestDriver::Key(uint16_t vk) {
    KeyEvent(vk, KeyAction::Down);
    KeyEvent(vk, KeyAction::Up);
    Settle();
}

void TestDriver::Type(std::wstring_view text) {
    // Caps Lock takes part in the lookup below, because it can change which shift state gives a
    // letter. It is read once, before any key is sent.
    const bool caps = Read<bool>([&] { return m_system.GetKeyboard().IsToggled(vk::kCapsLock); });
    for (const wchar_t ch : text) {
        std::optional<std::pair<uint16_t, bool>> key;
        // Tries each key without Shift and then with it, from the lowest code up, so the first
        // match is the one typed.
        for (int vk = 1; vk < 256 && !key; ++vk) {
            for (const bool shift : {false, true}) {
                if (Keyboard::CharOf(static_cast<uint16_t>(vk), {shift, caps, false}) == ch) {
                    key = {static_cast<uint16_t>(vk), shift};
                    break;
                }
            }
        }
        // A character no key gives fails the test and is left out; the rest of the text is still
        // typed.
        if (!key) {
            ADD_FAILURE() << "TestDriver: no key types character " << static_cast<int>(ch);
            continue;
        }
        // Shift goes down before the key and up after it, for each character by itself, so it
        // cannot leak into the next one.
        if (key->second) {
            KeyEvent(vk::kShift, KeyAction::Down);
        }
        KeyEvent(key->first, KeyAction::Down);
        KeyEvent(key->first, KeyAction::Up);
        if (key->second) {
            KeyEvent(vk::kShift, KeyAction::Up);
        }
    }
    Settle();
}

void TestDriver::Post(WindowId window, uint32_t id, uintptr_t w, intptr_t l) {
    EXPECT_TRUE(m_system.Post(window, id, w, l)) << "TestDriver: the UI has quit";
    Settle();
}

void TestDriver::Broadcast(uint32_t id, uintptr_t w, intptr_t l) {
    EXPECT_TRUE(m_system.Broadcast(id, w, l)) << "TestDriver: the UI has quit";
    Settle();
}

// Waits for the UI to be idle, not for fn to return. If fn opens a modal dialog, Do returns while
// fn is still inside it, so whatever fn captures by reference must outlive that dialog.
void TestDriver::Do(std::function<void()> fn) {
    EXPECT_TRUE(m_system.PostTask(std::move(fn))) << "TestDriver: the UI has quit";
    Settle();
}

void TestDriver::Answer(int controlId) {
    const WindowId modal = Modal();
    if (!modal) {
        ADD_FAILURE() << "TestDriver: no modal dialog to answer";
        return;
    }
    Click(Ctl(modal, controlId));
}

// --- Time.

void TestDriver::Advance(int64_t ms) {
    if (m_clock == nullptr) {
        ADD_FAILURE() << "TestDriver: Advance needs the virtual clock";
        return;
    }
    AdvanceToNs(m_clock->MonotonicNs() + ms * 1'000'000);
}

// Moves the clock to an absolute time in nanoseconds; callers make sure that there is a clock. It
// settles first, so that work in progress can set its timers before the next wake time is read.
void TestDriver::AdvanceToNs(int64_t target) {
    Settle();
    // The clock itself settles its declared threads, the UI thread among them, at every instant
    // on the way; only the test's own idle checks need a look between two instants.
    for (;;) {
        // With idle checks, wakes at 10 and 20 ms and a target of 30 ms make three moves, with a
        // Settle after each; without checks it is one move to 30 ms. The wake time is read anew
        // each round because the work just done may have set an earlier one.
        const std::optional<int64_t> next =
            m_idle.HasChecks() ? m_clock->NextWakeNs() : std::nullopt;
        if (!next || *next > target) {
            break;
        }
        if (plat::Status status = m_clock->AdvanceTo(*next); !status.ok()) {
            ADD_FAILURE() << "TestDriver: " << status.error().message;
            return;
        }
        Settle();
    }
    if (plat::Status status = m_clock->AdvanceTo(target); !status.ok()) {
        ADD_FAILURE() << "TestDriver: " << status.error().message;
        return;
    }
    Settle();
}

bool TestDriver::AdvanceUntil(const std::function<bool()>& done, int64_t limitMs, int64_t stepMs) {
    if (m_clock == nullptr) {
        ADD_FAILURE() << "TestDriver: AdvanceUntil needs the virtual clock";
        return false;
    }
    const int64_t stepNs = std::max<int64_t>(stepMs, 1) * 1'000'000;
    const int64_t startNs = m_clock->MonotonicNs();
    // Rounds the limit up to whole steps: 25 ms in steps of 10 ms gives 3 steps and an end at 30
    // ms. A limit of zero or less gives no steps, so the loop below does not run and the result is
    // false.
    const int64_t steps = limitMs > 0 ? (limitMs * 1'000'000 + stepNs - 1) / stepNs : 0;
    const int64_t endNs = startNs + steps * stepNs;
    // The end of the first step at or after `ns`.
    const auto stepEnd = [startNs, stepNs](int64_t ns) {
        // With steps of 10 ms, 0 and 10 ms after the start both give 10, and 11 gives 20. The
        // minimum of one step makes the clock move even when `ns` is the start itself.
        return startNs + std::max<int64_t>((ns - startNs + stepNs - 1) / stepNs, 1) * stepNs;
    };
    // done() changes only while the UI thread works, so a step after which it holds ends after
    // work that left it holding; the clock stops there, and the driver reads it as it would
    // have after every step. What held only between two ends of steps is read false again.
    plat::VirtualClock& clock = *m_clock;
    // Set from a task so that the probe changes on the UI thread. It holds references to `done`
    // and the clock, so it must be removed before this call returns.
    RunRead([&] {
        m_system.SetWaitProbe([&clock, &done, stepEnd] {
            if (done()) {
                clock.EndAdvanceAt(stepEnd(clock.MonotonicNs()));
            }
        });
    });
    bool held = false;
    // Already holding: the first step is one step, as it would have been.
    int64_t targetNs = Read<bool>(done) ? stepEnd(startNs) : endNs;
    while (m_clock->MonotonicNs() < endNs) {
        AdvanceToNs(targetNs);
        // The clock may have stopped early because the probe saw done() hold. It is read again
        // here at the end of the step; if it no longer holds, the next round heads for the end of
        // the limit.
        if (Read<bool>(done)) {
            held = true;
            break;
        }
        targetNs = endNs;
    }
    // Reached whether or not done() came to hold, since the loop is left only by its condition or
    // the break.
    RunRead([&] { m_system.SetWaitProbe({}); });
    return held;
}

}  // namespace ui
