// Language files come from a USB stick: reading any bytes as a language file, renumbering its
// lines as an old file and looking its texts up must never crash, and every entry that gets in
// is a proper text line.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/LangTable.h"
#include "foundation/LangText.h"
#include "foundation/TextUtil.h"
#include "platform/base/Format.h"
#include "platform/base/TextCodec.h"

namespace {

// Formats the program passes arguments to, so that the conversion check has work to do.
constexpr std::array<StringTableEntry, 4> kFormats{{
    {1, L"System Locked: %s"},
    {2, L"%d of %d"},
    {3, L"%5.2f V"},
    {4, L"%c%s %lu"},
}};

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const BuiltInStringsScope strings(kFormats);
    CLangTable table;
    const LangTableScope scope(table);
    if (table.LoadFromBytes(input) != plat::HasUtf16LeBom(input)) {
        Fail("a file is loaded exactly when it starts with the byte-order mark");
    }

    const std::wstring text = plat::DecodeUtf16Le(input);
    std::wstring_view rest = text;
    std::wstring line;
    bool more = true;
    while (more) {
        more = ReadUnicodeLine(rest, line);
        if (line.find_first_of(L"\r\n") != std::wstring::npos) {
            Fail("a line holds a line end");
        }
        std::wstring converted = line;
        CLangTable::ConvertLineId(converted);
        const size_t equals = line.find(L'=');
        if (converted != line && (equals == std::wstring::npos ||
                                  converted.substr(converted.find(L'=')) != line.substr(equals))) {
            Fail("renumbering changed more than the id");
        }
    }

    for (unsigned id = 0; id < 8; ++id) {
        const CLangEntry* entry = table.Find(id);
        if (entry != nullptr && (entry->m_nId != id || id == 0)) {
            Fail("lookup found a wrong entry");
        }
        if (entry != nullptr && entry->m_strText.find(wchar_t{0x00B6}) != std::wstring::npos) {
            Fail("a pilcrow was left in a text");
        }
    }
    (void)plat::Sprintf(LoadLangString(1), L"reason");
    (void)plat::Sprintf(LoadLangString(2), 3, 4);
    (void)plat::Sprintf(LoadLangString(3), 1.5);
    (void)plat::Sprintf(LoadLangString(4), L'x', "y", 7u);
    return 0;
}
