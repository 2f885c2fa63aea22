/*
 * Drives CHwCheck through its record, evaluate and read cycle, with no hardware involved.
 * Per-relay results go in first, EvaluateGroup1 turns them into five strings and summary flags,
 * and the getters are compared with expected values. Groups 2 to 4 follow the same cycle with
 * plain pass bytes. Each test builds its own check object, so no state carries over between tests.
 */
#include "instrument/core/HwCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace {

constexpr uint8_t kBothPassed = CHwCheck::OPEN_PASSED | CHwCheck::CLOSED_PASSED;

TEST(HwCheck, AllRelaysPassedButThoseWithoutATest) {
    CHwCheck check;
    for (int relay = 0; relay < CHwCheck::RELAY_COUNT; ++relay) {
        check.RecordRelayPassed(relay, kBothPassed);
    }
    check.EvaluateGroup1();
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(check.GetString(s), "11111111") << s;
        EXPECT_TRUE(check.GetStringFlag(s)) << s;
    }
    EXPECT_EQ(check.GetString(4), "1111--11");
    EXPECT_TRUE(check.IsAllFour());
    EXPECT_TRUE(check.IsRelays0To3());
    // Characters 4 and 5 of string 4 are dashes, so this summary stays false even though every
    // relay was recorded as passed.
    EXPECT_FALSE(check.IsRelays4To7());
    EXPECT_TRUE(check.IsGroup1Evaluated());
    // 0x83 is bit 7, the pass mark, on top of the two recorded bits 0x03.
    EXPECT_EQ(check.GetRelayStatus(0), 0x83);
}

TEST(HwCheck, RelayFiveIsNotCountedAsPassed) {
    CHwCheck check;
    for (int relay = 0; relay < CHwCheck::RELAY_COUNT; ++relay) {
        if (relay != 5) {
            // One passed half is not enough: with only the open test recorded, every tested
            // position must read 0.
            check.RecordRelayPassed(relay, CHwCheck::OPEN_PASSED);
        }
    }
    check.EvaluateGroup1();
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(check.GetString(s), "00000000") << s;
        EXPECT_FALSE(check.GetStringFlag(s)) << s;
    }
    EXPECT_EQ(check.GetString(4), "0000--00");
    EXPECT_EQ(check.GetRelayStatus(5), 0x00);
    EXPECT_FALSE(check.IsAllFour());
    EXPECT_FALSE(check.IsRelays0To3());
    EXPECT_FALSE(check.IsRelays4To7());
}

TEST(HwCheck, StringsFollowTheSwitchBoardGroups) {
    CHwCheck check;
    // Relays missing from this map get both passes, so each zero in the strings below traces back
    // to one entry. Characters count from 0.
    const std::map<int, uint8_t> others{
        // Bit 7 set directly counts as passed.
        {22, CHwCheck::PASS_MARK},
        {36, CHwCheck::CLOSED_PASSED},  // string B, character 5
        {27, CHwCheck::OPEN_PASSED},    // string C, character 7
        {9, 0x00},                      // string D, character 3
        {2, 0x00},
    };
    for (int relay = 0; relay < CHwCheck::RELAY_COUNT; ++relay) {
        const auto other = others.find(relay);
        check.RecordRelayPassed(relay, other != others.end() ? other->second : kBothPassed);
    }
    check.EvaluateGroup1();
    EXPECT_EQ(check.GetString(0), "11111111");
    EXPECT_EQ(check.GetString(1), "11111011");
    EXPECT_EQ(check.GetString(2), "11111110");
    EXPECT_EQ(check.GetString(3), "11101111");
    // Relay 2 shows up here as character 2.
    EXPECT_EQ(check.GetString(4), "1101--11");
    EXPECT_TRUE(check.GetStringFlag(0));
    EXPECT_FALSE(check.GetStringFlag(1));
    EXPECT_FALSE(check.IsAllFour());
    EXPECT_FALSE(check.IsRelays0To3());
}

TEST(HwCheck, ResetGroup1KeepsStringFlagsUntilTheNextEvaluation) {
    CHwCheck check;
    for (int relay = 0; relay < CHwCheck::RELAY_COUNT; ++relay) {
        check.RecordRelayPassed(relay, kBothPassed);
    }
    check.EvaluateGroup1();
    check.RecordPreliminary(3, true);
    check.ResetGroup1();
    EXPECT_EQ(check.GetRelayStatus(10), 0);
    // A run that fails its first preliminary test must not show a later one passed.
    EXPECT_FALSE(check.IsPreliminaryPassed(3));
    // The string flag is still the one from the last evaluation, while the summary flags are
    // already cleared.
    EXPECT_TRUE(check.GetStringFlag(0));
    EXPECT_FALSE(check.IsAllFour());
    EXPECT_FALSE(check.IsRelays0To3());
    EXPECT_FALSE(check.IsGroup1Evaluated());
    // Evaluating the cleared statuses is what finally drops the stale flag.
    check.EvaluateGroup1();
    EXPECT_FALSE(check.GetStringFlag(0));
}

TEST(HwCheck, GroupsTwoToFourPassWhenEveryByteIsSet) {
    CHwCheck check;
    check.ResetGroup2();
    for (int i = 0; i < CHwCheck::GROUP2_BYTES; ++i) {
        check.RecordGroup2(i, true);
    }
    check.EvaluateGroup2();
    EXPECT_TRUE(check.GetGroup2Result());
    // Clearing a single byte after a pass must turn the result on the next evaluation.
    check.RecordGroup2(27, false);
    check.EvaluateGroup2();
    EXPECT_FALSE(check.GetGroup2Result());
    // Evaluated means the evaluation ran, not that it passed.
    EXPECT_TRUE(check.IsGroup2Evaluated());

    check.ResetGroup3();
    for (int lane = 0; lane < CHwCheck::GROUP3_LANES; ++lane) {
        for (int i = 0; i < 10; ++i) {
            check.RecordGroup3(lane, i, true);
        }
    }
    // Index 9 is the last byte that counts, and its failure must stay within lane 1.
    check.RecordGroup3(1, 9, false);
    check.EvaluateGroup3();
    EXPECT_TRUE(check.GetGroup3Result(0));  // the eleventh byte does not count
    EXPECT_FALSE(check.GetGroup3Result(1));
    EXPECT_TRUE(check.GetGroup3Result(2));

    check.ResetGroup4();
    check.RecordGroup4(0, true);
    check.RecordGroup4(1, true);
    check.EvaluateGroup4();
    // Two of three bytes are set, so the group still fails.
    EXPECT_FALSE(check.GetGroup4Result());
    check.RecordGroup4(2, true);
    check.EvaluateGroup4();
    EXPECT_TRUE(check.GetGroup4Result());
    check.ResetGroup4();
    EXPECT_FALSE(check.GetGroup4Result());
    EXPECT_FALSE(check.IsGroup4Evaluated());
    EXPECT_EQ(check.GetGroup4Byte(0), 0);
}

}  // namespace
