// A test printed on a machine without the line printer: the printer's port is a file, as the
// program's --printer option makes it, and File > Print writes the report there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "editors/files/FileIds.h"
#include "editors/files/OutputSltnDlg.h"
#include "editors/files/OutputSltnIds.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/SerialPrinter.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/base/SerialPort.h"
#include "platform/base/TextCodec.h"
#include "shell/popups/KeyboardIds.h"
#include "testkit/PrintedLines.h"
#include "testrecord/UserSettings.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/ResistanceProgram.h"

namespace program_test {
namespace {

using testkit::PrintedLines;

// Whether `text` is laid out as `layout`, each '9' in it standing for a digit.
bool LaidOutAs(std::string_view text, std::string_view layout) {
    if (text.size() != layout.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (layout[i] == '9' ? !digit : text[i] != layout[i]) {
            return false;
        }
    }
    return true;
}

std::string Padded(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

class PrintOnAFile : public ResistanceRun {
protected:
    PrintOnAFile() : ResistanceRun("ynd11_oltc") {}

    void SetUp() override {
        ResistanceRun::SetUp();
        m_printed = m_program.DataRoot().Root() / "printer.prn";
        ASSERT_TRUE(plat::TheSerialPorts().Set(kReportPrinterPort, m_printed,
                                               plat::SerialPortMap::Device::TerminalOrFile));
    }
    void TearDown() override { plat::TheSerialPorts().Reset(kReportPrinterPort); }

    void FileCommand(int command) {
        d.Click(Key(kFileKey));
        ASSERT_TRUE(d.FindTop(file_ids::kDialog)) << BoxText();
        const std::optional<ui::Point> at = d.ClickPoint(d.Ctl(d.Top(file_ids::kDialog), command));
        ASSERT_TRUE(at) << "command " << command << " not on the menu: " << BoxText();
        d.ClickAt(*at);
    }

    std::string Printed() {
        std::ifstream in(m_printed, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path m_printed;
};

// One phase of the high-voltage winding measured, the test saved under a name and opened again
// later, and printed with the winding resistance part alone through File > Print: the file holds
// the report head and the part, line by line as the printed report is laid out, with the values
// the stored test holds, which are the simulated winding's.
TEST_F(PrintOnAFile, AStoredTestPrintedThroughTheFileMenuLandsInTheFile) {
    ASSERT_NO_FATAL_FAILURE(LoadPreset(L"ynd11_oltc"));
    SetTap(8);
    SetManualTemperature(20.0f);
    d.Do([] {
        theSetupData->SetTempCorrection(0);
        theSetupData->SetCurrent(0, 10.0f);
    });
    d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    SelectOnly(0, 0);
    ASSERT_TRUE(Look(kResStartKey).enabled) << AlarmText();
    d.Click(Key(kResStartKey));
    ASSERT_TRUE(RunToTheEnd(600'000));
    const std::vector<ResRecord> measured = Records();
    ASSERT_EQ(measured.size(), 1u) << BoxText();
    // The preset's star phase of 0.600 Ω at the windings' 20 °C.
    EXPECT_NEAR(measured[0].resistance, 0.600, 0.600 * 0.01);

    ASSERT_NO_FATAL_FAILURE(FileCommand(file_ids::kSaveAs));
    const ui::WindowId keyboard = d.Top(keyboard_ids::kDialog);
    ASSERT_TRUE(keyboard);
    d.Click(d.Ctl(keyboard, keyboard_ids::kClear));
    d.Type(L"Acceptance");
    d.Click(d.Ctl(keyboard, keyboard_ids::kOk));
    ASSERT_EQ(BoxText(), L"");
    ASSERT_EQ(d.Read<std::wstring>([] { return theFileMgr->GetTestName(); }), L"Acceptance");
    // Another test in hand, then the saved one opened again: the Load list leaves out the test
    // in hand.
    ASSERT_NO_FATAL_FAILURE(LoadPreset(L"ynd11_oltc"));
    ASSERT_TRUE(Records().empty());
    ASSERT_NO_FATAL_FAILURE(LoadPreset(L"Acceptance"));
    const std::vector<ResRecord> stored = Records();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].resistance, measured[0].resistance);

    // What the print selection holds: the winding resistance part, every record.
    d.Do([] {
        theUserSettings->SetPrintSet(0, false);
        for (int app = 0; app < CUserSettings::kApplications; ++app) {
            theUserSettings->SetPrintMeas(app, app == APP_RES);
        }
        theUserSettings->SetPrintAllMeas(true);
    });
    ASSERT_FALSE(std::filesystem::exists(m_printed));
    ASSERT_NO_FATAL_FAILURE(FileCommand(file_ids::kPrint));
    ASSERT_TRUE(d.FindTop(output_sltn_ids::kDialog)) << BoxText();
    d.Click(d.Ctl(d.Top(output_sltn_ids::kDialog), output_sltn_ids::kOk));
    EXPECT_EQ(BoxText(), L"");

    const std::string bytes = Printed();
    const std::vector<std::string> lines = PrintedLines(bytes);
    ASSERT_EQ(lines.size(), 7u) << testing::PrintToString(lines);
    // The head: the product, the time of printing, this instrument and its firmware.
    EXPECT_EQ(lines[0], "   QM7405");
    EXPECT_TRUE(LaidOutAs(lines[1], "9999-99-99 99:99:99")) << lines[1];
    const std::string serial = plat::EncodeUtf8(d.Read<std::wstring>([] {
        std::wstring text;
        theMeasSystem->GetSerialNumberText(text);
        return text;
    }));
    EXPECT_EQ(lines[2], "Serial Number: " + serial);
    EXPECT_EQ(lines[3], "Firmware Version: " + plat::EncodeUtf8(g_strFirmwareVersion));
    // The part: its title, the heading without correction, and the record: description in 12
    // columns, the current in 3 significant digits and the mean temperature with one decimal in
    // 6 each, the resistance in 5 significant digits with its prefix.
    EXPECT_EQ(lines[4], "RESISTANCE MEASUREMENT");
    EXPECT_EQ(lines[5], EncodePrinterText(L"  Desc.     I[A]  T[\u00B0C]  R[\u03A9]"));
    const ResRecord& r = stored[0];
    ASSERT_GE(r.resistance, 0.1f);
    ASSERT_LT(r.resistance, 1.0f);
    char ohms[32];
    std::snprintf(ohms, sizeof ohms, "%.2fm", static_cast<double>(r.resistance) * 1000.0);
    EXPECT_EQ(lines[6], Padded(plat::EncodeUtf8(r.description), 12) + Padded("10.0", 6) +
                            Padded("20.0", 6) + ohms);
    // Three line feeds end the report.
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "\n\n\n");
}

// The definition of the YNd11 transformer printed alone writes its vector group as the vector
// group screen and the transformer's plate do: the high-voltage side's letters in capitals, the
// low-voltage side's in small ones, then the clock number.
TEST_F(PrintOnAFile, TheDefinitionWritesTheVectorGroupInTheLettersOfItsSides) {
    ASSERT_NO_FATAL_FAILURE(LoadPreset(L"ynd11_oltc"));
    d.Do([] {
        theUserSettings->SetPrintSet(kDefinitionPart, true);
        for (int app = 0; app < CUserSettings::kApplications; ++app) {
            theUserSettings->SetPrintMeas(app, false);
        }
    });
    ASSERT_NO_FATAL_FAILURE(FileCommand(file_ids::kPrint));
    ASSERT_TRUE(d.FindTop(output_sltn_ids::kDialog)) << BoxText();
    d.Click(d.Ctl(d.Top(output_sltn_ids::kDialog), output_sltn_ids::kOk));
    EXPECT_EQ(BoxText(), L"");

    const std::vector<std::string> lines = PrintedLines(Printed());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Config:\tYNd11"), lines.end())
        << testing::PrintToString(lines);
}

}  // namespace
}  // namespace program_test
