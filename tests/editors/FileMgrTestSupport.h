#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "foundation/BoardServices.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace editors_test {

// The board the program believes it runs on, for the lifetime of the scope.
class BoardScope {
public:
    explicit BoardScope(int board) : m_nPrevious(g_nBoardType) { g_nBoardType = board; }
    ~BoardScope() { g_nBoardType = m_nPrevious; }
    BoardScope(const BoardScope&) = delete;
    BoardScope& operator=(const BoardScope&) = delete;

private:
    int m_nPrevious;
};

// A data root of its own in a temporary folder, installed for the lifetime of the object, on
// board 2, whose storage card is "\SDCard" (the folder card/, present). The program file is
// "\Program\testset.exe".
struct TempDataRoot {
    TempDataRoot() { EXPECT_TRUE(temp.Prepared().ok()); }

    std::filesystem::path Host(std::wstring_view devicePath) const {
        auto host = root.Resolve(devicePath);
        EXPECT_TRUE(host) << "cannot resolve a device path";
        return host ? *host : std::filesystem::path();
    }
    // A file with its folders.
    void Put(std::wstring_view devicePath, std::string_view bytes = "x") const {
        const std::filesystem::path host = Host(devicePath);
        ASSERT_TRUE(plat::CreateFolders(host.parent_path()));
        plat::test::PutFile(host, bytes);
    }
    void MakeFolder(std::wstring_view devicePath) const {
        ASSERT_TRUE(plat::CreateFolders(Host(devicePath)));
    }
    // The names of the files in a folder (not its folders); none when it does not exist.
    std::set<std::wstring> Files(std::wstring_view deviceFolder) const {
        std::set<std::wstring> names;
        if (const auto entries = plat::ListFolder(Host(deviceFolder))) {
            for (const plat::FolderEntry& entry : *entries) {
                if (!entry.isFolder) {
                    names.insert(entry.name);
                }
            }
        }
        return names;
    }
    // A folder without files or folders.
    bool IsEmpty(std::wstring_view deviceFolder) const {
        const auto entries = plat::ListFolder(Host(deviceFolder));
        return entries && entries->empty();
    }
    bool IsFolder(std::wstring_view devicePath) const { return plat::IsFolder(Host(devicePath)); }
    bool Exists(std::wstring_view devicePath) const { return plat::Exists(Host(devicePath)); }

    testkit::TempDataRoot temp;
    const testkit::TempFolder& dir = temp.Folder();
    const plat::DataRoot& root = temp.Root();
    BoardScope board{2};
};

}  // namespace editors_test
