#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "SimTestSupport.h"

namespace sim {
namespace {

using testing::Rig;
using testing::Word;

// The hardware thread reads samples and status while the UI thread writes output words and an
// operator flips switches: every call goes through the one lock and sees a consistent board.
TEST(ConcurrencyTest, SeamsAndSwitchesFromSeveralThreads) {
    Rig rig;
    testing::WriteMux(rig, 0x11, 0x23, 0x23);
    testing::StartConverters(rig, {2, 2, 5, 5}, {0x78, 0x78, 0x10, 0x10});
    std::atomic<bool> stop{false};
    std::atomic<int> badSamples{0};
    std::thread hardwareThread([&] {
        while (!stop) {
            std::vector<uint16_t> words{137, 152, 157, 158};
            rig.hardware->Pif().Transfer(plat::IPifDriver::kReadCode, words);
            if ((words[0] >> 8) > 0) {
                std::vector<uint16_t> row{149, 138, 139, 140};
                rig.hardware->Pif().Transfer(plat::IPifDriver::kReadCode, row);
            }
        }
    });
    std::thread uiThread([&] {
        int64_t last = 0;
        while (!stop) {
            std::vector<uint16_t> words{Word(0x66, 0x89)};
            rig.hardware->Pif().Transfer(plat::IPifDriver::kWriteCode, words);
            const int64_t now = rig.hardware->SampleIndex();
            if (now < last)
                ++badSamples;  // model time never goes back
            last = now;
        }
    });
    for (int i = 0; i < 200; ++i) {
        rig.hardware->SetInterlockOpen(i % 2 == 0);
        ASSERT_TRUE(rig.clock.AdvanceBy(std::chrono::milliseconds(1)));
    }
    stop = true;
    hardwareThread.join();
    uiThread.join();
    EXPECT_EQ(badSamples, 0);
    EXPECT_EQ(rig.hardware->SampleIndex(), 1503);  // 200 ms
    EXPECT_EQ(rig.hardware->ProtocolErrorCount(), 0u);
}

}  // namespace
}  // namespace sim
