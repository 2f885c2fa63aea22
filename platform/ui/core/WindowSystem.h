#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/base/Input.h"
#include "platform/ui/base/Message.h"
#include "platform/ui/base/Region.h"
#include "platform/ui/base/SysColors.h"
#include "platform/ui/base/WindowId.h"
#include "platform/ui/core/Clipboard.h"
#include "platform/ui/core/Damage.h"
#include "platform/ui/core/InputRouter.h"
#include "platform/ui/core/Keyboard.h"
#include "platform/ui/core/TimerTable.h"
#include "platform/ui/core/UiExecutor.h"
#include "platform/ui/resources/ControlFactory.h"
#include "platform/ui/resources/ResourceRegistry.h"

namespace ui {

class Dialog;
class MessageQueue;
class Screen;
class Window;

// The window system of one UI thread: the window table, the queues and loops, timers, input
// routing, focus and capture, damage and painting over one Screen. It is an object of the
// composition root (each test builds its own). The thread that constructs it is its UI thread;
// the clock is the platform clock installed at that moment. On the virtual clock the UI thread
// should be declared a plat::ClockThread, so that moving time waits for it to settle.
//
// A pass of every loop takes, in this order: one posted message or task; else one input event,
// routed as it is taken; else a paint pass when damage is pending; else the earliest due timer
// (or long press); else it waits on the platform clock until the next timer, a post or input.
// On a sped-up clock the loop's paint passes keep at least kFrameRealMs of real time apart
// (the clock's time times its scale): the timers that change what the screen shows fire on
// the clock, and a screen nobody can see faster than that need not be painted faster either.
// Damage that comes sooner waits for the frame's time; messages, input and timers go on
// meanwhile, and the pass then paints everything as it is.
class WindowSystem {
public:
    struct Options {
        // Clock seconds per real second (--time-scale). A person's timings are counted on the
        // clock times this (PersonMsOnClock), so that they keep their real length.
        double timeScale = 1.0;
    };
    // The least real time between two paint passes of the loop on a clock sped up beyond real
    // time; at real time or slower every pass paints at once.
    static constexpr int64_t kFrameRealMs = 20;

    explicit WindowSystem(Screen& screen);
    WindowSystem(Screen& screen, Options options);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    Screen& GetScreen() const { return m_screen; }
    const Options& GetOptions() const { return m_options; }
    SysColors& Colors() { return m_colors; }
    ResourceRegistry& Resources() { return m_resources; }
    ControlFactory& Controls() { return m_controls; }
    Keyboard& GetKeyboard() { return m_keyboard; }
    Clipboard& GetClipboard() { return m_clipboard; }
    bool IsUiThread() const { return std::this_thread::get_id() == m_uiThread; }

    // --- Any thread.
    // Queues a message; it is dropped when taken if its target has gone. kBroadcast as the
    // target broadcasts. False once the system has quit or shut down.
    bool Post(WindowId target, uint32_t id, uintptr_t w = 0, intptr_t l = 0);
    // One copy to every top-level window existing now, hidden and disabled ones included,
    // never to children.
    bool Broadcast(uint32_t id, uintptr_t w = 0, intptr_t l = 0);
    // One copy to every top-level window existing now whose message table (Window::OnMessage)
    // holds the id, so that a message no window takes wakes nobody.
    bool BroadcastToHandlers(uint32_t id, uintptr_t w = 0, intptr_t l = 0);
    bool PostTask(std::function<void()> fn);
    // Runs fn on the UI thread and waits for it (see UiExecutor).
    [[nodiscard]] InvokeResult Invoke(std::function<void()> fn);
    UiExecutor Executor() const;
    // Takes an input event into the input queue (the screen's sink calls it).
    void DeliverInput(const InputEvent& event);
    // The top-level windows from the top of the z-order down.
    std::vector<WindowId> TopLevelIds() const;

    // --- UI thread.
    Window* Find(WindowId id) const;
    intptr_t Send(WindowId target, uint32_t id, uintptr_t w = 0, intptr_t l = 0);
    // The top-level windows from the top of the z-order down.
    const std::vector<Window*>& TopLevelWindows() const { return m_topLevel; }

    // Runs loop passes until nothing is queued, damaged or due. Re-entrant: handlers may call
    // it from inside long work to keep the screen alive.
    void PumpPending();
    // The outermost loop without a dialog: runs until Quit; gives the quit status.
    int Run();
    // Runs the main dialog as the outermost modal loop; gives its end code (0 after Quit).
    int RunMain(Dialog& dialog);
    // Ends every loop (each with 0) and refuses further posts and tasks; Invoke then answers
    // NotRun. The composition root tears down after it and exits with the status. Any thread.
    void Quit(int status);
    bool IsQuitting() const { return m_quitting.load(); }
    int QuitStatus() const { return m_quitStatus; }

    // The innermost running modal dialog, or null.
    Dialog* InnermostModal() const;
    Dialog* MainDialog() const { return m_mainDialog; }

