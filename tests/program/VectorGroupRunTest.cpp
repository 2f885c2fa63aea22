// The vector group detection in the whole program on the simulator, from the Start key: the
// clock, the neutrals and the connection pairs left for each transformer of the scenarios, what
// a single-phase transformer leaves, a stopped run, and a pair chosen on the matrix going into
// the definition that the turns ratio then measures with.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "apps/ratio/AppVGDIds.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/ui/MsgDlgIds.h"
#include "main/MainDlgIds.h"
#include "testrecord/DutData.h"
#include "tests/program/TurnsRatioProgram.h"
#include "tests/program/VectorGroupProgram.h"

namespace program_test {
namespace {

// The measurement error code of a current too low.
constexpr int kCurrentTooLow = 10;

struct DetectionCase {
    const char* name;
    // A preset, or a file of the scenarios folder.
    std::string scenario;
    int clock;
    bool primaryNeutral;
    bool secondaryNeutral;
    // The pairs left, common ones first (green), then the uncommon ones (yellow).
    std::vector<std::wstring> common;
    std::vector<std::wstring> uncommon;
};

std::vector<std::wstring> PairsOf(const CVGDRecord& record, int value) {
    static constexpr std::array<std::wstring_view, VGD_CONNECTIONS> kPrimary{L"Y", L"YN", L"D",
                                                                             L"Z", L"ZN"};
    static constexpr std::array<std::wstring_view, VGD_CONNECTIONS> kSecondary{L"y", L"yn", L"d",
                                                                               L"z", L"zn"};
    std::vector<std::wstring> pairs;
    for (size_t c = 0; c < VGD_CONNECTIONS; ++c) {
        for (size_t r = 0; r < VGD_CONNECTIONS; ++r) {
            if (record.cells[r][c] == value) {
                pairs.push_back(std::wstring(kPrimary[r]) + std::wstring(kSecondary[c]));
            }
        }
    }
    return pairs;
}

class VectorGroupSinglePhase : public VectorGroupRun {
protected:
    VectorGroupSinglePhase() : VectorGroupRun("single_phase") {}
};

class VectorGroupDetection : public VectorGroupRun,
                             public ::testing::WithParamInterface<DetectionCase> {
protected:
    VectorGroupDetection() : VectorGroupRun(GetParam().scenario) {}
};

// Every three-phase transformer: its clock, its neutrals, and the pairs of the matrix that fit
// both, in green where common and yellow where the primary is a zig-zag; those buttons take a
// touch, and the test is saved with the record.
TEST_P(VectorGroupDetection, FindsTheClockTheNeutralsAndThePairsLeft) {
    const DetectionCase& c = GetParam();
    EXPECT_FALSE(PairRecord());
    ASSERT_NO_FATAL_FAILURE(RunFromTheStartKey());
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetMeasError(); }), 0);
    EXPECT_TRUE(OutputsOff());
    const std::optional<CVGDRecord> record = PairRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->clock, c.clock);
    EXPECT_EQ(record->primaryNeutral != 0, c.primaryNeutral);
    EXPECT_EQ(record->secondaryNeutral != 0, c.secondaryNeutral);
    for (size_t i = 0; i < 3; ++i) {
        const double off = std::remainder(record->shift[i] - 30.0 * c.clock, 360.0);
        EXPECT_LT(std::fabs(off), 1.0) << "shift " << i;
    }
    EXPECT_EQ(PairsOf(*record, VGD_COMMON), c.common);
    EXPECT_EQ(PairsOf(*record, VGD_UNCOMMON), c.uncommon);
    std::vector<std::wstring> selectable = PairsOf(*record, VGD_COMMON);
    std::vector<std::wstring> uncommon = PairsOf(*record, VGD_UNCOMMON);
    selectable.insert(selectable.end(), uncommon.begin(), uncommon.end());
    std::vector<std::wstring> shown = SelectableButtons();
    std::sort(selectable.begin(), selectable.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, selectable);
    EXPECT_TRUE(d.Describe(d.Ctl(Dialog(), vgd_ids::kPrompt))["visible"] == L"1") << "the prompt";
    EXPECT_GT(SavedTestBytes().size(), 0u) << "the test is saved after the run";
    Shoot(std::string("vector-group-") + c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Transformers, VectorGroupDetection,
    ::testing::Values(
        DetectionCase{"YNd11", "ynd11_oltc", 11, true, false, {L"YNd", L"YNz"}, {L"ZNy"}},
        DetectionCase{"Dyn5", "dyn5_dist", 5, false, true, {L"Dyn", L"Yzn"}, {L"Zyn"}},
        DetectionCase{
            "Yzn11", ScenarioFile("yzn11_dist"), 11, false, true, {L"Dyn", L"Yzn"}, {L"Zyn"}},
        DetectionCase{"Dd0",
                      ScenarioFile("dd0_dist"),
                      0,
                      false,
                      false,
                      {L"Yy", L"Dd", L"Dz"},
                      {L"Zd", L"Zz"}},
        DetectionCase{
            "Yyn0", ScenarioFile("yyn0_dist"), 0, false, true, {L"Yyn", L"Dzn"}, {L"Zzn"}}),
    [](const auto& row) { return std::string(row.param.name); });

