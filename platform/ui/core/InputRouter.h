#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/base/Geometry.h"
#include "platform/ui/base/Input.h"
#include "platform/ui/base/WindowId.h"

namespace ui {

class Window;
class WindowSystem;

// Routes pen events as the UI thread takes them from the input queue, and makes the long press.
//
// A pen event goes to the capture holder, in its client coordinates, wherever it falls.
// Otherwise the top-most visible top-level window under the point takes it, unless it is
// disabled or the point lies in an overlay (then the press is dropped); within it the deepest
// visible child under the point, siblings tried from the top, where plain statics and group
// boxes let the press through to what lies beneath and a disabled child hands it to its nearest
// enabled ancestor. Moves come only while the pen is down.
//
// Long press: the pen held kHoldMs within kHoldSlopPx of where it went down. The holder of the
// left press gets cancel-mode (no click follows, the release is swallowed) and the window under
// the pen a right press. A capture taken by another window, or a modal start, drops a pending
// hold.
class InputRouter {
public:
    static constexpr int64_t kHoldMs = 600;
    static constexpr int kHoldSlopPx = 8;

    explicit InputRouter(WindowSystem& system) : m_system(system) {}

    void Route(const InputEvent& event);
    // Where a press at the screen point goes, capture aside; null when it is dropped.
    Window* PressTarget(Point screenPoint) const;

    // When the pending long press is due, on the platform clock's milliseconds.
    std::optional<int64_t> HoldDueMs() const;
    // Fires the long press if it is due; false otherwise.
    bool FireHoldIfDue(int64_t nowMs);
    void CancelHold() {
        m_hold.reset();
        ++m_holdCancels;
    }
    void OnCaptureChanged(WindowId newHolder);
    bool IsPenDown() const { return m_penDown; }

private:
    struct Hold {
        Point start;
        int64_t dueMs = 0;
        WindowId holder;
    };

    // The capture holder, else the press target at the point.
    Window* TargetFor(Point screenPoint) const;
    void Deliver(Window* target, uint32_t message, Point screenPoint);

    WindowSystem& m_system;
    bool m_penDown = false;
    Point m_penAt;
    WindowId m_pressHolder;
    // After a long press: the rest of the touch is swallowed, its release ends the right press.
    bool m_swallowing = false;
    WindowId m_rightHolder;
    std::optional<Hold> m_hold;
    // Counts the cancels, so that a press can tell that a modal start came while it was routed.
    uint64_t m_holdCancels = 0;
};

}  // namespace ui
