// Faults in the middle of a day's runs, one application after another on the same transformer:
// the interlock opened, the emergency button, the supply failing, the instrument overheating and
// the program standing still. Each run ends by itself, nobody stopping it, with its cause's error
// and lock and the current off; what it had measured before stays in the test and in its
// automatic save; once the fault has gone, the same run again measures whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "apps/family/AppFamily.h"
#include "instrument/assembly/Instrument.h"
#include "main/AppDialogs.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/StoreTable.h"
#include "testrecord/TestData.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/RemoteRunClient.h"
#include "tests/program/SavedTest.h"
#include "tests/program/ScriptedRun.h"

namespace program_test {
namespace {

// How much of an application's result a test holds: the heat run's samples, the records of the
// others.
int Measured(const CTestStores& stores, int app) {
    if (app == APP_HR) {
        int samples = 0;
        for (int i = 0; i < stores.Get<APP_HR>().GetCount(); ++i) {
            samples += stores.Get<APP_HR>().GetSampleCount(i);
        }
        return samples;
    }
    return FindStoreRow(app)->count(stores);
}

// A run of the day before the faulted one, whose results must come through the fault.
struct Earlier {
    Step step;
    int app = -1;
};

struct FaultCase {
    const char* name;
    Earlier earlier;
    Step step;
    int app;
    // The fault comes once the run has gone on this long and measured this much.
    int64_t afterMs;
    int measuredFirst;
    // The simulator's switches that throw the fault and take it away; without them the whole
    // program stands still for `stallMs` of the clock while the hardware samples on: its
    // watchdog cuts the outputs off, and the instrument could not keep up.
    const char* on;
    const char* off;
    int64_t stallMs;
    // MEAS:Error? at the end of the run, and the dialog's lock line (none where the fault has
    // gone by the run's end).
    const char* error;
    const wchar_t* lock;
    // What a whole run measures.
    int measuredRun;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr const wchar_t* kInterlockLock = L"System Locked: Interlock / Emergency Button";

const FaultCase kFaults[] = {
    {.name = "InterlockOpenedAfterTheFirstResistancePhase",
     .step = {.settings = "RES:SET:Mode Auto;RES:SET:Temp:Enable 0;"
                          "RES:SET:Phase:Select HV,1,1,1;RES:SET:Phase:Select LV,1,1,1",
              .app = "RES"},
     .app = APP_RES,
     .afterMs = 0,
     .measuredFirst = 2,
     .on = "interlock=open",
     .off = "interlock=closed",
     .error = "Interlock",
     .lock = kInterlockLock,
     .measuredRun = 6},
    {.name = "EmergencyButtonAfterThreeHeatRunSamples",
     .step = {.settings = "HR:SET:Mode 1Ph;HR:SET:Interval 2;HR:SET:NumPoints 10",
              .app = "HR",
              .onceOpen = "MEAS:Continue"},
     .app = APP_HR,
     .afterMs = 0,
     .measuredFirst = 3,
     .on = "emergency=pressed",
     .off = "emergency=released",
     .error = "Interlock",
     .lock = kInterlockLock,
     .measuredRun = 10},
    // A ratio result is the run's phases together: the run cut off in its second phase stores
    // none, and the resistance measured before it stays.
    {.name = "SupplyFailingInTheSecondRatioPhase",
     .earlier = {.step = {.app = "RES"}, .app = APP_RES},
     .step = {.app = "TR"},
     .app = APP_TR,
     .afterMs = 12'000,
     .measuredFirst = 0,
     .on = "fault.supply_fail=on",
     .off = "fault.supply_fail=off",
     .error = "HardwareFail",
     .lock = L"System Locked: SupplyFail",
     .measuredRun = 3},
    {.name = "OverTemperatureWhileDemagnetising",
     .earlier = {.step = {.app = "TR"}, .app = APP_TR},
     .step = {.app = "DEM"},
     .app = APP_DEM,
     .afterMs = 8'000,
     .measuredFirst = 0,
     .on = "fault.overtemp=on",
     .off = "fault.overtemp=off",
     .error = "OverTemperature",
     .lock = L"System Locked: CoolerOTP",
     .measuredRun = 1},
    {.name = "ProgramStandingStillWhileTheVectorGroupMeasures",
     .earlier = {.step = {.settings = "HR:SET:Mode 1Ph;HR:SET:Interval 2;HR:SET:NumPoints 5",
                          .app = "HR",
                          .onceOpen = "MEAS:Continue"},
                 .app = APP_HR},
     .step = {.app = "VGD"},
     .app = APP_VGD,
     .afterMs = 3'000,
     .measuredFirst = 0,
     .stallMs = 3'000,
     .error = "HardwareFail",
     .lock = nullptr,
     .measuredRun = 1},
};

class DayFaults : public MainDlgTest, public testing::WithParamInterface<FaultCase> {
protected:
    // Hardware that samples on, as the board does, while the program stands still.
    DayFaults()
        : MainDlgTest(TestProgram::Options{.scenario = "preset=ynd11_oltc\nsim.pacing=free\n",
                                           .remote = true}) {}

