#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "foundation/MyBinFile.h"
#include "platform/base/DataRoot.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace tapvector_test {

// A data root of the test's own: device paths under "\SDCard" lie in its "card" folder.
class StoreFiles {
public:
    StoreFiles() { EXPECT_TRUE(m_root.Prepared().ok()); }

    [[nodiscard]] std::filesystem::path Host(const std::wstring& name) const {
        return m_root.Path() / "card" / std::filesystem::path(name);
    }
    [[nodiscard]] static std::wstring Device(const std::wstring& name) {
        return L"\\SDCard\\" + name;
    }

    // The bytes written by `write` to the file `name`, after the write's own result is checked.
    std::string Write(const std::wstring& name, const std::function<bool(CMyBinFile&)>& write,
                      bool expected = true) {
        CMyBinFile file;
        EXPECT_TRUE(file.OpenWrite(Device(name), nullptr));
        EXPECT_EQ(write(file), expected);
        file.Close();
        return plat::test::Content(Host(name));
    }

    bool Read(const std::wstring& name, const std::function<bool(CMyBinFile&)>& read) {
        CMyBinFile file;
        EXPECT_TRUE(file.OpenRead(Device(name), nullptr));
        return read(file);
    }

    void Put(const std::wstring& name, std::string_view bytes) {
        plat::test::PutFile(Host(name), bytes);
    }

private:
    testkit::TempDataRoot m_root;
};

}  // namespace tapvector_test
