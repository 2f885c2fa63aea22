/*
 * Checks how a live test builds the program's global objects in a fixed order and takes them down
 * again. The first test drives CLiveTest directly, with steps of its own and callbacks that log
 * what happens, and runs it twice over the same globals. The others go through LiveTestRig and
 * look at the finished state: empty stores, cleared flags, and stores that read the live settings
 * and probes. The globals are shared by the whole process, so a live test has to end before the
 * next one is built.
 */
#include "testrecord/LiveTest.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "foundation/NoValue.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "instrument/meas/ProbeTable.h"
#include "testkit/FakeMeasCore.h"
#include "testkit/LiveTestRig.h"
#include "testrecord/DataGlobals.h"

namespace {

// Whether any of the live test's globals exists.
bool AnyLiveGlobal() {
    // IsConstructed can be asked at any time, whereas reaching through a global needs it to exist.
    // The list has the fourteen globals found in the expected order below, so a new one has to be
    // added in both places.
    return theUserSettings.IsConstructed() || theDutData.IsConstructed() ||
           theMeasSystem.IsConstructed() || theMeasStatus.IsConstructed() ||
           theMeasDataDem.IsConstructed() || theMeasDataHR.IsConstructed() ||
           theMeasDataMB.IsConstructed() || theMeasDataRes.IsConstructed() ||
           theMeasDataRis.IsConstructed() || theMeasDataSCI.IsConstructed() ||
           theMeasDataTC.IsConstructed() || theMeasDataTR.IsConstructed() ||
           theMeasDataVGD.IsConstructed() || theSetupData.IsConstructed();
}

// The owner's steps go in their places (several after one step in their order), the
// measurement system comes from the owner and goes back to it once nothing reaches it, and the
// end leaves nothing behind: a second test over the same globals is built as the first.
TEST(LiveTestTest, OwnStepsTakeTheirPlacesAndTheEndLeavesNoGlobalBehind) {
    // Both objects are declared outside the rounds because the live test borrows the system and
    // must not outlive it.
    FakeMeasCore core;
    CMeasSystem system{core};
    std::vector<std::string> seen;
    // The returned closure keeps a view of the text, which is fine for the literals passed here
    // but would dangle for a temporary string. It holds seen by reference.
    const auto note = [&seen](std::string_view what) {
        return [&seen, what] { seen.emplace_back(what); };
    };
    // The steps are listed out of build order on purpose: the hook comes first here but runs last.
    // The two steps after DutData show that steps sharing a place keep their order in this list.
    const std::vector<CLiveTest::OwnStep> own = {
        {CLiveTest::After::MeasStatus, {"hook", note("+hook"), note("-hook")}},
        {CLiveTest::After::DutData, {"files", note("+files"), note("-files")}},
        {CLiveTest::After::MeasSystem, {"texts", note("+texts"), note("-texts")}},
        {CLiveTest::After::DutData, {"files2", note("+files2"), note("-files2")}},
    };
    const std::vector<std::string_view> order = {
        "theUserSettings", "theDutData",     "files",          "files2",         "theMeasSystem",
        "texts",           "theMeasStatus",  "hook",           "theMeasDataDem", "theMeasDataHR",
        "theMeasDataMB",   "theMeasDataRes", "theMeasDataRis", "theMeasDataSCI", "theMeasDataTC",
        "theMeasDataTR",   "theMeasDataVGD", "theSetupData"};
    EXPECT_EQ(CLiveTest::StepNames(own), order);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        seen.clear();
        std::vector<std::string_view> built;
        {
            // The inner braces end the live test before the checks below, so the log already holds
            // the teardown entries.
            const CLiveTest live({
                .buildSystem = [&]() -> CMeasSystem& {
                    seen.emplace_back("+system");
                    return system;
                },
                .endSystem =
                    [&] {
                        // When the owner gets its system back, neither the system global nor the
                        // status built on it may still exist. Otherwise the other text is logged
                        // and the comparison of seen fails.
                        seen.emplace_back(theMeasSystem.IsConstructed() ||
                                                  theMeasStatus.IsConstructed()
                                              ? "-system while reachable"
                                              : "-system");
                    },
                .own = own,
                .trace =
                    [&](std::string_view name, CLiveTest::Stage stage) {
                        if (stage == CLiveTest::Stage::Built) {
                            built.push_back(name);
                        }
                    },
            });
            // Comparing addresses shows that the global refers to the owner's object and not to a
            // copy.
            EXPECT_EQ(&*theMeasSystem, &system);
            EXPECT_EQ(theMeasDataVGD->GetCount(), 0);
        }
        EXPECT_EQ(built, order);
        // Teardown mirrors the build: the hook, started last, ends first, and the system goes back
        // after the texts but before the two file steps.
        EXPECT_EQ(seen,
                  (std::vector<std::string>{"+files", "+files2", "+system", "+texts", "+hook",
                                            "-hook", "-texts", "-system", "-files2", "-files"}));
        EXPECT_FALSE(AnyLiveGlobal());
    }
}

TEST(LiveTestTest, EveryStoreStartsEmptyAndClearsTheFlagItOwns) {
    // All flags are raised before the stores are built, so a false one afterwards comes from a
    // store's construction and not from a default.
    const store_test::LiveTestRig rig({.before = [](CMeasStatus& status) {
        for (int app = 0; app < APP_COUNT; ++app) {
            status.SetDataPresent(app, true);
        }
    }});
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
    // The settings global is built last, after the stores. Equal addresses show that the context
    // reaches the live objects, so a later change to them is seen.
    EXPECT_EQ(&LiveStoreContext().setup, &*theSetupData);
    EXPECT_EQ(&LiveStoreContext().dut, &*theDutData);
}

// The tap-changer store's correction temperature is the mean of the live probes the settings
// enable, with the manual temperature when it is on.
TEST(LiveTestTest, TapChangerTemperatureIsTheMeanOfTheEnabledLiveProbes) {
    store_test::LiveTestRig rig;
    EXPECT_EQ(theMeasDataTC->FormatCorrectionTemperature(), L"--.-") << "no probe reads";
    // This is a reference into the live status, so the readings written below are what the store
    // finds at its next call.
    ProbeLive& live = rig.Status().GetProbe();
    live.afTemp[0] = 20.0f;
    live.afTemp[1] = 30.0f;
    // The first field of the entry switches the sensor on. With probes 0 and 1 enabled the mean is
    // (20 + 30) / 2 = 25.0.
    theSetupData->SetSensor(0, 0, SensorEntry{1, L"", 1});
    theSetupData->SetSensor(0, 1, SensorEntry{1, L"", 2});
    const std::wstring text = theMeasDataTC->FormatCorrectionTemperature();
    // rfind with position 0 is a test for a prefix, which leaves the unit after the number out of
    // the check.
    EXPECT_EQ(text.rfind(L"25.0", 0), 0u) << text;
    // Probe 1 still reads 30 but is now switched off, so the mean falls to 20.0.
    theSetupData->SetSensor(0, 1, SensorEntry{0, L"", 2});
    EXPECT_EQ(theMeasDataTC->FormatCorrectionTemperature().rfind(L"20.0", 0), 0u);
}

}  // namespace
