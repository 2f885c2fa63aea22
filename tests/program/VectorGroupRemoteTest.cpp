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

#include "tests/program/RemoteRunClient.h"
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
    RemoteRunClient m_client{d};
};

TEST_F(VectorGroupRemote, MeasStartRunsTheDetectionToItsEndAndMeasStopStopsIt) {
    m_client.Set("REN;MEAS:App VGD;RemoteToLocal");
    ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_VGD);
    // A script asks right after the start, with nothing in between: the run has begun.
    EXPECT_EQ(m_client.Ask("MEAS:Start;Testing?\r\n"), "1\r\n");
    m_client.FollowToStandbyWithoutError();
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

    ASSERT_TRUE(m_client.Send("MEAS:Start\r\n"));
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "1\r\n");
    bool stopped = false;
    (void)m_client.FollowToTheEnd(1200, [&](const std::string& state) {
        if (state == "Measuring\r\n" && !stopped) {
            m_client.Set("MEAS:Stop");
            stopped = true;
        }
    });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:State?\r\n", 2), "0\r\nStandby\r\n");
    EXPECT_EQ(stored(), first) << "a stopped run keeps nothing";
}

}  // namespace
}  // namespace program_test
