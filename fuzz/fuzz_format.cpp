#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/Format.h"
#include "platform/base/TextCodec.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// One argument of each kind the program passes (a character of the format's own width); the small
// integers keep '*' fields short.
template <class Char>
std::basic_string<Char> FormatWithFixedArguments(std::basic_string_view<Char> format) {
    return plat::Sprintf(format, 42, std::wstring(L"Text Ω"), 3.25, int64_t{-7}, Char{'x'},
                         "narrow", 5u, 1.5f, std::string("µ"));
}

void CheckWide(std::wstring_view format) {
    const std::wstring result = FormatWithFixedArguments(format);
    // A malformed text must give the fallback, never a partly formatted one.
    if (!plat::SameConversions(format, format)) {
        Require(result == std::wstring(format) + L" [?]");
    }
    const std::wstring_view firstHalf = format.substr(0, format.size() / 2);
    const std::wstring_view secondHalf = format.substr(format.size() / 2);
    Require(plat::SameConversions(firstHalf, secondHalf) ==
            plat::SameConversions(secondHalf, firstHalf));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckWide(plat::DecodeUtf8(bytes));
    CheckWide(plat::DecodeUtf16Le(bytes));
    (void)FormatWithFixedArguments(bytes);
    return 0;
}
