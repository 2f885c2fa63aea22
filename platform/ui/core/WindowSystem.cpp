/*
 * Runs the UI thread's loop and keeps the state that windows share: the id table, focus, capture,
 * timers and damage. Other threads hand in messages, tasks and input through the queue, and read
 * lists that are copied under a mutex. Step takes one piece of work at a time and sends it through
 * the filters or the input router to a window, after which changed screen areas are presented.
 * Handlers may destroy windows, so focus, capture and queued messages hold a WindowId, and Find
 * turns it back into a pointer at the moment of use. Creating, destroying or reordering top-level
 * windows must end in PublishTopLevel, or broadcasts work from an old list.
 */
#include "platform/ui/core/WindowSystem.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/MessageQueue.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/screen/Screen.h"

namespace ui {

namespace {

// The demangled name is a malloc buffer that the caller has to free. If demangling fails the raw
// type name is returned, and freeing the null pointer does nothing.
std::string TypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);
    return name;
}

}  // namespace

WindowSystem::WindowSystem(Screen& screen) : WindowSystem(screen, Options{}) {}

WindowSystem::WindowSystem(Screen& screen, Options options)
    : m_screen(screen),
      m_options(options),
      m_clock(plat::TheClock()),
      m_queue(std::make_shared<MessageQueue>()),
      m_keyboard(*m_queue) {
    // Above a scale of 1 the clock runs faster than real time, so the frame interval is stretched
    // to match: at a scale of 10, each millisecond of kFrameRealMs becomes 10,000,000 ns on the
    // clock.
    if (m_options.timeScale > 1.0) {
        m_frameSpacingNs =
            std::llround(static_cast<double>(kFrameRealMs) * 1e6 * m_options.timeScale);
        // The first pass paints at once.
        m_lastPaintNs = m_clock.MonotonicNs() - m_frameSpacingNs;
    }
    // The sink captures the shared queue and not this object, so a call still running on another
    // thread keeps the queue alive.
    m_screen.SetInputSink(
        [queue = m_queue](const InputEvent& event) { static_cast<void>(queue->PostInput(event)); });
}

WindowSystem::~WindowSystem() {
    // The sink is removed before the queue closes, so the screen has stopped handing input to this
    // queue by then.
    m_screen.SetInputSink({});
    m_queue->Close();
    // Windows still alive are the owners' business; cut them loose so that their destructors
    // do not reach a system that has gone.
    for (Slot& slot : m_slots) {
        if (slot.window != nullptr) {
            slot.window->m_system = nullptr;
            slot.window->m_id = {};
            slot.window->m_parent = nullptr;
            slot.window->m_children.clear();
        }
    }
}

// --- Any thread.

bool WindowSystem::Post(WindowId target, uint32_t id, uintptr_t w, intptr_t l) {
    if (target == kBroadcast) {
        return Broadcast(id, w, l);
    }
    return m_queue->Post(Message{target, id, w, l});
}

bool WindowSystem::Broadcast(uint32_t id, uintptr_t w, intptr_t l) {
    std::vector<Message> copies;
    {
        // The lock covers only the copying. PostAll runs after it is released, so the queue's own
        // locking never nests inside this mutex.
        std::lock_guard lock(m_topLevelMutex);
        copies.reserve(m_topLevelIds.size());
        for (WindowId target : m_topLevelIds) {
            copies.push_back({target, id, w, l});
        }
    }
    return m_queue->PostAll(copies);
}

// Posts only to top-level windows whose handler table held the id at the last PublishTopLevel. A
// window that takes the message through a typed virtual instead is passed over.
bool WindowSystem::BroadcastToHandlers(uint32_t id, uintptr_t w, intptr_t l) {
    std::vector<Message> copies;
    {
        std::lock_guard lock(m_topLevelMutex);
        for (size_t i = 0; i < m_topLevelIds.size(); ++i) {
            // Both lists share the index i, and the binary search relies on PublishTopLevel having
            // sorted each table.
            if (std::binary_search(m_topLevelHandled[i].begin(), m_topLevelHandled[i].end(), id)) {
                copies.push_back({m_topLevelIds[i], id, w, l});
            }
        }
    }
    // With no taker nothing is queued, so the result reports just whether the system is still
    // running.
    if (copies.empty()) {
        return !m_quitting;
    }
    return m_queue->PostAll(copies);
}

