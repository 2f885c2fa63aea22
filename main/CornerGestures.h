#pragma once

#include <cstdint>

#include "platform/ui/base/Geometry.h"

namespace ui {
class WindowSystem;
}

// The gestures on the corners of the top bar: one press top left toggles the memory indicator,
// three quick ones open the service window; three quick presses top right end the program.
class CCornerGestures {
public:
    // What the gestures do.
    class Target {
    public:
        virtual ~Target() = default;
        virtual void ToggleMemoryIndicator() = 0;
        virtual void ShowServiceWindow() = 0;
        // False where the program may not end now; the gesture then waits for another press.
        [[nodiscard]] virtual bool EndProgram() = 0;
    };

    CCornerGestures(ui::WindowSystem& system, Target& target)
        : m_system(system), m_target(target) {}

    // A press on the main dialog; one outside the corners is no part of a gesture.
    void OnPress(ui::Point p);
    // Ends a gesture whose time is up.
    void Expire();

private:
    ui::WindowSystem& m_system;
    Target& m_target;
    int m_nState = 0;
    // The clock time (ms) at which the gesture under way times out.
    int64_t m_nDueMs = 0;
};
