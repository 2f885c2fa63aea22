/*
 * Passes a control's right press up to its parent; without a parent nothing is sent.
 */
#include "shell/RightPress.h"

#include "platform/ui/core/Window.h"

void SendRightPress(ui::Window& control, uint32_t message) {
    if (ui::Window* parent = control.Parent(); parent != nullptr) {
        parent->Send(message, static_cast<uintptr_t>(control.ControlId()), 0);
    }
}
