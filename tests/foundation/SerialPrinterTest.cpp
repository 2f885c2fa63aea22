/*
 * Checks the bytes that CSerialPrinter sends, and EncodePrinterText on its own. The fixture opens
 * the printer on a pseudo-terminal; a test calls printer methods, takes what arrived through
 * Captured() and compares it with the expected bytes, mostly as Hex text so that a mismatch is
 * readable. Captured() must return just what came in since its previous call, as several tests
 * print and compare in steps. The last tests hold the line, close it or use ports that cannot
 * open, and follow HasError().
 */
#include "foundation/SerialPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "platform/base/SerialPort.h"
#include "platform/base/TextCodec.h"
#include "tests/platform/base/PrinterLine.h"

namespace {

using namespace std::chrono_literals;

constexpr int kPort = 2;

// Takes ints because values such as 0xE6 do not fit a signed char, so a braced list of char would
// be rejected as narrowing.
std::string SerialPrinterBytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

std::string Hex(std::string_view bytes) {
    std::string text;
    for (const char byte : bytes) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        // Where char is signed, 0xE6 is negative and the shift would give a negative index into
        // kDigits; unsigned, it splits into 0xE and 0x6.
        const auto value = static_cast<unsigned char>(byte);
        text += {kDigits[value >> 4], kDigits[value & 0xF], ' '};
    }
    return text;
}

// A pseudo-terminal plays the printer on "COM2:": the printer opens its slave side, a reader
// thread collects what arrives on the master side.
class SerialPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_capture.IsReady());
        ASSERT_TRUE(m_printer.Open(kPort));
    }

    void TearDown() override { m_printer.Close(); }

    std::string Captured() { return m_capture.Captured(); }

    // Declared before m_printer, so it is built first and destroyed last: the terminal outlives
    // the printer that writes to it.
    plat::test::PrinterCapture m_capture{kPort};
    // A short hold limit: the tests that make the printer hold the line wait for it.
    CSerialPrinter m_printer{100ms};
};

