/*
 * Writes and reads little-endian value streams, with one object holding the state for either
 * direction. When writing, values collect in m_buf, which goes to an atomic file writer when it
 * fills up, and Close flushes the rest before it commits. When reading, the opening loads the file
 * into m_data and each read moves m_nPos forward, never past the end. An opening first resets the
 * stream and reports failure by its return value, while later failures are thrown as ints.
 */
#include "foundation/MyBinFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "platform/base/DataRoot.h"
#include "platform/base/TextCodec.h"

namespace {

// Error texts go into message boxes with a fixed-size field on the board.
constexpr size_t kMaxErrorTextLength = 255;

using OpenFailure = CMyBinFile::OpenFailure;

// Maps an errno to the cause numbers of the header. The host path matters for ENOENT alone: a
// missing file in an existing folder gives 2, a missing folder gives 3, and an empty path, used
// when none could be resolved, also gives 3.
int CauseOf(int error, const std::filesystem::path& host) {
    switch (error) {
        case ENOENT:
            // The board calls a missing file not found, but a missing folder on the way a bad
            // path.
            return !host.empty() && plat::IsFolder(host.parent_path()) ? BINFILE_CAUSE_NOT_FOUND
                                                                       : BINFILE_CAUSE_BAD_PATH;
        case ENOTDIR:
        case EINVAL:
        case ENAMETOOLONG:
        case ELOOP:
            return BINFILE_CAUSE_BAD_PATH;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return BINFILE_CAUSE_ACCESS_DENIED;
        case EMFILE:
        case ENFILE:
            return BINFILE_CAUSE_TOO_MANY_OPEN;
        case EIO:
            return BINFILE_CAUSE_HARD_IO;
        case ENOSPC:
        case EDQUOT:
            return BINFILE_CAUSE_DISK_FULL;
        default:
            return BINFILE_CAUSE_GENERIC;
    }
}

// A code of 0 means there is no errno to describe, so the error's own message is used instead.
OpenFailure FailureOf(const plat::Error& error, const std::filesystem::path& host) {
    // The errno's own description says what the operator can act on; the platform's message
    // would show the host path, which means nothing on the instrument's screen.
    const std::string reason =
        error.code != 0 ? std::generic_category().message(error.code) : error.message;
    std::wstring text = plat::DecodeUtf8(reason);
    // Cut after decoding, so the limit counts wide characters and cannot split a UTF-8 sequence.
    if (text.size() > kMaxErrorTextLength) {
        text.resize(kMaxErrorTextLength);
    }
    return {CauseOf(error.code, host), std::move(text)};
}

void ReportCause(int* pCause, const std::optional<OpenFailure>& failure) {
    if (pCause != nullptr) {
        *pCause = failure ? failure->cause : BINFILE_CAUSE_NONE;
    }
}

void ReportText(std::wstring* pErrorText, std::optional<OpenFailure> failure) {
    if (pErrorText != nullptr) {
        *pErrorText = failure ? std::move(failure->text) : std::wstring();
    }
}

bool IsHighSurrogate(uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The text as UTF-16LE bytes with its terminator; a terminator inside the text becomes U+FFFD.
// A lone surrogate, kept as its code unit by ReadString, goes back as that unit, so that texts
// from files written elsewhere come back byte for byte.
std::string EncodeText(std::wstring_view text, char16_t terminator) {
    std::string bytes;
    // Two bytes per character plus the terminator; characters above U+FFFF take four, so the
    // string may still grow.
    bytes.reserve(2 * text.size() + 2);
    const auto put = [&bytes](uint32_t unit) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
    };
    for (const wchar_t ch : text) {
        auto code = static_cast<uint32_t>(ch);
        if (code > 0x10FFFF) {
            code = plat::kReplacementChar;
        }
        // Such a character becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives
        // D83D and DE00, written as the bytes 3D D8 00 DE.
        if (code >= 0x10000) {
            code -= 0x10000;
            put(0xD800 + (code >> 10));
            put(0xDC00 + (code & 0x3FF));
        } else {
            // Only this branch has to look for the terminator, because neither half of a surrogate
            // pair can equal U+E000 or U+0000.
            put(code == terminator ? plat::kReplacementChar : code);
        }
    }
    put(terminator);
    return bytes;
}

// UTF-16 code units as a text: pairs become their character, every other unit (lone
// surrogates included) stands as it is.
std::wstring DecodeUnits(std::u16string_view units) {
    std::wstring text;
    text.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t unit = units[i];
        // The low half is looked at only when a next unit exists, and is then consumed with the
        // high one. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
            const uint32_t low = units[++i];
            text.push_back(
                static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
        } else {
            text.push_back(static_cast<wchar_t>(unit));
        }
    }
    return text;
}

