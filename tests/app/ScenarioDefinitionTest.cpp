// The definition of each preset's transformer: what the operator would type in from its rating
// plate, and nothing for a preset without a transformer. The YNd11 preset's is the one typed in
// through the dialogs (scenarios/ynd11_oltc.dut).
#include "app/ScenarioDefinition.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ConnectionCodes.h"
#include "foundation/MyBinFile.h"
#include "sim/Scenario.h"
#include "tests/editors/FileMgrTestSupport.h"

namespace {

// Wire material codes in the form GetWireMaterialIndex gives them, so the plate rows compare as
// plain ints.
constexpr int kCopper = 0;
constexpr int kAluminium = 2;

// The values a definition is checked against, in volts and volt-amperes. Rows are filled by
// position, so a new field in the middle shifts every row after it; the tap fields stand last and
// have defaults, which lets a transformer without a changer stop at its materials.
struct Plate {
    int hv;
    int lv;
    int clock;
    float hvVolts;
    float lvVolts;
    float ratedVa;
    int hvMaterial;
    int lvMaterial;
    // The winding with the tap changer, -1 none; its taps, the nominal index and the voltages of
    // the first and the last tap.
    int tapWinding = -1;
    int taps = 1;
    // Counted from zero: with 17 taps from 121 kV down to 99 kV a step is 22 kV / 16 = 1375 V, and
    // index 8 lies at 121000 - 8 * 1375 = 110000 V, the nominal voltage.
    int nominalTap = -1;
    float firstTapVolts = 0.0f;
    float lastTapVolts = 0.0f;
};

// An empty plate says the preset must give no definition at all, which is not the same as a preset
// that has no row.
struct PresetCase {
    std::string_view preset;
    std::optional<Plate> plate;
};

// The test walks the simulator's preset names and looks each one up here, so the order of rows is
// free and a new preset fails until it gets a row. A row whose name is no longer a preset goes
// unnoticed.
const PresetCase kPresets[] = {
    {"ynd11_oltc", Plate{CONNECTION_YN, CONNECTION_D, 11, 110e3f, 21e3f, 40e6f, kCopper, kCopper, 0,
                         17, 8, 121e3f, 99e3f}},
    {"dyn5_dist", Plate{CONNECTION_D, CONNECTION_YN, 5, 20e3f, 400.0f, 630e3f, kCopper, kAluminium,
                        0, 5, 2, 21e3f, 19e3f}},
    {"single_phase",
     Plate{CONNECTION_SINGLE, CONNECTION_SINGLE, 0, 6000.0f, 230.0f, 25e3f, kCopper, kCopper}},
    {"ynd11_temp_rise", Plate{CONNECTION_YN, CONNECTION_D, 11, 110e3f, 21e3f, 40e6f, kCopper,
                              kCopper, 0, 17, 8, 121e3f, 99e3f}},
    {"dyn11_power", Plate{CONNECTION_D, CONNECTION_YN, 11, 110e3f, 21e3f, 25e6f, kCopper, kCopper}},
    {"dd0_dist", Plate{CONNECTION_D, CONNECTION_D, 0, 20e3f, 6000.0f, 1e6f, kCopper, kCopper}},
    {"yyn0_dist",
     Plate{CONNECTION_Y, CONNECTION_YN, 0, 10e3f, 400.0f, 400e3f, kCopper, kAluminium}},
    {"yzn11_dist",
     Plate{CONNECTION_Y, CONNECTION_ZN, 11, 10e3f, 400.0f, 250e3f, kCopper, kAluminium}},
    {"ratio_reference", Plate{CONNECTION_SINGLE, CONNECTION_SINGLE, 0, 90.0f, 90.0f, 100.0f,
                              kCopper, kCopper, 1, 37, 0, 90.0f, 0.009f}},
    {"resistor_box", std::nullopt},
    {"no_dut", std::nullopt},
    {"cal_voltage", std::nullopt},
    {"cal_current", std::nullopt},
};

// The pointer leads into the static table and stays valid; null means the preset has no row.
const PresetCase* FindCase(std::string_view preset) {
    for (const PresetCase& c : kPresets) {
        if (c.preset == preset) {
            return &c;
        }
    }
    return nullptr;
}

// Nothing comes back both for a scenario that fails to load and for one without a transformer. The
// EXPECT keeps the two apart: a failed load fails the test even where no definition is expected.
std::optional<CDutData> DefinitionOf(std::string_view preset) {
    const sim::ScenarioResult loaded = sim::LoadScenario(preset);
    EXPECT_TRUE(loaded.scenario) << loaded.error;
    return loaded.scenario ? app::ScenarioDefinition(*loaded.scenario) : std::nullopt;
}

TEST(ScenarioDefinition, EachPresetsTransformerIsDefinedAsItsPlateSays) {
    for (const std::string_view preset : sim::PresetNames()) {
        SCOPED_TRACE(std::string(preset));
        const PresetCase* c = FindCase(preset);
        // Fatal, since the row is dereferenced next; the presets after it are then not checked in
        // that run.
        ASSERT_NE(c, nullptr) << "a preset without a row";
        const std::optional<CDutData> dut = DefinitionOf(preset);
        // Presence must agree both ways. Once it does, a definition in hand also means the row has
        // a plate, which the dereference below relies on.
        ASSERT_EQ(dut.has_value(), c->plate.has_value());
        if (!dut) {
            continue;
        }
        const Plate& plate = *c->plate;
        EXPECT_EQ(dut->GetConnection(0), plate.hv);
        EXPECT_EQ(dut->GetConnection(1), plate.lv);
        EXPECT_TRUE(dut->IsWindingUnused(2));
        EXPECT_TRUE(dut->HasNoVectorGroup(0));
        EXPECT_EQ(dut->GetVectorGroup(1, true), plate.clock);
        EXPECT_TRUE(dut->HasVoltages());
        EXPECT_EQ(dut->GetNominalVoltage(0), plate.hvVolts);
        EXPECT_EQ(dut->GetNominalVoltage(1), plate.lvVolts);
        EXPECT_EQ(dut->m_fRatedPower[0], plate.ratedVa);
        EXPECT_EQ(dut->m_fRatedPower[1], plate.ratedVa);
        EXPECT_EQ(dut->GetWireMaterialIndex(0), plate.hvMaterial);
        EXPECT_EQ(dut->GetWireMaterialIndex(1), plate.lvMaterial);
        for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
            SCOPED_TRACE(w);
            // With a tapWinding of -1 no index matches, so every winding must then be without a
            // changer.
            EXPECT_EQ(dut->HasTapChanger(w), w == plate.tapWinding);
        }
        if (plate.tapWinding < 0) {
            continue;
        }
        const int w = plate.tapWinding;
        EXPECT_EQ(dut->GetTapCount(w), plate.taps);
        EXPECT_EQ(dut->GetNominalTapIndex(w), plate.nominalTap);
        EXPECT_EQ(dut->GetNominalTapCount(w), 1);
        // Ties the tap table to the plate: the tap at the nominal index carries exactly the
        // winding's nominal voltage, not one rounded from the steps.
        EXPECT_EQ(dut->GetTap(w, plate.nominalTap).m_fVoltage, dut->GetNominalVoltage(w));
        EXPECT_FLOAT_EQ(dut->GetFirstTapVoltage(w), plate.firstTapVolts);
        EXPECT_FLOAT_EQ(dut->GetLastTapVoltage(w), plate.lastTapVolts);
        EXPECT_TRUE(dut->HasContinuousTapNaming(w));
    }
}

