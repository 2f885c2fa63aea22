/*
 * Checks how device paths such as \Storage Card\Test are mapped onto a host folder tree, and which
 * folders may be created there. Tests with the fixture start from an empty temporary folder that
 * serves as the root. Prepare makes the fixed folders, Resolve turns a device path into a host
 * path, and CreateDeviceFolders makes folders below a device that is present. The last test leaves
 * the disk alone and follows the process-wide root while nested scopes replace and restore it.
 */
#include "platform/base/DataRoot.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/base/Files.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace plat {
namespace {

using test::PutFile;
using testkit::TempFolder;

class DataRootTest : public ::testing::Test {
protected:
    // Must stay declared before m_root: members are initialised in declaration order, and m_root
    // takes its path from this folder.
    TempFolder m_dir;
    DataRoot m_root{m_dir.Path()};
};

TEST_F(DataRootTest, PrepareCreatesTheFixedFoldersButNoStick) {
    const DataRoot root(m_dir / "data");
    ASSERT_TRUE(root.Prepare());
    ASSERT_TRUE(root.Prepare()) << "preparing twice is fine";
    for (const char* folder : {"program", "card", "flash"}) {
        EXPECT_TRUE(IsFolder(m_dir / "data" / folder)) << folder;
    }
    EXPECT_FALSE(Exists(m_dir / "data" / "usb"));
    EXPECT_EQ(root.Root(), m_dir / "data");
    EXPECT_EQ(root.ProgramFolder(), m_dir / "data" / "program");
    EXPECT_EQ(root.RegistryFile(), m_dir / "data" / "registry.txt");
    EXPECT_EQ(root.ProgramDevicePath(), L"\\Program\\testset.exe");

    // A regular file already stands where the root folder would go, so Prepare cannot make its
    // folders and has to report it.
    PutFile(m_dir / "blocked", "");
    EXPECT_FALSE(DataRoot(m_dir / "blocked").Prepare().ok());
}

TEST_F(DataRootTest, ResolveTable) {
    ASSERT_TRUE(m_root.Prepare());
    ASSERT_TRUE(CreateFolders(m_dir / "card" / "Test"));
    ASSERT_TRUE(CreateFolders(m_dir / "card" / "PRÜFUNG"));
    ASSERT_TRUE(CreateFolders(m_dir / "flash" / "Debug"));
    PutFile(m_dir / "card" / "Test" / "Data.DAT", "");
    // The two names differ only in case, so this setup needs a case-sensitive filesystem to hold
    // both files.
    PutFile(m_dir / "card" / "Dup.txt", "");
    PutFile(m_dir / "card" / "DUP.txt", "");
    PutFile(m_dir / "Scope1.mat", "");

    struct Case {
        std::wstring_view device;
        const char* host;  // relative to the root
    };
    // The first component picks the device folder in whatever case it is written; later components
    // take the spelling found on disk. So \storage CARD\TEST\data.dat becomes card, then Test,
    // then Data.DAT. A name that is not on disk keeps the caller's spelling, as New.dat does.
    // Between case twins an exact match wins; dup.TXT matches neither exactly and gets DUP.txt,
    // the first in byte order.
    const Case cases[] = {
        {L"\\Storage Card\\Test\\Data.DAT", "card/Test/Data.DAT"},
        {L"\\storage CARD\\TEST\\data.dat", "card/Test/Data.DAT"},
        {L"\\SDCard\\test\\DATA.DAT", "card/Test/Data.DAT"},
        {L"Storage Card/Test//Data.DAT", "card/Test/Data.DAT"},
        {L"\\\\Storage Card\\Test\\", "card/Test"},
        {L"\\Storage Card\\Test\\New.dat", "card/Test/New.dat"},
        {L"\\Storage Card\\Missing\\Sub\\x.dat", "card/Missing/Sub/x.dat"},
        {L"\\Storage Card\\prüfung", "card/PRÜFUNG"},
        {L"\\Storage Card\\Dup.txt", "card/Dup.txt"},
        {L"\\Storage Card\\dup.TXT", "card/DUP.txt"},
        {L"\\Hard Disk\\Log_20261212-101500", "usb/Log_20261212-101500"},
        {L"\\FFSDISK\\DEBUG\\RatioDebug1.csv", "flash/Debug/RatioDebug1.csv"},
        {L"\\Program\\testset.exe", "program/testset.exe"},
        {L"\\PROGRAM", "program"},
        {L"\\SCOPE1.MAT", "Scope1.mat"},
        {L"\\Scope3.mat", "Scope3.mat"},
        {L"\\", ""},
        {L"/", ""},
        {L"\\...", "..."},
    };
    for (const Case& c : cases) {
        auto host = m_root.Resolve(c.device);
        ASSERT_TRUE(host.ok()) << std::wstring(c.device) << ": " << host.error().message;
        // Native strings are compared because path equality would overlook doubled separators. The
        // empty row needs its own branch: appending an empty path adds a trailing separator, which
        // the resolved root must not have.
        const std::string expected = c.host;
        EXPECT_EQ(host->native(),
                  expected.empty() ? m_dir.Path().native() : (m_dir / expected).native())
            << std::wstring(c.device);
    }
}

TEST_F(DataRootTest, ResolveRefusesPathsThatCouldLeaveTheRoot) {
    // The last row passes its length of 4 (backslash, a, NUL, b). Without it the view would end at
    // the NUL and hold the harmless path \a.
    for (std::wstring_view device :
         {std::wstring_view(L""), std::wstring_view(L"\\..\\etc\\passwd"),
          std::wstring_view(L"\\Storage Card\\..\\..\\x"), std::wstring_view(L"\\.\\x"),
          std::wstring_view(L"Hard Disk/.."), std::wstring_view(L"\\a\0b", 4)}) {
        auto host = m_root.Resolve(device);
        ASSERT_FALSE(host.ok()) << std::wstring(device);
        EXPECT_EQ(host.error().code, EINVAL);
    }
}

TEST_F(DataRootTest, StickIsThereOnlyWhileItsFolderExists) {
    // Resolving succeeds without the folder, so a caller must test for the folder itself before
    // treating the stick as present. The same resolved path is used again once the folder exists.
    auto stick = m_root.Resolve(L"\\Hard Disk");
    ASSERT_TRUE(stick.ok());
    EXPECT_FALSE(IsFolder(*stick));
    ASSERT_TRUE(CreateFolder(m_dir / "usb"));
    EXPECT_TRUE(IsFolder(*stick));
}

// Folders are made below a device's own folder, never the device's: an export to a stick that
// is not inserted must not insert one.
TEST_F(DataRootTest, CreateDeviceFoldersNeverMakesTheStick) {
    ASSERT_TRUE(m_root.Prepare());
    struct Case {
        const wchar_t* folder;
        const char* host;
        int error;  // 0: made
    };
    const Case cases[] = {
        {L"\\Hard Disk\\QM7405", "usb/QM7405", ENODEV},
        {L"\\FFSDISK\\Debug\\Deeper", "flash/Debug/Deeper", 0},
        {L"\\Storage Card\\Export", "card/Export", 0},
        {L"\\Program\\..\\x", "x", EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const Status made = m_root.CreateDeviceFolders(c.folder);
        EXPECT_EQ(made.ok() ? 0 : made.error().code, c.error);
        // The folder must exist exactly when no error is expected. In the last row this also shows
        // that the refused path made no folder x in the root.
        EXPECT_EQ(IsFolder(m_dir / c.host), c.error == 0);
    }
    EXPECT_FALSE(Exists(m_dir / "usb"));

    // Once the device's own folder is there, the call that gave ENODEV above succeeds.
    ASSERT_TRUE(CreateFolder(m_dir / "usb"));
    EXPECT_TRUE(m_root.CreateDeviceFolders(L"\\Hard Disk\\QM7405"));
    EXPECT_TRUE(IsFolder(m_dir / "usb" / "QM7405"));
}

TEST(DataRootScopeTest, InstallsAndRestores) {
    EXPECT_EQ(TheDataRoot().Root(), std::filesystem::path("./data"));
    DataRoot outer("/tmp/outer");
    {
        DataRootScope outerScope(outer);
        // Addresses are compared, so the installed object itself must be returned and not an equal
        // copy. Each root is declared before its scope and therefore outlives it.
        EXPECT_EQ(&TheDataRoot(), &outer);
        DataRoot inner("/tmp/inner");
        {
            DataRootScope innerScope(inner);
            EXPECT_EQ(&TheDataRoot(), &inner);
        }
        EXPECT_EQ(&TheDataRoot(), &outer);
    }
    EXPECT_EQ(TheDataRoot().Root(), std::filesystem::path("./data"));
}

}  // namespace
}  // namespace plat
