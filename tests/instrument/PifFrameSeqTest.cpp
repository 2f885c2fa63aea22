/*
 * Drives the frame sequencer against a simulated bus of four nodes and checks both the bytes it
 * sends and the state it keeps for each node. A poll reads the replies to the previous frame
 * before it writes, and the bus then works out the replies for the next poll, so an effect shows
 * one poll late. A node that answers climbs through states 1, 2 and 3 and falls back to 0 once it
 * stops. A change to a node in mid-test needs an extra Take, or the next poll still reads the old
 * replies.
 */
#include "instrument/core/PifFrameSeq.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "instrument/core/PifPort.h"
#include "platform/devices/ScriptedPifDriver.h"
#include "tests/instrument/NodeBus.h"

namespace {

using plat::ScriptedPifDriver;

using testing_support::NodeBus;

// The register is the low byte and the value the high byte: W(0x30, 0x20) is 0x2030.
constexpr uint16_t W(uint8_t reg, uint8_t value) {
    return ScriptedPifDriver::Word(reg, value);
}

class PifFrameSeqTest : public ::testing::Test {
protected:
    PifFrameSeqTest() : m_port(m_driver), m_bus(m_driver) {
        EXPECT_TRUE(m_port.Open());
        m_seq.SetChannel(&m_port);
        // Each register value tells its node and index, so a reply filed in the wrong place shows:
        // node 2, register 7 holds 0x3007.
        for (int n = 0; n < 4; ++n) {
            for (int r = 0; r < 26; ++r) {
                m_bus.nodes[n].registers[r] = static_cast<uint32_t>(0x1000 * (n + 1) + r);
            }
        }
    }

    std::vector<std::vector<uint16_t>> Poll() {
        m_seq.Poll();
        return m_bus.Take();
    }

    // The bytes of the frame in a poll's writes (begin, frame, end, run).
    static std::vector<uint8_t> FrameBytes(const std::vector<std::vector<uint16_t>>& writes) {
        std::vector<uint8_t> bytes;
        // A new frame takes four writes. When the sequencer only repeats the last one it sends
        // just end and run, and the result is empty.
        if (writes.size() == 4) {
            for (uint16_t word : writes[1]) {
                EXPECT_EQ(word & 0xFF, 0x31);
                bytes.push_back(static_cast<uint8_t>(word >> 8));
            }
        }
        return bytes;
    }

    // The order matters: port and bus refer to the driver and the sequencer to the port, so each
    // is built after, and destroyed before, what it uses.
    ScriptedPifDriver m_driver;
    CPifPort m_port;
    NodeBus m_bus;
    CPifFrameSeq m_seq;
};

TEST_F(PifFrameSeqTest, WithoutNodesTheFirstPollSendsStartSequencesAndPolls) {
    const auto writes = Poll();
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0], (std::vector<uint16_t>{W(0x30, 0x20), W(0x30, 0x00)}));
    // Four start sequences of five bytes and one poll byte per node make 24 bytes. Bits 5 and 6
    // carry the node: 0x1F, 0x3F, 0x5F, 0x7F.
    EXPECT_EQ(FrameBytes(writes),
              (std::vector<uint8_t>{0x9F, 0, 0, 0,    0, 0xBF, 0, 0, 0,    0,    0xDF, 0,
                                    0,    0, 0, 0xFF, 0, 0,    0, 0, 0x1F, 0x3F, 0x5F, 0x7F}));
    EXPECT_EQ(writes[2], (std::vector<uint16_t>{W(0x30, 0x40), W(0x30, 0x00)}));
    EXPECT_EQ(writes[3], (std::vector<uint16_t>{W(0x30, 0x06)}));

    // Nothing new to ask: the replies are read and the bus repeats the last frame.
    m_seq.Poll();
    const auto records = m_driver.TakeRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].code, plat::IPifDriver::kReadCode);
    // Four polls with four reply bytes each make 16 words. The record keeps the words as handed
    // over, so these zeros are the request, not the answer.
    EXPECT_EQ(records[0].words, std::vector<uint16_t>(16, W(0xC5, 0)));
    EXPECT_EQ(records[1].words, (std::vector<uint16_t>{W(0x30, 0x40), W(0x30, 0x00)}));
    EXPECT_EQ(records[2].words, (std::vector<uint16_t>{W(0x30, 0x06)}));
    EXPECT_EQ(m_seq.GetChainLength(), 0);
}

