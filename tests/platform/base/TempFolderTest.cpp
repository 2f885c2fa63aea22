#include "testkit/TempFolder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using test::PutFile;
using testkit::TempDataRoot;
using testkit::TempFolder;
using testkit::TempPlace;

// The folder the last case below made: the statement of EXPECT_FATAL_FAILURE sees no locals.
fs::path g_made;

// A folder of its own, under the given parent, named after its user, that goes with everything
// in it when the object ends: at the end of its scope and on the way out of a failed assertion.
TEST(TempFolder, IsAFreshFolderThatGoesWithItsContents) {
    const TempFolder one("same");
    const TempFolder two("same");
    EXPECT_NE(one.Path(), two.Path());
    EXPECT_EQ(one.Path().parent_path(), testkit::TempParent(TempPlace::Disk));
    EXPECT_EQ(one.Path().filename().string().rfind("same-", 0), 0u) << one.Path();
    ASSERT_TRUE(IsFolder(one.Path()));
    EXPECT_TRUE(ListFolder(one.Path()).value().empty());

    const TempFolder parent("parent");
    {
        const TempFolder folder("scope", parent.Path());
        g_made = folder.Path();
        ASSERT_TRUE(CreateFolders(folder / "inner"));
        PutFile(folder / "inner" / "x.dat", "x");
    }
    EXPECT_EQ(g_made.parent_path(), parent.Path());
    EXPECT_FALSE(Exists(g_made)) << g_made;

    EXPECT_FATAL_FAILURE(
        {
            const TempFolder folder("failed");
            g_made = folder.Path();
            PutFile(folder / "x.dat", "x");
            ASSERT_TRUE(false) << "failed on purpose";
        },
        "failed on purpose");
    EXPECT_FALSE(g_made.empty());
    EXPECT_FALSE(Exists(g_made)) << g_made;
}

TEST(TempFolder, RenewEmptiesTheFolderOrTheOneBelow) {
    const TempFolder folder("renew");
    PutFile(folder / "kept.dat", "x");
    ASSERT_TRUE(CreateFolders(folder / "below"));
    PutFile(folder / "below" / "gone.dat", "x");
    ASSERT_TRUE(folder.Renew("below"));
    EXPECT_TRUE(IsFolder(folder / "below"));
    EXPECT_FALSE(Exists(folder / "below" / "gone.dat"));
    EXPECT_TRUE(Exists(folder / "kept.dat"));

    ASSERT_TRUE(folder.Renew("new/deeper"));
    EXPECT_TRUE(IsFolder(folder / "new" / "deeper"));

    ASSERT_TRUE(folder.Renew());
    EXPECT_TRUE(IsFolder(folder.Path()));
    EXPECT_TRUE(ListFolder(folder.Path()).value().empty());
}

TEST(TempFolder, MemoryIsSharedMemoryWhereTheMachineHasIt) {
    const TempFolder folder("place", TempPlace::Memory);
    const bool shm = access("/dev/shm", W_OK) == 0;
    EXPECT_EQ(folder.Path().parent_path() == "/dev/shm", shm) << folder.Path();
    EXPECT_EQ(testkit::TempParent(TempPlace::Disk),
              fs::path(getenv("TMPDIR") != nullptr && *getenv("TMPDIR") != '\0' ? getenv("TMPDIR")
                                                                                : "/tmp"));
}

// The data root is prepared and is the process's while the object lives; the one before comes
// back after it, and the folder goes.
TEST(TempDataRoot, IsThePreparedDataRootWhileItLives) {
    const fs::path before = TheDataRoot().Root();
    fs::path made;
    {
        const TempDataRoot root("root");
        made = root.Path();
        ASSERT_TRUE(root.Prepared().ok()) << root.Prepared().error().message;
        EXPECT_EQ(TheDataRoot().Root(), made);
        EXPECT_EQ(root.Root().Root(), made);
        EXPECT_EQ(root / "card", made / "card");
        for (const char* folder : {"program", "card", "flash"}) {
            EXPECT_TRUE(IsFolder(made / folder)) << folder;
        }
        {
            const TempDataRoot inner("inner");
            EXPECT_EQ(TheDataRoot().Root(), inner.Path());
        }
        EXPECT_EQ(TheDataRoot().Root(), made);
    }
    EXPECT_EQ(TheDataRoot().Root(), before);
    EXPECT_FALSE(Exists(made));
}

}  // namespace
}  // namespace plat
