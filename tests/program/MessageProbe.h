#pragma once

// A hidden top-level window that counts the broadcasts it gets, by message id: what every
// top-level window of the program is told.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>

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
            OnMessage(id, [this, id](const ui::Message&) {
                ++m_counts[id];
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
        return m_driver.Read<int>([&] { return m_counts[id]; });
    }

private:
    ui::TestDriver& m_driver;
    std::map<uint32_t, int> m_counts;
};

}  // namespace program_test
