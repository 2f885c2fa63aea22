// The vector group detection from the remote control, on a fresh data root with the default
// scenario: chosen and handed over, started as the Start key starts it, followed to its end
// through Testing and MEAS:State, and stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testkit/LoopbackClient.h"
#include "tests/program/VectorGroupProgram.h"

namespace program_test {
namespace {

class VectorGroupRemote : public MainDlgTest {
protected:
    VectorGroupRemote() : MainDlgTest(TestProgram::Options{.remote = true}) {}

    void SetUp() override {
        MainDlgTest::SetUp();
        ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    }
    // Commands with a query behind them, so that they have run, and what they posted has been
    // handled, when this returns.
    void Send(const std::string& commands) {
        ASSERT_FALSE(m_client.Ask(commands + ";Mode?\r\n").empty());
        d.Settle();
    }
    // The states MEAS:State? answers while Testing? says 1, each once; `onState` may act on one.
    std::vector<std::string> FollowToTheEnd(
        const std::function<void(const std::string&)>& onState) {
        std::vector<std::string> states;
        for (int t = 0; t < 1200 && m_client.Ask("Testing?\r\n") == "1\r\n"; ++t) {
            const std::string state = m_client.Ask("MEAS:State?\r\n");
            if (states.empty() || states.back() != state) {
                states.push_back(state);
                onState(state);
            }
            d.Advance(500);
        }
        return states;
    }

    testkit::LoopbackClient m_client;
};

TEST_F(VectorGroupRemote, MeasStartRunsTheDetectionToItsEndAndMeasStopStopsIt) {
    Send("REN;MEAS:App VGD;RemoteToLocal");
    ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_VGD);
    Send("MEAS:Start");
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "1\r\n");
    const std::vector<std::string> states = FollowToTheEnd([](const std::string&) {});
    EXPECT_NE(std::find(states.begin(), states.end(), "Measuring\r\n"), states.end());
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:State?;MEAS:Error?\r\n", 3),
              "0\r\nStandby\r\nNoError\r\n");
    const auto stored = [this] {
        return d.Read<std::pair<int, int64_t>>([] {
            const int i = theMeasDataVGD->FindRecord(0);
            return i < 0 ? std::pair<int, int64_t>{-1, 0}
                         : std::pair{theMeasDataVGD->GetRecord(i).clock,
                                     theMeasDataVGD->GetRecord(i).time};
        });
    };
    const std::pair<int, int64_t> first = stored();
    EXPECT_EQ(first.first, 11);

    Send("MEAS:Start");
    bool stopped = false;
    (void)FollowToTheEnd([&](const std::string& state) {
        if (state == "Measuring\r\n" && !stopped) {
            Send("MEAS:Stop");
            stopped = true;
        }
    });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:State?\r\n", 2), "0\r\nStandby\r\n");
    EXPECT_EQ(stored(), first) << "a stopped run keeps nothing";
}

}  // namespace
}  // namespace program_test