bool WindowSystem::PostTask(std::function<void()> fn) {
    return m_queue->PostTask(std::move(fn));
}

InvokeResult WindowSystem::Invoke(std::function<void()> fn) {
    return Executor().Invoke(std::move(fn));
}

UiExecutor WindowSystem::Executor() const {
    return UiExecutor(m_queue, m_uiThread);
}

void WindowSystem::DeliverInput(const InputEvent& event) {
    static_cast<void>(m_queue->PostInput(event));
}

std::vector<WindowId> WindowSystem::TopLevelIds() const {
    std::lock_guard lock(m_topLevelMutex);
    return m_topLevelIds;
}

bool WindowSystem::IsWaitingIdle() const {
    return m_queue->IsWaiting();
}

uint64_t WindowSystem::Activity() const {
    return m_queue->Activity();
}

std::string WindowSystem::DescribeBusy() const {
    std::lock_guard lock(m_busyMutex);
    std::string text;
    // The newest entry is innermost and comes first, giving for example "ui::Window (control 7,
    // template 0) handling 0x10, inside a posted task".
    for (auto it = m_busy.rbegin(); it != m_busy.rend(); ++it) {
        if (!text.empty()) {
            text += ", inside ";
        }
        // Step pushes an empty entry around a task, so a null type stands for one.
        if (it->type == nullptr) {
            text += "a posted task";
            continue;
        }
        // The longest text is "0x" with eight hex digits and the terminator, 11 characters in all.
        char message[16];
        std::snprintf(message, sizeof message, "0x%X", it->message);
        text += TypeName(*it->type) + " (control " + std::to_string(it->controlId) + ", template " +
                std::to_string(it->templateId) + ") handling " + message;
    }
    return text;
}

void WindowSystem::EnterBusy(const Busy& busy) {
    std::lock_guard lock(m_busyMutex);
    m_busy.push_back(busy);
}

void WindowSystem::LeaveBusy() {
    std::lock_guard lock(m_busyMutex);
    m_busy.pop_back();
}

// --- Window table.

void WindowSystem::Attach(Window& window) {
    // Takes the most recently freed slot, or adds one when none is free. The window's parent must
    // be set beforehand, since it decides which list the window joins.
    uint32_t slot = 0;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        m_slots.emplace_back();
        slot = static_cast<uint32_t>(m_slots.size() - 1);
    }
    m_slots[slot].window = &window;
    const WindowId id(slot, m_slots[slot].generation);
    window.m_id = id;
    if (window.m_parent != nullptr) {
        // A new child goes to the bottom of its siblings, so template order is z-order.
        window.m_parent->m_children.push_back(&window);
    } else {
        // The list runs from the top of the z-order down, so a new top-level window opens above
        // the others. Publishing has to follow the assignment of m_id, because it copies the ids.
        m_topLevel.insert(m_topLevel.begin(), &window);
        PublishTopLevel();
    }
}

void WindowSystem::Detach(Window& window) {
    const WindowId id = window.m_id;
    // Timers, focus and capture are dropped silently here: the departing window gets no focus or
    // capture message.
    m_timers.KillAll(id);
    if (m_focus == id) {
        m_focus = {};
    }
    if (m_capture == id) {
        m_capture = {};
    }
    if (window.m_parent != nullptr) {
        std::erase(window.m_parent->m_children, &window);
    } else {
        std::erase(m_topLevel, &window);
        // Windows owned by this one stay alive, so their owner pointer is cleared before it can
        // dangle.
        for (Window* top : m_topLevel) {
            if (top->m_owner == &window) {
                top->m_owner = nullptr;
            }
        }
        PublishTopLevel();
    }
    // Raising the generation makes old ids stale: after slot 3 goes from generation 7 to 8, Find
    // gives null for the id (3, 7) even when a new window has taken the slot.
    Slot& slot = m_slots[id.Slot()];
    slot.window = nullptr;
    // Generation 0 would make a slot-0 id look like "no window".
    slot.generation = slot.generation == UINT32_MAX ? 1 : slot.generation + 1;
    m_freeSlots.push_back(id.Slot());
}

// Gives null for an empty id, a slot outside the table, an old generation or a free slot. The
// pointer holds only until a handler runs that may destroy the window, so look it up again after
// each such call.
Window* WindowSystem::Find(WindowId id) const {
    if (!id || id.Slot() >= m_slots.size()) {
        return nullptr;
    }
    const Slot& slot = m_slots[id.Slot()];
    return slot.generation == id.Generation() ? slot.window : nullptr;
}

