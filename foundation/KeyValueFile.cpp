/*
 * Turns the text of a settings file into an ordered list of pairs and back. Load resolves the
 * path, reads the bytes and hands them to LoadBytes, which picks the decoding and passes the text
 * line by line to ParseLine; Save runs the other way, through FormatLines and one of two encoders.
 * Lookups and changes both go through FindKey, so they agree on which of several equal keys
 * counts. Changes stay in memory until Save is called.
 */
#include "foundation/KeyValueFile.h"

#include <algorithm>
#include <utility>

#include "foundation/NumberText.h"
#include "foundation/TextUtil.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/NoCase.h"
#include "platform/base/TextCodec.h"

namespace {

std::wstring WithoutLineEnds(std::wstring_view text) {
    std::wstring line(text);
    std::replace_if(
        line.begin(), line.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }, L' ');
    return line;
}

// The board's code page, except that U+0080 to U+009F, which only come from reading an 8-bit
// file byte for byte, go back as those bytes: loading and saving such a file keeps every byte.
std::string EncodeAnsi(std::wstring_view text) {
    std::string bytes = plat::Encode(plat::Codec::Windows1252, text);
    // The loop pairs byte i with character i, which holds only if each character gave one byte;
    // with differing lengths the encoder's result is left alone. Example: byte 85 is loaded as
    // U+0085, and this puts 85 back, whereas Windows-1252 uses 85 for U+2026.
    if (bytes.size() == text.size()) {
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] >= 0x80 && text[i] <= 0x9F) {
                bytes[i] = static_cast<char>(text[i]);
            }
        }
    }
    return bytes;
}

}  // namespace

CKeyValueFile::CKeyValueFile(std::wstring path) : m_strPath(std::move(path)) {}

bool CKeyValueFile::Load() {
    m_lstPairs.clear();
    m_lstSkippedLines.clear();
    try {
        const auto host = plat::TheDataRoot().Resolve(m_strPath);
        if (!host) {
            return false;
        }
        const auto bytes = plat::ReadFile(*host);
        if (!bytes) {
            return false;
        }
        LoadBytes(*bytes);
        return true;
    } catch (...) {
        // An exception in the middle of parsing would otherwise leave the pairs read so far behind
        // a result of false.
        m_lstPairs.clear();
        m_lstSkippedLines.clear();
        return false;
    }
}

void CKeyValueFile::LoadBytes(std::string_view bytes) {
    m_lstPairs.clear();
    m_lstSkippedLines.clear();
    // Every byte of an 8-bit file is the character of the same code, as the board read it.
    ParseText(plat::HasUtf16LeBom(bytes) ? plat::DecodeUtf16Le(bytes)
                                         : plat::Decode(plat::Codec::Latin1, bytes));
}

bool CKeyValueFile::Save(KeyValueEncoding encoding) const {
    try {
        const auto host = plat::TheDataRoot().Resolve(m_strPath);
        if (!host) {
            return false;
        }
        const std::wstring text = FormatLines();
        const std::string bytes = encoding == KeyValueEncoding::Unicode
                                      ? plat::EncodeUtf16Le(text, plat::Bom::With)
                                      : EncodeAnsi(text);
        return plat::WriteFileAtomic(*host, bytes).ok();
    } catch (...) {
        return false;
    }
}

std::optional<size_t> CKeyValueFile::FindKey(std::wstring_view key) const {
    const auto found = std::find_if(
        m_lstPairs.begin(), m_lstPairs.end(),
        [key](const CKeyValuePair& pair) { return plat::EqualsNoCase(pair.m_strKey, key); });
    if (found == m_lstPairs.end()) {
        return std::nullopt;
    }
    return static_cast<size_t>(found - m_lstPairs.begin());
}

bool CKeyValueFile::GetString(std::wstring_view key, std::wstring& out) const {
    const auto index = FindKey(key);
    if (!index) {
        return false;
    }
    out = m_lstPairs[*index].m_strValue;
    return true;
}

bool CKeyValueFile::GetInt(std::wstring_view key, int& out) const {
    const auto index = FindKey(key);
    if (!index) {
        return false;
    }
    out = TextToInt(m_lstPairs[*index].m_strValue);
    return true;
}

bool CKeyValueFile::GetBool(std::wstring_view key, bool& out) const {
    int value = 0;
    if (!GetInt(key, value)) {
        return false;
    }
    out = value == 1;
    return true;
}

void CKeyValueFile::SetString(std::wstring_view key, std::wstring_view value) {
    CKeyValuePair pair{WithoutLineEnds(key), WithoutLineEnds(value)};
    if (const auto index = FindKey(key)) {
        m_lstPairs[*index] = std::move(pair);
    } else {
        m_lstPairs.push_back(std::move(pair));
    }
}

void CKeyValueFile::SetInt(std::wstring_view key, int value) {
    SetString(key, std::to_wstring(value));
}

void CKeyValueFile::SetBool(std::wstring_view key, bool value) {
    SetInt(key, value ? 1 : 0);
}

void CKeyValueFile::ParseText(std::wstring_view text) {
    ForEachUnicodeLine(text, [this](const std::wstring& line) {
        ParseLine(line);
        return true;
    });
}

void CKeyValueFile::ParseLine(std::wstring_view line) {
    const size_t equals = line.find(L'=');
    // The test looks at the untrimmed line, so "=5" is skipped while " =5" passes and gives a pair
    // with an empty key. Lines of nothing but white space are dropped without a record.
    if (equals == line.npos || equals == 0) {
        if (const std::wstring_view text = TrimText(line); !text.empty()) {
            m_lstSkippedLines.emplace_back(text);
        }
        return;
    }
    // Appends without asking FindKey, which is why a repeated key stays as two pairs. Only the
    // first '=' splits: "a=b=c" gives key "a" and value "b=c".
    m_lstPairs.push_back({std::wstring(TrimText(line.substr(0, equals))),
                          std::wstring(TrimText(line.substr(equals + 1)))});
}

// Writes the pairs alone; the lines in m_lstSkippedLines are not part of the text that Save
// stores.
std::wstring CKeyValueFile::FormatLines() const {
    std::wstring text;
    for (const CKeyValuePair& pair : m_lstPairs) {
        text += pair.m_strKey;
        text += L'=';
        text += pair.m_strValue;
        text += L"\r\n";
    }
    return text;
}
