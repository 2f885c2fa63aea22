// The demagnetisation application in the whole program on the simulator: the core left
// magnetised by a resistance run is demagnetised from the Start key, and a resistance run
// afterwards settles no slower than on the fresh core; a core the demagnetisation left saturated
// backwards (stopped after its reference swing) settles slower than the demagnetised one. A stop
// mid-cycle leaves the outputs off, and the remote control runs and stops it as the keys do.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "apps/resistance/AppDem.h"
#include "apps/resistance/AppDemIds.h"
#include "foundation/NoValue.h"
#include "foundation/ui/MsgDlgIds.h"
#include "instrument/CoreCodes.h"
#include "instrument/core/ResistanceSteps.h"
#include "instrument/meas/MeasStatus.h"
#include "platform/base/TextCodec.h"
#include "resources/dialogs/AppFrames.h"
#include "tests/program/CutOffs.h"
#include "tests/program/DemagProgram.h"
#include "tests/program/RemoteRunClient.h"

namespace program_test {
namespace {

// The default scenario's transformer on a core without remanence, on two noise sequences of the
// converters.
constexpr const char* kFreshCores[] = {
    "preset=ynd11_oltc\ncore.remanence=0\n",
    "preset=ynd11_oltc\ncore.remanence=0\nsim.seed=7\n",
};

class FreshCore : public DemagnetisationRun, public ::testing::WithParamInterface<const char*> {
protected:
    FreshCore() : DemagnetisationRun(GetParam()) {}
};

// The simulated core has one remanence for all its limbs: after a resistance run and a
// demagnetisation it is not as new, and a resistance run settles no slower than on the fresh
// core (faster, as it is). Saturated backwards it settles slower than demagnetised.
TEST_P(FreshCore, DemagnetisedItSettlesNoSlowerThanFreshAndFasterThanMagnetisedBackwards) {
    const double fresh = SettleSeconds();

    ASSERT_NO_FATAL_FAILURE(Demagnetise());
    ASSERT_EQ(DemRecordCount(), 1);
    const CDemRecord record = DemRecord(0);
    const int maxCycles = d.Read<int>([] { return theSetupData->GetMaxCycles(); });
    EXPECT_GE(record.m_nCycles, 1);
    EXPECT_LT(record.m_nCycles, maxCycles) << "converged before the most cycles";
    EXPECT_TRUE(d.Read<bool>([] { return theMeasSystem->GetDemagFlag(); }));
    EXPECT_EQ(record.m_nWinding, 0);
    EXPECT_EQ(record.m_nPhase, 0);
    EXPECT_GT(record.m_nDuration, 0);
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetMeasError(); }), 0);
    EXPECT_TRUE(OutputsOff());
    Shoot("demagnetisation-converged");
    constexpr int kDemagViewKey = 6;
    d.Click(Key(kDemagViewKey));
    Shoot("demagnetisation-list");
    d.Click(Key(kDemagViewKey));
    const std::array<float, 2> flux = d.Read<std::array<float, 2>>([] {
        theMeasSystem->CopyDemResults();
        return theMeasSystem->GetLive().demagFlux;
    });
    const float limit = d.Read<float>([] { return theSetupData->GetRelResidualFlux(); });
    EXPECT_LT(std::fabs(flux[0]), limit * flux[1]) << "below the residual flux set";

    const double demagnetised = SettleSeconds();

    // The reference swing saturates the core backwards: stopped there, it stays magnetised
    // against the next run's current.
    ASSERT_NO_FATAL_FAILURE(ChooseDemagnetisation());
    d.Click(Key(kDemStartKey));
    ASSERT_TRUE(RunUntilDemState(CAppDem::DEM_REF_ANALYSING, 600'000));
    d.Click(Key(kDemStopKey));
    ASSERT_TRUE(RunToTheEnd(120'000));
    EXPECT_EQ(DemRecordCount(), 1) << "a stopped run keeps no record";
    const double magnetised = SettleSeconds();
    const std::string times = testing::PrintToString(fresh) + " s fresh, " +
                              testing::PrintToString(demagnetised) + " s demagnetised, " +
                              testing::PrintToString(magnetised) + " s magnetised";
    EXPECT_LE(demagnetised, fresh) << times;
    EXPECT_GT(magnetised, demagnetised) << times;
}

INSTANTIATE_TEST_SUITE_P(NoiseSequences, FreshCore, ::testing::ValuesIn(kFreshCores));

class DefaultScenario : public DemagnetisationRun {
protected:
    DefaultScenario() : DemagnetisationRun("ynd11_oltc") {}
};

// Stopped while a cycle drives the current, the run ends with the outputs off, no record and
// the values empty.
TEST_F(DefaultScenario, AStopMidCycleLeavesTheOutputsOff) {
    ASSERT_NO_FATAL_FAILURE(ChooseDemagnetisation());
    SetInjection();
    d.Click(Key(kDemStartKey));
    ASSERT_TRUE(RunUntilDemState(CAppDem::DEM_CYCLE_CHARGING, 900'000));
    Shoot("demagnetisation-cycle");
    d.Click(Key(kDemStopKey));
    ASSERT_TRUE(RunToTheEnd(120'000));
    EXPECT_TRUE(OutputsOff());
    EXPECT_EQ(DemRecordCount(), 0);
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetRunState(); }), RUN_STANDBY);
    EXPECT_EQ(d.Read<float>([] { return theMeasDataDem->GetLiveValue(CMeasDataDem::LIVE_I); }),
              NO_VALUE_FLOAT);
    Shoot("demagnetisation-stopped");
}

// A lasting over-voltage locks the instrument while the run drives its current: the screen
// names the lock in its red line, and the error box the run's error. The resistance screen shows
// the error below its state as well; the demagnetisation's status line goes with the current.
struct OverVoltageCase {
    const char* name;
    int app;
    const resources::AppFrameIds& frame;
    // The label below the state: the run's error in it, or hidden.
    int belowState;
    bool showsError;
    // The error box once the run has ended: the resistance offers its advice below.
    const wchar_t* box;
};

void PrintTo(const OverVoltageCase& c, std::ostream* os) {
    *os << c.name;
}

const OverVoltageCase kOverVoltageCases[] = {
    {"Resistance", APP_RES, resources::kResFrame, resources::kResFrame.nError, true,
     L"Overvoltage Protection:\r\n"},
    {"Demagnetisation", APP_DEM, resources::kDemFrame, dem_ids::kStatus, false,
     L"Measurement Error !\r\n\r\nOVER-VOLTAGE PROTECTION"},
};

class LastingOverVoltage : public DemagnetisationRun,
                           public testing::WithParamInterface<OverVoltageCase> {
protected:
    LastingOverVoltage() : DemagnetisationRun("ynd11_oltc") {}
};

TEST_P(LastingOverVoltage, ShowsTheLockAndTheRunsError) {
    const OverVoltageCase& c = GetParam();
    SetTap(kDemActualTap);
    if (c.app == APP_DEM) {
        ASSERT_NO_FATAL_FAILURE(ChooseDemagnetisation());
        SetInjection();
    } else {
        ChooseResistance();
        SelectOnly(0, 0);
    }
    d.Click(Key(kStartKey));
    ASSERT_TRUE(RunUntilState(RUN_CHARGING, 300'000));
    m_program.Switch("fault.ovp=sustained");
    ASSERT_TRUE(RunToTheEnd(120'000));
    EXPECT_TRUE(OutputsOff());

    const ui::WindowId screen = Ctl(c.frame.nDialog);
    EXPECT_EQ(d.Text(d.Ctl(screen, c.frame.nAlarm)), L"System Locked: MeasOVP");
    const ui::WindowId below = d.Ctl(screen, c.belowState);
    EXPECT_EQ(d.Visible(below), c.showsError);
    if (c.showsError) {
        EXPECT_EQ(d.Text(below), L"Over-voltage protection");
    }
    Shoot(std::string("over-voltage-") + c.name);
    d.Advance(500);
    EXPECT_EQ(BoxText(), c.box);
}

INSTANTIATE_TEST_SUITE_P(Screens, LastingOverVoltage, testing::ValuesIn(kOverVoltageCases),
                         [](const auto& row) { return std::string(row.param.name); });

// What the status line of the demagnetisation screen shows; an empty text for a hidden label.
struct DemLook {
    std::wstring title;
    std::wstring status;
    std::wstring alarm;
    bool safe = false;

    friend bool operator==(const DemLook&, const DemLook&) = default;
    friend void PrintTo(const DemLook& l, std::ostream* os) {
        *os << "title [" << plat::EncodeUtf8(l.title) << "] status [" << plat::EncodeUtf8(l.status)
            << "] alarm [" << plat::EncodeUtf8(l.alarm) << "]" << (l.safe ? " SAFE" : "");
    }
};

constexpr const wchar_t* kLockText = L"System Locked: Interlock / Emergency Button";

// The instrument's lock cuts a demagnetisation off while it drives its current. The red line at
// the bottom names the lock in full, the status line under the title goes with the current, and
// the error box names the run's error. Once the fault is cleared the red line goes and nothing
// tells of a discharge that is over; the next start shows its steps under the title again.
class DemagLock : public DemagnetisationRun, public testing::WithParamInterface<CutOff> {
protected:
    DemagLock() : DemagnetisationRun("ynd11_oltc") {}
    [[nodiscard]] DemLook Screen() {
        const ui::WindowId screen = Ctl(resources::kDemFrame.nDialog);
        const auto shown = [&](int id) {
            const ui::WindowId label = d.Ctl(screen, id);
            return d.Visible(label) ? d.Text(label) : std::wstring();
        };
        return {shown(resources::kDemFrame.nState), shown(dem_ids::kStatus),
                shown(resources::kDemFrame.nAlarm),
                d.Visible(d.Ctl(screen, resources::kDemFrame.nSafeLabel))};
    }
};

TEST_P(DemagLock, ShowsTheLockInTheRedLineAndNoStepOnceTheCurrentIsGone) {
    const CutOff& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ChooseDemagnetisation());
    SetInjection();
    d.Click(Key(kDemStartKey));
    ASSERT_TRUE(RunUntilState(RUN_CHARGING, 300'000));
    m_program.Switch(c.on);
    ASSERT_TRUE(RunToTheEnd(120'000));
    EXPECT_TRUE(OutputsOff());
    d.Advance(500);
    EXPECT_EQ(BoxText(), kLockText);
    d.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(Screen(), (DemLook{L"Standby ...", L"", kLockText, true}));
    Shoot(std::string("demagnetisation-locked-") + c.name);

    m_program.Switch(c.off);
    ASSERT_TRUE(RunUntilState(RUN_STANDBY, 60'000));
    d.Advance(500);
    EXPECT_EQ(Screen(), (DemLook{L"Standby ...", L"", L"", true}));
    Shoot(std::string("demagnetisation-cleared-") + c.name);

    d.Click(Key(kDemStartKey));
    ASSERT_TRUE(RunUntilState(RUN_CHARGING, 300'000));
    d.Advance(100);
    EXPECT_EQ(Screen(), (DemLook{L"Analysing ...", L"Charging ...", L"", false}));
    EXPECT_TRUE(Look(kDemStopKey).enabled) << "Stop is offered";
    d.Click(Key(kDemStopKey));
    ASSERT_TRUE(RunToTheEnd(120'000));
    EXPECT_TRUE(OutputsOff());
}

INSTANTIATE_TEST_SUITE_P(Causes, DemagLock,
                         testing::ValuesIn(kLockCutOffs.begin(), kLockCutOffs.end()),
                         [](const auto& row) { return std::string(row.param.name); });

// Over the remote control on a fresh data root with the default scenario: the application
// chosen and handed over, the run started as the Start key starts it and followed to its end,
// and a second one stopped.
class RemoteDemag : public DemagnetisationRun {
protected:
    RemoteDemag() : DemagnetisationRun("ynd11_oltc", true) {}
    // After every run the instrument nulls its offsets again before it stands by.
    void WaitForStandby() {
        for (int t = 0; t < 60 && m_client.Ask("MEAS:State?\r\n") != "Standby\r\n"; ++t) {
            d.Advance(500);
        }
    }
    RemoteRunClient m_client{d};
};

TEST_F(RemoteDemag, MeasStartRunsTheDemagnetisationAndMeasStopStopsIt) {
    ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    m_client.Set("REN");
    m_client.Set("MEAS:App DEM");
    m_client.Set("RemoteToLocal");
    ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_DEM);
    m_client.Set("MEAS:Start");
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "1\r\n");
    const std::vector<std::string> states = m_client.FollowToTheEnd(3600);
    for (const char* seen : {"Measuring\r\n", "DemagAnalyzing\r\n", "DemagCycleInit\r\n"}) {
        EXPECT_NE(std::find(states.begin(), states.end(), seen), states.end()) << seen;
    }
    WaitForStandby();
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:State?;MEAS:Error?\r\n", 3),
              "0\r\nStandby\r\nNoError\r\n");
    ASSERT_EQ(DemRecordCount(), 1);
    EXPECT_GE(DemRecord(0).m_nCycles, 1);

    m_client.Set("MEAS:Start");
    ASSERT_TRUE(RunUntilDemState(CAppDem::DEM_CYCLE_CHARGING, 900'000));
    m_client.Set("MEAS:Stop");
    ASSERT_TRUE(RunToTheEnd(120'000));
    WaitForStandby();
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:State?\r\n", 2), "0\r\nStandby\r\n");
    EXPECT_TRUE(OutputsOff());
    EXPECT_EQ(DemRecordCount(), 1);
}

// A demagnetisation whose pulse discharge cannot end, as runs hung in soak tests: from a cycle
// on, the current converters read 20 mA the wrong way round (their zero drifted after the
// nulling at the start of the run), so the decay never reads the winding discharged. The Stop
// key or MEAS:Stop ends the run once waiting brings the reading down no more, and without
// either the discharge's timeout ends it: with "Current is too high", the outputs off.
enum class StopBy { Key, Remote, Nobody };

struct HangCase {
    const char* name;
    StopBy stopBy;
    // Clock time from the stop, or from the hang's start without one, to the end of the run.
    int64_t endsWithinMs;
};

void PrintTo(const HangCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr int64_t kStallMs = CResistanceSteps::DISCHARGE_STALL_CYCLES * 200;
constexpr int64_t kTimeoutMs = CResistanceSteps::DISCHARGE_TIMEOUT_CYCLES * 200;

const HangCase kHangCases[] = {
    {"StopKey", StopBy::Key, kStallMs + 5'000},
    {"MeasStop", StopBy::Remote, kStallMs + 5'000},
    {"Timeout", StopBy::Nobody, kTimeoutMs + 5'000},
};

class HangingDischarge : public DemagnetisationRun, public ::testing::WithParamInterface<HangCase> {
protected:
    HangingDischarge() : DemagnetisationRun("ynd11_oltc", true) {}
    [[nodiscard]] int CoreStep() {
        return d.Read<int>([] { return theMeasSystem->GetCore().GetStep(); });
    }
    RemoteRunClient m_client{d};
};

TEST_P(HangingDischarge, EndsWithItsErrorAndTheOutputsOff) {
    const HangCase& c = GetParam();
    ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    ASSERT_NO_FATAL_FAILURE(ChooseDemagnetisation());
    SetInjection();
    if (c.stopBy == StopBy::Remote) {
        m_client.Set("REN");
        m_client.Set("MEAS:App DEM");
        m_client.Set("RemoteToLocal");
        m_client.Set("MEAS:Start");
    } else {
        d.Click(Key(kDemStartKey));
    }
    ASSERT_TRUE(RunUntilDemState(CAppDem::DEM_CYCLE_CHARGING, 900'000));
    m_program.Switch("fault.current_drift=-0.02");
    constexpr int kDecay = 0x3320;
    ASSERT_TRUE(m_program.RunUntil([] { return theMeasSystem->GetCore().GetStep() == kDecay; },
                                   120'000, 100));
    // The decay waits for a current it can no longer read: no request ends it.
    d.Advance(30'000);
    ASSERT_EQ(CoreStep(), kDecay);
    ASSERT_TRUE(IsBusy());
    EXPECT_EQ(Look(kDemStopKey).enabled, true) << "Stop is offered";
    int64_t waitMs = c.endsWithinMs;
    if (c.stopBy == StopBy::Key) {
        d.Click(Key(kDemStopKey));
    } else if (c.stopBy == StopBy::Remote) {
        m_client.Set("MEAS:Stop");
    } else {
        waitMs -= 30'000;
    }
    ASSERT_TRUE(RunToTheEnd(waitMs)) << "step 0x" << std::hex << CoreStep();
    m_program.Switch("fault.current_drift=0");
    EXPECT_TRUE(OutputsOff());
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetCore().GetErrorBits(); }),
              CCoreCodes::ERR_CURRENT_HIGH);
    EXPECT_EQ(m_client.Ask("MEAS:Error?\r\n"), "CurrentTooHigh\r\n");
    std::wstring text;
    d.Do([&text] { GetMeasErrorText(*theMeasSystem, text); });
    EXPECT_EQ(d.Read<std::wstring>([&text] { return text; }), L"Current is too high");
    EXPECT_EQ(DemRecordCount(), 0) << "a run that failed keeps no record";
    // The next run finds the instrument as after any other.
    for (int t = 0; t < 60 && m_client.Ask("MEAS:State?\r\n") != "Standby\r\n"; ++t) {
        d.Advance(500);
    }
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:State?\r\n", 2), "0\r\nStandby\r\n");
}

INSTANTIATE_TEST_SUITE_P(DemagRun, HangingDischarge, ::testing::ValuesIn(kHangCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace program_test
