// The short-circuit impedance run over a scripted instrument core: what the dialog asks of the
// measurement system for each kind of winding pair and test current, how the run follows the
// phases, and what a refused start leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/ratio/AppSCI.h"
#include "foundation/ConnectionCodes.h"
#include "instrument/CoreCodes.h"
#include "instrument/RatioMeas.h"
#include "instrument/meas/MeasSystem.h"
#include "testrecord/SetupData.h"
#include "tests/apps/RatioRig.h"

namespace apps_test {
namespace {

class SCIRun : public RatioRig {
protected:
    void SetUp() override {
        MakeDialogs();
        Select(APP_SCI);
    }
    CAppSCI& App() { return static_cast<CAppSCI&>(dialogs->ByApp(APP_SCI)); }
};

struct RouteCase {
    const char* name;
    int c0;
    int c1;
    float current;
    // Expected request.
    uint8_t kind0;
    uint8_t kind1;
    float currentOut;
    bool singlePhase;
};

class SCIRoutes : public SCIRun, public ::testing::WithParamInterface<RouteCase> {};

// Every three-phase connection goes in as delta, whatever the vector group; the grounding and
// inversion of the turns ratio never reach this run; the test current stays within what the
// ratio source drives.
TEST_P(SCIRoutes, TheRequestFollowsTheWindingPair) {
    const RouteCase& c = GetParam();
    Define(c.c0, c.c1);
    driver.Do([&c] {
        theSetupData->SetSciCurrent(c.current);
        theSetupData->SetSciVoltage(50.0f);
        theSetupData->SetSciFrequency(60.0f);
        theSetupData->SetGroundedDUT(1);
        theSetupData->SetAutoRecordingSCI(0);
    });
    (void)CoreCalls();
    SetBusy(true);
    EXPECT_TRUE(IsBusy());
    EXPECT_TRUE(RatioStarted(CoreCalls()));
    const RatioSeq r = Request();
    EXPECT_EQ(r.nKindHV, c.kind0);
    EXPECT_EQ(r.nKindLV, c.kind1);
    EXPECT_EQ(r.nClock, 0);
    EXPECT_EQ(r.bGrounded, 0);
    EXPECT_EQ(r.bInverted, 0);
    EXPECT_EQ(r.bAutoRecord, 0);
    EXPECT_FLOAT_EQ(r.fCurrent, c.currentOut);
    EXPECT_FLOAT_EQ(r.fVoltage, 50.0f);
    EXPECT_FLOAT_EQ(r.fFrequency, 60.0f);
    EXPECT_EQ(driver.Read<ZigZag>([] { return theMeasSystem->GetRatio().GetZigZag(); }),
              ZigZag::Complete);
    EXPECT_EQ(driver.Read<bool>([] { return theMeasDataSCI->IsResultModeFlagSet(); }),
              c.singlePhase);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, SCIRoutes,
    ::testing::Values(RouteCase{"YNd", CONNECTION_YN, CONNECTION_D, 0.5f, RATIO_KIND_D,
                                RATIO_KIND_D, 0.5f, false},
                      RouteCase{"Dyn", CONNECTION_D, CONNECTION_YN, 0.25f, RATIO_KIND_D,
                                RATIO_KIND_D, 0.25f, false},
                      RouteCase{"Yzn", CONNECTION_Y, CONNECTION_ZN, 0.75f, RATIO_KIND_D,
                                RATIO_KIND_D, 0.75f, false},
                      RouteCase{"single_phase", CONNECTION_SINGLE, CONNECTION_SINGLE, 0.1f,
                                RATIO_KIND_SINGLE, RATIO_KIND_SINGLE, 0.1f, true},
                      RouteCase{"ct_pt", CONNECTION_CT_PT, CONNECTION_SINGLE, 0.1f,
                                RATIO_KIND_SINGLE, RATIO_KIND_SINGLE, 0.1f, true},
                      // The setting's default of 1 A lies above the source's 0.8 A.
                      RouteCase{"default_current", CONNECTION_YN, CONNECTION_D, 1.0f, RATIO_KIND_D,
                                RATIO_KIND_D, 0.8f, false}),
    [](const auto& row) { return std::string(row.param.name); });

// A pair the measurement has no connection set for: the start is refused, nothing reaches the
// core, the busy flag drops and the dialog stays in standby.
TEST_F(SCIRun, AStartTheMeasurementSystemRefusesEndsInStandby) {
    Define(CONNECTION_NONE, CONNECTION_D);
    (void)CoreCalls();
    SetBusy(true);
    EXPECT_FALSE(IsBusy());
    EXPECT_FALSE(RatioStarted(CoreCalls()));
    EXPECT_FALSE(driver.Read<bool>([this] { return App().IsRunActive(); }));
    EXPECT_EQ(driver.Read<int>([this] { return App().GetUiState(); }), UI_STANDBY);
}

// With manual recording the measuring state tells the main dialog (Start then records the
// phase); with automatic recording it does not. Each phase the core counts becomes the store's
// phase.
TEST_F(SCIRun, ManualRecordingAnnouncesTheMeasuringState) {
    for (const uint8_t automatic : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(automatic));
        Define(CONNECTION_YN, CONNECTION_D);
        driver.Do([automatic] { theSetupData->SetAutoRecordingSCI(automatic); });
        ASSERT_NO_FATAL_FAILURE(WalkOnePhase(
            automatic != 0, [] {},
            [this] {
                EXPECT_EQ(driver.Read<int>([] { return theMeasDataSCI->GetCurrentPhase(); }), 1);
            }));
    }
}

}  // namespace
}  // namespace apps_test
