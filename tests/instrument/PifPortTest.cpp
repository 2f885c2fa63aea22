/*
 * Checks the port that passes transfers from callers to the driver. A transfer hands over a buffer
 * of 16-bit words with a read or write code, and a read overwrites that buffer with the answer.
 * The scripted driver records requests as they went out, plays back queued or computed answers and
 * can be told to fail. Transfers need a successful open first; a failed one returns false and
 * leaves the buffer as it was.
 */
#include "instrument/core/PifPort.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "platform/devices/ScriptedPifDriver.h"

namespace {

using plat::IPifDriver;
using plat::ScriptedPifDriver;

TEST(PifPort, WriteHandsTheFrameWithTheWriteCode) {
    ScriptedPifDriver driver;
    CPifPort port(driver);
    ASSERT_TRUE(port.Open());
    const std::array<uint16_t, 3> frame{0x0130, 0x2231, 0x0630};
    EXPECT_TRUE(port.Write(frame));
    // Three 16-bit words are 6 bytes, and the driver's result is that byte count.
    EXPECT_EQ(port.GetLastBytes(), 6u);
    EXPECT_EQ(port.GetLastResult(), 6);
    const auto records = driver.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].code, IPifDriver::kWriteCode);
    EXPECT_EQ(records[0].words, std::vector<uint16_t>(frame.begin(), frame.end()));
}

TEST(PifPort, ReadHandsTwoBytesPerWordAndAnswersInPlace) {
    ScriptedPifDriver driver;
    driver.QueueAnswer({0x1F97, 0x0799});
    CPifPort port(driver);
    ASSERT_TRUE(port.Open());
    std::array<uint16_t, 2> words{0x0097, 0x0099};
    EXPECT_TRUE(port.Read(words));
    EXPECT_EQ(port.GetLastBytes(), 4u);
    EXPECT_EQ(words, (std::array<uint16_t, 2>{0x1F97, 0x0799}));
    const auto records = driver.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].code, IPifDriver::kReadCode);
    // The record still shows the request, although the answer has replaced it in the caller's
    // buffer.
    EXPECT_EQ(records[0].words, (std::vector<uint16_t>{0x0097, 0x0099}));
}

TEST(PifPort, AbsentDriverFailsOpenAndEveryTransferLeavesTheBuffer) {
    auto absent = plat::MakeAbsentPifDriver();
    CPifPort port(*absent);
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.IsOpen());
    std::array<uint16_t, 2> words{0x1234, 0x5678};
    EXPECT_FALSE(port.Write(words));
    EXPECT_FALSE(port.Read(words));
    EXPECT_EQ(words, (std::array<uint16_t, 2>{0x1234, 0x5678}));
}

TEST(PifPort, FailedOpenNeverReachesTheDriverWithATransfer) {
    ScriptedPifDriver driver;
    driver.SetFailOpen(true);
    {
        // The inner scope runs the port's destructor before the checks below, so a close without a
        // successful open would show in the count.
        CPifPort port(driver);
        EXPECT_FALSE(port.Open());
        std::array<uint16_t, 1> words{0x0097};
        EXPECT_FALSE(port.Read(words));
        EXPECT_EQ(words[0], 0x0097);
    }
    EXPECT_TRUE(driver.GetRecords().empty());
    EXPECT_EQ(driver.GetCloseCount(), 0);
}

TEST(PifPort, FailedTransferReportsFalseAndKeepsTheRequest) {
    ScriptedPifDriver driver;
    CPifPort port(driver);
    ASSERT_TRUE(port.Open());
    driver.SetFailTransfers(true);
    // This answer must not reach the buffer: it would turn 0x0097 into 0xFF97.
    driver.QueueAnswer({0xFF97});
    std::array<uint16_t, 1> words{0x0097};
    EXPECT_FALSE(port.Read(words));
    EXPECT_EQ(words[0], 0x0097);
    EXPECT_EQ(port.GetLastResult(), 0);
}

TEST(PifPort, DestructorClosesOnlyAnOpenedDriver) {
    ScriptedPifDriver driver;
    { CPifPort neverOpened(driver); }
    EXPECT_EQ(driver.GetCloseCount(), 0);
    {
        CPifPort port(driver);
        ASSERT_TRUE(port.Open());
    }
    // The first port added nothing to the count, so this one close comes from the second port
    // leaving its scope.
    EXPECT_EQ(driver.GetCloseCount(), 1);
}

TEST(PifPort, ConcurrentCallersEachGetTheirOwnAnswer) {
    ScriptedPifDriver driver;
    // Each request word is answered with its own low byte as value: a mixed-up call shows.
    driver.SetResponder([](std::span<const uint16_t> request) {
        std::vector<uint16_t> answer;
        for (uint16_t word : request) {
            // 0x0097 comes back as 0x9797, while an answer meant for the other thread would be
            // 0x9999.
            answer.push_back(static_cast<uint16_t>((word & 0xFF) | (word & 0xFF) << 8));
        }
        return answer;
    });
    CPifPort port(driver);
    ASSERT_TRUE(port.Open());
    auto worker = [&port](uint8_t reg) {
        for (int i = 0; i < 200; ++i) {
            std::array<uint16_t, 4> words{reg, reg, reg, reg};
            // A fatal assertion returns from the lambda only, so it ends this worker while the
            // other thread and the joins still run.
            ASSERT_TRUE(port.Read(words));
            for (uint16_t word : words) {
                ASSERT_EQ(word, ScriptedPifDriver::Word(reg, reg));
            }
        }
    };
    std::thread a(worker, 0x97);
    std::thread b(worker, 0x99);
    a.join();
    b.join();
    // Two threads with 200 reads each, counted after both joins, when no transfer can still be
    // adding records.
    EXPECT_EQ(driver.GetRecords().size(), 400u);
}

TEST(ScriptedPifDriver, DefaultReadAnswersZeroAndOtherCodesFail) {
    ScriptedPifDriver driver;
    ASSERT_TRUE(driver.Open());
    std::array<uint16_t, 2> words{0x5597, 0x1199};
    EXPECT_EQ(driver.Transfer(IPifDriver::kReadCode, words), 4);
    // With no answer queued, a read keeps the low byte of each word and clears the high one:
    // 0x5597 becomes 0x0097.
    EXPECT_EQ(words, (std::array<uint16_t, 2>{0x0097, 0x0099}));
    std::array<uint16_t, 1> other{0x1234};
    EXPECT_EQ(driver.Transfer(0x80042000, other), 0);
    EXPECT_EQ(other[0], 0x1234);
    const auto writes = driver.TakeWrites();
    EXPECT_TRUE(writes.empty());
    // TakeWrites returns writes alone but empties the whole record, so the read above is gone too.
    EXPECT_TRUE(driver.GetRecords().empty());
}

}  // namespace