    void SetUp() override {
        MainDlgTest::SetUp();
        ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
        m_client.Set("REN");
    }

    [[nodiscard]] int LiveMeasured(int app) {
        return d.Read<int>([app] { return Measured(LiveTestStores(), app); });
    }
    [[nodiscard]] std::optional<int> SavedMeasured(int app) {
        return ReadAutoSavedTest<std::optional<int>>(d, [app](CTestData& test) {
            return std::optional<int>(Measured(TestStoresOf(test), app));
        });
    }
    [[nodiscard]] bool BannerShown() { return !d.Visible(Ctl(kTopButtons[0])); }
    [[nodiscard]] ui::WindowId AlarmLine(int app) {
        const resources::AppFrameIds& frame = *AppFamilyMember(app).pFrame;
        return d.Ctl(Ctl(frame.nDialog), frame.nAlarm);
    }

    RemoteRunClient m_client{d};
};

TEST_P(DayFaults, EndWithTheCauseKeepWhatWasMeasuredAndRunWholeOnceTheFaultHasGone) {
    const FaultCase& c = GetParam();
    int earlier = 0;
    if (c.earlier.app >= 0) {
        const std::string first = RunScripted(m_program, m_client, c.earlier.step);
        ASSERT_TRUE(first.starts_with("NoError ")) << first;
        earlier = LiveMeasured(c.earlier.app);
        ASSERT_GT(earlier, 0);
    }
    int64_t runningMs = 0;
    std::optional<int> atFault;
    // Nobody stops the faulted run: it ends by itself.
    const std::string outcome = RunScripted(
        m_program, m_client, c.step,
        [&](const std::string& now) {
            if (atFault) {
                return;
            }
            runningMs += now.starts_with("1") ? 250 : 0;
            if (runningMs < c.afterMs || LiveMeasured(c.app) < c.measuredFirst) {
                return;
            }
            atFault = LiveMeasured(c.app);
            if (c.on != nullptr) {
                m_program.Switch(c.on);
            } else {
                m_program.Stall(c.stallMs);
            }
        },
        true);
    ASSERT_TRUE(atFault) << "the run ended before its fault: " << outcome;
    EXPECT_TRUE(outcome.starts_with(std::string(c.error) + " ")) << outcome;
    EXPECT_TRUE(OutputsOff());
    EXPECT_FALSE(BannerShown());
    if (c.lock != nullptr) {
        EXPECT_TRUE(d.Visible(AlarmLine(c.app)));
        EXPECT_EQ(d.Text(AlarmLine(c.app)), c.lock);
    }
    const int kept = LiveMeasured(c.app);
    EXPECT_GE(kept, *atFault) << "what was measured before the fault stays";
    // A fresh data root has no automatic save before the first result.
    EXPECT_EQ(SavedMeasured(c.app).value_or(0), kept) << "and is saved";
    if (c.earlier.app >= 0) {
        EXPECT_EQ(LiveMeasured(c.earlier.app), earlier) << "the run before keeps its results";
        EXPECT_EQ(SavedMeasured(c.earlier.app), earlier);
    }

    if (c.off != nullptr) {
        m_program.Switch(c.off);
    }
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_STANDBY; }, 60'000));
    const std::string again = RunScripted(m_program, m_client, c.step);
    EXPECT_TRUE(again.starts_with("NoError ")) << again;
    const int whole = LiveMeasured(c.app);
    EXPECT_GE(whole, c.measuredRun);
    EXPECT_EQ(SavedMeasured(c.app), whole);
    // The line may go on with a hint of the application's (a resistance run leaves no winding
    // selected), but the lock has gone.
    if (c.lock != nullptr) {
        EXPECT_NE(d.Text(AlarmLine(c.app)), c.lock);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, DayFaults, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace program_test