TEST_F(SerialPrinterTest, CommandBytes) {
    constexpr PrinterSwitch kOn = PrinterSwitch::On;
    constexpr PrinterSwitch kOff = PrinterSwitch::Off;
    struct Case {
        const char* name;
        std::function<void(CSerialPrinter&)> command;
        std::string bytes;
    };
    // The third byte of the mode command is a sum: fonts 1 and 2 add their number, sizes 1 to 3
    // add four times the size, the switches add 16 and 32. Font 1, size 3 and both switches give 1
    // + 12 + 16 + 32 = 61, or 0x3D. Fonts -1 and 3 and size 4 add nothing instead of spilling into
    // other bits.
    const Case cases[] = {
        {"mode font 1 size 3 both flags", [&](auto& p) { p.SetPrintMode(1, 3, kOn, kOn); },
         SerialPrinterBytes({0x1B, 0x21, 0x3D})},
        {"normal mode", [&](auto& p) { p.SetPrintMode(0, 0, kOff, kOff); },
         SerialPrinterBytes({0x1B, 0x21, 0x00})},
        {"font 2", [&](auto& p) { p.SetPrintMode(2, 0, kOff, kOff); },
         SerialPrinterBytes({0x1B, 0x21, 0x02})},
        {"size 4 and font 3 add nothing", [&](auto& p) { p.SetPrintMode(3, 4, kOff, kOff); },
         SerialPrinterBytes({0x1B, 0x21, 0x00})},
        {"size 1, flag 16", [&](auto& p) { p.SetPrintMode(-1, 1, kOn, kOff); },
         SerialPrinterBytes({0x1B, 0x21, 0x14})},
        {"size 2, flag 32", [&](auto& p) { p.SetPrintMode(1, 2, kOff, kOn); },
         SerialPrinterBytes({0x1B, 0x21, 0x29})},
        {"tab", [](auto& p) { p.Tab(); }, SerialPrinterBytes({0x09})},
        {"line feed", [](auto& p) { p.LineFeed(); }, SerialPrinterBytes({0x0A})},
        {"feed 16 dots", [](auto& p) { p.FeedDots(16); }, SerialPrinterBytes({0x1B, 0x4A, 0x10})},
        {"feed 255 dots", [](auto& p) { p.FeedDots(255); }, SerialPrinterBytes({0x1B, 0x4A, 0xFF})},
        {"tab stop 24", [](auto& p) { p.SetTab(24); }, SerialPrinterBytes({0x1B, 0x44, 0x18})},
        {"tab stop 0", [](auto& p) { p.SetTab(0); }, SerialPrinterBytes({0x1B, 0x44, 0x00})},
        {"underline on", [&](auto& p) { p.SetUnderline(kOn); },
         SerialPrinterBytes({0x1B, 0x2D, 0x01})},
        {"underline off", [&](auto& p) { p.SetUnderline(kOff); },
         SerialPrinterBytes({0x1B, 0x2D, 0x00})},
        {"double strike on", [&](auto& p) { p.SetDoubleStrike(kOn); },
         SerialPrinterBytes({0x1B, 0x47})},
        {"double strike off", [&](auto& p) { p.SetDoubleStrike(kOff); },
         SerialPrinterBytes({0x1B, 0x48})},
        {"double width on", [&](auto& p) { p.SetDoubleWidth(kOn); },
         SerialPrinterBytes({0x1B, 0x57, 0x01})},
        {"double width off", [&](auto& p) { p.SetDoubleWidth(kOff); },
         SerialPrinterBytes({0x1B, 0x57, 0x00})},
        {"double height on", [&](auto& p) { p.SetDoubleHeight(kOn); },
         SerialPrinterBytes({0x1B, 0x77, 0x01})},
        {"double height off", [&](auto& p) { p.SetDoubleHeight(kOff); },
         SerialPrinterBytes({0x1B, 0x77, 0x00})},
        {"image row",
         [](auto& p) {
             // After 0x1B 0x2A 0x00 comes the column count, low byte first, then one byte for each
             // column. An empty row still sends this header, with a count of 0.
             p.PrintImageRow(std::vector<uint8_t>{0x00, 0x80, 0xFF});
         },
         SerialPrinterBytes({0x1B, 0x2A, 0x00, 0x03, 0x00, 0x00, 0x80, 0xFF})},
        {"empty image row", [](auto& p) { p.PrintImageRow({}); },
         SerialPrinterBytes({0x1B, 0x2A, 0x00, 0x00, 0x00})},
    };
    for (const Case& c : cases) {
        c.command(m_printer);
        EXPECT_EQ(Hex(Captured()), Hex(c.bytes)) << c.name;
    }
    EXPECT_FALSE(m_printer.HasError());
}

TEST_F(SerialPrinterTest, LongImageRowCarriesItsLengthInTwoBytes) {
    // 300 is 0x012C and goes out as 0x2C 0x01; a count cut to one byte would announce 44 columns.
    std::vector<uint8_t> columns(300);
    for (size_t i = 0; i < columns.size(); ++i) {
        // The cast wraps at 256, so the row holds every byte value, among them 0x0A, which a
        // terminal with output processing would change on the way.
        columns[i] = static_cast<uint8_t>(i);
    }
    m_printer.PrintImageRow(columns);
    const std::string captured = Captured();
    EXPECT_EQ(Hex(captured.substr(0, 5)), Hex(SerialPrinterBytes({0x1B, 0x2A, 0x00, 0x2C, 0x01})));
    EXPECT_EQ(captured.substr(5), std::string(columns.begin(), columns.end()));
}

