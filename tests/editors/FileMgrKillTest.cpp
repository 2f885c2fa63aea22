// Saving killed at random moments never leaves a damaged test file or automatic save.
#include <gtest/gtest.h>

#include "testkit/KillSaver.h"
#include "tests/editors/FileMgrTestSupport.h"

namespace editors_test {
namespace {

TEST(FileMgrKillTest, AKilledSaveLeavesTheOldTestOrTheNewOneNeverADamagedOne) {
    TempDataRoot data;
    data.MakeFolder(L"\\SDCard\\Test");
    const kill_test::Outcome outcome = kill_test::KillRounds(150, 2024, 12'000);
    EXPECT_EQ(outcome.kills, 150);
    EXPECT_EQ(outcome.damagedFiles, 0);
    // The kills fell while the files were being written, not only before the first save.
    EXPECT_GT(outcome.wholeFiles, 100);
}

}  // namespace
}  // namespace editors_test
