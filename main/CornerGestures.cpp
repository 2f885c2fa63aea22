#include "main/CornerGestures.h"

#include "platform/ui/core/WindowSystem.h"

namespace {

// A person's time between two presses of one gesture; it follows real time, not the clock,
// which --time-scale may run many times faster.
constexpr int64_t kGestureMs = 500;

// The corners of the top bar that take the gestures: top left, top right.
constexpr ui::Rect kGestureArea0{0, 0, 97, 50};
constexpr ui::Rect kGestureArea1{680, 0, 800, 50};

}  // namespace

void CCornerGestures::OnPress(ui::Point p) {
    const bool area0 = kGestureArea0.Contains(p);
    const bool area1 = kGestureArea1.Contains(p);
    if (!area0 && !area1) {
        return;
    }
    // A press after the time is up starts a new gesture, whether or not a tick has ended the old
    // one yet.
    Expire();
    int next = m_nState;
    switch (m_nState) {
        case 0:
            next = area0 ? 1 : 3;
            break;
        case 1:
            if (!area0) {
                return;
            }
            next = 2;
            break;
        case 2:
            if (!area0) {
                return;
            }
            m_target.ShowServiceWindow();
            next = 0;
            break;
        case 3:
            if (!area1) {
                return;
            }
            next = 4;
            break;
        default:
            if (!area1 || !m_target.EndProgram()) {
                return;
            }
            m_nState = 0;
            return;
    }
    m_nState = next;
    m_nDueMs = m_system.NowMs() + m_system.PersonMsOnClock(kGestureMs);
}

void CCornerGestures::Expire() {
    if (m_nState == 0 || m_system.NowMs() < m_nDueMs) {
        return;
    }
    if (m_nState == 1) {
        m_target.ToggleMemoryIndicator();
    }
    m_nState = 0;
}
