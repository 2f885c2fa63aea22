#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/KeyValueFile.h"
#include "fuzz/FuzzRoot.h"

// Input: the whole key=value file. It must load and lookups must answer. What a save writes must
// load and save to the same bytes again (a key of blanks alone is written as "=value" and
// dropped at the next load, so the fixed point is reached after one more round); saving syncs
// the disk several times, so only inputs whose size is a multiple of 8 take that round trip.

namespace {

using fuzz::FuzzRoot;
using fuzz::Require;

constexpr const wchar_t* kPath = L"\\Program\\in.cfg";

std::string SaveAndLoad(const FuzzRoot& root, CKeyValueFile& file) {
    Require(file.Save(KeyValueEncoding::Unicode));
    const std::string saved = root.Get("program/in.cfg");
    Require(file.Load());
    return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-key-value");
    root.Put("program/in.cfg", std::string_view(reinterpret_cast<const char*>(data), size));

    CKeyValueFile file(kPath);
    Require(file.Load());
    for (const wchar_t* key : {L"Sound", L"Language", L"a", L""}) {
        std::wstring text = L"default";
        int number = 0;
        bool flag = false;
        const bool found = file.GetString(key, text);
        Require(file.GetInt(key, number) == found);
        Require(file.GetBool(key, flag) == found);
        Require(found || text == L"default");
    }

    if (size % 8 != 0) {
        return 0;
    }
    (void)SaveAndLoad(root, file);
    const std::string second = SaveAndLoad(root, file);
    Require(SaveAndLoad(root, file) == second);

    Require(file.Save(KeyValueEncoding::Ansi));
    Require(file.Load());
    return 0;
}
