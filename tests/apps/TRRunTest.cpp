// The turns ratio run over a scripted instrument core: what the dialog asks of the measurement
// system for each kind of winding pair, where a tap sequence starts, how the run follows the
// phases, and what a refused start leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/ratio/AppTR.h"
#include "foundation/ConnectionCodes.h"
#include "instrument/CoreCodes.h"
#include "instrument/RatioMeas.h"
#include "instrument/meas/MeasSystem.h"
#include "testrecord/SetupData.h"
#include "tests/apps/RatioRig.h"

namespace apps_test {
namespace {

class TRRun : public RatioRig {
protected:
    void SetUp() override {
        MakeDialogs();
        Select(APP_TR);
    }
    CAppTR& App() { return static_cast<CAppTR&>(dialogs->ByApp(APP_TR)); }
};

struct RouteCase {
    const char* name;
    int c0;
    int c1;
    int clock;
    uint8_t autoRecording;
    // Expected request.
    uint8_t kindHV;
    uint8_t kindLV;
    uint8_t clockOut;
    uint8_t grounded;
    uint8_t autoRecord;
    uint8_t measComp;
    bool arbitrary;
    bool singlePhase;
};

class TRRoutes : public TRRun, public ::testing::WithParamInterface<RouteCase> {};

// The setting "compensated" is on and the DUT not grounded in every case: the request takes them
// only where the route allows.
TEST_P(TRRoutes, TheRequestFollowsTheWindingPair) {
    const RouteCase& c = GetParam();
    Define(c.c0, c.c1, c.clock);
    driver.Do([&c] {
        theSetupData->SetMeasComp(1);
        theSetupData->SetAutoRecordingTR(c.autoRecording);
        theSetupData->SetGroundedDUT(0);
    });
    (void)CoreCalls();
    SetBusy(true);
    EXPECT_TRUE(IsBusy());
    EXPECT_TRUE(RatioStarted(CoreCalls()));
    const RatioSeq r = Request();
    EXPECT_EQ(r.nKindHV, c.kindHV);
    EXPECT_EQ(r.nKindLV, c.kindLV);
    EXPECT_EQ(r.nClock, c.clockOut);
    EXPECT_EQ(r.bGrounded, c.grounded);
    EXPECT_EQ(r.bAutoRecord, c.autoRecord);
    EXPECT_FLOAT_EQ(r.fCurrent, 0.8f);
    EXPECT_EQ(driver.Read<Compensation>([] { return theMeasSystem->GetRatio().GetCompensation(); }),
              c.measComp != 0 ? Compensation::On : Compensation::Off);
    EXPECT_EQ(driver.Read<bool>([] { return theMeasDataTR->IsResultModeFlagSet(); }), c.arbitrary);
    EXPECT_EQ(driver.Read<bool>([] { return theMeasDataTR->IsSinglePhase(); }), c.singlePhase);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, TRRoutes,
    ::testing::Values(RouteCase{"YNd11", CONNECTION_YN, CONNECTION_D, 11, 1, RATIO_KIND_YN,
                                RATIO_KIND_D, 11, 0, 1, 1, false, false},
                      RouteCase{"YNd11_manual", CONNECTION_YN, CONNECTION_D, 11, 0, RATIO_KIND_YN,
                                RATIO_KIND_D, 11, 0, 0, 0, false, false},
                      RouteCase{"single_phase", CONNECTION_SINGLE, CONNECTION_SINGLE, 0, 1,
                                RATIO_KIND_SINGLE, RATIO_KIND_SINGLE, 0, 0, 1, 1, false, true},
                      RouteCase{"Yy12_grounded", CONNECTION_Y, CONNECTION_Y, 12, 1, RATIO_KIND_Y,
                                RATIO_KIND_Y, 0, 1, 1, 1, false, false},
                      RouteCase{"three_phase_arbitrary", CONNECTION_ARBITRARY, CONNECTION_D, 11, 0,
                                0, 0, 0, 0, 1, 0, true, false}),
    [](const auto& row) { return std::string(row.param.name); });

// A pair the measurement has no connection set for: the start is refused, nothing reaches the
// core, the busy flag drops and the dialog stays in standby.
TEST_F(TRRun, AStartTheMeasurementSystemRefusesEndsInStandby) {
    Define(CONNECTION_NONE, CONNECTION_D, 11);
    (void)CoreCalls();
    SetBusy(true);
    EXPECT_FALSE(IsBusy());
    EXPECT_FALSE(RatioStarted(CoreCalls()));
    EXPECT_FALSE(driver.Read<bool>([this] { return App().IsRunActive(); }));
    EXPECT_EQ(driver.Read<int>([this] { return App().GetUiState(); }), UI_STANDBY);
}

struct DirectionCase {
    const char* name;
    int selection;
    int from;
    int to;
    int current;
    int firstTap;
    bool down;
};

class TRSequenceDirection : public TRRun, public ::testing::WithParamInterface<DirectionCase> {};

// A sequence starts at the end of its range nearer to the tap changer; a tie goes upward.
TEST_P(TRSequenceDirection, StartsAtTheNearerEnd) {
    const DirectionCase& c = GetParam();
    driver.Do([&c, this] {
        theDutData->SetTapChanger(0, true);
        for (int tap = 0; tap < 7; ++tap) {
            theDutData->SetTap(0, tap, {std::to_wstring(tap + 1), 0, 10000.0f + 100 * tap});
        }
        theSetupData->SetTapControlWinding(0);
        theSetupData->SetTapSelection(c.selection);
        theSetupData->SetAllTapsFrom(c.from);
        theSetupData->SetAllTapsTo(c.to);
        theMeasStatus->SetTap(0, c.current);
        App().TapSequence().ChooseDirection(theMeasDataTR->SequenceTap());
    });
    EXPECT_EQ(driver.Read<int>([] { return theMeasDataTR->SequenceTap().GetTap(); }), c.firstTap);
    EXPECT_EQ(driver.Read<bool>(
                  [this] { return App().TapSequence().GetDirection() == TapDirection::Down; }),
              c.down);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, TRSequenceDirection,
    ::testing::Values(DirectionCase{"three_taps_from_the_top", 1, 0, 0, 6, 6, true},
                      DirectionCase{"three_taps_from_the_bottom", 1, 0, 0, 0, 0, false},
                      DirectionCase{"range_tie_goes_up", 2, 1, 5, 3, 1, false},
                      DirectionCase{"range_near_its_last", 2, 1, 5, 4, 5, true}),
    [](const auto& row) { return std::string(row.param.name); });

// With manual recording the measuring state tells the main dialog (Start then records the
// phase); with automatic recording it does not. Each phase the core counts is taken into the
// pending result as it arrives.
TEST_F(TRRun, ManualRecordingAnnouncesTheMeasuringState) {
    for (const uint8_t automatic : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(automatic));
        Define(CONNECTION_YN, CONNECTION_D, 11);
        driver.Do([automatic] { theSetupData->SetAutoRecordingTR(automatic); });
        ASSERT_NO_FATAL_FAILURE(WalkOnePhase(
            automatic != 0,
            [this] {
                EXPECT_EQ(driver.Read<int>([] { return theMeasDataTR->GetPendingPhaseCount(); }),
                          0);
            },
            [this] {
                EXPECT_EQ(driver.Read<int>([] { return theMeasDataTR->GetPendingPhaseCount(); }),
                          1);
            }));
    }
}

}  // namespace
}  // namespace apps_test
