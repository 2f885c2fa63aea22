// The lock that keeps a second copy of the program off one data root.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/base/InstanceLock.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

using plat::InstanceLock;

TEST(InstanceLock, OneHolderAtATimeAndFreeAgainWhenItGoes) {
    testkit::TempFolder folder;
    const auto file = folder / "instance.lock";
    // The hold lives in an optional so that it outlasts the block above and the emptied holder can
    // later be destroyed by itself with reset().
    std::optional<InstanceLock> first;
    {
        auto taken = InstanceLock::Acquire(file);
        ASSERT_TRUE(taken) << taken.error().message;
        first.emplace(std::move(*taken));
    }
    // The hold must refuse a second Acquire in the same process too, not only one from another
    // process.
    auto second = InstanceLock::Acquire(file);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().code, EWOULDBLOCK);

    // A moved-from holder gives nothing up; the hold goes with the object that has it.
    InstanceLock moved = std::move(*first);
    first.reset();
    EXPECT_FALSE(InstanceLock::Acquire(file));
    { InstanceLock gone = std::move(moved); }
    EXPECT_TRUE(InstanceLock::Acquire(file));
}

TEST(InstanceLock, AHolderKilledInTheMiddleLeavesNothingStuck) {
    testkit::TempFolder folder;
    const auto file = folder / "instance.lock";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = InstanceLock::Acquire(file);
        const char byte = held ? '1' : '0';
        (void)!write(ready[1], &byte, 1);
        // The child sleeps here with the lock until SIGKILL, so the destructor of `held` never
        // runs and only the kernel can let the lock go.
        pause();
        _exit(0);
    }
    // With the parent's write end closed, a child that dies before writing makes the read below
    // return 0 instead of blocking forever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    ASSERT_EQ(byte, '1');
    EXPECT_FALSE(InstanceLock::Acquire(file)) << "the child's hold was not seen";

    ASSERT_EQ(kill(child, SIGKILL), 0);
    // Reaping the child first makes sure its descriptors are closed; otherwise the last Acquire
    // could race with its death.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    // The file outlives its holder, so its mere presence must not count as a hold.
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(InstanceLock::Acquire(file));
}

TEST(InstanceLock, AFolderThatIsNotThereIsTheOpenError) {
    testkit::TempFolder folder;
    auto taken = InstanceLock::Acquire(folder / "missing" / "instance.lock");
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().code, ENOENT);
}

}  // namespace
