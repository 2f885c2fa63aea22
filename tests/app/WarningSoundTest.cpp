// The warning sound of a data root: a start puts it into the program folder whole, and a start
// killed while it copies leaves it whole or not there at all, since the next start keeps what it
// finds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "app/StartupFiles.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "testkit/TempFolder.h"

namespace {

std::string Content(const std::filesystem::path& file) {
    const plat::Result<std::string> bytes = plat::ReadFile(file);
    return bytes ? *bytes : std::string();
}

// Where the copy stands when the start is killed, and what the program folder then holds.
struct KillPoint {
    const char* name;
    plat::FileStep step;
    int nth;
    enum class Sound { Absent, Whole } left;
};

void PrintTo(const KillPoint& point, std::ostream* os) {
    *os << point.name;
}

const KillPoint kKillPoints[] = {
    {"BeforeItsTemporaryFile", plat::FileStep::Create, 1, KillPoint::Sound::Absent},
    {"WithItsTemporaryFileEmpty", plat::FileStep::Write, 1, KillPoint::Sound::Absent},
    {"WithTheBytesNotYetSynced", plat::FileStep::Fsync, 1, KillPoint::Sound::Absent},
    {"SyncedBeforeTheRename", plat::FileStep::Rename, 1, KillPoint::Sound::Absent},
    {"RenamedBeforeTheFolderIsSynced", plat::FileStep::Fsync, 2, KillPoint::Sound::Whole},
};

class WarningSound : public testing::TestWithParam<KillPoint> {};

// A start in a child process, held where the copy reaches the kill point and killed there with
// SIGKILL; then the next start.
TEST_P(WarningSound, AStartKilledWhileItCopiesTheSoundLeavesItWholeOrNotThere) {
    const KillPoint& point = GetParam();
    const testkit::TempFolder folder("warning-sound");
    plat::DataRoot root(folder.Path());
    ASSERT_TRUE(root.Prepare());
    const std::filesystem::path sound = root.ProgramFolder() / "Testing.wav";
    InstallWarningSound(root);
    const std::string whole = Content(sound);
    ASSERT_FALSE(whole.empty());
    ASSERT_TRUE(plat::DeleteFile(sound));

    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(held[0]);
        const plat::FileFaultScope hold(
            point.step,
            [&] {
                const char at = 1;
                (void)::write(held[1], &at, 1);
                for (;;) {
                    ::pause();
                }
            },
            point.nth);
        InstallWarningSound(root);
        _exit(0);
    }
    ::close(held[1]);
    char at = 0;
    const bool reached = ::read(held[0], &at, 1) == 1;
    ::close(held[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(reached) << "the copy ended without reaching its kill point";

    if (point.left == KillPoint::Sound::Whole) {
        EXPECT_EQ(Content(sound), whole);
    } else {
        EXPECT_FALSE(plat::Exists(sound));
    }
    InstallWarningSound(root);
    EXPECT_EQ(Content(sound), whole) << "after the next start";
}

INSTANTIATE_TEST_SUITE_P(KillPoints, WarningSound, testing::ValuesIn(kKillPoints),
                         [](const testing::TestParamInfo<KillPoint>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
