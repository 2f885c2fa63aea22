/*
 * Tests the relay image of the switch board and the words it is sent as. Group masks, modes and
 * line states change only the image in the board object, which most tests read back as the set of
 * closed relays; Write then packs it into one transfer to the port. A mode opens the group relays
 * and may lock them, so a mode has to be set before the groups.
 */
#include "instrument/core/SwitchBoard.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "instrument/core/PifPort.h"
#include "platform/devices/ScriptedPifDriver.h"

namespace {

using plat::ScriptedPifDriver;

// Reads back the whole board, so a comparison also fails on a relay that closed without being
// asked for.
std::set<int> ClosedRelays(const CSwitchBoard& board) {
    std::set<int> closed;
    for (int relay = 0; relay < CSwitchBoard::RELAY_COUNT; ++relay) {
        if (board.GetRelay(relay)) {
            closed.insert(relay);
        }
    }
    return closed;
}

// One mask call and the complete set of relays it must close on a fresh board. The setter is a
// member pointer, so one loop serves all five mask functions.
struct MaskCase {
    const char* name;
    bool (CSwitchBoard::*setter)(uint8_t);
    uint8_t mask;
    std::set<int> closed;
};

// A group owns every fourth relay from 8 to 39: the remainder of the relay number by 4 is the
// group. Bits do not follow relay order, as bit 0 of group 0 is relay 20 and bit 7 is relay 24.
// Group 3 is split, and each half ignores the other's bits of 0xFF.
TEST(SwitchBoard, MaskBitsSelectTheGroupRelays) {
    const std::vector<MaskCase> cases{
        {"group 0 bit 0", &CSwitchBoard::SetGroup0Mask, 0x01, {20}},
        {"group 0 bit 7", &CSwitchBoard::SetGroup0Mask, 0x80, {24}},
        {"group 0 bit 4", &CSwitchBoard::SetGroup0Mask, 0x10, {32}},
        {"group 0 bit 5", &CSwitchBoard::SetGroup0Mask, 0x20, {36}},
        {"group 0 all", &CSwitchBoard::SetGroup0Mask, 0xFF, {8, 12, 16, 20, 24, 28, 32, 36}},
        {"group 1 bits 1, 6", &CSwitchBoard::SetGroup1Mask, 0x42, {17, 29}},
        {"group 2 bit 3", &CSwitchBoard::SetGroup2Mask, 0x08, {10}},
        {"group 3 low all", &CSwitchBoard::SetGroup3LowMask, 0xFF, {11, 15, 19, 23}},
        {"group 3 high all", &CSwitchBoard::SetGroup3HighMask, 0xFF, {27, 31, 35, 39}},
    };
    for (const MaskCase& c : cases) {
        CSwitchBoard board;
        EXPECT_TRUE((board.*c.setter)(c.mask)) << c.name;
        EXPECT_EQ(ClosedRelays(board), c.closed) << c.name;
    }
}

// Both halves write to the same group, so each setter has to keep the four relays that belong to
// the other.
TEST(SwitchBoard, HalvesOfGroup3LeaveEachOther) {
    CSwitchBoard board;
    ASSERT_TRUE(board.SetGroup3LowMask(0x0F));
    ASSERT_TRUE(board.SetGroup3HighMask(0xFF));
    EXPECT_EQ(ClosedRelays(board), (std::set<int>{11, 15, 19, 23, 27, 31, 35, 39}));
    ASSERT_TRUE(board.SetGroup3HighMask(0x00));
    EXPECT_EQ(ClosedRelays(board), (std::set<int>{11, 15, 19, 23}));
}

TEST(SwitchBoard, GroupSettersByArgumentsFollowTheirBitOrder) {
    constexpr auto O = CSwitchBoard::Relay::Open;
    constexpr auto C = CSwitchBoard::Relay::Closed;
    CSwitchBoard board;
    // Arguments are the relays of mask bits 1, 2, 3, 0, 5, 6, 7, 4.
    ASSERT_TRUE(board.SetGroup0(C, O, O, O, O, O, O, C));
    EXPECT_EQ(ClosedRelays(board), (std::set<int>{16, 32}));
    ASSERT_TRUE(board.SetGroup1(O, O, O, O, C, O, O, O));
    EXPECT_EQ(ClosedRelays(board), (std::set<int>{16, 32, 37}));
    // The fourth argument is bit 0, relay 20 in group 0 and so 23 in group 3. In the high half the
    // third argument is bit 7, relay 27.
    ASSERT_TRUE(board.SetGroup3Low(O, O, O, C));
    ASSERT_TRUE(board.SetGroup3High(O, O, C, O));
    EXPECT_EQ(ClosedRelays(board), (std::set<int>{16, 23, 27, 32, 37}));
}

TEST(SwitchBoard, ModesSetRelays4To7RangeBitAndLock) {
    struct Case {
        int mode;
        std::set<int> closed;
        uint8_t rangeBit;
        bool locked;
    };
    const std::vector<Case> cases{
        {0, {5, 7}, 0, false},           {1, {5, 6}, 0, false}, {2, {5, 6}, 0, false},
        {10, {5, 6}, 0, false},          {3, {5, 6}, 1, false}, {4, {5}, 1, false},
        {5, {4, 5, 7, 15, 18}, 1, true}, {6, {}, 1, false},
    };
    for (const Case& c : cases) {
        CSwitchBoard board;
        // Closes eight group relays first, so that a mode which failed to open them would show.
        // Only mode 5 closes group relays itself, 15 and 18, and only it locks.
        ASSERT_TRUE(board.SetGroup0Mask(0xFF));
        EXPECT_TRUE(board.SetMode(c.mode)) << c.mode;
        EXPECT_EQ(ClosedRelays(board), c.closed) << c.mode;
        EXPECT_EQ(board.GetRangeBit(), c.rangeBit) << c.mode;
        EXPECT_EQ(board.IsModeLocked(), c.locked) << c.mode;
    }
}

// An unknown mode returns false but is not without effect: the groups open and GetMode reports 7,
// while relays 5 and 6 and the range bit stay from mode 3.
TEST(SwitchBoard, UnknownModeOpensTheGroupsAndKeepsTheRest) {
    CSwitchBoard board;
    ASSERT_TRUE(board.SetMode(3));
    ASSERT_TRUE(board.SetGroup2Mask(0xFF));
    EXPECT_FALSE(board.SetMode(7));
    EXPECT_EQ(ClosedRelays(board), (std::set<int>{5, 6}));
    EXPECT_EQ(board.GetRangeBit(), 1);
    EXPECT_EQ(board.GetMode(), 7);
}

// While locked, group setters return false and leave the relays alone; setting another mode is
// what releases them.
TEST(SwitchBoard, ModeLockRefusesGroupsUntilAnotherMode) {
    CSwitchBoard board;
    ASSERT_TRUE(board.SetMode(5));
    EXPECT_FALSE(board.SetGroup2Mask(0xFF));
    constexpr auto C = CSwitchBoard::Relay::Closed;
    EXPECT_FALSE(board.SetGroup3High(C, C, C, C));
    EXPECT_EQ(ClosedRelays(board), (std::set<int>{4, 5, 7, 15, 18}));
    ASSERT_TRUE(board.SetMode(1));
    EXPECT_TRUE(board.SetGroup2Mask(0xFF));
}

// Line A drives relays 2 and 3, line B relays 0 and 1, and no state closes both of a pair. State 3
// opens both.
TEST(SwitchBoard, LinePairs) {
    struct Case {
        int state;
        bool first, second;
    };
    for (const Case& c : std::vector<Case>{
             {0, false, true}, {1, true, false}, {2, true, false}, {3, false, false}}) {
        CSwitchBoard board;
        EXPECT_TRUE(board.SetLineA(c.state));
        EXPECT_TRUE(board.SetLineB(c.state));
        EXPECT_EQ(board.GetRelay(2), c.first) << c.state;
        EXPECT_EQ(board.GetRelay(3), c.second) << c.state;
        EXPECT_EQ(board.GetRelay(0), c.first) << c.state;
        EXPECT_EQ(board.GetRelay(1), c.second) << c.state;
    }
    CSwitchBoard board;
    board.SetLineA(1);
    // State 4 returns true yet changes nothing: the pair stays as state 1 left it.
    EXPECT_TRUE(board.SetLineA(4));
    EXPECT_TRUE(board.GetRelay(2));
    EXPECT_FALSE(board.GetRelay(3));
}

TEST(SwitchBoard, WritePacksSixWords) {
    ScriptedPifDriver driver;
    CPifPort port(driver);
    ASSERT_TRUE(port.Open());
    CSwitchBoard board;
    board.AttachPort(&port);
    ASSERT_TRUE(board.SetMode(4));
    board.SetLineA(0);
    board.SetLineB(0);
    EXPECT_TRUE(board.Write(0, 1, 1));
    ASSERT_TRUE(board.SetGroup3HighMask(0x80));  // relay 27
    ASSERT_TRUE(board.SetGroup1Mask(0x20));      // relay 37
    EXPECT_TRUE(board.Write(1, 0, 0));
    const auto writes = driver.TakeWrites();
    ASSERT_EQ(writes.size(), 2u);
    // The high bytes of the first five words carry relays 0 to 39, eight a word, lowest relay in
    // the lowest bit: 0x2A is relays 1, 3 and 5. The last word has the three arguments in its low
    // bits of the high byte, 6 for 0, 1, 1 and 1 for 1, 0, 0.
    EXPECT_EQ(writes[0], (std::vector<uint16_t>{0x2A1A, 0x001B, 0x001C, 0x001D, 0x001E, 0x1662}));
    EXPECT_EQ(writes[1], (std::vector<uint16_t>{0x2A1A, 0x001B, 0x001C, 0x081D, 0x201E, 0x1162}));
}

// After a failed transfer the caller needs only to call Write again, without repeating the mask.
TEST(SwitchBoard, FailedWriteKeepsTheImageForTheNext) {
    ScriptedPifDriver driver;
    CPifPort port(driver);
    ASSERT_TRUE(port.Open());
    CSwitchBoard board;
    board.AttachPort(&port);
    ASSERT_TRUE(board.SetGroup0Mask(0x01));
    driver.SetFailTransfers(true);
    EXPECT_FALSE(board.Write(0, 0, 0));
    driver.SetFailTransfers(false);
    EXPECT_TRUE(board.Write(0, 0, 0));
    const auto writes = driver.TakeWrites();
    // The failed transfer is not among the recorded writes, so the single entry is the second
    // attempt.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0][2], 0x101C);  // relay 20
}

}  // namespace
