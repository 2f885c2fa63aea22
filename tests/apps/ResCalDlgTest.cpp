// The winding resistance calculation: phase resistances from line measurements by connection,
// the rows the stored records give per winding and tap, the dialog the application opens from
// its list, and its report on the printer.
#include "apps/resistance/ResCalDlg.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "apps/resistance/AppRes.h"
#include "apps/resistance/ResCalIds.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/NoValue.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/TapNames.h"
#include "platform/base/SerialPort.h"
#include "shell/ProgramState.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataRes.h"
#include "tests/apps/ResultListRig.h"
#include "tests/testrecord/DutTestSupport.h"

namespace apps_test {
namespace {

constexpr float kNone = NO_VALUE_FLOAT;

// --- The calculation alone.

struct PhaseCase {
    const char* name;
    int connection;
    ResPhaseValues line;
    std::optional<ResPhaseValues> phases;
};

// Hand-computed: a star of 1, 2 and 3 ohms reads 3, 5 and 4 between its terminals; a delta of
// 3, 4 and 5 ohms reads 3 || 9 = 2.25, 4 || 8 = 8/3 and 5 || 7 = 35/12.
const PhaseCase kPhaseCases[] = {
    {"StarNearlyBalanced", CONNECTION_Y, {2.0f, 2.2f, 2.1f}, {{0.95f, 1.05f, 1.15f}}},
    {"StarUnbalanced", CONNECTION_Y, {3.0f, 5.0f, 4.0f}, {{1.0f, 2.0f, 3.0f}}},
    {"ZigzagAsStar", CONNECTION_Z, {3.0f, 5.0f, 4.0f}, {{1.0f, 2.0f, 3.0f}}},
    {"DeltaBalanced", CONNECTION_D, {2.0f, 2.0f, 2.0f}, {{3.0f, 3.0f, 3.0f}}},
    {"DeltaUnbalanced", CONNECTION_D, {2.25f, 8.0f / 3.0f, 35.0f / 12.0f}, {{3.0f, 4.0f, 5.0f}}},
    // Terminal 1 comes out at 0 ohm: the transform would divide by it.
    {"DeltaWithZeroTerminal", CONNECTION_D, {1.0f, 1.0f, 2.0f}, std::nullopt},
    // Terminal 1 at -0.5 ohm: no delta of real resistors reads so.
    {"DeltaWithNegativeTerminal", CONNECTION_D, {1.0f, 1.0f, 3.0f}, std::nullopt},
    {"StarWithAPhaseMissing", CONNECTION_Y, {2.0f, kNone, 2.1f}, std::nullopt},
    {"DeltaWithAPhaseMissing", CONNECTION_D, {kNone, 2.0f, 2.0f}, std::nullopt},
    {"StarWithNeutral", CONNECTION_YN, {2.0f, 2.2f, 2.1f}, std::nullopt},
    {"SinglePhase", CONNECTION_SINGLE, {2.0f, 2.2f, 2.1f}, std::nullopt},
};

class PhaseResistances : public testing::TestWithParam<PhaseCase> {};

TEST_P(PhaseResistances, FollowTheConnection) {
    const PhaseCase& c = GetParam();
    const std::optional<ResPhaseValues> phases = CalcPhaseResistances(c.connection, c.line);
    ASSERT_EQ(phases.has_value(), c.phases.has_value());
    if (!phases) {
        return;
    }
    for (size_t p = 0; p < 3; ++p) {
        EXPECT_NEAR((*phases)[p], (*c.phases)[p], 1e-5f) << "phase " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(ByConnection, PhaseResistances, testing::ValuesIn(kPhaseCases),
                         [](const auto& row) { return std::string(row.param.name); });

// --- The rows of the store, the dialog and its report.

constexpr int kDialog = CResCalDlg::kDialogId;

// The delta HV with a tap changer of three taps, aluminium (K 225); the star LV without one,
// copper (K 235); the zigzag TV without one.
constexpr int kHV = 0;
constexpr int kLV = 1;
constexpr int kTV = 2;
constexpr uint16_t kCopper = 0;
constexpr uint16_t kAluminium = 2;

Table TableOf(const std::vector<CResCalcRow>& rows) {
    Table table;
    for (const CResCalcRow& row : rows) {
        table.push_back({row.description, row.resistance, row.corrected});
    }
    return table;
}

class ResCalDlgTest : public ResultListRig {
protected:
    ResCalDlgTest() {
        MakeDialogs();
        Select(APP_RES);
        driver.Do([] {
            CDutData& dut = *theDutData;
            dut.SetConnection(kHV, CONNECTION_D);
            dut.SetTapChanger(kHV, true);
            dut_test::NameTaps(dut, kHV, {0, 1, 0});
            dut.SetWireMaterial(kHV, kAluminium);
            dut.SetConnection(kLV, CONNECTION_Y);
            dut.SetWireMaterial(kLV, kCopper);
            dut.SetConnection(kTV, CONNECTION_Z);
            theSetupData->SetTempRef(75.0f);
            theSetupData->SetTempCorrection(0);
        });
    }
    ~ResCalDlgTest() override {
        driver.Do([] { g_nViewMode = VIEW_DEFAULT; });
    }

    ui::ListView& List() override { return dynamic_cast<ui::ListView&>(*ui.System().Find(m_list)); }

    // A record as the application stores it: its description names winding, tap and terminals.
    void Add(int winding, int tap, int phase, float resistance, float meanTemp = 20.0f) {
        driver.Do([winding, tap, phase, resistance, meanTemp] {
            CMeasDataRes& store = *theMeasDataRes;
            CResRecord& r = store.GetRecord(store.GetCount());
            r.m_time = 1709287200 + store.GetCount();
            r.m_nWinding = winding;
            r.m_nTap = tap;
            r.m_nPhase = phase;
            BuildWindingTapText(*theMeasStatus, r.m_strDescription, winding, tap, phase, 0);
            r.m_fResistance = resistance;
            r.m_fMeanTemp = meanTemp;
        });
    }
    void AddPhases(int winding, int tap, const ResPhaseValues& line, float meanTemp = 20.0f) {
        for (int p = 0; p < 3; ++p) {
            if (IsDefinedFloat(line[static_cast<size_t>(p)])) {
                Add(winding, tap, p, line[static_cast<size_t>(p)], meanTemp);
            }
        }
    }
    void SetCorrection(bool on) {
        driver.Do([on] { theSetupData->SetTempCorrection(on ? 1 : 0); });
    }

    Table BuiltRows() {
        return driver.Read<Table>([] {
            return TableOf(
                BuildResCalcRows(*theMeasDataRes, {*theDutData, *theSetupData}, *theMeasStatus));
        });
    }

    // Key 3 of the list view, as the main dialog hands it on to the active application.
    void OpenFromList() {
        driver.Do([] { g_nViewMode = VIEW_LIST; });
        ASSERT_EQ(driver.Read<uint32_t>(
                      [this] { return dialogs->ByApp(APP_RES).FunctionOfKey(3).message; }),
                  WM_RES_OPEN_CALC);
        driver.Do([this] { dialogs->ByApp(APP_RES).OnAppRequest(WM_RES_OPEN_CALC); });
        if (Open(kDialog)) {
            m_list = driver.Ctl(driver.Top(kDialog), res_cal_ids::kList);
        }
    }

    ui::WindowId m_list;
};

// Star and zigzag rows name the phase's terminal in place of the measured pair; delta rows keep
// the pair they were measured on.
TEST_F(ResCalDlgTest, RowsFollowWindingsTapsAndPhases) {
    AddPhases(kLV, -1, {2.0f, 2.2f, 2.1f});
    AddPhases(kHV, 0, {2.0f, 2.0f, 2.0f});
    AddPhases(kHV, 1, {1.0f, 1.0f, 3.0f});
    // Two phases at the third tap: no row for it.
    AddPhases(kHV, 2, {2.0f, kNone, 2.0f});
    // Untapped records of the tapped winding and tapped ones of the untapped are not listed.
    AddPhases(kHV, -1, {5.0f, 5.0f, 5.0f});
    AddPhases(kLV, 0, {7.0f, 7.0f, 7.0f});
    AddPhases(kTV, -1, {3.0f, 5.0f, 4.0f});
    // A later record of a slot wins.
    Add(kTV, -1, 1, 5.0f);

    EXPECT_EQ(BuiltRows(), (Table{
                               {L"HV/1/A-B", L"3.0000", L"--"},
                               {L"HV/1/B-C", L"3.0000", L"--"},
                               {L"HV/1/C-A", L"3.0000", L"--"},
                               {L"HV/2/A-B", L"--", L"--"},
                               {L"HV/2/B-C", L"--", L"--"},
                               {L"HV/2/C-A", L"--", L"--"},
                               {L"LV/a-n", L"0.95000", L"--"},
                               {L"LV/b-n", L"1.0500", L"--"},
                               {L"LV/c-n", L"1.1500", L"--"},
                               {L"TV/Am-Nm", L"1.0000", L"--"},
                               {L"TV/Bm-Nm", L"2.0000", L"--"},
                               {L"TV/Cm-Nm", L"3.0000", L"--"},
                           }));
}

// Hand-computed: LV (copper, K 235) at 20 °C to 75 °C is x 310 / 255; HV (aluminium, K 225) at
// 50 °C is x 300 / 275. A tap whose corrected lines lack a temperature has no corrected phases.
TEST_F(ResCalDlgTest, CorrectedColumnAtTheReferenceTemperature) {
    SetCorrection(true);
    AddPhases(kLV, -1, {2.0f, 2.2f, 2.1f}, 20.0f);
    AddPhases(kHV, 0, {2.0f, 2.0f, 2.0f}, 50.0f);
    AddPhases(kHV, 1, {2.0f, 2.0f, 2.0f}, 50.0f);
    Add(kHV, 1, 2, 2.0f, kNone);

    EXPECT_EQ(BuiltRows(), (Table{
                               {L"HV/1/A-B", L"3.0000", L"3.2727"},
                               {L"HV/1/B-C", L"3.0000", L"3.2727"},
                               {L"HV/1/C-A", L"3.0000", L"3.2727"},
                               {L"HV/2/A-B", L"3.0000", L"--"},
                               {L"HV/2/B-C", L"3.0000", L"--"},
                               {L"HV/2/C-A", L"3.0000", L"--"},
                               {L"LV/a-n", L"0.95000", L"1.1549"},
                               {L"LV/b-n", L"1.0500", L"1.2765"},
                               {L"LV/c-n", L"1.1500", L"1.3980"},
                           }));
}

// A winding the calculation does not apply to is listed slot by slot as measured.
TEST_F(ResCalDlgTest, OtherConnectionsAsMeasured) {
    SetCorrection(true);
    driver.Do([] { theDutData->SetConnection(kLV, CONNECTION_ZN); });
    AddPhases(kLV, -1, {kNone, 2.2f, 2.1f}, 75.0f);

    EXPECT_EQ(BuiltRows(), (Table{
                               {L"LV/b-n", L"2.2000", L"2.2000"},
                               {L"LV/c-n", L"2.1000", L"2.1000"},
                           }));
}

TEST_F(ResCalDlgTest, OpensFromTheListWithTheRowsAndTitles) {
    AddPhases(kLV, -1, {2.0f, 2.2f, 2.1f});
    OpenFromList();
    ASSERT_TRUE(Open(kDialog));

    EXPECT_EQ(driver.Text(driver.Top(kDialog)), L"Winding Resistance Calculation");
    EXPECT_EQ(driver.ScreenRect(driver.Top(kDialog)), (ui::Rect{19, 70, 659, 460}));
    EXPECT_EQ(Titles(), (Texts{L"Description", L"R [Ω]", L"R75 [Ω]"}));
    EXPECT_EQ(Widths(), (std::vector<int>{160, 150, 150}));
    EXPECT_EQ(Rows(), (Table{{L"LV/a-n", L"0.95000", L"--"},
                             {L"LV/b-n", L"1.0500", L"--"},
                             {L"LV/c-n", L"1.1500", L"--"}}));

    driver.Click(driver.Ctl(driver.Top(kDialog), res_cal_ids::kClose));
    EXPECT_FALSE(Open(kDialog));
}

// Eleven rows need the scroll bar: the value columns give it room.
TEST_F(ResCalDlgTest, NarrowerColumnsBeyondTenRows) {
    driver.Do([] { theSetupData->SetTempRef(20.0f); });
    AddPhases(kLV, -1, {2.0f, 2.2f, 2.1f});
    AddPhases(kTV, -1, {3.0f, 5.0f, 4.0f});
    AddPhases(kHV, 0, {2.0f, 2.0f, 2.0f});
    OpenFromList();
    EXPECT_EQ(Widths(), (std::vector<int>{160, 150, 150})) << "nine rows";
    driver.Click(driver.Ctl(driver.Top(kDialog), res_cal_ids::kClose));

    AddPhases(kHV, 1, {2.0f, 2.0f, 2.0f});
    OpenFromList();
    EXPECT_EQ(Rows().size(), 12u);
    EXPECT_EQ(Widths(), (std::vector<int>{160, 130, 130}));
    EXPECT_EQ(Titles().at(2), L"R20 [Ω]");
    driver.Click(driver.Ctl(driver.Top(kDialog), res_cal_ids::kClose));
}

TEST_F(ResCalDlgTest, NothingToCalculateSaysSoAndCloses) {
    // Only two phases of the star: nothing complete.
    AddPhases(kLV, -1, {2.0f, 2.2f, kNone});
    OpenFromList();
    ASSERT_TRUE(Open(msg_dlg_ids::kDialog));
    EXPECT_EQ(driver.Text(driver.Ctl(driver.Top(msg_dlg_ids::kDialog), msg_dlg_ids::kText)),
              L"No (complete) data for calculation !");
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_FALSE(Open(msg_dlg_ids::kDialog));
    EXPECT_FALSE(Open(kDialog));
}

TEST_F(ResCalDlgTest, SwitchToRemoteClosesIt) {
    AddPhases(kLV, -1, {2.0f, 2.2f, 2.1f});
    OpenFromList();
    ASSERT_TRUE(Open(kDialog));
    driver.Broadcast(WM_REMOTE_MODE_CHANGED);
    EXPECT_FALSE(Open(kDialog));
}

// The report after its head, byte by byte, with the correction off ("--") and on.
TEST_F(ResCalDlgTest, PrintsTheRowsUnderTheTitle) {
    using dut_test::Bytes;
    AddPhases(kLV, -1, {2.0f, 2.2f, 2.1f});
    AddPhases(kHV, 0, {2.0f, 2.0f, 2.0f}, 50.0f);
    const std::string title =
        Bytes({0x1B, '!', 0, 0x1B, 'G', 0x1B, '-', 1}) + "CALCULATED RESISTANCE\r" +
        Bytes({0x1B, 'H', 0x1B, '-', 0, 0x1B, 'J', 8, 0x1B, '!', 2}) + Bytes({0x1B, 'D', 12}) +
        "\tTc=75\xF8" + "C\r" + Bytes({0x1B, 'J', 8}) + "  Desc.      R[\xEA]      Rc[\xEA]\r" +
        Bytes({0x1B, 'D', 22});
    const std::string end = Bytes({0x1B, 'J', 16}) + "\n\n\n";
    struct Case {
        bool correction;
        std::string body;
    };
    const Case cases[] = {
        {false,
         "HV/1/A-B    3.0000\t--\rHV/1/B-C    3.0000\t--\rHV/1/C-A    3.0000\t--\r"
         "LV/a-n      0.95000\t--\rLV/b-n      1.0500\t--\rLV/c-n      1.1500\t--\r"},
        {true,
         "HV/1/A-B    3.0000\t3.2727\rHV/1/B-C    3.0000\t3.2727\rHV/1/C-A    3.0000\t3.2727\r"
         "LV/a-n      0.95000\t1.1549\rLV/b-n      1.0500\t1.2765\rLV/c-n      1.1500\t1.3980\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.correction ? "correction on" : "correction off");
        dut_test::PrinterCapture capture;
        SetCorrection(c.correction);
        OpenFromList();
        driver.Click(driver.Ctl(driver.Top(kDialog), res_cal_ids::kPrint));
        EXPECT_FALSE(Open(msg_dlg_ids::kDialog));
        const std::string printed = capture.Captured();
        const size_t at = printed.find(title);
        ASSERT_NE(at, std::string::npos) << printed;
        EXPECT_EQ(printed.substr(at + title.size()), c.body + end);
        EXPECT_TRUE(Open(kDialog)) << "printing leaves the dialog open";
        driver.Click(driver.Ctl(driver.Top(kDialog), res_cal_ids::kClose));
    }
}

TEST_F(ResCalDlgTest, PrinterThatDoesNotOpenIsInvalid) {
    ASSERT_TRUE(plat::TheSerialPorts().Set(dut_test::PrinterCapture::kPort, "/dev/null"));
    AddPhases(kLV, -1, {2.0f, 2.2f, 2.1f});
    OpenFromList();
    driver.Click(driver.Ctl(driver.Top(kDialog), res_cal_ids::kPrint));
    ASSERT_TRUE(Open(msg_dlg_ids::kDialog));
    EXPECT_EQ(driver.Text(driver.Ctl(driver.Top(msg_dlg_ids::kDialog), msg_dlg_ids::kText)),
              L"Printer invalid !");
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_TRUE(Open(kDialog));
    plat::TheSerialPorts().Reset(dut_test::PrinterCapture::kPort);
}

}  // namespace
}  // namespace apps_test