// The caller makes sure that pos + 1 is inside the data. The casts to uint8_t keep a negative char
// from spreading its sign into the other byte.
char16_t UnitAt(const std::string& data, size_t pos) {
    return static_cast<char16_t>(static_cast<uint8_t>(data[pos]) |
                                 static_cast<uint8_t>(data[pos + 1]) << 8);
}

}  // namespace

CMyBinFile::CMyBinFile() = default;

CMyBinFile::~CMyBinFile() = default;

// Dropping m_file without a commit abandons the new file. m_strPath is left alone, so GetPath
// still answers after Close or a failed opening.
void CMyBinFile::Reset() {
    m_file.reset();
    m_buf.clear();
    m_data.clear();
    m_nPos = 0;
}

// Returns no value on success. The path is stored as the last step, so a failed opening keeps the
// earlier one.
std::optional<CMyBinFile::OpenFailure> CMyBinFile::StartWriting(std::wstring_view path) {
    Reset();
    try {
        const auto host = plat::TheDataRoot().Resolve(path);
        if (!host) {
            return FailureOf(host.error(), {});
        }
        // The writer would only fail at the rename, after the whole record had been produced.
        if (plat::IsFolder(*host)) {
            return FailureOf(plat::Error{EISDIR, "write"}, *host);
        }
        auto writer = plat::AtomicFileWriter::Create(*host);
        if (!writer) {
            return FailureOf(writer.error(), *host);
        }
        m_file.emplace(std::move(*writer));
        m_buf.reserve(BINFILE_BUFFER_SIZE);
        m_strPath = path;
    } catch (const std::bad_alloc&) {
        // The writer may already be in place when reserving the buffer fails; the reset drops it,
        // so that a failed opening leaves the stream closed.
        Reset();
        return FailureOf(plat::Error{ENOMEM, "write"}, {});
    }
    return std::nullopt;
}

// The data is taken over only when the whole file has been read. After a failure m_data is empty,
// and the first read of a value finds too few bytes.
std::optional<CMyBinFile::OpenFailure> CMyBinFile::StartReading(std::wstring_view path) {
    Reset();
    try {
        const auto host = plat::TheDataRoot().Resolve(path);
        if (!host) {
            return FailureOf(host.error(), {});
        }
        auto bytes = plat::ReadFile(*host);
        if (!bytes) {
            return FailureOf(bytes.error(), *host);
        }
        m_data = std::move(*bytes);
        m_strPath = path;
    } catch (const std::bad_alloc&) {
        Reset();
        return FailureOf(plat::Error{ENOMEM, "read"}, {});
    }
    return std::nullopt;
}

bool CMyBinFile::OpenWrite(std::wstring_view path, int* pCause) {
    const auto failure = StartWriting(path);
    ReportCause(pCause, failure);
    return !failure;
}

bool CMyBinFile::OpenWriteWithMessage(std::wstring_view path, std::wstring* pErrorText) {
    auto failure = StartWriting(path);
    const bool opened = !failure;
    ReportText(pErrorText, std::move(failure));
    return opened;
}

bool CMyBinFile::OpenRead(std::wstring_view path, int* pCause) {
    const auto failure = StartReading(path);
    ReportCause(pCause, failure);
    return !failure;
}

bool CMyBinFile::OpenReadWithMessage(std::wstring_view path, std::wstring* pErrorText) {
    auto failure = StartReading(path);
    const bool opened = !failure;
    ReportText(pErrorText, std::move(failure));
    return opened;
}

void CMyBinFile::Close() {
    if (m_file) {
        // The rest of the buffer has to reach the writer before the commit, or the file put in
        // place would lack its end.
        FlushIfFull(Flush::Everything);
        const plat::Status committed = m_file->Commit();
        // Released before the throw, so that after a failed commit the stream is no longer open
        // for writing.
        m_file.reset();
        if (!committed) {
            throw BINFILE_ERR_FILE;
        }
    }
    Reset();
}

void CMyBinFile::WriteToFile(std::string_view bytes) {
    if (!m_file || !m_file->Write(bytes)) {
        throw BINFILE_ERR_FILE;
    }
}

void CMyBinFile::FlushIfFull(Flush flush) {
    // Everything uses a threshold of 1, so an empty buffer causes no write. WhenFull waits for
    // 9900: a buffer of 9899 bytes stays, and a dword added to it makes 9903, which go out
    // together.
    const size_t threshold = flush == Flush::Everything ? 1 : BINFILE_FLUSH_LEVEL;
    if (m_buf.size() >= threshold) {
        WriteToFile(m_buf);
        m_buf.clear();
    }
}

