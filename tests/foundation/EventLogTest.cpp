#include "foundation/EventLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/VirtualClock.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

using namespace std::chrono_literals;

std::wstring Take(CEventLog& log) {
    std::wstring out = L"left over from before";
    log.TakeText(out);
    return out;
}

class EventLogTest : public ::testing::Test {
protected:
    plat::VirtualClock m_clock;
    plat::ClockScope m_scope{m_clock};
    CEventLog m_log;
};

TEST_F(EventLogTest, NewLogHandsOverNothing) {
    EXPECT_EQ(Take(m_log), L"");
}

TEST_F(EventLogTest, LinesAreStampedWithMillisecondsSinceCreationAndTakenLiterally) {
    ASSERT_TRUE(m_clock.AdvanceBy(123ms));
    m_log.Add(L"Config File State: 3");
    m_log.Add(L"100% %s %d \u03A9");
    EXPECT_EQ(Take(m_log), L"123 | Config File State: 3\n123 | 100% %s %d \u03A9\n");
}

// Lines gathered while the reader is away all come with the next take, the last included, and
// each only once.
TEST_F(EventLogTest, TakeHandsOverEverythingAddedSinceTheLastTake) {
    m_log.Add(L"one");
    ASSERT_TRUE(m_clock.AdvanceBy(10ms));
    m_log.Add(L"two");
    m_log.Add(L"three");
    EXPECT_EQ(Take(m_log), L"0 | one\n10 | two\n10 | three\n");
    EXPECT_EQ(Take(m_log), L"");

    m_log.Add(L"four");
    EXPECT_EQ(Take(m_log), L"10 | four\n");
    EXPECT_EQ(Take(m_log), L"");
}

TEST(EventLogStampTest, StampIsTheUnsignedTickDifferenceAcrossTheWrap) {
    struct Case {
        const char* name;
        uint32_t firstTick;
        int64_t elapsedMs;
        std::wstring line;
    };
    const Case cases[] = {
        {"from zero", 0, 123, L"123 | x\n"},
        {"across the wrap of the tick count", 0xFFFFFFF6u, 25, L"25 | x\n"},
        {"largest stamp, never negative", 0x80000000u, 0xFFFFFFFFLL, L"4294967295 | x\n"},
        {"2^32 ms later it starts again", 0, (int64_t{1} << 32) + 5, L"5 | x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::VirtualClock::Options options;
        options.firstTick = c.firstTick;
        plat::VirtualClock clock(options);
        plat::ClockScope scope(clock);
        CEventLog log;
        ASSERT_TRUE(clock.AdvanceBy(std::chrono::milliseconds(c.elapsedMs)));
        log.Add(L"x");
        EXPECT_EQ(Take(log), c.line);
    }
}

// Two writers (the hardware thread and the user-interface thread) and the reader run at once.
// Every line must arrive exactly once, each writer's lines in their order, and what is still
// pending when the writers stop must come with the final take.
TEST_F(EventLogTest, ConcurrentWritersAndReaderLoseAndReorderNothing) {
    constexpr int kLinesPerWriter = 5000;
    const auto write = [this](const wchar_t* who) {
        for (int n = 0; n < kLinesPerWriter; ++n) {
            m_log.Add(std::wstring(who) + L" " + std::to_wstring(n));
        }
    };

    std::atomic<bool> writersDone{false};
    std::wstring received;
    std::thread reader([&] {
        while (!writersDone.load(std::memory_order_acquire)) {
            std::wstring batch;
            m_log.TakeText(batch);
            received += batch;
            std::this_thread::yield();
        }
        std::wstring rest;
        m_log.TakeText(rest);
        received += rest;
    });
    std::thread hardware(write, L"hw");
    std::thread ui(write, L"ui");
    hardware.join();
    ui.join();
    writersDone.store(true, std::memory_order_release);
    reader.join();

    std::wistringstream lines(received);
    std::wstring line;
    int next[2] = {0, 0};
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        const bool fromHardware = line.rfind(L"0 | hw ", 0) == 0;
        ASSERT_TRUE(fromHardware || line.rfind(L"0 | ui ", 0) == 0) << "line " << count;
        int& expected = next[fromHardware ? 0 : 1];
        ASSERT_EQ(line.substr(7), std::to_wstring(expected)) << "line " << count;
        ++expected;
    }
    EXPECT_EQ(next[0], kLinesPerWriter);
    EXPECT_EQ(next[1], kLinesPerWriter);
    EXPECT_EQ(received.back(), L'\n');
}

// A save that fails, where nobody may see its message box, leaves its file and cause in the log.
TEST_F(EventLogTest, AFailedFileOperationLeavesALineWithTheFileAndTheCause) {
    testkit::TempFolder dir;
    {
        const CFileFailureLog files(m_log);
        const plat::FileFaultScope fault(plat::FileStep::Rename, EROFS);
        ASSERT_FALSE(plat::WriteFileAtomic(dir / "Test.rec", "measured"));
    }
    const std::wstring line = Take(m_log);
    EXPECT_TRUE(line.starts_with(L"0 | file: rename ")) << line;
    EXPECT_NE(line.find(L"Test.rec': Read-only file system\n"), std::wstring::npos) << line;
    // Without the file log, file failures stay out of the event log.
    ASSERT_FALSE(plat::WriteFileAtomic(dir / "missing" / "Test.rec", "measured"));
    EXPECT_EQ(Take(m_log), L"");
}

}  // namespace
