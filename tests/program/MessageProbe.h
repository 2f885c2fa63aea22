#pragma once

// A hidden top-level window that notes the broadcasts it gets, by message id: what every
// top-level window of the program is told.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "platform/ui/core/Window.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/testing/TestDriver.h"

namespace program_test {

class MessageProbe final : public ui::Window {
public:
    // Made on the user-interface thread of the driver's system, listening for `ids`.
    MessageProbe(ui::TestDriver& driver, ui::WindowSystem& system,
                 std::initializer_list<uint32_t> ids)
        : Window("MessageProbe"), m_driver(driver) {
        for (const uint32_t id : ids) {
            OnMessage(id, [this, id](const ui::Message& m) {
                m_params[id].push_back(m.w);
                return intptr_t{0};
            });
        }
        m_driver.Do([&] { ASSERT_TRUE(Create(system, {})); });
    }
    ~MessageProbe() override {
        m_driver.Do([this] { Destroy(); });
    }

    // How many of the message arrived so far.
    [[nodiscard]] int Count(uint32_t id) {
        return m_driver.Read<int>([&] { return static_cast<int>(m_params[id].size()); });
    }
    // The wParams of the message, in the order it arrived.
    [[nodiscard]] std::vector<uintptr_t> WParams(uint32_t id) {
        return m_driver.Read<std::vector<uintptr_t>>([&] { return m_params[id]; });
    }

private:
    ui::TestDriver& m_driver;
    std::map<uint32_t, std::vector<uintptr_t>> m_params;
};

}  // namespace program_test