// A single-phase transformer under a three-phase definition: the three-phase steps feed
// terminals its winding does not join, and drive no current the converters resolve. The run ends
// with the current too low and keeps no record, where it kept shifts of noise as one of arbitrary
// phase. (A single-phase definition does not offer the detection at all.)
TEST_F(VectorGroupSinglePhase, EndsWithTheCurrentTooLowAndKeepsNoRecord) {
    ASSERT_NO_FATAL_FAILURE(RunFromTheStartKey());
    EXPECT_TRUE(OutputsOff());
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetMeasError(); }), kCurrentTooLow);
    EXPECT_FALSE(PairRecord());
    EXPECT_FALSE(d.Describe(d.Ctl(Dialog(), vgd_ids::kPrompt))["visible"] == L"1") << "no prompt";
    EXPECT_TRUE(SelectableButtons().empty());
    Shoot("vector-group-single-phase");
}

// Stop in the middle of a run: the outputs go off and the record of the run before stays.
TEST_F(VectorGroupRun, AStopLeavesTheRecordOfTheRunBefore) {
    ASSERT_NO_FATAL_FAILURE(RunFromTheStartKey());
    const std::optional<CVGDRecord> before = PairRecord();
    ASSERT_TRUE(before);
    d.Click(Key(kVgdStartKey));
    ASSERT_TRUE(m_program.RunUntil(
        [] {
            return theMeasSystem->GetRatioSeqIndex() == 1 &&
                   theMeasSystem->GetRunState() == RUN_MEASURING;
        },
        300'000));
    Shoot("vector-group-running");
    d.Click(Key(kVgdStopKey));
    ASSERT_TRUE(RunToTheEnd(60'000));
    EXPECT_TRUE(OutputsOff());
    const std::optional<CVGDRecord> after = PairRecord();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->time, before->time);
    EXPECT_EQ(SelectableButtons(), (std::vector<std::wstring>{L"ZNy", L"YNd", L"YNz"}));
}

// The factory definition (Dyn) on the YNd11 transformer: YNd chosen on the matrix becomes the
// definition, announced and saved, and the turns ratio then measures the scenario's ratios with
// it. With those results in the test a further choice is refused with its message.
TEST_F(VectorGroupRun, AChosenPairIsTheDefinitionTheTurnsRatioMeasuresWith) {
    ASSERT_NO_FATAL_FAILURE(RunFromTheStartKey());
    d.Click(Button(1, 2));
    EXPECT_EQ(d.Read<int>([] { return theDutData->GetConnection(0); }), CONNECTION_YN);
    EXPECT_EQ(d.Read<int>([] { return theDutData->GetConnection(1); }), CONNECTION_D);
    EXPECT_EQ(d.Read<int>([] { return theDutData->GetVectorGroup(1, true); }), 11);
    Shoot("vector-group-chosen");

    d.Click(Ctl(main_ids::kAppButtons[APP_TR]));
    ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_TR);
    if (d.Read<bool>([] { return theDutData->HasTapChanger(0); })) {
        SetTap(8);
    }
    ASSERT_TRUE(Look(kStartKey).enabled);
    d.Click(Key(kStartKey));
    ASSERT_TRUE(RunToTheEnd(300'000));
    const std::vector<Stored> records = StoredRecords(d);
    ASSERT_EQ(records.size(), 3u);
    for (const Stored& r : records) {
        EXPECT_NEAR(r.turns, ScenarioTurns(8), ScenarioTurns(8) * 0.001);
        EXPECT_LT(std::fabs(r.phase), 0.05f);
    }

    d.Click(Ctl(main_ids::kAppButtons[APP_VGD]));
    d.Click(Button(1, 3));
    EXPECT_EQ(BoxText(), L"Results exist for another configuration.\r\n\r\nDetails not changed!");
    d.Click(d.Ctl(d.FindTop(msg_dlg_ids::kDialog), msg_dlg_ids::kButton1));
    EXPECT_EQ(d.Read<int>([] { return theDutData->GetConnection(1); }), CONNECTION_D);
}

}  // namespace
}  // namespace program_test