void WindowSystem::RaiseTopLevel(Window& window) {
    std::erase(m_topLevel, &window);
    m_topLevel.insert(m_topLevel.begin(), &window);
    PublishTopLevel();
}

void WindowSystem::LowerTopLevel(Window& window) {
    std::erase(m_topLevel, &window);
    m_topLevel.push_back(&window);
    PublishTopLevel();
}

// The new lists are built without the lock and swapped in together, so a reader never pairs ids
// with another list's tables. The old lists are freed after the lock is released.
void WindowSystem::PublishTopLevel() {
    std::vector<WindowId> ids;
    std::vector<std::vector<uint32_t>> handled;
    ids.reserve(m_topLevel.size());
    handled.reserve(m_topLevel.size());
    for (const Window* w : m_topLevel) {
        ids.push_back(w->m_id);
        std::vector<uint32_t>& table = handled.emplace_back();
        table.reserve(w->m_handlers.size());
        for (const auto& entry : w->m_handlers) {
            table.push_back(entry.first);
        }
        std::sort(table.begin(), table.end());
    }
    std::lock_guard lock(m_topLevelMutex);
    m_topLevelIds.swap(ids);
    m_topLevelHandled.swap(handled);
}

// --- Delivery.

intptr_t WindowSystem::Send(WindowId target, uint32_t id, uintptr_t w, intptr_t l) {
    Window* window = Find(target);
    // A window that has gone gives 0, the same as an unhandled message.
    return window != nullptr ? window->Send(id, w, l) : 0;
}

intptr_t WindowSystem::Deliver(Window& window, const Message& message) {
    // The entry holds the type and copied numbers, not the window, because the handler may destroy
    // it while DescribeBusy reads from another thread. Nothing after Handle may touch the window.
    EnterBusy({&typeid(window), message.id, window.m_controlId, window.m_templateId});
    const intptr_t result = window.Handle(message);
    LeaveBusy();
    return result;
}

bool WindowSystem::Filtered(const Message& message) {
    // Filters may destroy windows; walk the chain by id. The chain of a shallow tree stays on
    // the stack: every timer tick and queued message passes here.
    constexpr size_t kShallow = 16;
    std::array<WindowId, kShallow> shallow;
    std::vector<WindowId> deep;
    size_t depth = 0;
    for (Window* w = Find(message.target); w != nullptr; w = w->m_parent, ++depth) {
        if (depth < kShallow) {
            shallow[depth] = w->m_id;
        } else {
            deep.push_back(w->m_id);
        }
    }
    // Filters run from the target up to its top-level window. At a depth of 18, indexes 0 to 15
    // come from the array and 16 and 17 from deep[0] and deep[1]. A window destroyed by an earlier
    // filter is skipped, and the remaining ancestors still see the message.
    for (size_t i = 0; i < depth; ++i) {
        Window* filter = Find(i < kShallow ? shallow[i] : deep[i - kShallow]);
        if (filter != nullptr && filter->PreTranslate(message)) {
            return true;
        }
    }
    return false;
}

void WindowSystem::DispatchQueued(const Message& message) {
    if (Find(message.target) == nullptr || Filtered(message)) {
        return;
    }
    // Looked up a second time because a filter can destroy the target and still return false.
    if (Window* window = Find(message.target)) {
        Deliver(*window, message);
    }
}

void WindowSystem::RouteKey(const InputEvent& event) {
    const bool down = event.kind == InputEvent::Kind::KeyDown;
    // The key state is updated before any early return, so it also follows keys that no window
    // receives.
    m_keyboard.Update(event.vk, down ? KeyAction::Down : KeyAction::Up);
    Window* target = Focus();
    if (target == nullptr) {
        // Without a focus window the key goes to the topmost shown top-level window.
        const auto shown = std::find_if(m_topLevel.begin(), m_topLevel.end(),
                                        [](const Window* w) { return w->IsShown(); });
        target = shown != m_topLevel.end() ? *shown : nullptr;
    }
    if (target == nullptr || !target->TopLevel()->IsEnabled()) {
        return;
    }
    const Message message{target->m_id, down ? msg::kKeyDown : msg::kKeyUp, event.vk, 0};
    if (Filtered(message)) {
        return;
    }
    // The character goes ahead of whatever the key's own handler posts.
    if (down) {
        // Posting means the character is handled after the key-down handler returns. A key
        // consumed by a filter never gets here and so yields no character.
        if (const auto ch = m_keyboard.Translate(event.vk)) {
            static_cast<void>(Post(message.target, msg::kChar, static_cast<uintptr_t>(*ch)));
        }
    }
    if (Window* window = Find(message.target)) {
        Deliver(*window, message);
    }
}

