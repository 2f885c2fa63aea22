#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NumberText.h"
#include "platform/base/DataRoot.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace tapvector_test {

// The built-in texts of the tap-changer and vector-group stores, as the resources hold them.
inline constexpr StringTableEntry kTexts[] = {
    {3027, L"Error in saving file (%d) !\r\n\r\nFile :\r\n%s"},
    {3108, L"A"},
    {3109, L"V"},
    {3116, L"\u00B0"},
    {3118, L"s"},
    {3135, L"\u00B0C"},
    {3139, L"\u03A9"},
    {3900, L"Curve file missing !\r\n\r\nFile :\r\n%s"},
    {6021, L"Voltage [V]"},
    {6035, L"Correction Temperature"},
    {6036, L"Time"},
    {6037, L"Description"},
    {6061, L"Frequency [Hz]"},
    {6066, L"Vector Group Detection"},
    {6067, L"Primary Neutral"},
    {6068, L"Secondary Neutral"},
    {6069, L"Phase Shift 1"},
    {6070, L"Phase Shift 2"},
    {6071, L"Phase Shift 3"},
    {6072, L"Clock No"},
    {6073, L"Yes"},
    {6074, L"No"},
    {6075, L"Common Vector Group(s)"},
    {6076, L"Uncommon Vector Group(s)"},
    {6077, L"Arbitrary"},
    {6156, L"50/60"},
    {6157, L"16.7"},
    {6200, L"Tap Changer Measurement"},
    {6201, L"Tap Transition / Connection"},
    {6206, L"Static Voltage Before Tap Change [V]"},
    {6207, L"Static Current Before Tap Change [A]"},
    {6208, L"Static Resistance Before Tap Change [\u03A9]"},
    {6209, L"Static Voltage After Tap Change [V]"},
    {6210, L"Static Current After Tap Change [A]"},
    {6211, L"Static Resistance After Tap Change [\u03A9]"},
    {6212, L"tFall [mS]"},
    {6213, L"tRise [mS]"},
    {6214, L"Delta"},
    {6215, L"Temperature [\u00B0C]"},
    {6216, L"Corr. Static Resistance Before Tap Change [\u03A9]"},
    {6217, L"Corr. Static Resistance After Tap Change [\u03A9]"},
};

// Texts and unit prefixes installed for the test's lifetime.
class TextsScope {
public:
    TextsScope() { LoadPrefixTexts(); }
    ~TextsScope() {
        for (std::wstring* prefix : {&g_strPrefixGiga, &g_strPrefixMega, &g_strPrefixKilo,
                                     &g_strPrefixMilli, &g_strPrefixMicro, &g_strPrefixNano}) {
            prefix->clear();
        }
    }
    TextsScope(const TextsScope&) = delete;
    TextsScope& operator=(const TextsScope&) = delete;

private:
    BuiltInStringsScope m_strings{kTexts};
};

// A data root of the test's own: device paths under "\SDCard" lie in its "card" folder.
class StoreFiles {
public:
    StoreFiles() { EXPECT_TRUE(m_root.Prepare()); }

    [[nodiscard]] std::filesystem::path Host(const std::wstring& name) const {
        return m_dir.Path() / "card" / std::filesystem::path(name);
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
    plat::test::TempFolder m_dir;
    plat::DataRoot m_root{m_dir.Path()};
    plat::DataRootScope m_scope{m_root};
};

}  // namespace tapvector_test