template <class T>
void CMyBinFile::WriteValue(T value) {
    // Tested before buffering; otherwise values written to a closed stream would pile up unnoticed
    // until the flush level.
    if (!m_file) {
        throw BINFILE_ERR_FILE;
    }
    // Low byte first whatever the byte order of the machine: 0x12345678 becomes 78 56 34 12.
    // Between calls the buffer is below 9900 bytes, so a value of at most 8 bytes cannot exceed
    // its size.
    for (size_t i = 0; i < sizeof(T); ++i) {
        m_buf.push_back(static_cast<char>(value >> (8 * i)));
    }
    FlushIfFull(Flush::WhenFull);
}

void CMyBinFile::WriteByte(uint8_t value) {
    WriteValue(value);
}

void CMyBinFile::WriteWord(uint16_t value) {
    WriteValue(value);
}

void CMyBinFile::WriteDword(uint32_t value) {
    WriteValue(value);
}

// Takes the 64 bits as they are; turning a double into its bits is the caller's part.
void CMyBinFile::WriteDouble(uint64_t value) {
    WriteValue(value);
}

void CMyBinFile::WriteUnits(std::wstring_view text, char16_t terminator) {
    if (!m_file) {
        throw BINFILE_ERR_FILE;
    }
    std::string bytes;
    try {
        // Encoded in full before the buffer is touched, so running out of memory here adds no
        // partial text. The exception becomes an int, as callers expect.
        bytes = EncodeText(text, terminator);
    } catch (const std::bad_alloc&) {
        throw BINFILE_ERR_FILE;
    }
    // Long texts go to the file past the buffer; either way the bytes keep the order of the
    // calls.
    if (m_buf.size() + bytes.size() > BINFILE_BUFFER_SIZE) {
        // With 9000 bytes waiting, a text of 600 plain characters needs 1202 more, which is over
        // 10000; the old bytes go out first and the text starts an empty buffer.
        FlushIfFull(Flush::Everything);
    }
    // From 5000 plain characters on, 10002 bytes with the terminator, the text cannot fit even an
    // empty buffer. The flush above has already run in that case, so the order holds.
    if (bytes.size() > BINFILE_BUFFER_SIZE) {
        WriteToFile(bytes);
    } else {
        m_buf += bytes;
    }
    FlushIfFull(Flush::WhenFull);
}

void CMyBinFile::WriteString(std::wstring_view text) {
    WriteUnits(text, BINFILE_STRING_END);
}

void CMyBinFile::WriteStringZ(std::wstring_view text) {
    WriteUnits(text, BINFILE_STRINGZ_END);
}

void CMyBinFile::ReadDwords(std::span<uint32_t> out) {
    // Dividing what is left avoids the overflow that multiplying the count could bring. With 10
    // bytes left there is room for 2 dwords, and a request for 3 throws before the position moves.
    if ((m_data.size() - m_nPos) / sizeof(uint32_t) < out.size()) {
        throw BINFILE_ERR_END_OF_DATA;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(m_data.data() + m_nPos);
    for (uint32_t& value : out) {
        value = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                uint32_t{bytes[3]} << 24;
        bytes += sizeof(uint32_t);
    }
    m_nPos += out.size() * sizeof(uint32_t);
}

void CMyBinFile::ReadString(std::wstring& out) {
    out.clear();
    size_t end = m_nPos;
    // Steps by whole units from the start position, so a terminator is found on unit boundaries
    // only: in 41 00 E0 00 the middle bytes 00 E0 are not one.
    while (m_data.size() - end >= 2 && UnitAt(m_data, end) != BINFILE_STRING_END) {
        end += 2;
    }
    // False when the search ran out of data with no byte or a single odd byte left.
    const bool terminated = m_data.size() - end >= 2;
    try {
        std::u16string units;
        units.reserve((end - m_nPos) / 2);
        for (size_t i = m_nPos; i < end; i += 2) {
            units.push_back(UnitAt(m_data, i));
        }
        out = DecodeUnits(units);
    } catch (const std::bad_alloc&) {
        throw BINFILE_ERR_END_OF_DATA;
    }
    // Moved only after decoding succeeded. Without a terminator an odd last byte stays unread, so
    // IsEof is then still false.
    m_nPos = terminated ? end + 2 : end;
    if (!terminated) {
        throw BINFILE_ERR_END_OF_DATA;
    }
}

bool CMyBinFile::IsEof() const {
    return m_nPos >= m_data.size();
}