    // --- Focus and capture.
    void SetFocus(Window* window);
    Window* Focus() const;
    // Capture-changed and cancel-mode go to the previous holder.
    void SetCapture(Window* window);
    void ReleaseCapture();
    Window* Capture() const;
    // What a modal start does: cancel-mode to the capture holder, capture released, a pending
    // long press dropped.
    void CancelPenState();

    // --- Input.
    // The window a press at this screen point would reach (capture aside); null when the press
    // would be dropped.
    Window* PressTargetAt(Point screenPoint) const;
    const InputRouter& Router() const { return m_router; }

    // --- Timers.
    int64_t NowMs() const;
    // The clock milliseconds that `personMs` of a person's time take: what a person does (a long
    // press, the quick presses of a gesture) lasts as long in real time however fast the
    // program's clock runs. On the virtual clock of the tests it is the clock's time scaled the
    // same way, so that they stay exact.
    int64_t PersonMsOnClock(int64_t personMs) const;
    TimerTable& Timers() { return m_timers; }

    // --- Painting.
    // Adds screen area to be painted by the next pass.
    void AddDamage(const Region& area);
    bool HasPendingDamage() const { return m_damage.IsPending(); }
    // Runs the paint pass now if damage is pending.
    void PaintNow();
    // Screen area drawn outside a paint pass, shown after the current message.
    void AddPresent(const Region& area);

    // --- For the test driver (any thread).
    // True while the UI thread waits with nothing to do.
    bool IsWaitingIdle() const;
    // Counts the UI thread's wake-ups: unchanged between two looks means it stayed idle.
    uint64_t Activity() const;
    // The handlers running now, innermost first, e.g. "MyDialog (control 0, template 22800)
    // handling 0x111"; empty while the UI thread waits.
    std::string DescribeBusy() const;
    // For the test driver, on the UI thread: `probe` runs on the UI thread each time a loop has
    // done all its work and is about to wait, so that it sees every state the UI thread leaves
    // behind without waking it. An empty function removes it.
    void SetWaitProbe(std::function<void()> probe);

private:
    friend class Dialog;
    friend class InputRouter;
    friend class Window;

    struct Slot {
        Window* window = nullptr;
        uint32_t generation = 1;
    };
    // A handler running now; no type for a task.
    struct Busy {
        const std::type_info* type = nullptr;
        uint32_t message = 0;
        int controlId = 0;
        int templateId = 0;
    };

    // Window life (Window::Create and Destroy). Attach gives the window its id.
    void Attach(Window& window);
    void Detach(Window& window);
    // Top-level z-order changes.
    void RaiseTopLevel(Window& window);
    void LowerTopLevel(Window& window);
    void PublishTopLevel();

    void EnterBusy(const Busy& busy);
    void LeaveBusy();
    // Delivery. Every call of a handler goes through Deliver, so DescribeBusy knows it.
    intptr_t Deliver(Window& window, const Message& message);
    // The filter chain of a queued message: the target's PreTranslate, then each ancestor's.
    bool Filtered(const Message& message);
    // A queued message: stale targets dropped, then the filter chain, then the handler.
    void DispatchQueued(const Message& message);
    void RouteInput(const InputEvent& event);
    void RouteKey(const InputEvent& event);

    // One pass of a loop; false when there was nothing to do.
    bool Step();
    // Loop passes, waiting when idle, until done() or Quit.
    void RunLoop(const std::function<bool()>& done);
    int64_t NextDeadlineNs() const;
    void FlushPresent();
    // The clock time (ns) before which the loop's next paint pass waits: the last pass plus
    // the frame's spacing on the clock; 0 when it need not wait.
    int64_t PaintDueNs() const;

    void PushModal(Dialog& dialog);
    void PopModal(Dialog& dialog);

    Screen& m_screen;
    Options m_options;
    plat::Clock& m_clock;
    std::thread::id m_uiThread = std::this_thread::get_id();
    std::shared_ptr<MessageQueue> m_queue;
    SysColors m_colors;
    ResourceRegistry m_resources;
    ControlFactory m_controls;
    Keyboard m_keyboard;
    Clipboard m_clipboard;
    TimerTable m_timers;
    Damage m_damage;
    // Clock time of the last paint pass, and the spacing the loop keeps between two (0: none).
    int64_t m_lastPaintNs = 0;
    int64_t m_frameSpacingNs = 0;
    InputRouter m_router{*this};

    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_freeSlots;
    std::vector<Window*> m_topLevel;
    mutable std::mutex m_topLevelMutex;
    std::vector<WindowId> m_topLevelIds;  // under m_topLevelMutex
    // The ids each of them has a handler for, sorted, in the same order; under m_topLevelMutex.
    std::vector<std::vector<uint32_t>> m_topLevelHandled;

    WindowId m_focus;
    WindowId m_capture;
    std::vector<Dialog*> m_modal;
    Dialog* m_mainDialog = nullptr;
    std::atomic<bool> m_quitting{false};
    std::function<void()> m_waitProbe;
    std::atomic<int> m_quitStatus{0};

    mutable std::mutex m_busyMutex;
    std::vector<Busy> m_busy;  // under m_busyMutex
};

}  // namespace ui
