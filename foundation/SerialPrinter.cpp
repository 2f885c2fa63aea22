/*
 * Turns print calls into the byte sequences of the printer and hands them all to one private path.
 * Commands, encoded text and bitmap bands each build a byte string and pass it to Write, which
 * splits the work into attempts and, through WriteAttempt, into pieces. The print calls return
 * nothing: before a successful Open, or after a failed write, they do nothing, so a job learns of
 * trouble from Open's result and from HasError.
 */
#include "foundation/SerialPrinter.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/base/Format.h"
#include "platform/base/TextCodec.h"

namespace {

constexpr char kEsc = 0x1B;
constexpr char kTab = 0x09;
constexpr char kLineFeed = 0x0A;
constexpr char kCarriageReturn = 0x0D;
constexpr char kDelete = 0x7F;

constexpr int kAttempts = 3;
// A piece goes out in about a quarter second at 9600 baud: an attempt fails only when the
// printer takes nothing for the hold limit, however long the text.
constexpr size_t kPieceBytes = 256;
// 10 bits a byte (start, 8 data, stop) at 9600 baud.
constexpr int64_t kBitsPerByte = 10;
constexpr int64_t kBaud = 9600;

constexpr int kBandRows = 8;
constexpr int kMaxDots = 192;
// Of the 765 that red + green + blue reach.
constexpr uint32_t kDarkBelow = 384;

// Rounded up to whole milliseconds so that the limit is never shorter than the transmission: a
// full piece of 256 bytes is 2560 bits, 266.7 ms, and gives 267.
std::chrono::milliseconds LineTime(size_t bytes) {
    const auto bits = static_cast<int64_t>(bytes) * kBitsPerByte;
    return std::chrono::milliseconds((bits * 1000 + kBaud - 1) / kBaud);
}

char SwitchByte(PrinterSwitch on) {
    return on == PrinterSwitch::On ? 1 : 0;
}

// Mid grey 0x808080 sums to exactly 384 and stays white, while 0x7F7F7F with 381 prints.
bool IsDark(uint32_t argb) {
    const uint32_t sum = ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF);
    return sum < kDarkBelow;
}

}  // namespace

// Replaces one character by one, so the text keeps its length.
std::wstring PrinterLineText(std::wstring_view text) {
    std::wstring line(text);
    std::replace_if(
        line.begin(), line.end(), [](wchar_t c) { return c == L'\t' || c == L'\r' || c == L'\n'; },
        L' ');
    return line;
}

// The filter runs on the encoded bytes, so it judges what the printer would really receive. The
// cast to unsigned char matters where char is signed: 0x84 would otherwise be negative and count
// as a control character.
std::string EncodePrinterText(std::wstring_view text) {
    std::string bytes = plat::Encode(plat::Codec::Cp437, text);
    std::replace_if(
        bytes.begin(), bytes.end(),
        [](char byte) {
            const bool layout = byte == kTab || byte == kLineFeed || byte == kCarriageReturn;
            return (static_cast<unsigned char>(byte) < 0x20 && !layout) || byte == kDelete;
        },
        '?');
    return bytes;
}

CSerialPrinter::CSerialPrinter(std::chrono::milliseconds holdLimit) : m_holdLimit(holdLimit) {}

bool CSerialPrinter::Open(int port) {
    Close();
    plat::Result<plat::SerialPort> opened = plat::SerialPort::Open(plat::Sprintf(L"COM%d:", port));
    if (!opened) {
        return false;
    }
    m_hPort = std::move(*opened);
    // Reached only with a port in hand: after a failed open there is no port and the earlier error
    // state stays.
    m_bError = false;
    return true;
}

// Leaves m_bError alone, so a job may close the port first and ask HasError afterwards.
void CSerialPrinter::Close() {
    m_hPort.reset();
}

// Font 2, size 3 and flag16 give 2 + 12 + 16 = 30.
void CSerialPrinter::SetPrintMode(int font, int size, PrinterSwitch flag16, PrinterSwitch flag32) {
    int mode = font == 1 || font == 2 ? font : 0;
    if (size >= 1 && size <= 3) {
        mode += 4 * size;
    }
    mode += flag16 == PrinterSwitch::On ? 16 : 0;
    mode += flag32 == PrinterSwitch::On ? 32 : 0;
    // The braces make a string of exactly three characters, so a mode of 0 still goes out as a
    // byte.
    Write(std::string{kEsc, '!', static_cast<char>(mode)});
}