TEST_F(PifFrameSeqTest, NewNodeIsConfiguredThenMeasured) {
    m_bus.nodes[0].plugged = true;
    Poll();
    // Found: the configuration registers and a poll go out behind the polls.
    auto frame = FrameBytes(Poll());
    EXPECT_EQ(m_seq.GetChainLength(), 1);
    EXPECT_EQ(m_seq.GetNode(0).m_nState, 1);
    // Node 0 has answered, so its start sequence is gone while its poll stays. Registers 8 to 25
    // follow, closed by a second poll of the node.
    std::vector<uint8_t> expected{0xBF, 0, 0, 0, 0, 0xDF, 0,    0,    0,   0,
                                  0xFF, 0, 0, 0, 0, 0x1F, 0x3F, 0x5F, 0x7F};
    for (int r = 8; r < 26; ++r) {
        expected.push_back(static_cast<uint8_t>(r));
    }
    expected.push_back(0x1F);
    EXPECT_EQ(frame, expected);

    frame = FrameBytes(Poll());
    EXPECT_EQ(m_seq.GetNode(0).m_nState, 2);
    for (int k = 0; k < 18; ++k) {
        EXPECT_EQ(m_seq.GetNode(0).m_anConfiguration[k], 0x1000u + 8 + k);
    }
    // Three start sequences, four polls, then registers 0 to 7 with their closing poll; the
    // configuration request is no longer in the frame.
    ASSERT_EQ(frame.size(), 15u + 4 + 9);
    EXPECT_EQ(std::vector<uint8_t>(frame.end() - 9, frame.end()),
              (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 0x1F}));

    EXPECT_TRUE(FrameBytes(Poll()).empty());
    EXPECT_EQ(m_seq.GetNode(0).m_nState, 3);
    // Measurement registers arrive as three bytes and a zero, so the value sits in the upper 24
    // bits: 0x1005 becomes 0x100500.
    EXPECT_EQ(m_seq.GetNode(0).m_anMeasurement[5], (0x1000 + 5) << 8);

    // Every poll takes the repeated answers.
    m_bus.nodes[0].registers[5] = 0xABCDEF;
    m_bus.Take();
    Poll();
    EXPECT_EQ(static_cast<uint32_t>(m_seq.GetNode(0).m_anMeasurement[5]), 0xABCDEF00u);
}

TEST_F(PifFrameSeqTest, LostNodeIsDroppedAndConfiguredAgainOnReturn) {
    m_bus.nodes[0].plugged = true;
    for (int i = 0; i < 4; ++i) {
        Poll();
    }
    ASSERT_EQ(m_seq.GetNode(0).m_nState, 3);
    m_bus.nodes[0].plugged = false;
    m_bus.nodes[0].registers[2] = 0;
    m_bus.Take();
    const auto frame = FrameBytes(Poll());
    // State 4 lasts one poll: the request is withdrawn but the last measurements stay. The next
    // poll without an answer brings the node to 0.
    EXPECT_EQ(m_seq.GetNode(0).m_nState, 4);
    EXPECT_EQ(frame.size(), 24u);  // its request is gone
    EXPECT_EQ(m_seq.GetNode(0).m_anMeasurement[2], 0x1002 << 8);
    Poll();
    EXPECT_EQ(m_seq.GetNode(0).m_nState, 0);
    m_bus.nodes[0].plugged = true;
    m_bus.Take();
    Poll();
    EXPECT_EQ(m_seq.GetNode(0).m_nState, 1);
    Poll();
    EXPECT_EQ(m_seq.GetNode(0).m_nState, 2);
}

