/*
 * Compares the CSV export and the printed form of a transformer definition, and the printed report
 * header, with text and bytes written out by hand. Export tests build a CDutData, pass it through
 * ExportCsv and compare whole lines, tabs included. Print tests send output through the fixture's
 * serial printer and read back what arrived on the captured line, so control sequences and their
 * order count as much as the words. The header test also depends on a virtual clock and on the
 * global firmware version, which the fixture clears afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "foundation/DateTimeText.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/SerialPrinter.h"
#include "platform/base/VirtualClock.h"
#include "testrecord/DutData.h"
#include "testrecord/ReportHeader.h"
#include "tests/resources/ProgramTexts.h"
#include "tests/testrecord/DutTestSupport.h"

namespace {

using dut_test::Bytes;

// ExportCsv fills a vector handed to it, so a fresh one per call keeps the lines of two exports
// apart.
std::vector<std::wstring> Export(const CDutData& dut) {
    std::vector<std::wstring> lines;
    dut.ExportCsv(lines);
    return lines;
}

class DutExportTest : public ::testing::Test {
protected:
    resources_test::ProgramTexts m_texts;
};

TEST_F(DutExportTest, DefaultDefinition) {
    // An untouched definition still writes its title row with four empty fields. It has no notes
    // block, no voltage column and no row for the third winding; the next test switches these on.
    const std::vector<std::wstring> expected = {
        L"***** DUT General *****\t",
        L"Seria lNumber\tType\tOLTC Serial Number\tOLTC Driver Number\t",
        L"\t\t\t\t",
        L"",
        L"***** DUT Specification *****\t",
        L"Winding\tTerminal\tConnection\tVector Group\tWire Material\tTaps\t",
        L"HV\tA/B/C\tD\t--\tCopper IEC\t--\t",
        L"LV\ta/b/c/n\tYn\t11\tCopper IEC\t--\t",
        L"",
    };
    EXPECT_EQ(Export(CDutData()), expected);
}

TEST_F(DutExportTest, RatedValuesNotesAndTaps) {
    CDutData dut;
    // A quote inside a field is doubled and the field is wrapped in quotes, so S"1 becomes "S""1".
    // The line break in the notes forces quotes too, and its \r\n shrinks to \n.
    dut.SetSerialNumber(L"S\"1");
    dut.SetType(L"T");
    dut.SetNotes(L"a\r\nb");
    dut.SetVoltagesAvailable(true);
    dut.SetNominalVoltage(0, 110000.0f);
    // The types 3, 1 and 2 choose the marks in the Nominal column, while NameTaps supplies the
    // names 1 to 3 and the voltages 1000, 1100 and 1200.
    dut.SetTapChanger(0, true);
    dut_test::NameTaps(dut, 0, {3, 1, 2});
    dut.SetArbitraryPhase(1, true);
    // A connection on winding 2 brings in the TV row. Material 9 has no name to show, so that
    // column stays empty instead of failing.
    dut.SetConnection(2, 6);
    dut.SetWireMaterial(2, 9);
    dut.SetTapChanger(1, true);
    // Type 0 carries no mark, and 0.25 V is rounded to 0 in the tap table.
    dut.SetTap(1, 0, CDutTap{L"only", 0, 0.25f});
    const std::vector<std::wstring> expected = {
        L"***** DUT General *****\t",
        L"Seria lNumber\tType\tOLTC Serial Number\tOLTC Driver Number\t",
        L"\"S\"\"1\"\tT\t\t\t",
        L"Notes\t",
        L"\"a\nb\"\t",
        L"",
        L"***** DUT Specification *****\t",
        L"Winding\tTerminal\tConnection\tVector Group\tNominal Voltage\tWire Material\tTaps\t",
        // Every position counts as nominal, so there is no step to show.
        L"HV\tA/B/C\tD\t--\t110.00 kV\tCopper IEC\t\u00B11 \u00D7 \t",
        L"LV\ta/b/c/n\tYn\t11.x\u00B0\t0 V\tCopper IEC\t--\t",
        L"TV\tAm/Bm/Cm/Nm\tSingle\t-1\t0 V\t\t--\t",
        L"----- Taps -----\t",
        L"Winding\tName\tNominal\tVoltage [V]\t",
        L"HV\t1\t\u2022\t1000\t",
        L"\t2\t\u00AB\u00BB\t1100\t",
        L"\t3\t\u2039\u203A\t1200\t",
        L"LV\tonly\t\t0\t",
        L"",
    };
    EXPECT_EQ(Export(dut), expected);
}

TEST_F(DutExportTest, ArbitraryConnectionShowsNoClocks) {
    CDutData dut;
    // Connection 8 on the first winding affects the other rows as well: LV loses its clock of 11,
    // and a TV row appears with connection None, making ten lines instead of nine.
    dut.SetConnection(0, 8);
    const std::vector<std::wstring> lines = Export(dut);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[6], L"HV\tA/B/C\t3 Phase Arbitrary\t--\tCopper IEC\t--\t");
    EXPECT_EQ(lines[7], L"LV\ta/b/c/n\tYn\t--\tCopper IEC\t--\t");
    EXPECT_EQ(lines[8], L"TV\tAm/Bm/Cm\tNone\t--\tCopper IEC\t--\t");
}

class DutPrintTest : public dut_test::PrintTest<> {
protected:
    void TearDown() override {
        // The base closes the printer first. Clearing the version then keeps the text set by the
        // header test from reaching a later test in the same process.
        PrintTest::TearDown();
        g_strFirmwareVersion.clear();
    }

    resources_test::ProgramTexts m_texts;
};

// The fixed start of the section, up to the tab stop.
std::string SectionStart() {
    return Bytes({0x1B, '!', 0, 0x1B, 'G', 0x1B, '-', 1}) + "DUT\r" +
           Bytes({0x1B, 'H', 0x1B, '-', 0, 0x1B, 'J', 8, 0x1B, '!', 2, 0x1B, 'D', 9});
}

TEST_F(DutPrintTest, SectionOfASmallDefinition) {
    CDutData dut;
    dut.SetSerialNumber(L"S1");
    dut.SetType(L"T");
    dut.SetNotes(L"first\r\nsecond");
    dut.FormatSummary(m_printer);
    // Without a tap changer serial or driver number the two T.C. rows are left out. The notes are
    // split at \r\n, and each part is printed as its own line with a leading space.
    const std::string expected = SectionStart() + "SN:\tS1\rType:\tT\r" + Bytes({0x1B, 'J', 8}) +
                                 "Config:\tDyn11\rMaterial:\r HV: Copper IEC\r LV: Copper IEC\r" +
                                 Bytes({0x1B, 'J', 8}) + "Notes:\r first\r\n second\r" +
                                 Bytes({0x1B, 'J', 16});
    EXPECT_EQ(Captured(), expected);
}

TEST_F(DutPrintTest, TapChangerLines) {
    CDutData dut;
    // One of the two tap changer texts is enough to print both rows, the serial number then being
    // empty.
    dut.SetOltcDriverNumber(L"D7");
    dut.SetConnection(2, 2);
    dut.SetWireMaterial(2, 2);
    dut.SetTapChanger(1, true);
    dut_test::NameTaps(dut, 1, {0, 1, 0});
    dut.SetTapChanger(0, true);
    // Connection 0 takes the first winding out of the section: HV is missing from Config, Taps and
    // Material, although its tap changer was switched on just before.
    dut.SetConnection(0, 0);
    dut.FormatSummary(m_printer);
    // The literal is broken after \xF1 because a hex escape takes in all hex digits that follow,
    // so a 1 written directly behind it would become part of the escape.
    const std::string expected = SectionStart() + "SN:\t\rType:\t\rT.C.SN:\t\rT.C.DN:\tD7\r" +
                                 Bytes({0x1B, 'J', 8}) +
                                 "Config:\tyn11y-1\rTaps:\r LV: \xF1"
                                 "1\rMaterial:\r LV: Copper IEC\r TV: Aluminium\r" +
                                 Bytes({0x1B, 'J', 8}) + "Notes:\r \r" + Bytes({0x1B, 'J', 16});
    EXPECT_EQ(Captured(), expected);
}

TEST_F(DutPrintTest, ReportHeader) {
    // The scope must be in place before the header is printed, so that the header and the expected
    // date below both take their time from this clock.
    plat::VirtualClock clock;
    plat::ClockScope clockScope{clock};
    g_strFirmwareVersion = L"2.5.1";
    // One band of two black columns.
    const std::array<uint32_t, 16> pixels{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                                          0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                                          0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                                          0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
    // The image is 2 wide and 8 high, which needs the 16 pixels above; each black column of eight
    // becomes one 0xFF byte.
    PrintReportHeader(m_printer, CPrinterImage{2, 8, pixels}, L"QM-0042");
    std::string date;
    for (const wchar_t c : FormatDateTime(CurrentTimeValue())) {
        date.push_back(static_cast<char>(c));
    }
    // A date such as 2018-11-16 10:12:44 has 19 characters, all plain ASCII, so the narrowing
    // above loses nothing.
    ASSERT_EQ(date.size(), 19u);
    const std::string expected =
        Bytes({0x1B, '!', 0}) + Bytes({0x1B, '*', 0, 2, 0, 0xFF, 0xFF, '\n'}) +
        Bytes({0x1B, 'w', 1, 0x1B, 'W', 1}) + "   QM7405\r" +
        Bytes({0x1B, 'w', 0, 0x1B, 'W', 0, 0x1B, 'J', 16}) +
        Bytes({0x1B, '!', 0, 0x1B, 'H', 0x1B, '-', 0}) + date + "\r" + Bytes({0x1B, 'J', 16}) +
        Bytes({0x1B, '!', 2}) + "Serial Number: QM-0042\rFirmware Version: 2.5.1\r" +
        Bytes({0x1B, 'J', 16});
    EXPECT_EQ(Captured(), expected);
}

}  // namespace
