/*
 * Turns pen and right-button events into window messages and times the long press. Route sends
 * each event to the capture holder or else to the press target, and a pen-down also arms a hold.
 * The UI loop can read HoldDueMs to know how long to sleep and call FireHoldIfDue, which turns the
 * left press into a right one. From then until the pen lifts, moves are swallowed and the release
 * goes out as a right-button release. Windows are remembered by id, because any message may
 * destroy them.
 */
#include "platform/ui/core/InputRouter.h"

#include <cstdlib>

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/screen/Screen.h"

namespace ui {

namespace {

// The deepest visible child of `window` under the point that takes presses.
Window* Deepest(Window& window, Point p) {
    // A point on the border outside the client area belongs to the window itself, so no child is
    // tried.
    if (!window.ClientScreenRect().Contains(p)) {
        return &window;
    }
    for (Window* child : window.Children()) {
        // The first child hit is final: siblings beneath it are not tried, even when it turns out
        // disabled.
        if (child->IsShown() && child->ScreenRect().Contains(p) && !child->PassesPressThrough()) {
            return Deepest(*child, p);
        }
    }
    return &window;
}

}  // namespace

Window* InputRouter::PressTarget(Point p) const {
    for (Window* top : m_system.TopLevelWindows()) {
        if (!top->IsShown() || !top->ScreenRect().Contains(p)) {
            continue;
        }
        // The topmost window hit settles the matter, so a press never falls through a disabled
        // window to one behind it.
        if (!top->IsEnabled() || m_system.GetScreen().IsInOverlay(p)) {
            return nullptr;
        }
        Window* target = Deepest(*top, p);
        // The climb ends at the latest at the top-level window, which was found enabled above.
        while (target != top && !target->IsEnabled()) {
            target = target->Parent();
        }
        return target;
    }
    return nullptr;
}

Window* InputRouter::TargetFor(Point p) const {
    if (Window* holder = m_system.Capture()) {
        return holder;
    }
    return PressTarget(p);
}

void InputRouter::Deliver(Window* target, uint32_t message, Point p) {
    if (target != nullptr) {
        m_system.DispatchQueued({target->Id(), message, 0, PackPoint(target->ScreenToClient(p))});
    }
}

void InputRouter::Route(const InputEvent& event) {
    const Point p = event.pos;
    switch (event.kind) {
        case InputEvent::Kind::PenDown: {
            m_penDown = true;
            m_penAt = p;
            m_swallowing = false;
            m_hold.reset();
            Window* target = TargetFor(p);
            m_pressHolder = target != nullptr ? target->Id() : WindowId{};
            if (target == nullptr) {
                return;
            }
            // Taken before SetFocus, after which the pointer may dangle.
            const WindowId id = target->Id();
            const uint64_t cancels = m_holdCancels;
            if (target->FocusOnPress()) {
                m_system.SetFocus(target);
            }
            // A dialog that the focus change ran modally (a keyboard over a field) took this
            // touch: its long press would come long after that dialog closed, on whatever lies
            // there then.
            if (m_holdCancels == cancels) {
                m_hold = Hold{p, m_system.NowMs() + m_system.PersonMsOnClock(kHoldMs), id};
            }
            // The focus change may have taken the window away.
            Deliver(m_system.Find(id), msg::kLButtonDown, p);
            return;
        }
        case InputEvent::Kind::PenMove:
            if (!m_penDown) {
                return;
            }
            m_penAt = p;
            // Each axis counts alone: from x 100 the hold survives 108 and ends at 109, and moving
            // back does not revive it.
            if (m_hold && (std::abs(p.x - m_hold->start.x) > kHoldSlopPx ||
                           std::abs(p.y - m_hold->start.y) > kHoldSlopPx)) {
                m_hold.reset();
            }
            if (!m_swallowing) {
                Deliver(TargetFor(p), msg::kPenMove, p);
            }
            return;
        case InputEvent::Kind::PenUp:
            if (!m_penDown) {
                return;
            }
            m_penDown = false;
            m_penAt = p;
            m_hold.reset();
            if (m_swallowing) {
                m_swallowing = false;
                // The release goes to the window that got the right press, wherever the pen is
                // now.
                Deliver(m_system.Find(m_rightHolder), msg::kRButtonUp, p);
                return;
            }
            Deliver(TargetFor(p), msg::kLButtonUp, p);
            return;
        case InputEvent::Kind::RightDown:
            Deliver(TargetFor(p), msg::kRButtonDown, p);
            return;
        case InputEvent::Kind::RightUp:
            Deliver(TargetFor(p), msg::kRButtonUp, p);
            return;
        default:
            return;
    }
}

std::optional<int64_t> InputRouter::HoldDueMs() const {
    if (!m_hold) {
        return std::nullopt;
    }
    return m_hold->dueMs;
}

bool InputRouter::FireHoldIfDue(int64_t nowMs) {
    if (!m_hold || m_hold->dueMs > nowMs) {
        return false;
    }
    const Hold hold = *m_hold;
    // Consumed before any message goes out, so a handler that runs a nested loop cannot fire it
    // twice.
    m_hold.reset();
    m_swallowing = true;
    Window* holder = m_system.Capture();
    if (holder == nullptr) {
        holder = m_system.Find(hold.holder);
    }
    if (holder != nullptr) {
        holder->Send(msg::kCancelMode);
    }
    // Looked up after cancel-mode, whose handler may have released the capture.
    Window* target = TargetFor(m_penAt);
    m_rightHolder = target != nullptr ? target->Id() : WindowId{};
    Deliver(target, msg::kRButtonDown, m_penAt);
    return true;
}

void InputRouter::OnCaptureChanged(WindowId newHolder) {
    // A release of the capture, or a capture by the pressed window itself, keeps the hold.
    if (m_hold && newHolder && newHolder != m_hold->holder) {
        m_hold.reset();
    }
}

}  // namespace ui
