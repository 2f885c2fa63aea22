// The simulator's YNd11 transformer defined from scratch through the definition's dialogs, as an
// engineer types it in from its rating plate; the result is the definition file the application
// tests load (scenarios/ynd11_oltc.dut, the definition record of a template).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DutUiTest.h"
#include "editors/dut/DutDlg.h"
#include "editors/dut/TapDefDlg.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/MyBinFile.h"
#include "sim/Scenario.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/WindingPair.h"

namespace editors_test {
namespace {

// Short names for the two dialogs, which are open on top of each other for part of the test.
constexpr int kDut = CDutDlg::kDialogId;
constexpr int kTapDef = CTapDefDlg::kDialogId;
// Passed to TypeOnKeypad along with a number already divided by 1000; typing 110 this way must
// show as 110.00 kV.
constexpr int kYnd11DefinitionKilo = 2;
// The same for a power divided by 1e6, so 40 MVA is typed as 40.
constexpr int kMega = 2;

// Binary mode keeps the bytes as they are on disk, which the comparison of two definition files
// needs. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Adds shorthands that look a control up in the main definition dialog or in the tap definition.
class Ynd11DefinitionTest : public DutUiTest {
protected:
    ui::WindowId Dut(int id) { return Ctl(kDut, id); }
    ui::WindowId TapDef(int id) { return Ctl(kTapDef, id); }
};

// Runs in four stages that build on each other: type the plate in, compare the definition in
// memory with the scenario, write it and compare the bytes with the shipped file, and read it
// back. Most numbers typed and expected come from the parsed scenario, so both sides follow it;
// the step of 1.25 % and the final clock of 11 are written out here and must be kept in line with
// it by hand.
TEST_F(Ynd11DefinitionTest, TypedInFromScratchItGivesTheScenariosRatiosTapVoltagesAndClock) {
    const sim::ScenarioResult loaded = sim::ParseScenario(kScenario, "definition test");
    ASSERT_TRUE(loaded.scenario) << loaded.error;
    // A reference into the parsed result, so `loaded` has to live to the end of the test.
    const sim::TransformerParams& plate = loaded.scenario->transformer;

    // Connections and clock are set on the main dialog's winding buttons.
    driver.Do([&] {
        theDutData->SetConnection(0, CONNECTION_YN);
        theDutData->SetConnection(1, CONNECTION_D);
        theDutData->SetVectorGroup(1, plate.clock);
    });
    Open([this] { return RunDutDialog(ui.System(), CDutDlg::PAGE_TYPE); }, kDut);
    driver.Click(Dut(20305));
    TypeOnKeyboard(L"YNd11 40 MVA 110/21 kV");
    driver.Click(Dut(20303));
    TypeOnKeyboard(L"SIM-0001");

    // The name and the serial number were typed on the type page; voltages, powers and the tap
    // changer are on this one.
    TouchTab(Dut(20203), CDutDlg::PAGE_SPECIFICATION);
    driver.Click(Dut(20423));
    // The on-load tap changer of the HV side: 17 positions, nominal 9, 1.25 % per step, the
    // voltage falling as the position rises.
    driver.Click(Dut(20402));
    driver.Click(Dut(20405));
    // The following touches go to controls of the tap definition, so there is no point in going on
    // if it did not open.
    ASSERT_TRUE(driver.FindTop(kTapDef));
    driver.Click(TapDef(20902));
    TypeNumber(std::to_wstring(plate.tap.positions));
    // Positions count from 1 but table rows from 0: nominal position 9 is row 8.
    TouchCell(TapDef(20804), plate.tap.nominal - 1, 1);
    TouchTab(TapDef(20803), CTapDefDlg::TAB_VOLTAGE);
    driver.Click(TapDef(21004));
    // The cast drops a fraction, so the scenario's rated voltages have to be whole kilovolts:
    // 110000 / 1000 is typed as 110.
    TypeOnKeypad(std::to_wstring(static_cast<int>(plate.hv.ratedVolts / 1000)),
                 kYnd11DefinitionKilo);
    driver.Click(TapDef(21008));
    driver.Click(TapDef(21006));
    TypeNumber(L"1.25");
    driver.Click(TapDef(21009));
    driver.Click(TapDef(21011));
    Shoot("tapdef_ynd11");
    driver.Click(TapDef(20801));
    // The tap definition must be gone before the main dialog is used again.
    ASSERT_FALSE(driver.FindTop(kTapDef));
    // The HV voltage was typed in the tap definition alone; the main dialog has to take it over
    // when that closes.
    EXPECT_EQ(driver.Text(Dut(20415)), L"110.00 kV");

    driver.Click(Dut(20416));
    TypeOnKeypad(std::to_wstring(static_cast<int>(plate.lv.ratedVolts / 1000)),
                 kYnd11DefinitionKilo);
    // Both windings get the same rated power, one field after the other.
    for (const int power : {20427, 20428}) {
        driver.Click(Dut(power));
        TypeOnKeypad(std::to_wstring(static_cast<int>(plate.ratedVa / 1e6)), kMega);
    }
    Shoot("dut_ynd11_specification");
    driver.Click(Dut(20201));
    ASSERT_EQ(Outcome(), std::optional<bool>(true));

    // Ratios, tap voltages and clock as the simulator's transformer has them.
    const double nominalRatio = plate.hv.ratedVolts / plate.lv.ratedVolts;
    // Holds everything taken from the definition in one go, so that the comparisons below work on
    // copies.
    struct Read {
        int taps;
        int nominalTap;
        std::vector<float> ratios;
        std::vector<float> volts;
        int clock;
        int material0;
        int material1;
    };
    const Read read = driver.Read<Read>([] {
        Read r{theDutData->GetTapCount(0),
               theDutData->GetNominalTapIndex(0),
               {},
               {},
               theDutData->GetVectorGroup(1, false),
               theDutData->GetWireMaterialIndex(0),
               theDutData->GetWireMaterialIndex(1)};
        for (int tap = 0; tap < r.taps; ++tap) {
            r.volts.push_back(GetRatedWindingVoltage(*theDutData, 0, tap));
            // Winding 1 was given no tap changer, so its voltage is asked for with tap -1.
            r.ratios.push_back(GetRatedWindingVoltage(*theDutData, 0, tap) /
                               GetRatedWindingVoltage(*theDutData, 1, -1));
        }
        return r;
    });
    ASSERT_EQ(read.taps, plate.tap.positions);
    // The definition's index counts from 0, the scenario's position from 1.
    EXPECT_EQ(read.nominalTap, plate.tap.nominal - 1);
    for (int tap = 0; tap < read.taps; ++tap) {
        SCOPED_TRACE(tap);
        // The voltage falls as the position rises. With nominal 9 and 1.25 %, position 1 has 1 + 8
        // * 0.0125 = 1.10, or 121 kV, position 9 has 1.00, or 110 kV, and position 17 has 0.90, or
        // 99 kV. The ratio scales by the same factor because the LV voltage is fixed.
        const double factor = 1.0 + (plate.tap.nominal - (tap + 1)) * plate.tap.stepPercent / 100.0;
        // The tap table keeps five significant digits.
        EXPECT_NEAR(read.volts[static_cast<size_t>(tap)], plate.hv.ratedVolts * factor,
                    plate.hv.ratedVolts * factor * 5e-5);
        EXPECT_NEAR(read.ratios[static_cast<size_t>(tap)], nominalRatio * factor,
                    nominalRatio * factor * 5e-5);
    }
    EXPECT_EQ(read.clock, plate.clock);
    // Copper, whose resistance correction uses 235.
    EXPECT_EQ(read.material0, 0);
    EXPECT_EQ(read.material1, 0);

    // The definition file: the definition record as a template holds it.
    const std::wstring path = L"\\Program\\ynd11_oltc.dut";
    driver.Do([&] {
        CMyBinFile file;
        ASSERT_TRUE(file.OpenWrite(path, nullptr));
        ASSERT_TRUE(theDutData->Write(file, true));
        // Closed before the file is copied and compared, so that its content is complete on disk.
        file.Close();
    });
    // Turns the device path into the real one below the test's own data root.
    const auto written = dataRoot.Root().Resolve(path);
    ASSERT_TRUE(written);
    const std::filesystem::path shipped =
        std::filesystem::path(TESTSET_SCENARIO_DIR) / "ynd11_oltc.dut";
    // The copy is made before the comparison, so the new file is at hand when the two differ.
    const std::filesystem::path produced =
        std::filesystem::current_path() / "artefacts" / "ynd11_oltc.dut";
    std::filesystem::create_directories(produced.parent_path());
    // Without overwriting, a second run in the same folder would throw on the copy left by the
    // first.
    std::filesystem::copy_file(*written, produced,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(ReadBytes(*written), ReadBytes(shipped))
        << "the shipped definition differs from the one typed in; the new one is " << produced;

    // Read back, it is the same definition.
    const bool same = driver.Read<bool>([&] {
        // Read into an object of its own, so the comparison cannot be met by values still in the
        // global definition. A file that fails to open or parse counts as different.
        CDutData copy;
        CMyBinFile file;
        if (!file.OpenRead(path, nullptr) || !copy.Read(file)) {
            return false;
        }
        return copy.GetTapCount(0) == theDutData->GetTapCount(0) &&
               copy.GetConnection(0) == CONNECTION_YN && copy.GetVectorGroup(1, true) == 11;
    });
    EXPECT_TRUE(same);
}

}  // namespace
}  // namespace editors_test
