// Every way the protection cuts a run off, in every application that drives current through a
// winding: the run is not over while the winding still carries current. Until the instrument
// reads the current below the discharge threshold the run stays busy (the remote control's
// Testing? answers 1), the current-flowing banner stays up and the SAFE sign stays off; then the
// run ends, and the screen says that no current flows.
//
// And the program's end by a signal while a measurement runs: the first signal stops the run as
// Stop does and the program ends once it has discharged; a second signal ends it at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "instrument/CoreCodes.h"
#include "instrument/assembly/Instrument.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "resources/dialogs/AppFrames.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/PhaseStates.h"
#include "testrecord/SetupData.h"
#include "tests/program/CutOffs.h"
#include "tests/program/HeatRunProgram.h"
#include "tests/program/MainDlgFixture.h"

namespace program_test {
namespace {

// The applications whose runs charge a winding, each started as the operator starts it.
enum class Charging { Resistance, HeatRun, Demagnetisation, TurnsRatio };

const char* NameOf(Charging app) {
    constexpr const char* kNames[] = {"Resistance", "HeatRun", "Demagnetisation", "TurnsRatio"};
    return kNames[static_cast<int>(app)];
}

void PrintTo(Charging app, std::ostream* os) {
    *os << NameOf(app);
}

// The scenario's nominal tap.
constexpr int kDischargeTap = 8;
// How often the test looks, and how long a cut-off run may take to end.
constexpr int64_t kLookMs = 30;
constexpr int64_t kEndBoundMs =
    int64_t{CCoreCodes::DISCHARGE_TIMEOUT_CYCLES} * CCoreCodes::STEP_CYCLE_MS;

// What the operator and a remote client see of a run at one moment, and what the instrument
// measures of the winding's current then.
struct DischargeSeen {
    bool busy = false;
    bool banner = false;
    bool safe = false;
    float amps = 0.0f;
};

class ChargedRun : public MainDlgTest {
protected:
    ChargedRun() : MainDlgTest(TestProgram::Options{.scenario = "ynd11_oltc"}) {}

    // The run of `app` started, and on until current flows in its measurement.
    void StartCharging(Charging app) {
        m_app = app;
        switch (app) {
            case Charging::Resistance:
                StartResistance();
                break;
            case Charging::HeatRun:
                d.Broadcast(WM_SELECT_APP, APP_HR, 0);
                SetTap(kDischargeTap);
                PrepareHeatRunHvPhase(d, 60, 10);
                d.Click(Key(1));
                d.Click(Key(2));
                break;
            case Charging::Demagnetisation:
                ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_DEM));
                d.Do([] {
                    theSetupData->SetDemagWinding(0);
                    theSetupData->SetDemagPhase(0);
                    theSetupData->SetDemagCurrent(10.0f);
                });
                d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
                d.Click(Key(kStartKey));
                break;
            case Charging::TurnsRatio:
                ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_TR));
                SetTap(kDischargeTap);
                d.Click(Key(kStartKey));
                break;
        }
        ASSERT_TRUE(m_program.RunUntil(
            [] { return theMeasStatus->IsBusy() && theMeasSystem->GetRunState() == RUN_MEASURING; },
            600'000, 50))
            << "state " << d.Read<int>([] { return theMeasSystem->GetRunState(); });
        // Well into the measurement, as the operator sees it.
        d.Advance(300);
        ASSERT_TRUE(Look().banner);
    }

    DischargeSeen Look() {
        const resources::AppFrameIds& frame = Frame();
        const ui::WindowId dialog = Ctl(frame.nDialog);
        DischargeSeen seen;
        seen.busy = IsBusy();
        seen.banner = !d.Visible(Ctl(kTopButtons[0]));
        seen.safe = d.Visible(d.Ctl(dialog, frame.nSafeLabel));
        seen.amps = d.Read<float>([this] {
            CAdcEngine& adc = m_program.Root().Instrument().Core().GetAdc();
            return std::max(std::fabs(adc.GetRecord(4).Get10ms()),
                            std::fabs(adc.GetRecord(5).Get10ms()));
        });
        return seen;
    }

    // Follows the run to its end: while the winding carries current the run is busy behind the
    // banner; once it is over the winding has discharged and the screen shows it safe. False
    // when it has not ended within the discharge timeout.
    [[nodiscard]] bool FollowToItsEnd() {
        for (int64_t t = 0; t < kEndBoundMs; t += kLookMs) {
            d.Advance(kLookMs);
            const DischargeSeen seen = Look();
            SCOPED_TRACE(testing::Message() << t << " ms after the cut, " << seen.amps << " A");
            if (seen.amps >= CCoreCodes::NEARLY_DISCHARGED_AMPS) {
                EXPECT_TRUE(seen.busy) << "a run reported over with current in the winding";
                EXPECT_TRUE(seen.banner) << "the banner gone with current in the winding";
                EXPECT_FALSE(seen.safe) << "SAFE with current in the winding";
            }
            if (!seen.busy) {
                EXPECT_FALSE(seen.banner);
                EXPECT_TRUE(seen.safe);
                return !testing::Test::HasFailure();
            }
            if (testing::Test::HasFailure()) {
                return false;
            }
        }
        return false;
    }

private:
    const resources::AppFrameIds& Frame() const {
        switch (m_app) {
            case Charging::HeatRun:
                return resources::kHRFrame;
            case Charging::Demagnetisation:
                return resources::kDemFrame;
            case Charging::TurnsRatio:
                return resources::kTRFrame;
            case Charging::Resistance:
                break;
        }
        return resources::kResFrame;
    }

    // HV phase A and the LV phase it pairs with in YNd11 (C), at 5 A and 10 A: the remote
    // control's "RES:SET:Phase:Select 1".
    void StartResistance() {
        ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_RES));
        SetTap(kDischargeTap);
        d.Do([] {
            CPhaseStates& states = theMeasDataRes->GetPhaseStates();
            const PhaseHasData none = [](int, int) { return false; };
            for (int w = 0; w < 3; ++w) {
                for (int p = 0; p < 3; ++p) {
                    const bool chosen = (w == 0 && p == 0) || (w == 1 && p == 2);
                    states.SetPhaseSelected(w, p, chosen, none);
                }
            }
            theSetupData->SetCurrent(0, 5.0f);
            theSetupData->SetCurrent(1, 10.0f);
        });
        d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
        d.Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, 0);
        d.Click(Key(kStartKey));
    }

    Charging m_app = Charging::Resistance;
};