void CSerialPrinter::Tab() {
    Write(std::string{kTab});
}

void CSerialPrinter::LineFeed() {
    Write(std::string{kLineFeed});
}

void CSerialPrinter::FeedDots(uint8_t dots) {
    Write(std::string{kEsc, 'J', static_cast<char>(dots)});
}

void CSerialPrinter::SetTab(uint8_t column) {
    Write(std::string{kEsc, 'D', static_cast<char>(column)});
}

void CSerialPrinter::SetUnderline(PrinterSwitch on) {
    Write(std::string{kEsc, '-', SwitchByte(on)});
}

void CSerialPrinter::SetDoubleStrike(PrinterSwitch on) {
    Write(std::string{kEsc, on == PrinterSwitch::On ? 'G' : 'H'});
}

void CSerialPrinter::SetDoubleWidth(PrinterSwitch on) {
    Write(std::string{kEsc, 'W', SwitchByte(on)});
}

void CSerialPrinter::SetDoubleHeight(PrinterSwitch on) {
    Write(std::string{kEsc, 'w', SwitchByte(on)});
}

void CSerialPrinter::PrintText(std::wstring_view text) {
    Write(EncodePrinterText(text));
}

void CSerialPrinter::PrintLine(std::wstring_view text) {
    Write(EncodePrinterText(text) + kCarriageReturn);
}

void CSerialPrinter::PrintImageRow(std::span<const uint8_t> columns) {
    if (columns.size() > std::numeric_limits<uint16_t>::max()) {
        return;
    }
    // The column count goes low byte first: 300 columns give 0x2C, 0x01.
    std::string bytes = {kEsc, '*', 0, static_cast<char>(columns.size() & 0xFF),
                         static_cast<char>(columns.size() >> 8)};
    // Dot patterns go out unfiltered, since any byte value is a valid column.
    bytes.append(columns.begin(), columns.end());
    Write(bytes);
}

void CSerialPrinter::PrintBitmap(const CPrinterImage& image) {
    if (image.width <= 0 || image.height <= 0) {
        return;
    }
    const int dots = std::min(image.width, kMaxDots);
    const auto pixel = [&image](int x, int y) {
        // Rows are image.width apart even when the print is cut to fewer dots.
        const size_t index = static_cast<size_t>(y) * static_cast<size_t>(image.width) + x;
        return index < image.argb.size() ? image.argb[index] : 0xFFFFFFFFu;
    };
    std::vector<uint8_t> columns(static_cast<size_t>(dots));
    for (int top = 0; top < image.height; top += kBandRows) {
        // With a height of 20 the third band has 4 rows; its low four bits stay 0 and print white.
        const int rows = std::min(kBandRows, image.height - top);
        for (int x = 0; x < dots; ++x) {
            uint8_t column = 0;
            for (int row = 0; row < rows; ++row) {
                if (IsDark(pixel(x, top + row))) {
                    column |= static_cast<uint8_t>(0x80 >> row);
                }
            }
            columns[static_cast<size_t>(x)] = column;
        }
        PrintImageRow(columns);
        LineFeed();
    }
}

void CSerialPrinter::Write(std::string_view bytes) {
    // Because a latched error returns here, the assignment at the end can set the error but never
    // clear one.
    if (!m_hPort || m_bError) {
        return;
    }
    size_t sent = 0;
    for (int attempt = 0; attempt < kAttempts && sent < bytes.size(); ++attempt) {
        // Each attempt resumes behind the bytes already taken, so none is sent twice. The three
        // attempts are for the whole text, not for each piece.
        sent += WriteAttempt(bytes.substr(sent));
    }
    m_bError = sent < bytes.size();
}

// Needs an open port, which Write has checked.
size_t CSerialPrinter::WriteAttempt(std::string_view bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const std::string_view piece = bytes.substr(sent, kPieceBytes);
        // At the default hold limit a full piece may take 2000 + 267 ms.
        const plat::Result<size_t> written =
            m_hPort->Write(piece, m_holdLimit + LineTime(piece.size()));
        if (!written) {
            return sent;
        }
        sent += *written;
        // A short write ends the attempt; the part taken still counts.
        if (*written < piece.size()) {
            return sent;
        }
    }
    return sent;
}
