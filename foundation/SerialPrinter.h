#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/SerialPort.h"

// A picture for the printer: width x height pixels row by row from the top, each 0xAARRGGBB
// (alpha is not looked at). The caller converts its own bitmap type into it.
struct CPrinterImage {
    int width = 0;
    int height = 0;
    std::span<const uint32_t> argb{};
};

enum class PrinterSwitch { Off, On };

// The serial port of the report printer: every print job opens "COM2:".
inline constexpr int kReportPrinterPort = 2;

// The driver of the report printer on a serial port: escape commands, text lines and 8-dot
// bitmap bands. Each print job makes its own printer, opens port 2, prints and closes it.
//
// The first transmission failure latches: a write that cannot hand all its bytes to the port
// within three attempts sets the error, and everything sent afterwards is dropped until the
// port is opened again, so that a report stops at the first failure (HasError). Each attempt
// has a time limit, so a printer that holds the line with XOFF (paper out, switched off) stalls
// a job for seconds, not for ever.
//
// Texts go out in code page 437, the printer's character set: every character it holds as
// its byte (µ 0xE6, Ω and the ohm sign 0xEA, ± 0xF1, ° 0xF8, ä 0x84, ...), any other as '?'.
// Of the control characters only TAB, LF and CR pass, as the layout of report lines (columns,
// the lines of the notes); every other one goes out as '?', so that no text can start an
// escape sequence or stop the printer.
class CSerialPrinter {
public:
    // How long the printer may hold the line before a write attempt counts as failed, on top of
    // the time the bytes need at 9600 baud.
    static constexpr std::chrono::milliseconds kDefaultHoldLimit{2000};

    explicit CSerialPrinter(std::chrono::milliseconds holdLimit = kDefaultHoldLimit);

    // Closes a port that is still open, then opens "COM<port>:" at 9600 baud, 8 data bits, no
    // parity, 1 stop bit, raw, XON/XOFF on output and clears the error. False when the port
    // does not open or does not take these settings.
    [[nodiscard]] bool Open(int port);
    void Close();
    [[nodiscard]] bool HasError() const { return m_bError; }

    // ESC '!' n: n = 1 for font 1, 2 for font 2 (0 for other fonts), plus 4, 8 or 12 for size
    // 1, 2 or 3 (nothing for other sizes), plus 16 and 32 for the two flags.
    void SetPrintMode(int font, int size, PrinterSwitch flag16, PrinterSwitch flag32);
    void Tab();
    void LineFeed();
    // ESC 'J' n: feeds the paper n dots.
    void FeedDots(uint8_t dots);
    // ESC 'D' column: one tab position, nothing more.
    void SetTab(uint8_t column);
    void SetUnderline(PrinterSwitch on);
    void SetDoubleStrike(PrinterSwitch on);
    void SetDoubleWidth(PrinterSwitch on);
    void SetDoubleHeight(PrinterSwitch on);
    // The text in the printer's character set; PrintLine ends it with CR (no LF).
    void PrintText(std::wstring_view text);
    void PrintLine(std::wstring_view text);
    // ESC '*' 0 nL nH and the n column bytes of an 8-dot single-density row; rows longer than
    // 65535 columns cannot be expressed and are not sent.
    void PrintImageRow(std::span<const uint8_t> columns);
    // The image in bands of 8 pixel rows, each a row of at most 192 columns (wider images are
    // cut at the right) and a LF. A column byte holds the band's first row in bit 7; a pixel
    // prints when red + green + blue is below 384. Pixels missing from the array print as
    // white.
    void PrintBitmap(const CPrinterImage& image);

private:
    void Write(std::string_view bytes);
    // Hands the bytes to the port piece by piece and gives how many it took.
    size_t WriteAttempt(std::string_view bytes);

    std::optional<plat::SerialPort> m_hPort;
    bool m_bError = false;
    std::chrono::milliseconds m_holdLimit = kDefaultHoldLimit;
};

// The bytes PrintText sends for a text.
[[nodiscard]] std::string EncodePrinterText(std::wstring_view text);
// A text the operator typed (a description, a name) as part of one printed line: its TAB, CR
// and LF, which the printer would take as layout, become blanks.
[[nodiscard]] std::wstring PrinterLineText(std::wstring_view text);