void WindowSystem::RouteInput(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::KeyUp:
            RouteKey(event);
            return;
        case InputEvent::Kind::Close:
            Quit(0);
            return;
        default:
            m_router.Route(event);
            return;
    }
}

// --- Loops.

int64_t WindowSystem::NowMs() const {
    return m_clock.MonotonicMs();
}

int64_t WindowSystem::PersonMsOnClock(int64_t personMs) const {
    // At a time scale of 4, 500 ms for a person is 2000 ms on the clock.
    return std::llround(static_cast<double>(personMs) * m_options.timeScale);
}

// Does at most one piece of work and returns false when nothing is ready. Posted work comes before
// input, input before painting, and painting before holds and timers, so a steady stream of posts
// delays everything after it.
bool WindowSystem::Step() {
    if (auto posted = m_queue->TakePosted()) {
        if (posted->task) {
            EnterBusy({});
            posted->task();
            LeaveBusy();
        } else {
            DispatchQueued(posted->message);
        }
        FlushPresent();
        return true;
    }
    if (auto input = m_queue->TakeInput()) {
        RouteInput(*input);
        FlushPresent();
        return true;
    }
    // Painting waits until the queue has nothing ready, which lets the damage of many messages
    // merge into one pass. Damage that is not yet due does not hold up the timers below.
    if (m_damage.IsPending() && m_clock.MonotonicNs() >= PaintDueNs()) {
        PaintNow();
        return true;
    }
    const int64_t now = NowMs();
    const auto timerDue = m_timers.NextDueMs();
    const auto holdDue = m_router.HoldDueMs();
    // The earlier of the two goes first, and a tie goes to the hold. With now at 120, a timer due
    // at 90 runs before a hold due at 100, which fires in a later step.
    if (holdDue && *holdDue <= now && (!timerDue || *holdDue <= *timerDue)) {
        m_router.FireHoldIfDue(now);
        FlushPresent();
        return true;
    }
    if (auto timer = m_timers.TakeDue(now)) {
        // A tick goes through the filters like a queued message, and is dropped if its window has
        // gone.
        DispatchQueued({timer->window, msg::kTimer, timer->id, 0});
        FlushPresent();
        return true;
    }
    return false;
}

int64_t WindowSystem::NextDeadlineNs() const {
    // The earlier of timer and hold counts: 400 ms and 250 ms give 250,000,000 ns. Pending damage
    // can only bring the deadline forward.
    std::optional<int64_t> ms = m_timers.NextDueMs();
    if (const auto hold = m_router.HoldDueMs()) {
        ms = ms ? std::min(*ms, *hold) : *hold;
    }
    const int64_t due = ms ? *ms * 1'000'000 : plat::Clock::kNoDeadlineNs;
    return m_damage.IsPending() ? std::min(due, PaintDueNs()) : due;
}

int64_t WindowSystem::PaintDueNs() const {
    // Without frame spacing the answer is 0, a time already past, so damage is painted as soon as
    // Step reaches it.
    return m_frameSpacingNs > 0 ? m_lastPaintNs + m_frameSpacingNs : 0;
}

void WindowSystem::RunLoop(const std::function<bool()>& done) {
    assert(IsUiThread());
    // Both conditions are tested before each step, so Quit ends nested loops too, and work still
    // queued is left undone.
    while (!m_quitting && !done()) {
        if (!Step()) {
            // The probe runs only when Step found nothing to do, directly before the thread waits.
            if (m_waitProbe) {
                m_waitProbe();
            }
            m_queue->Wait(m_clock, NextDeadlineNs());
        }
    }
}

void WindowSystem::SetWaitProbe(std::function<void()> probe) {
    assert(IsUiThread());
    m_waitProbe = std::move(probe);
}

void WindowSystem::PumpPending() {
    assert(IsUiThread());
    // Also runs work that the steps themselves queue, but never waits: timers and paced painting
    // that are not yet due stay pending.
    while (!m_quitting && Step()) {
    }
}

