#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "SimTestSupport.h"

namespace sim {
namespace {

using testing::Rig;
using testing::Word;

// A new frame as the program's sequencer sends it: begin, the bytes, end, run.
void SendFrame(Rig& rig, const std::vector<uint8_t>& bytes) {
    rig.Write({Word(0x30, 0x20), Word(0x30, 0x00)});
    std::vector<uint16_t> frame;
    frame.reserve(bytes.size());
    for (uint8_t b : bytes)
        frame.push_back(Word(0x31, b));
    rig.Write(frame);
    rig.Write({Word(0x30, 0x40), Word(0x30, 0x00)});
    rig.Write(0x30, 0x06);
}

void Rerun(Rig& rig) {
    rig.Write({Word(0x30, 0x40), Word(0x30, 0x00)});
    rig.Write(0x30, 0x04);
}

std::vector<uint8_t> Replies(Rig& rig, std::size_t words) {
    return rig.Read(std::vector<uint8_t>(words, 0xC5));
}

// Start sequences for nodes from `chain` up and the four polls, as a fresh sequencer builds them.
std::vector<uint8_t> PollFrame(int chain) {
    std::vector<uint8_t> bytes;
    for (int n = chain; n < 4; ++n)
        bytes.insert(bytes.end(), {static_cast<uint8_t>((n << 5) | 0x9F), 0, 0, 0, 0});
    for (int n = 0; n < 4; ++n)
        bytes.push_back(static_cast<uint8_t>((n << 5) | 0x1F));
    return bytes;
}

TEST(NodeBusTest, PollAnswersOfPresentAndAbsentNodes) {
    struct Case {
        std::vector<std::size_t> plugged;
        std::vector<uint8_t> replies;
    };
    const std::vector<uint8_t> none(16, 0);
    const Case cases[] = {
        {{}, none},
        {{0}, {0x30, 1, 8, 0x81, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{0, 2}, {0x30, 1, 8, 0x81, 0, 0, 0, 0, 0x90, 1, 8, 0x81, 0, 0, 0, 0}},
        {{0, 1, 2, 3}, {0x30, 1, 8, 0x81, 0x60, 1, 8, 0x81, 0x90, 1, 8, 0x81, 0xC0, 1, 8, 0x81}},
    };
    for (const Case& c : cases) {
        Rig rig;
        for (std::size_t n : c.plugged)
            rig.hardware->SetNodePlugged(n, true);
        SendFrame(rig, PollFrame(0));
        EXPECT_EQ(Replies(rig, 16), c.replies) << c.plugged.size();
        EXPECT_EQ(rig.hardware->ProtocolErrorCount(), 0u);
    }
}

TEST(NodeBusTest, RegisterReadsFollowThePollsInFrameOrder) {
    Rig rig;
    rig.hardware->SetNodePlugged(1, true);
    rig.hardware->SetNodeProbe(1, 0, 20.0);  // probe 0 sits in register 1
    rig.hardware->SetNodeProbe(1, 4, 0.0);   // probe 4 in register 0
    std::vector<uint8_t> frame = PollFrame(2);
    for (uint8_t r = 0; r < 8; ++r)
        frame.push_back(static_cast<uint8_t>((1 << 5) | r));
    frame.push_back((1 << 5) | 0x1F);
    SendFrame(rig, frame);
    const std::vector<uint8_t> v = Replies(rig, 16 + 36);
    // Register 0: 100 ohms in counts of 256 x 8.9406974e-5 ohm is 4369 (0x1111).
    EXPECT_EQ(std::vector<uint8_t>(v.begin() + 16, v.begin() + 20),
              (std::vector<uint8_t>{0x00, 0x11, 0x11, 0x00}));
    // Register 1: 20 degrees C is 107.792 ohms, value 4710 (0x1266).
    EXPECT_EQ(std::vector<uint8_t>(v.begin() + 20, v.begin() + 24),
              (std::vector<uint8_t>{0x00, 0x12, 0x66, 0x00}));
    // Register 2: no probe in that socket, out of the program's valid range.
    EXPECT_EQ(std::vector<uint8_t>(v.begin() + 24, v.begin() + 28),
              (std::vector<uint8_t>{0x7F, 0xFF, 0xFF, 0x00}));
    // The poll answer after the register answers, where the sequencer checks for it.
    EXPECT_EQ(v[16 + 32], 0x60);

    rig.hardware->SetNodeProbe(1, 0, 100.0);
    Rerun(rig);
    const std::vector<uint8_t> again = Replies(rig, 16 + 36);
    EXPECT_EQ(again[21], 0x17);  // 138.5 ohms: value 6051 (0x17A3)
    EXPECT_EQ(again[22], 0xA3);
}

// A probe placed on the device under test reads the temperature there, every 100 ms; without
// a thermal model behind the circuit it reads the room; a fixed value takes it off again.
TEST(NodeBusTest, ProbePlacedOnTheDeviceReadsItsTemperature) {
    Rig rig;
    rig.hardware->SetNodePlugged(1, true);
    rig.fake->answer.hasTemperatures = true;
    rig.fake->answer.positionCelsius[static_cast<std::size_t>(ProbePosition::Winding)] = 100.0;
    rig.AdvanceMs(200);
    rig.hardware->SetNodeProbePosition(1, 0, ProbePosition::Winding);
    std::vector<uint8_t> frame = PollFrame(2);
    frame.push_back((1 << 5) | 1);  // probe 0 sits in register 1
    SendFrame(rig, frame);
    std::vector<uint8_t> v = Replies(rig, 20);
    EXPECT_EQ(v[17], 0x17);  // 138.5 ohms: value 6051 (0x17A3)
    EXPECT_EQ(v[18], 0xA3);

    rig.fake->answer.hasTemperatures = false;
    rig.AdvanceMs(200);
    Rerun(rig);
    v = Replies(rig, 20);
    EXPECT_EQ(v[17], 0x12);  // 20 degrees C: 4710 (0x1266)
    EXPECT_EQ(v[18], 0x66);

    rig.hardware->SetNodeProbe(1, 0, 100.0);
    rig.fake->answer.hasTemperatures = true;
    rig.fake->answer.positionCelsius[static_cast<std::size_t>(ProbePosition::Winding)] = 20.0;
    rig.AdvanceMs(200);
    Rerun(rig);
    v = Replies(rig, 20);
    EXPECT_EQ(v[17], 0x17);
}

TEST(NodeBusTest, ConfigurationRegistersReadAndWrite) {
    Rig rig;
    rig.hardware->SetNodePlugged(0, true);
    SendFrame(rig, {8, 15, 16, 25});
    EXPECT_EQ(Replies(rig, 16), (std::vector<uint8_t>{0x3F, 0x80, 0, 0,  // 1.0f
                                                      0x3F, 0x80, 0, 0,  //
                                                      0, 0, 0, 0,        // second value
                                                      1, 0, 0, 8}));     // version, 8 channels
    // A write to register 9 of node 0, inside a sequence start, then read back.
    SendFrame(rig, {0x9F, 0xF1, 0, 0, 2, 0x80 | 9, 0x40, 0x00, 0x00, 0x00, 9});
    EXPECT_EQ(Replies(rig, 4), (std::vector<uint8_t>{0x40, 0, 0, 0}));
    EXPECT_EQ(rig.hardware->ProtocolErrorCount(), 0u);
    SendFrame(rig, {0x80 | 3, 1, 2, 3, 4});  // measurement registers take no writes
    EXPECT_EQ(rig.hardware->ProtocolErrorCount(), 1u);
}

TEST(NodeBusTest, RepliesBeyondTheFrameAndOverlongFrames) {
    Rig rig;
    rig.hardware->SetNodePlugged(0, true);
    SendFrame(rig, {0x1F});
    EXPECT_EQ(Replies(rig, 6), (std::vector<uint8_t>{0x30, 1, 8, 0x81, 0, 0}));
    SendFrame(rig, std::vector<uint8_t>(513, 0x1F));
    EXPECT_EQ(rig.hardware->ProtocolErrorCount(), 1u);
    const std::vector<uint8_t> v = Replies(rig, 2049);
    EXPECT_EQ(v[2044], 0x30);  // 512 polls answered
    EXPECT_EQ(v[2048], 0);
}

TEST(NodeBusTest, UnpluggedNodeStopsAnswering) {
    Rig rig;
    rig.hardware->SetNodePlugged(0, true);
    SendFrame(rig, PollFrame(0));
    EXPECT_EQ(Replies(rig, 1)[0], 0x30);
    rig.hardware->SetNodePlugged(0, false);
    Rerun(rig);
    EXPECT_EQ(Replies(rig, 1)[0], 0x00);
}

}  // namespace
}  // namespace sim
