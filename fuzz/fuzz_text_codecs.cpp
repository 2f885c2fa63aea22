#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/TextCodec.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool IsScalarValue(wchar_t c) {
    const auto u = static_cast<uint32_t>(c);
    return u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plat;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Decoding yields scalar values only, so every Unicode form carries the text unchanged.
    const std::wstring utf8 = DecodeUtf8(bytes);
    Require(std::all_of(utf8.begin(), utf8.end(), IsScalarValue));
    Require(DecodeUtf8(EncodeUtf8(utf8)) == utf8);
    Require(DecodeUtf16(EncodeUtf16(utf8)) == utf8);
    Require(DecodeUtf16Le(EncodeUtf16Le(utf8, Bom::With)) == utf8);
    // Input that decodes without a replacement was valid, and valid UTF-8 has one form only.
    if (utf8.find(kReplacementChar) == std::wstring::npos) {
        Require(EncodeUtf8(utf8) == bytes);
    }

    const std::wstring utf16 = DecodeUtf16Le(bytes);
    Require(std::all_of(utf16.begin(), utf16.end(), IsScalarValue));
    Require(DecodeUtf16Le(EncodeUtf16Le(utf16, Bom::With)) == utf16);

    // Every byte of these has a character and the character its byte back.
    for (const Codec codec : {Codec::Latin1, Codec::Cp437}) {
        const std::wstring text = Decode(codec, bytes);
        Require(text.size() == bytes.size());
        Require(Encode(codec, text) == bytes);
    }
    // Except the five undefined bytes of Windows-1252, which come back as '?'.
    std::wstring windows1252 = Decode(Codec::Windows1252, bytes);
    std::replace(windows1252.begin(), windows1252.end(), kReplacementChar, L'?');
    Require(Decode(Codec::Windows1252, Encode(Codec::Windows1252, windows1252)) == windows1252);

    // The same bytes as raw wchar_t, most of them not characters at all.
    std::wstring raw(size / sizeof(wchar_t), L'\0');
    std::memcpy(raw.data(), data, raw.size() * sizeof(wchar_t));
    std::wstring scalars = raw;
    std::replace_if(
        scalars.begin(), scalars.end(), [](wchar_t c) { return !IsScalarValue(c); },
        kReplacementChar);
    Require(DecodeUtf8(EncodeUtf8(raw)) == scalars);
    Require(DecodeUtf16(EncodeUtf16(raw)) == scalars);
    for (const Codec codec : {Codec::Latin1, Codec::Windows1252, Codec::Cp437}) {
        Require(Encode(codec, raw).size() == raw.size());
    }
    return 0;
}