int WindowSystem::Run() {
    // The condition is never true, so only Quit ends this loop.
    RunLoop([] { return false; });
    return m_quitStatus;
}

int WindowSystem::RunMain(Dialog& dialog) {
    Dialog* previous = m_mainDialog;
    // The previous main dialog is put back afterwards, so calls may nest.
    m_mainDialog = &dialog;
    const int code = dialog.RunModal();
    m_mainDialog = previous;
    return code;
}

void WindowSystem::Quit(int status) {
    m_quitStatus = status;
    m_quitting = true;
    m_queue->Close();
}

void WindowSystem::PushModal(Dialog& dialog) {
    m_modal.push_back(&dialog);
}

void WindowSystem::PopModal(Dialog& dialog) {
    // Removes the dialog wherever it stands in the stack, so modal dialogs need not end in reverse
    // order.
    std::erase(m_modal, &dialog);
}

Dialog* WindowSystem::InnermostModal() const {
    return m_modal.empty() ? nullptr : m_modal.back();
}

// --- Focus and capture.

void WindowSystem::SetFocus(Window* window) {
    const WindowId previous = m_focus;
    const WindowId next = window != nullptr ? window->m_id : WindowId{};
    if (previous == next) {
        return;
    }
    // The new holder is recorded before any message goes out, so Focus called from the kill-focus
    // handler already gives it. If that handler moves the focus to a third window, the check below
    // keeps this one from being told it has the focus.
    m_focus = next;
    if (Window* old = Find(previous)) {
        old->Send(msg::kKillFocus, next.Value());
    }
    // The old holder's handler may have moved the focus on already.
    if (Window* taker = Find(next); taker != nullptr && m_focus == next) {
        taker->Send(msg::kSetFocus, previous.Value());
    }
}

Window* WindowSystem::Focus() const {
    return Find(m_focus);
}

void WindowSystem::SetCapture(Window* window) {
    const WindowId previous = m_capture;
    const WindowId next = window != nullptr ? window->m_id : WindowId{};
    if (previous == next) {
        return;
    }
    // The capture and the router are switched first, so the old holder's handlers already see the
    // new state. The old holder also gets a cancel message, which ReleaseCapture does not send.
    m_capture = next;
    m_router.OnCaptureChanged(next);
    if (Window* old = Find(previous)) {
        old->Send(msg::kCaptureChanged, 0, static_cast<intptr_t>(next.Value()));
        old->Send(msg::kCancelMode);
    }
}

void WindowSystem::ReleaseCapture() {
    const WindowId previous = m_capture;
    // Cleared before the message, so a handler that calls ReleaseCapture again finds no holder and
    // the call does not recurse.
    m_capture = {};
    if (Window* old = Find(previous)) {
        old->Send(msg::kCaptureChanged, 0, 0);
    }
}

Window* WindowSystem::Capture() const {
    return Find(m_capture);
}

void WindowSystem::CancelPenState() {
    m_router.CancelHold();
    if (Window* holder = Capture()) {
        holder->Send(msg::kCancelMode);
        if (m_capture == holder->m_id) {
            ReleaseCapture();
        }
    }
}

Window* WindowSystem::PressTargetAt(Point screenPoint) const {
    return m_router.PressTarget(screenPoint);
}

// --- Painting.

void WindowSystem::AddDamage(const Region& area) {
    m_damage.Add(area);
}

void WindowSystem::AddPresent(const Region& area) {
    m_damage.AddPresent(area);
}

void WindowSystem::PaintNow() {
    assert(IsUiThread());
    // The frame spacing is not checked here, so a direct call paints at once.
    if (m_damage.IsPending()) {
        m_damage.PaintPass(m_screen.BackBuffer(), m_topLevel,
                           m_colors.Get(SysColors::kWindowFrame));
        if (m_frameSpacingNs > 0) {
            // The time is read after the pass, so the spacing runs from the end of one paint to
            // the start of the next.
            m_lastPaintNs = m_clock.MonotonicNs();
        }
    }
    // Runs even without damage, since AddPresent can leave areas to show that need no painting.
    FlushPresent();
}

void WindowSystem::FlushPresent() {
    const std::vector<Rect> changed = m_damage.TakePresent();
    // Steps that changed nothing on the screen skip the Present call.
    if (!changed.empty()) {
        m_screen.Present(changed);
    }
}

}  // namespace ui
