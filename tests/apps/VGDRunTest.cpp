// The vector group detection run over a scripted instrument core: the narrowing of the matrix as
// the progress counters pass the run's steps, however many of them one poll finds passed; what
// a run that stops short, a stopped run and the counters of the last run leave; and a pair
// chosen on the matrix going into the definition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/ratio/AppVGD.h"
#include "apps/ratio/AppVGDIds.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/ui/MsgDlgIds.h"
#include "instrument/CoreCodes.h"
#include "instrument/meas/MeasSystem.h"
#include "testrecord/DutData.h"
#include "tests/apps/AppRig.h"

namespace apps_test {
namespace {

// Primary and secondary connection indexes of the matrix (Y, YN, D, Z, ZN).
constexpr int kY = 0;
constexpr int kYN = 1;
constexpr int kD = 2;
constexpr int kZ = 3;

// The progress counters of the ratio run: sequence and request index.
struct Counters {
    int seq;
    int step;
};

class VGDRun : public AppRig {
protected:
    void SetUp() override {
        MakeDialogs();
        Select(APP_VGD);
        driver.Do([this] {
            App().SetLiveSource([this] { return live; });
            App().SetAutoSave([this] {
                ++saves;
                return true;
            });
        });
    }
    CAppVGD& App() { return static_cast<CAppVGD&>(dialogs->ByApp(APP_VGD)); }

    // The values a YNd11 transformer gives: clock 11, a primary neutral and none on the
    // secondary side.
    void MeasureYNd11() { live = {{330.2f, 329.8f, 330.1f}, true, false, 67.0f, 55.0f}; }
    void MeasureDyn11() { live = {{330.2f, 329.8f, 330.1f}, false, true, 67.0f, 55.0f}; }

    void Start() {
        SetBusy(true);
        ASSERT_TRUE(IsBusy());
    }
    // One poll that finds the core at these counters and in this state.
    void Poll(Counters at, int status) {
        driver.Do([this, at, status] {
            globals.core.ratioSeq = at.seq;
            globals.core.ratioStep = at.step;
            globals.core.status = status;
        });
        driver.Advance(60);
    }
    // A run that the polls find at `path`, measuring, and then in standby.
    void Run(const std::vector<Counters>& path) {
        ASSERT_NO_FATAL_FAILURE(Start());
        Poll({0, -1}, CCoreCodes::STATUS_INITIALIZING);
        for (const Counters& at : path) {
            Poll(at, CCoreCodes::STATUS_MEASURING);
        }
        Poll(path.back(), CCoreCodes::STATUS_STANDBY);
        ASSERT_FALSE(IsBusy());
        // The core has taken the start's step.
        driver.Do([this] { globals.core.pendingStep = 0; });
    }
    void RunToTheEnd() { Run({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 2}}); }

    [[nodiscard]] int RecordCount() {
        return driver.Read<int>([] { return theMeasDataVGD->GetCount(); });
    }
    [[nodiscard]] CVGDRecord Record() {
        return driver.Read<CVGDRecord>(
            [] { return theMeasDataVGD->GetRecord(theMeasDataVGD->FindRecord(g_nSecondWinding)); });
    }
    // The matrix buttons that take a touch.
    [[nodiscard]] std::vector<std::wstring> Selectable() {
        std::vector<std::wstring> found;
        for (int k = 0; k < VGD_CONNECTIONS * VGD_CONNECTIONS; ++k) {
            ui::Window::Properties p =
                driver.Describe(driver.Ctl(App().Id(), vgd_ids::kFirstCell + k));
            if (p["enabled"] == L"1") {
                found.push_back(p["text"]);
            }
        }
        return found;
    }
    void Touch(int primary, int secondary) {
        driver.Click(
            driver.Ctl(App().Id(), vgd_ids::kFirstCell + VGD_CONNECTIONS * secondary + primary));
    }

