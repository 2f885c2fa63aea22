#include "testrecord/LiveTest.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/NoValue.h"
#include "instrument/InstrumentGlobals.h"
#include "instrument/ProbeTable.h"
#include "testrecord/DataGlobals.h"
#include "testkit/LiveTestRig.h"

namespace {

TEST(LiveTestTest, EveryStoreStartsEmptyAndClearsTheFlagItOwns) {
    const store_test::LiveTestRig rig([](CMeasStatus& status) {
        for (int app = 0; app < APP_COUNT; ++app) {
            status.SetDataPresent(app, true);
        }
    });
    for (int app = 0; app < APP_COUNT; ++app) {
        EXPECT_FALSE(rig.Present(app)) << "application " << app;
    }
    EXPECT_EQ(theMeasDataDem->GetCount(), 0);
    EXPECT_EQ(theMeasDataHR->GetCount(), 0);
    EXPECT_EQ(theMeasDataMB->GetCount(), 0);
    EXPECT_EQ(theMeasDataRes->GetCount(), 0);
    EXPECT_EQ(theMeasDataRis->GetCount(), 0);
    EXPECT_EQ(theMeasDataSCI->GetCount(), 0);
    EXPECT_EQ(theMeasDataTC->GetCount(), 0);
    EXPECT_EQ(theMeasDataTR->GetCount(), 0);
    EXPECT_EQ(theMeasDataVGD->GetCount(), 0);
}

TEST(LiveTestTest, StoresFormatWithTheLiveSettingsBuiltAfterThem) {
    const store_test::LiveTestRig rig;
    EXPECT_EQ(&LiveStoreContext().setup, &*theSetupData);
    EXPECT_EQ(&LiveStoreContext().dut, &*theDutData);
}

// The tap-changer store's correction temperature is the mean of the live probes the settings
// enable, with the manual temperature when it is on.
TEST(LiveTestTest, TapChangerTemperatureIsTheMeanOfTheEnabledLiveProbes) {
    store_test::LiveTestRig rig;
    EXPECT_EQ(theMeasDataTC->FormatCorrectionTemperature(), L"--.-") << "no probe reads";
    ProbeLive& live = rig.Status().GetProbe();
    live.afTemp[0] = 20.0f;
    live.afTemp[1] = 30.0f;
    theSetupData->SetSensor(0, 0, SensorEntry{1, L"", 1});
    theSetupData->SetSensor(0, 1, SensorEntry{1, L"", 2});
    const std::wstring text = theMeasDataTC->FormatCorrectionTemperature();
    EXPECT_EQ(text.rfind(L"25.0", 0), 0u) << text;
    theSetupData->SetSensor(0, 1, SensorEntry{0, L"", 2});
    EXPECT_EQ(theMeasDataTC->FormatCorrectionTemperature().rfind(L"20.0", 0), 0u);
}

}  // namespace
