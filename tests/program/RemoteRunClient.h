#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/testing/TestDriver.h"
#include "testkit/LoopbackClient.h"

namespace program_test {

// The remote control as a script drives a measurement in the whole-program tests: commands
// sent, queries asked, and a run followed on the virtual clock.
class RemoteRunClient {
public:
    explicit RemoteRunClient(ui::TestDriver& driver) : m_driver(driver) {}

    [[nodiscard]] bool Connect(uint16_t port) { return m_client.Connect(port); }
    std::string Ask(const std::string& line, int lines = 1) { return m_client.Ask(line, lines); }
    // A line sent as a script sends it, with nothing waited for.
    bool Send(const std::string& line) { return m_client.Send(line); }
    // Commands with a query behind them, so that they have run, and what they posted has been
    // handled, when this returns.
    void Set(const std::string& commands) {
        ASSERT_FALSE(Ask(commands + ";Mode?\r\n").empty());
        m_driver.Settle();
    }
    // The states MEAS:State? answers while Testing? says 1, each once, asked every 500 ms of
    // the virtual clock for at most `polls` times; `onState` may act on each new one.
    std::vector<std::string> FollowToTheEnd(
        int polls = 1200, const std::function<void(const std::string&)>& onState = {}) {
        std::vector<std::string> states;
        for (int t = 0; t < polls && Ask("Testing?\r\n") == "1\r\n"; ++t) {
            const std::string state = Ask("MEAS:State?\r\n");
            if (states.empty() || states.back() != state) {
                states.push_back(state);
                if (onState) {
                    onState(state);
                }
            }
            m_driver.Advance(500);
        }
        return states;
    }

    // Follows a run that has begun to its end, which it must have measured on the way.
    void FollowThroughMeasuring() {
        const std::vector<std::string> states = FollowToTheEnd();
        EXPECT_NE(std::find(states.begin(), states.end(), "Measuring\r\n"), states.end());
    }

    // The same, and the run must have ended in standby without an error.
    void FollowToStandbyWithoutError() {
        FollowThroughMeasuring();
        EXPECT_EQ(Ask("Testing?;MEAS:State?;MEAS:Error?\r\n", 3), "0\r\nStandby\r\nNoError\r\n");
    }

private:
    ui::TestDriver& m_driver;
    testkit::LoopbackClient m_client;
};

}  // namespace program_test
