#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/Files.h"

// The little-endian binary stream of every file the program writes for itself: test files, the
// automatic save, the template, the tap-changer curves. A file is a bare sequence of values, no
// tags, no padding:
//   byte, bool        1 byte (a bool written 0 or 1)
//   word              2 bytes, low byte first
//   dword             4 bytes: u32, i32 in two's complement, a float as its IEEE single bits
//   "double"          8 bytes: a time value (64-bit seconds) or the IEEE bits of a double
//   string            UTF-16LE code units, then U+E000 (bytes 00 E0); no length field
//   zero-ended string UTF-16LE code units, then U+0000 (curve export files only; never read)
//
// One stream serves one file for one pass, writing or reading from the start. Failures of the
// data are thrown as plain ints, so that a loader or saver can run a whole record inside one
// catch-all: BINFILE_ERR_END_OF_DATA when a read needs more bytes than are left (truncated or
// foreign files), BINFILE_ERR_FILE when writing the file fails. Nothing else escapes.
//
// Writing goes to a temporary file that only Close puts in place of the target, so a failed
// save, or a stream destroyed without Close, leaves the previous file as it was. Reading takes
// the whole file into memory at opening.
//
// Paths are the board's device paths ("\SDCard\Test\a.dat"), resolved under the data root.

inline constexpr int BINFILE_BUFFER_SIZE = 10000;
// The fill level at which a write hands the buffer to the file.
inline constexpr int BINFILE_FLUSH_LEVEL = 9900;
inline constexpr int BINFILE_ERR_END_OF_DATA = 101;
inline constexpr int BINFILE_ERR_FILE = 201;

// Why an opening failed, numbered as the board's file errors were, since the number reaches
// the operator in messages such as "Error in saving file (%d) !".
inline constexpr int BINFILE_CAUSE_NONE = 0;
inline constexpr int BINFILE_CAUSE_GENERIC = 1;
inline constexpr int BINFILE_CAUSE_NOT_FOUND = 2;
inline constexpr int BINFILE_CAUSE_BAD_PATH = 3;
inline constexpr int BINFILE_CAUSE_TOO_MANY_OPEN = 4;
inline constexpr int BINFILE_CAUSE_ACCESS_DENIED = 5;
inline constexpr int BINFILE_CAUSE_HARD_IO = 10;
inline constexpr int BINFILE_CAUSE_DISK_FULL = 13;

// The string terminators; a text that holds its own terminator has it written as U+FFFD, so a
// text can never end early and shift the rest of the record.
inline constexpr char16_t BINFILE_STRING_END = 0xE000;
inline constexpr char16_t BINFILE_STRINGZ_END = 0x0000;

class CMyBinFile {
public:
    CMyBinFile();
    ~CMyBinFile();
    CMyBinFile(const CMyBinFile&) = delete;
    CMyBinFile& operator=(const CMyBinFile&) = delete;

    // Open for writing: true when the file can be created. pCause (may be null) receives the
    // cause, BINFILE_CAUSE_NONE on success; pErrorText the reason as a text of at most 255
    // characters, empty on success.
    [[nodiscard]] bool OpenWrite(std::wstring_view path, int* pCause);
    [[nodiscard]] bool OpenWriteWithMessage(std::wstring_view path, std::wstring* pErrorText);
    // Open for reading: the whole file is read; on failure nothing is, and reads throw
    // BINFILE_ERR_END_OF_DATA.
    [[nodiscard]] bool OpenRead(std::wstring_view path, int* pCause);
    [[nodiscard]] bool OpenReadWithMessage(std::wstring_view path, std::wstring* pErrorText);
    // Writing: writes what the buffer holds and puts the new file in place of the old one;
    // throws BINFILE_ERR_FILE when that fails, and the old file stays. Call it inside the
    // caller's catch-all. Reading: lets the data go.
    void Close();

    // The path of the last successful opening.
    [[nodiscard]] const std::wstring& GetPath() const { return m_strPath; }

    // Each throws BINFILE_ERR_FILE when the stream is not open for writing or the file fails.
    void WriteByte(uint8_t value);
    void WriteWord(uint16_t value);
    void WriteDword(uint32_t value);
    void WriteDouble(uint64_t value);
    void WriteString(std::wstring_view text);
    void WriteStringZ(std::wstring_view text);

    // Each throws BINFILE_ERR_END_OF_DATA, and consumes nothing, when fewer bytes are left than
    // the value needs.
    // Inline: curve files are read value by value, hundreds of thousands of them.
    [[nodiscard]] uint8_t ReadByte() { return ReadValue<uint8_t>(); }
    [[nodiscard]] uint16_t ReadWord() { return ReadValue<uint16_t>(); }
    [[nodiscard]] uint32_t ReadDword() { return ReadValue<uint32_t>(); }
    [[nodiscard]] uint64_t ReadDouble() { return ReadValue<uint64_t>(); }
    // As many dwords as `out` holds, in one go; throws as ReadDword, consuming nothing.
    void ReadDwords(std::span<uint32_t> out);
    // Code units up to the terminator U+E000, which is consumed but not stored; a U+0000 is an
    // ordinary character here. Without a terminator every whole unit left is consumed, stands
    // in `out`, and BINFILE_ERR_END_OF_DATA is thrown.
    void ReadString(std::wstring& out);
    // True when no unread byte is left.
    [[nodiscard]] bool IsEof() const;
    // Reading: the index of the next unread byte, and a return to an index read before (a
    // record checked once and then read for good).
    [[nodiscard]] size_t GetReadPosition() const { return m_nPos; }
    void SetReadPosition(size_t pos) { m_nPos = std::min(pos, m_data.size()); }

    // Why an opening failed: the cause number and the reason as a text.
    struct OpenFailure {
        int cause = BINFILE_CAUSE_GENERIC;
        std::wstring text;
    };

private:
    enum class Flush { WhenFull, Everything };

    void Reset();
    [[nodiscard]] std::optional<OpenFailure> StartWriting(std::wstring_view path);
    [[nodiscard]] std::optional<OpenFailure> StartReading(std::wstring_view path);
    void FlushIfFull(Flush flush);
    void WriteToFile(std::string_view bytes);
    void WriteUnits(std::wstring_view text, char16_t terminator);
    template <class T>
    void WriteValue(T value);
    template <class T>
    [[nodiscard]] T ReadValue() {
        if (m_data.size() - m_nPos < sizeof(T)) {
            throw BINFILE_ERR_END_OF_DATA;
        }
        T value = 0;
        for (size_t i = 0; i < sizeof(T); ++i) {
            value |=
                static_cast<T>(static_cast<T>(static_cast<uint8_t>(m_data[m_nPos + i])) << (8 * i));
        }
        m_nPos += sizeof(T);
        return value;
    }

    std::optional<plat::AtomicFileWriter> m_file;
    // Writing: the bytes not yet handed to the file, at most BINFILE_BUFFER_SIZE.
    std::string m_buf;
    // Reading: the whole file and the index of the next unread byte.
    std::string m_data;
    size_t m_nPos = 0;
    std::wstring m_strPath;
};