class RunCutOff : public ChargedRun,
                  public testing::WithParamInterface<std::tuple<CutOff, Charging>> {};

TEST_P(RunCutOff, StaysBusyBehindTheBannerUntilTheWindingHasDischarged) {
    const auto& [cut, app] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartCharging(app));
    m_program.Switch(cut.on);
    EXPECT_TRUE(FollowToItsEnd()) << "the run has not ended";
    m_program.Switch(cut.off);
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_STANDBY; }, 120'000));
    EXPECT_FALSE(IsBusy());
    EXPECT_TRUE(OutputsOff());
}

INSTANTIATE_TEST_SUITE_P(Everywhere, RunCutOff,
                         testing::Combine(testing::ValuesIn(kCutOffs),
                                          testing::Values(Charging::Resistance, Charging::HeatRun,
                                                          Charging::Demagnetisation,
                                                          Charging::TurnsRatio)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) + "In" +
                                    NameOf(std::get<1>(row.param));
                         });

// The program's end as a signal asks for it (Root::EndAfterRun), and a second signal's
// (Root::Stop), during a resistance measurement. Once the user-interface loop may end, the test
// moves the clock itself and reads the instrument, which outlives the loop.
class EndedBySignal : public ChargedRun {
protected:
    [[nodiscard]] float WindingAmps() {
        CAdcEngine& adc = m_program.Root().Instrument().Core().GetAdc();
        return std::max(std::fabs(adc.GetRecord(4).Get10ms()),
                        std::fabs(adc.GetRecord(5).Get10ms()));
    }
};

TEST_F(EndedBySignal, TheFirstSignalStopsTheRunAndTheProgramEndsOnceItHasDischarged) {
    ASSERT_NO_FATAL_FAILURE(StartCharging(Charging::Resistance));
    m_program.Root().EndAfterRun();
    bool ended = false;
    float amps = 0.0f;
    for (int64_t t = 0; t < 2 * kEndBoundMs && !ended; t += kLookMs) {
        ASSERT_TRUE(m_program.Clock().AdvanceBy(std::chrono::milliseconds(kLookMs)).ok());
        ended = m_program.Root().HasEnded();
        amps = WindingAmps();
    }
    ASSERT_TRUE(ended) << "the program still runs";
    EXPECT_LT(amps, CCoreCodes::NEARLY_DISCHARGED_AMPS) << "the program ended on a charged winding";
    const std::vector<std::string> said = m_program.Said();
    EXPECT_NE(std::ranges::find(said,
                                "program: the measurement is stopped; the program ends "
                                "after its discharge"),
              said.end());
    EXPECT_EQ(std::ranges::find(said,
                                "program: the measurement has not ended within the "
                                "discharge timeout"),
              said.end());
}

TEST_F(EndedBySignal, ASecondSignalEndsTheProgramAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartCharging(Charging::Resistance));
    m_program.Root().EndAfterRun();
    d.Advance(kLookMs);
    ASSERT_TRUE(IsBusy()) << "the run still discharges";
    m_program.Root().Stop();
    // The clock stands: the program ends without waiting for anything of the run.
    EXPECT_TRUE(m_program.WaitUntilEnded());
    EXPECT_GE(WindingAmps(), CCoreCodes::NEARLY_DISCHARGED_AMPS);
}

}  // namespace
}  // namespace program_test