TEST_F(SerialPrinterTest, UnitTextsGoOutInCodePage437) {
    m_printer.PrintLine(L"12.5 µΩ ±0.1 °C");
    EXPECT_EQ(Hex(Captured()),
              Hex(SerialPrinterBytes({0x31, 0x32, 0x2E, 0x35, 0x20, 0xE6, 0xEA, 0x20, 0xF1, 0x30,
                                      0x2E, 0x31, 0x20, 0xF8, 0x43, 0x0D})));
    // Omega and mu each have two code points: the ohm sign U+2126 and Greek mu U+03BC here must
    // give the same bytes as U+03A9 and the micro sign U+00B5. PrintText adds no 0x0D, unlike
    // PrintLine.
    m_printer.PrintText(L"\u2126 \u03BC ä");
    EXPECT_EQ(Hex(Captured()), Hex(SerialPrinterBytes({0xEA, 0x20, 0xE6, 0x20, 0x84})));
}

TEST(PrinterText, CharactersOfCodePage437AndTheRest) {
    struct Case {
        std::wstring_view text;
        std::string bytes;
    };
    // A plain cast of U+011B, U+0111, U+0113 and U+0100 would send ESC, XON, XOFF and NUL. U+263A
    // and U+2302 are the code page's pictures for 0x01 and 0x7F, which are control codes on the
    // line, so they too become "?".
    const Case cases[] = {
        {L"µ", SerialPrinterBytes({0xE6})},
        {L"Ω", SerialPrinterBytes({0xEA})},
        {L"±", SerialPrinterBytes({0xF1})},
        {L"°", SerialPrinterBytes({0xF8})},
        {L"\u2126", SerialPrinterBytes({0xEA})},
        {L"\u03BC", SerialPrinterBytes({0xE6})},
        {L"ä", SerialPrinterBytes({0x84})},
        {L"ÄÖÜöüß", SerialPrinterBytes({0x8E, 0x99, 0x9A, 0x94, 0x81, 0xE1})},
        {L"é£½▒", SerialPrinterBytes({0x82, 0x9C, 0xAB, 0xB1})},
        {L"\u00A0", SerialPrinterBytes({0xFF})},
        {L"~", "~"},
        // Characters whose low byte would be a control code or a wrong glyph.
        {L"\u011B\u0111\u0113\u0100", "????"},
        {L"€ 中 \U0001F600", "? ? ?"},
        {L"\u263A\u2302", "??"},
        {L"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(EncodePrinterText(c.text)), Hex(c.bytes)) << plat::EncodeUtf8(c.text);
    }
}

// Text typed by a user must not start a printer command, so of the control characters only tab,
// line feed and carriage return pass.
TEST_F(SerialPrinterTest, UserTextCannotSendControlBytes) {
    std::wstring text = L"SN:\t";
    for (wchar_t c = 0; c < 0x20; ++c) {
        text += c;
    }
    text += L"\x7F\x80\x85\x9B\x1B@";
    m_printer.PrintLine(text);
    const std::string captured = Captured();
    ASSERT_FALSE(captured.empty());
    EXPECT_EQ(captured.back(), '\r');
    // The last carriage return comes from PrintLine; without it the counts below see only what the
    // text itself holds.
    const std::string body = captured.substr(0, captured.size() - 1);
    EXPECT_EQ(body.substr(0, 4), "SN:\t");
    for (const char byte : body) {
        const auto value = static_cast<unsigned char>(byte);
        const bool layout = byte == '\t' || byte == '\n' || byte == '\r';
        EXPECT_TRUE(layout || (value >= 0x20 && value != 0x7F)) << Hex(body);
    }
    EXPECT_EQ(std::count(body.begin(), body.end(), '\t'), 2) << Hex(body);
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 1) << Hex(body);
    EXPECT_EQ(std::count(body.begin(), body.end(), '\r'), 1) << Hex(body);
    EXPECT_EQ(body.substr(body.size() - 2), "?@");
    // 4 + 32 + 6 = 42 characters must give 42 bytes, so a replaced character, the NUL included, is
    // neither dropped nor doubled.
    EXPECT_EQ(body.size(), text.size()) << "one byte per character";
}

