// The warning sound of a data root: a start puts it into the program folder whole, and a start
// killed while it copies leaves it whole or not there at all, since the next start keeps what it
// finds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/StartupFiles.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "testkit/KillSaver.h"
#include "testkit/TempFolder.h"

namespace {

std::string Content(const std::filesystem::path& file) {
    const plat::Result<std::string> bytes = plat::ReadFile(file);
    return bytes ? *bytes : std::string();
}

TEST(WarningSound, AStartKilledWhileItCopiesTheSoundLeavesItWholeOrNotThere) {
    const testkit::TempFolder folder("warning-sound");
    plat::DataRoot root(folder.Path());
    ASSERT_TRUE(root.Prepare());
    const std::filesystem::path sound = root.ProgramFolder() / "Testing.wav";
    InstallWarningSound(root);
    const std::string whole = Content(sound);
    ASSERT_FALSE(whole.empty());

    int copies = 0;
    int cutShort = 0;
    const int kills = kill_test::KillDuring(
        {.rounds = 100, .seed = 5, .maxLifeUs = 300},
        [&](int progress) {
            // Start after start on a program folder without the sound, until killed.
            for (int round = 0; round < 1'000'000; ++round) {
                (void)plat::DeleteFile(sound);
                InstallWarningSound(root);
                const char done = 1;
                (void)::write(progress, &done, 1);
            }
        },
        [&] {
            if (plat::Exists(sound)) {
                ++(Content(sound) == whole ? copies : cutShort);
            }
        });
    EXPECT_EQ(kills, 100);
    EXPECT_EQ(cutShort, 0) << "sounds cut short, " << copies << " whole";
    EXPECT_GT(copies, 0);
}

}  // namespace