    VgdLiveValues live;
    int saves = 0;
};

struct PathCase {
    const char* name;
    std::vector<Counters> path;
};

class VGDNarrowing : public VGDRun, public ::testing::WithParamInterface<PathCase> {};

// However the polls fall, every step the run passed narrows the matrix once and in order: a
// YNd11 leaves YNd and YNz, and ZNy as uncommon, stored with the record and selectable.
TEST_P(VGDNarrowing, EveryStepPassedNarrowsOnce) {
    MeasureYNd11();
    ASSERT_NO_FATAL_FAILURE(Run(GetParam().path));
    EXPECT_EQ(driver.Read<int>([this] { return App().GetStepCode(); }), 22);
    ASSERT_EQ(RecordCount(), 1);
    const CVGDRecord r = Record();
    EXPECT_EQ(r.clock, 11);
    VgdCells expected{};
    expected[kYN][2] = VGD_COMMON;
    expected[kYN][3] = VGD_COMMON;
    expected[4][0] = VGD_UNCOMMON;
    EXPECT_EQ(r.cells, expected);
    EXPECT_EQ(Selectable(), (std::vector<std::wstring>{L"ZNy", L"YNd", L"YNz"}));
    EXPECT_TRUE(Shown(App(), vgd_ids::kPrompt));
    EXPECT_TRUE(Shown(App(), vgd_ids::kClock));
    EXPECT_EQ(Text(App(), 16011), L"330.20°");
    EXPECT_EQ(saves, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Polls, VGDNarrowing,
    ::testing::Values(PathCase{"every_step_seen", {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 2}}},
                      PathCase{"between_two_steps", {{0, 2}, {1, -1}, {1, 1}, {2, -1}, {2, 2}}},
                      PathCase{"the_neutrals_in_one_poll", {{0, 0}, {0, 2}, {2, 2}}},
                      PathCase{"only_the_end", {{2, 2}}}),
    [](const auto& row) { return std::string(row.param.name); });

// Until the run shows a state of its own the counters are the last run's: they narrow nothing.
TEST_F(VGDRun, TheCountersOfTheLastRunAreNotItsSteps) {
    MeasureYNd11();
    ASSERT_NO_FATAL_FAILURE(Start());
    Poll({2, 2}, CCoreCodes::STATUS_STANDBY);
    EXPECT_EQ(driver.Read<int>([this] { return App().GetStepCode(); }), -1);
    EXPECT_EQ(driver.Read<int>([] { return theMeasDataVGD->CountCandidates(); }), 25);
    EXPECT_TRUE(Selectable().empty());
    Poll({0, 0}, CCoreCodes::STATUS_INITIALIZING);
    Poll({0, 0}, CCoreCodes::STATUS_CHARGING);
    EXPECT_EQ(driver.Read<int>([this] { return App().GetStepCode(); }), 0);
}

// A run that ends in standby before its last step has not narrowed the matrix: nothing is kept;
// a stopped run keeps the record of the run before on the screen and in the store.
TEST_F(VGDRun, OnlyARunThatPassedEveryStepIsKept) {
    MeasureYNd11();
    ASSERT_NO_FATAL_FAILURE(Run({{0, 0}, {1, 1}}));
    EXPECT_EQ(RecordCount(), 0);
    EXPECT_TRUE(Selectable().empty());
    EXPECT_EQ(saves, 0);

    ASSERT_NO_FATAL_FAILURE(RunToTheEnd());
    ASSERT_EQ(RecordCount(), 1);
    MeasureDyn11();
    ASSERT_NO_FATAL_FAILURE(Start());
    Poll({0, -1}, CCoreCodes::STATUS_INITIALIZING);
    Poll({1, 1}, CCoreCodes::STATUS_MEASURING);
    driver.Do([] { theMeasStatus->SetAborted(true); });
    Poll({1, 1}, CCoreCodes::STATUS_STANDBY);
    EXPECT_FALSE(IsBusy());
    driver.Do([this] { globals.core.pendingStep = 0; });
    EXPECT_EQ(RecordCount(), 1);
    EXPECT_EQ(Record().primaryNeutral, 1);
    EXPECT_EQ(Selectable(), (std::vector<std::wstring>{L"ZNy", L"YNd", L"YNz"}));
    EXPECT_EQ(saves, 1);
}

struct AssignCase {
    const char* name;
    int primary;
    int secondary;
    bool otherResults;
    // The definition afterwards: windings 0 and 1, winding 1's clock.
    int connection0;
    int connection1;
    int clock;
    bool changed;
};

class VGDAssign : public VGDRun, public ::testing::WithParamInterface<AssignCase> {};

// After a Dyn11 run (a secondary neutral, none on the primary side), a common pair goes into the
// definition with the clock found, is announced and saved; a zig-zag primary is selectable but
// changes nothing; with results of another application the definition stays as it is.
TEST_P(VGDAssign, ATouchedPairGoesIntoTheDefinition) {
    const AssignCase& c = GetParam();
    driver.Do([] {
        theDutData->SetConnection(0, CONNECTION_YN);
        theDutData->SetConnection(1, CONNECTION_D);
        theDutData->SetVectorGroup(1, 5);
    });
    MeasureDyn11();
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd());
    const int savesAfterRun = saves;
    driver.Do([&c] { theMeasStatus->SetDataPresent(APP_TR, c.otherResults); });
    const size_t announced = Broadcasts(WM_DUT_CHANGED).size();
    Touch(c.primary, c.secondary);
    if (c.otherResults) {
        ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog));
        EXPECT_EQ(driver.Text(driver.Ctl(driver.FindTop(msg_dlg_ids::kDialog), msg_dlg_ids::kText)),
                  L"Results exist for another configuration.\r\n\r\nDetails not changed!");
        driver.Answer(msg_dlg_ids::kButton1);
    }
    EXPECT_EQ(driver.Read<int>([] { return theDutData->GetConnection(0); }), c.connection0);
    EXPECT_EQ(driver.Read<int>([] { return theDutData->GetConnection(1); }), c.connection1);
    EXPECT_EQ(driver.Read<int>([] { return theDutData->GetVectorGroup(1, true); }), c.clock);
    const std::vector<Seen> after = Broadcasts(WM_DUT_CHANGED);
    ASSERT_EQ(after.size() - announced, c.changed ? 1u : 0u);
    if (c.changed) {
        EXPECT_EQ(after.back().w, 1u);
        EXPECT_EQ(after.back().l, 1);
    }
    EXPECT_EQ(saves - savesAfterRun, c.changed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, VGDAssign,
    ::testing::Values(
        AssignCase{"Dyn", kD, 1, false, CONNECTION_D, CONNECTION_YN, 11, true},
        AssignCase{"Yzn", kY, 4, false, CONNECTION_Y, CONNECTION_ZN, 11, true},
        AssignCase{"Zyn_uncommon", kZ, 1, false, CONNECTION_YN, CONNECTION_D, 5, false},
        AssignCase{"other_results", kD, 1, true, CONNECTION_YN, CONNECTION_D, 5, false}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace apps_test