TEST_F(SerialPrinterTest, ReportSectionWithModesAndTabs) {
    m_printer.SetPrintMode(0, 0, PrinterSwitch::Off, PrinterSwitch::Off);
    m_printer.SetDoubleStrike(PrinterSwitch::On);
    m_printer.SetUnderline(PrinterSwitch::On);
    m_printer.PrintLine(L"DUT");
    m_printer.SetDoubleStrike(PrinterSwitch::Off);
    m_printer.SetUnderline(PrinterSwitch::Off);
    m_printer.FeedDots(8);
    m_printer.SetPrintMode(2, 0, PrinterSwitch::Off, PrinterSwitch::Off);
    m_printer.SetTab(9);
    m_printer.PrintLine(JoinTab(L"SN:", L"Ä-123"));
    m_printer.PrintText(L" Notes:");
    m_printer.Tab();
    m_printer.PrintLine(L"line 1\n line 2");
    const std::string expected =
        SerialPrinterBytes({0x1B, 0x21, 0x00, 0x1B, 0x47, 0x1B, 0x2D, 0x01}) + "DUT\r" +
        SerialPrinterBytes({0x1B, 0x48, 0x1B, 0x2D, 0x00, 0x1B, 0x4A, 0x08}) +
        SerialPrinterBytes({0x1B, 0x21, 0x02, 0x1B, 0x44, 0x09}) + "SN:\t" +
        SerialPrinterBytes({0x8E}) + "-123\r Notes:\tline 1\n line 2\r";
    EXPECT_EQ(Hex(Captured()), Hex(expected));
}

TEST_F(SerialPrinterTest, LongTextGoesOutWhole) {
    std::wstring text;
    for (int i = 0; text.size() < 20'000; ++i) {
        // Digits and blanks are the same bytes in UTF-8 and code page 437, so EncodeUtf8 can
        // supply the expected value. Running numbers make a lost or repeated stretch visible.
        text += std::to_wstring(i) + L' ';
    }
    m_printer.PrintLine(text);
    EXPECT_EQ(Captured(), plat::EncodeUtf8(text) + '\r');
    EXPECT_FALSE(m_printer.HasError());
}

// 200 x 20 pixels: column 0 dark, row 0, 9 and 19 dark, the rest light. Dark pixels are
// (128, 128, 127), just below the threshold, light ones (128, 128, 128), just on it; the
// columns beyond 192 are all dark and cut.
TEST_F(SerialPrinterTest, BitmapPrintsInBandsOf8Rows) {
    constexpr int kWidth = 200;
    constexpr int kHeight = 20;
    constexpr uint32_t kDark = 0xFF80807F;
    constexpr uint32_t kLight = 0x00808080;
    std::vector<uint32_t> pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool dark = x == 0 || x >= 192 || y == 0 || y == 9 || y == 19;
            pixels[static_cast<size_t>(y * kWidth + x)] = dark ? kDark : kLight;
        }
    }
    m_printer.PrintBitmap({.width = kWidth, .height = kHeight, .argb = pixels});

    const auto band = [](uint8_t first, uint8_t others) {
        std::string bytes = SerialPrinterBytes({0x1B, 0x2A, 0x00, 0xC0, 0x00});
        bytes += static_cast<char>(first);
        bytes += std::string(191, static_cast<char>(others));
        return bytes + '\n';
    };
    // Rows 16-19 fill bits 7-4 of the last band; bits 3-0 stay 0.
    const std::string expected = band(0xFF, 0x80) + band(0xFF, 0x40) + band(0xF0, 0x10);
    EXPECT_EQ(Hex(Captured()), Hex(expected));
}

