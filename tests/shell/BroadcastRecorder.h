#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/base/Message.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/Window.h"

namespace shell_test {

// A top-level window as the program's others: hidden, it takes every broadcast and keeps the
// private ones. User-interface thread only.
class BroadcastRecorder final : public ui::Window {
public:
    BroadcastRecorder() : Window("BroadcastRecorder") {}

    std::vector<ui::Message> seen;

    intptr_t Handle(const ui::Message& message) override {
        if (message.id >= ui::msg::kPrivateBase) {
            seen.push_back(message);
        }
        return Window::Handle(message);
    }
};

}  // namespace shell_test