TEST_F(PifFrameSeqTest, GapInTheChainStillFindsTheNodesBehindIt) {
    m_bus.nodes[0].plugged = true;
    m_bus.nodes[2].plugged = true;
    Poll();
    const auto frame = FrameBytes(Poll());
    // The length stops at the first gap, so it is 1 although node 2 was found. Nodes past that
    // length still get start sequences, node 2 included.
    EXPECT_EQ(m_seq.GetChainLength(), 1);
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 15),
              (std::vector<uint8_t>{0xBF, 0, 0, 0, 0, 0xDF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(frame.size(), 15u + 4 + 19 + 19);
    // Counted in reply bytes: 16 for the four polls, then 19 * 4 = 76 for node 0's 18 registers
    // and closing poll.
    EXPECT_EQ(m_seq.GetNode(2).m_nReplyStart, 16 + 76);
    Poll();
    Poll();
    EXPECT_EQ(m_seq.GetNode(0).m_nState, 3);
    EXPECT_EQ(m_seq.GetNode(1).m_nState, 0);
    EXPECT_EQ(m_seq.GetNode(2).m_nState, 3);
    EXPECT_EQ(m_seq.GetNode(2).m_anMeasurement[7], (0x3000 + 7) << 8);
    EXPECT_EQ(m_seq.GetNode(2).m_anConfiguration[17], 0x3000u + 25);
}

TEST_F(PifFrameSeqTest, NodeNotReadyAtDetectionIsTakenUpOnceItReportsReady) {
    m_bus.nodes[1].plugged = true;
    m_bus.nodes[1].status = 0x01;
    Poll();
    Poll();
    Poll();
    // A ready node is at state 2 by the third poll; status 0x01 holds this one at 1.
    EXPECT_EQ(m_seq.GetNode(1).m_nState, 1);
    m_bus.nodes[1].status = 0x81;
    m_bus.Take();
    Poll();
    EXPECT_EQ(m_seq.GetNode(1).m_nState, 1);
    EXPECT_EQ(m_seq.GetNode(1).m_byStatus, 0x81);
    Poll();
    EXPECT_EQ(m_seq.GetNode(1).m_nState, 2);
}

TEST_F(PifFrameSeqTest, NodeNotReadyThatLeavesIsForgotten) {
    m_bus.nodes[0].plugged = true;
    m_bus.nodes[0].status = 0x01;
    Poll();
    Poll();
    EXPECT_EQ(m_seq.GetNode(0).m_nState, 1);
    m_bus.nodes[0].plugged = false;
    m_bus.Take();
    Poll();
    // One missed answer is enough here, without the stop at state 4 that a measured node makes.
    EXPECT_EQ(m_seq.GetNode(0).m_nState, 0);
}

TEST_F(PifFrameSeqTest, AnswersOutOfStepKeepThePreviousValues) {
    m_bus.nodes[0].plugged = true;
    for (int i = 0; i < 4; ++i) {
        Poll();
    }
    ASSERT_EQ(m_seq.GetNode(0).m_nState, 3);
    m_bus.nodes[0].registers[0] = 0x123456;
    m_bus.nodes[0].dropTrailingPoll = true;
    m_bus.Take();
    Poll();
    // The new value was among the replies, but the closing poll came back as zeros, so the old
    // value stays.
    EXPECT_EQ(m_seq.GetNode(0).m_anMeasurement[0], 0x1000 << 8);
    m_bus.nodes[0].dropTrailingPoll = false;
    m_bus.Take();
    Poll();
    EXPECT_EQ(m_seq.GetNode(0).m_anMeasurement[0], 0x123456 << 8);
}

TEST_F(PifFrameSeqTest, SetChannelForgetsTheNodes) {
    m_bus.nodes[0].plugged = true;
    for (int i = 0; i < 4; ++i) {
        Poll();
    }
    // Setting the same port again is enough to reset the nodes.
    m_seq.SetChannel(&m_port);
    EXPECT_EQ(m_seq.GetNode(0).m_nState, 0);
    EXPECT_EQ(m_seq.GetNode(0).m_nRequestCount, 0);
}

}  // namespace