TEST_F(SerialPrinterTest, BitmapEdges) {
    const std::vector<uint32_t> black(3 * 2, 0xFF000000);
    m_printer.PrintBitmap({.width = 3, .height = 2, .argb = black});
    EXPECT_EQ(Hex(Captured()),
              Hex(SerialPrinterBytes({0x1B, 0x2A, 0x00, 0x03, 0x00, 0xC0, 0xC0, 0xC0, 0x0A})));

    // Pixels the array lacks print as white.
    m_printer.PrintBitmap({.width = 3, .height = 2, .argb = std::span(black).first(4)});
    // Four pixels cover row 0 and the first column of row 1: that column keeps bits 7 and 6, 0xC0,
    // the other two only bit 7, 0x80.
    EXPECT_EQ(Hex(Captured()),
              Hex(SerialPrinterBytes({0x1B, 0x2A, 0x00, 0x03, 0x00, 0xC0, 0x80, 0x80, 0x0A})));

    m_printer.PrintBitmap({.width = 0, .height = 5, .argb = black});
    m_printer.PrintBitmap({.width = 5, .height = 0, .argb = black});
    m_printer.PrintBitmap({});
    EXPECT_EQ(Captured(), "");
}

TEST_F(SerialPrinterTest, HeldLineLatchesTheFirstFailureUntilTheNextOpen) {
    ASSERT_NO_FATAL_FAILURE(m_capture.Line().HoldLine());
    m_printer.PrintLine(L"held");
    EXPECT_TRUE(m_printer.HasError());

    const std::vector<uint32_t> black(8, 0xFF000000);
    // Data given to a latched printer is dropped, not queued: otherwise it would come out after
    // the XON below.
    m_printer.LineFeed();
    m_printer.PrintLine(L"dropped");
    m_printer.PrintBitmap({.width = 8, .height = 1, .argb = black});
    EXPECT_TRUE(m_printer.HasError());

    m_capture.Line().SendToPort(std::string{plat::test::PrinterLine::kXon});
    const std::string captured = Captured();
    // The port may have taken none, some or all five bytes before the limit, so this accepts a
    // prefix of "held\r", the empty one included.
    EXPECT_EQ(captured, std::string("held\r").substr(0, captured.size()))
        << "only what the port took before the limit: " << Hex(captured);
    // The line is free again, so the silence here comes from the latch alone.
    m_printer.LineFeed();
    EXPECT_EQ(Captured(), "") << "still latched";

    ASSERT_TRUE(m_printer.Open(kPort));
    EXPECT_FALSE(m_printer.HasError());
    m_printer.PrintLine(L"again");
    EXPECT_EQ(Captured(), "again\r");
}

TEST_F(SerialPrinterTest, VanishedPrinterLatchesAtOnce) {
    m_capture.StopReader();
    m_capture.Line().CloseMaster();
    m_printer.PrintLine(L"lost");
    EXPECT_TRUE(m_printer.HasError());
    m_printer.LineFeed();
    EXPECT_TRUE(m_printer.HasError());
}

TEST_F(SerialPrinterTest, PortThatDoesNotOpenSendsNothing) {
    m_printer.SetTab(3);
    EXPECT_EQ(Hex(Captured()), Hex(SerialPrinterBytes({0x1B, 0x44, 0x03})));

    ASSERT_TRUE(plat::TheSerialPorts().Set(3, "/dev/null"));
    EXPECT_FALSE(m_printer.Open(3)) << "not a serial port";
    plat::TheSerialPorts().Reset(3);
    EXPECT_FALSE(m_printer.Open(0));
    EXPECT_FALSE(m_printer.Open(100));
    m_printer.PrintLine(L"nowhere");
    m_printer.LineFeed();
    // Printing without an open port does nothing and is no error; the flag is for a port that
    // fails in use.
    EXPECT_FALSE(m_printer.HasError());
    EXPECT_EQ(Captured(), "") << "the failed Open closed the port";

    // Both calls find the port already closed by the failed Open, and must leave the printer able
    // to open again.
    m_printer.Close();
    m_printer.Close();
    ASSERT_TRUE(m_printer.Open(kPort));
    m_printer.Tab();
    EXPECT_EQ(Captured(), "\t");
}

}  // namespace