// A ratio reference's taps keep their own voltages, which follow no step.
TEST(ScenarioDefinition, ARatioReferencesTapsKeepTheirOwnVoltages) {
    const sim::ScenarioResult loaded =
        sim::LoadScenarioFile(std::filesystem::path(TESTSET_SCENARIO_DIR) / "ratio_reference.scn");
    ASSERT_TRUE(loaded.scenario) << loaded.error;
    const std::optional<CDutData> dut = app::ScenarioDefinition(*loaded.scenario);
    ASSERT_TRUE(dut);
    EXPECT_EQ(dut->GetTapCount(1), 37);
    EXPECT_EQ(dut->GetNominalTapIndex(1), 0);
    // Even steps from 90 V to 0.009 V over 36 intervals would be about 2.5 V and put tap 1 near
    // 87.5 V and tap 18 near 45 V. The inner taps tell the difference, which a check of the first
    // and last tap alone would miss.
    for (const auto& [tap, volts] :
         {std::pair{0, 90.0f}, std::pair{1, 69.3f}, std::pair{18, 0.9f}, std::pair{36, 0.009f}}) {
        EXPECT_FLOAT_EQ(dut->GetTap(1, tap).m_fVoltage, volts) << tap;
    }
}

// The actual tap each scenario starts at: the changer's position on its own winding, as the
// definition names its taps, and none where there is no changer.
TEST(ScenarioDefinition, TheActualTapIsTheChangersStartingPosition) {
    struct Case {
        std::string_view scenario;
        // Indices from zero, one per winding, with -1 for no changer. The scenario text counts
        // positions from one, so oltc.position=3 is expected as 2.
        std::array<int, 3> taps;
    };
    const Case cases[] = {
        {"preset=ynd11_oltc\n", {8, -1, -1}},
        {"preset=ynd11_oltc\noltc.position=3\n", {2, -1, -1}},
        {"preset=ynd11_oltc\noltc.winding=lv\noltc.position=12\n", {-1, 11, -1}},
        {"preset=dyn5_dist\n", {2, -1, -1}},
        {"preset=ynd11_oltc\noltc=none\n", {-1, -1, -1}},
        {"preset=single_phase\n", {-1, -1, -1}},
        {"preset=resistor_box\n", {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        const sim::ScenarioResult loaded = sim::ParseScenario(c.scenario, "test");
        ASSERT_TRUE(loaded.scenario) << loaded.error;
        EXPECT_EQ(app::ScenarioActualTaps(*loaded.scenario), c.taps);
        // A scenario without a transformer, such as resistor_box, has only its actual taps
        // checked.
        if (const std::optional<CDutData> dut = app::ScenarioDefinition(*loaded.scenario)) {
            for (int w = 0; w < 3; ++w) {
                const int tap = c.taps[static_cast<size_t>(w)];
                EXPECT_EQ(dut->HasTapChanger(w), tap >= 0) << w;
                if (tap >= 0) {
                    // Names count from one like the scenario's positions: position 12 is index 11,
                    // named "12".
                    EXPECT_EQ(dut->GetTapName(w, tap), std::to_wstring(tap + 1)) << w;
                }
            }
        }
    }
}

// Field by field against the definition typed in through the dialogs, whose tap table keeps
// five significant digits of each tap voltage: the mapping keeps the simulator's own turns.
TEST(ScenarioDefinition, TheYnd11PresetIsTheDefinitionTypedInThroughTheDialogs) {
    editors_test::TempDataRoot data;
    const std::wstring path = L"\\Program\\ynd11_oltc.dut";
    // The copy goes to the host path behind the data root path that OpenRead is given below, so it
    // has to come first.
    std::filesystem::copy_file(std::filesystem::path(TESTSET_SCENARIO_DIR) / "ynd11_oltc.dut",
                               data.Host(path));
    CDutData typed;
    CMyBinFile file;
    ASSERT_TRUE(file.OpenRead(path, nullptr));
    ASSERT_TRUE(typed.Read(file));

    const std::optional<CDutData> dut = DefinitionOf("ynd11_oltc");
    ASSERT_TRUE(dut);
    EXPECT_EQ(dut->m_bVoltagesAvailable, typed.m_bVoltagesAvailable);
    EXPECT_EQ(dut->m_nConnection, typed.m_nConnection);
    EXPECT_EQ(dut->m_nVectorGroup, typed.m_nVectorGroup);
    EXPECT_EQ(dut->m_bArbitraryPhase, typed.m_bArbitraryPhase);
    EXPECT_EQ(dut->m_strWindingName, typed.m_strWindingName);
    EXPECT_EQ(dut->m_strTerminal, typed.m_strTerminal);
    EXPECT_EQ(dut->m_wWireMaterial, typed.m_wWireMaterial);
    EXPECT_EQ(dut->m_fNominalVoltage, typed.m_fNominalVoltage);
    EXPECT_EQ(dut->m_bTapChanger, typed.m_bTapChanger);
    EXPECT_EQ(dut->m_fRatedPower, typed.m_fRatedPower);
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        ASSERT_EQ(dut->GetTapCount(w), typed.GetTapCount(w)) << w;
        // Runs over the whole table and not just the taps in use, so the unused slots must match
        // as well.
        for (int t = 0; t < DUT_TAP_COUNT; ++t) {
            SCOPED_TRACE(testing::Message() << "winding " << w << " tap " << t);
            const CDutTap& mine = dut->GetTap(w, t);
            const CDutTap& theirs = typed.GetTap(w, t);
            EXPECT_EQ(mine.m_strName, theirs.m_strName);
            EXPECT_EQ(mine.m_nType, theirs.m_nType);
            // Rounding to five digits errs by at most half a unit in the fifth, which is 5e-5 of
            // the value when the leading digits are 10000. For 119625 V the table can hold 119630
            // V, 5 V off, within the 5.98 V allowed. A typed voltage of zero leaves no tolerance
            // and needs an exact zero.
            EXPECT_NEAR(mine.m_fVoltage, theirs.m_fVoltage, std::fabs(theirs.m_fVoltage) * 5e-5);
        }
    }
}

}  // namespace
