// The step machine of the instrument core on a scripted port, one 200 ms tick at a time.
#include "instrument/core/InstrCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/RatioMeas.h"
#include "instrument/core/AdcChannel.h"
#include "instrument/core/DemagSteps.h"
#include "instrument/core/RatioSteps.h"
#include "instrument/core/ResistanceSteps.h"
#include "instrument/core/SineDetector.h"
#include "platform/base/DataRoot.h"
#include "platform/base/VirtualClock.h"
#include "platform/devices/CalibratorLink.h"
#include "platform/devices/ScriptedPifDriver.h"
#include "testkit/AdcEngineProbe.h"
#include "testkit/TempFolder.h"
#include "tests/instrument/FakeConverters.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

struct RecordingCalibrator final : plat::ICalibratorLink {
    bool WriteAscii(std::string_view text) override {
        texts.emplace_back(text);
        return true;
    }
    std::vector<std::string> texts;
};

class StepMachine : public ::testing::Test {
protected:
    StepMachine() {
        EXPECT_TRUE(m_root.Prepare());
        m_core.Start(CInstrCore::Thread::None);
        m_core.EnableThreadLoop();
    }

    // Passes every 10 ms up to the next 200 ms deadline: exactly one tick of the step machine.
    void Tick() {
        if (m_bFirst) {
            m_bFirst = false;
        } else {
            const uint32_t deadline = (m_nNow / 200) * 200 + 204;
            for (m_nNow += 10; m_nNow < deadline; m_nNow += 10) {
                m_core.RunPass(m_nNow);
            }
            m_nNow = deadline;
        }
        m_core.RunPass(m_nNow);
    }

    // Starts from an empty stack instead of the power-up step.
    void EmptyStack() { m_core.ClearStepStack(); }

    std::wstring LogText() {
        std::wstring text;
        m_core.GetLog().TakeText(text);
        return text;
    }

    static std::size_t Count(const std::wstring& text, std::wstring_view what) {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }

    testkit::TempFolder m_folder;
    plat::DataRoot m_root{m_folder.Path()};
    plat::DataRootScope m_rootScope{m_root};
    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
    plat::ScriptedPifDriver m_driver;
    RecordingCalibrator m_calibrator;
    CInstrCore m_core{m_driver, nullptr, &m_calibrator};
    uint32_t m_nNow = 0;
    bool m_bFirst = true;
};

TEST_F(StepMachine, ARepeatedStepCountsCyclesAndIsLoggedOnce) {
    EmptyStack();
    ASSERT_TRUE(m_core.PushStep(0x1000, 0));
    Tick();
    EXPECT_EQ(m_core.GetStep(), 0x1000);
    // Steps 0x1000..0x10FF push their successor; the end step repeats itself.
    EXPECT_EQ(m_core.GetStackDepth(), 1);
    EmptyStack();
    ASSERT_TRUE(m_core.PushStep(CInstrCore::STEP_END, 0));
    (void)LogText();
    for (int cycle = 0; cycle < 3; ++cycle) {
        Tick();
        EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_END);
        EXPECT_EQ(m_core.GetCycle(), cycle);
        EXPECT_EQ(m_core.GetStatus(), CInstrCore::STATUS_DISCHARGING);
    }
    EXPECT_EQ(Count(LogText(), L"State - 4352"), 1u);
}

TEST_F(StepMachine, AStepOfAnUndispatchedFamilyDoesNothing) {
    EmptyStack();
    ASSERT_TRUE(m_core.PushStep(0x6000, 0));
    Tick();
    EXPECT_EQ(m_core.GetStep(), 0x6000);
    EXPECT_EQ(m_core.GetStackDepth(), 0);
    Tick();
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_STANDBY);
}

TEST_F(StepMachine, QueuedAcquisitionSettingsReachTheEngineOnTheNextPass) {
    CAdcEngine& adc = m_core.GetAdc();
    // The stored multiplexer setting is staged and written by the engine's next command.
    const auto applied = [&] {
        adc.ApplyStoredMux();
        for (int k = 0; k < 5; ++k) {
            Tick();
        }
        const CAdcEngine::MuxNibbles& mux = adc.GetMux();
        return std::vector<int>{mux.m_nALow, mux.m_nAHigh, mux.m_nBLow, mux.m_nBHigh};
    };
    adc.ConfigureRanges({.configA = {.pairA1 = 8, .pairA2 = 4}});
    const std::vector<int> expected = applied();
    adc.ConfigureRanges({});
    ASSERT_NE(applied(), expected);

    m_core.RequestConfigureRanges({.configA = {.pairA1 = 8, .pairA2 = 4}});
    Tick();
    EXPECT_EQ(applied(), expected);
}

TEST_F(StepMachine, ARatioRunWithoutPlayableSequencesEndsThroughTheReset) {
    RatioSeqs seqs{};
    seqs[0].fVoltage = 10.0f;
    seqs[0].fFrequency = 50.0f;
    seqs[0].nStepCount = 1;
    // No test current: the source set-up refuses it before anything is energised.
    for (const int count : {0, 1}) {
        EmptyStack();
        m_core.SetRatioRun(&seqs, count);
        ASSERT_TRUE(m_core.PushStep(CInstrCore::STEP_START_RATIO, 1));
        Tick();
        EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_RESET) << count;
        EXPECT_EQ(m_core.GetRatioStepIndex(), -1) << count;
    }
    EXPECT_EQ(Count(LogText(), L"Ratio Sequence 0 Refused"), 1u);
}

TEST_F(StepMachine, AReferenceRunWithoutPermissionSwitchesTheCalibratorOffAndLocks) {
    // The scripted board never permits standby.
    EmptyStack();
    ASSERT_TRUE(m_core.PushStep(CInstrCore::STEP_REF1_ALL, 0));
    Tick();
    EXPECT_EQ(m_calibrator.texts, std::vector<std::string>{"O0=\n"});
    EXPECT_EQ(m_core.GetStackDepth(), 1);
    Tick();
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_INTERLOCK);
    EXPECT_FALSE(m_core.GetMainSupply().GetEnable1());
}

TEST(PolarityCheck, TheAmplitudeCorrectionIsBoundedAndNeedsAReading) {
    struct Case {
        float reference;
        float reading;
        float expected;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 2.0f},   // as measured
        {1.0f, 0.8f, 2.5f},   // scaled by the readings
        {1.0f, 0.05f, 4.0f},  // at most twice
        {0.1f, 1.0f, 1.0f},   // at least half
        {1.0f, 0.0f, 2.0f},   // no LV reading: kept, never the full supply voltage
        {1.0f, 0.001f, 2.0f}, {1.0f, std::nanf(""), 2.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(CRatioSteps::PolarityCheckAmplitude(2.0f, c.reference, c.reading),
                        c.expected)
            << c.reference << " " << c.reading;
    }
}

TEST_F(StepMachine, APendingStepWaitsForTheEmptyStackAndIsTakenOnce) {
    EmptyStack();
    ASSERT_TRUE(m_core.PushStep(0x6000, 0));
    ASSERT_TRUE(m_core.SetPendingStep(0x8000, 0));
    EXPECT_EQ(m_core.GetPendingStep(), 0x8000);
    Tick();
    EXPECT_EQ(m_core.GetStep(), 0x6000);
    EXPECT_EQ(m_core.GetPendingStep(), 0x8000);
    Tick();
    EXPECT_EQ(m_core.GetStep(), 0x8000);
    EXPECT_EQ(m_core.GetPendingStep(), 0);
    Tick();
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_STANDBY);
}

TEST_F(StepMachine, StartStepsAreRefusedWhileAFamilyRunsOrAnotherWaits) {
    EXPECT_FALSE(m_core.SetPendingStep(0, 0));
    EXPECT_FALSE(m_core.SetPendingStep(-5, 0));
    ASSERT_TRUE(m_core.SetPendingStep(0x8000, 0));
    EXPECT_FALSE(m_core.SetPendingStep(0x3FF0, 0));
    EmptyStack();
    Tick();  // takes 0x8000, a step outside the base range
    EXPECT_EQ(m_core.GetStep(), 0x8000);
    EXPECT_FALSE(m_core.CanPlaceStartStep());
    EXPECT_FALSE(m_core.SetPendingStep(0x3FF0, 0));
    EXPECT_EQ(m_core.GetPendingStep(), 0);
    Tick();
    EXPECT_TRUE(m_core.SetPendingStep(0x3FF0, 0));
}

TEST_F(StepMachine, ParameterOneRunsTheStepItPushesInTheSameTickOnce) {
    EmptyStack();
    // The end step pushes itself; with parameter 1 it runs once more in the same tick, and
    // not for ever.
    ASSERT_TRUE(m_core.SetPendingStep(CInstrCore::STEP_END, 1));
    Tick();
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_END);
    EXPECT_EQ(m_core.GetCycle(), 1);
    EXPECT_EQ(m_core.GetStackDepth(), 1);
}

TEST_F(StepMachine, ImmediateRunsAreBoundedPerTick) {
    EmptyStack();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(m_core.PushStep(0x6000 + i, 2));
    }
    (void)LogText();
    Tick();
    EXPECT_EQ(m_core.GetStackDepth(), 12);
    EXPECT_EQ(Count(LogText(), L"State Re-run Limit"), 1u);
}

TEST_F(StepMachine, AFullStackRefusesThePushAndEndsTheRunThroughTheSafeState) {
    EmptyStack();
    for (int i = 0; i < CInstrCore::STACK_SIZE; ++i) {
        ASSERT_TRUE(m_core.PushStep(0x6000, 0)) << i;
    }
    (void)LogText();
    EXPECT_FALSE(m_core.PushStep(0x6001, 0));
    EXPECT_FALSE(m_core.PushStep(0x6002, 0));
    EXPECT_EQ(m_core.GetStackDepth(), 1);
    EXPECT_NE(LogText().find(L"State Stack Full"), std::wstring::npos);
    Tick();
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_SAFE_STATE);
    EXPECT_EQ(m_core.GetStatus(), CInstrCore::STATUS_DISCHARGING);
    // The next tick pushes again as usual.
    EXPECT_EQ(m_core.GetStackDepth(), 1);
}

TEST_F(StepMachine, StandbyClearsTheOperatorsRequestsAndGoesToInterlockWithoutReady) {
    EmptyStack();
    m_core.RequestStop();
    m_core.RequestNext();
    m_core.RequestNextValue(7);
    EXPECT_EQ(m_core.GetNextValue(), 7);
    Tick();
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_STANDBY);
    // Without ready, standby is not shown even for its one tick: a start placed on it would
    // only be dropped at the interlock.
    EXPECT_NE(m_core.GetStatus(), CInstrCore::STATUS_STANDBY);
    EXPECT_FALSE(m_core.IsStopRequested());
    EXPECT_FALSE(m_core.IsNextRequested());
    EXPECT_FALSE(m_core.IsNextValueRequested());
    // The scripted board never gives the ready permission.
    Tick();
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_INTERLOCK);
    EXPECT_EQ(m_core.GetStatus(), CInstrCore::STATUS_INTERLOCK);
}

TEST_F(StepMachine, PowerUpWritesTheSupplysChannelTableAndReachesTheSafeState) {
    m_driver.TakeRecords();
    Tick();
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_POWER_UP);
    const auto writes = m_driver.TakeWrites();
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(),
                            [](const auto& frame) { return frame.size() == 23; }));
    EXPECT_EQ(m_core.GetMainSupply().GetValueA(0), 2.0f);
    EXPECT_EQ(m_core.GetMainSupply().GetValueB(2), 2.0f);
    for (int i = 0; i < 7; ++i) {
        Tick();
        EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_SAFE_STATE);
    }
    Tick();
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_INTERLOCK);
}

// The discharge wait with both current channels delivering a steady current.
class DischargeWait : public StepMachine {
protected:
    DischargeWait() {
        m_driver.SetResponder([this](std::span<const uint16_t> r) { return m_adc.Answer(r); });
        m_adc.m_nCount = 75;
        m_core.GetAdc().SetFilterShifts(2, 2);
        SetCurrent(1'000'000);
        for (int i = 0; i < 3; ++i) {
            Tick();
        }
        m_fPerCount = m_core.GetAdc().GetRecord(4).Get10ms() / 1e6f;
    }
    void SetCurrent(int32_t counts) {
        m_adc.m_signal = [counts](int channel, int64_t) { return channel >= 2 ? counts : 0; };
    }
    void SetAmps(float amps) { SetCurrent(static_cast<int32_t>(amps / m_fPerCount)); }
    // A fresh step 32 after a tick of another step, in which the filters settle.
    void EnterDischarge() {
        EmptyStack();
        ASSERT_TRUE(m_core.PushStep(CInstrCore::STEP_DISCHARGE_WAIT, 0));
        ASSERT_TRUE(m_core.PushStep(0x6000, 0));
        Tick();
    }
    // Ticks until the step leaves 32: how many ticks step 32 ran, or -1.
    int TicksInDischarge(int limit) {
        for (int n = 1; n <= limit; ++n) {
            Tick();
            if (m_core.GetStep() != CInstrCore::STEP_DISCHARGE_WAIT) {
                return n - 1;
            }
        }
        return -1;
    }
    // Converters that keep their links, and a safety board whose status answers the word
    // `status` gives, or what the converters answer when it gives none.
    void AnswerWithLinks(std::function<std::optional<uint16_t>()> status) {
        m_driver.SetResponder([this, status = std::move(status)](std::span<const uint16_t> r) {
            auto answer = m_adc.Answer(r);
            if (r.size() == 5 && (r[3] & 0xFF) == 151) {
                answer[3] = static_cast<uint16_t>(151 | (0x1F << 8));
            }
            if (r.size() == 1 && (r[0] & 0xFF) == 152) {
                if (const std::optional<uint16_t> word = status()) {
                    answer[0] = static_cast<uint16_t>(152 | (*word << 8));
                }
            }
            return answer;
        });
    }

    test::FakeConverters m_adc;
    float m_fPerCount = 0.0f;
};

TEST_F(DischargeWait, TheCurrentsDecideByTheirMagnitudes) {
    ASSERT_GT(m_fPerCount, 0.0f);
    struct Case {
        float amps;
        int ticks;  // -1: still waiting after 40 ticks
    };
    const Case cases[] = {{0.0f, 1},     {0.002f, 1}, {-0.002f, 1}, {0.005f, 22},
                          {-0.005f, 22}, {0.5f, -1},  {-0.5f, -1}};
    for (const Case& c : cases) {
        SetAmps(c.amps);
        EnterDischarge();
        EXPECT_EQ(TicksInDischarge(40), c.ticks) << c.amps;
    }
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_DISCHARGE_WAIT);
}

TEST_F(DischargeWait, OneHighReadingOnlyDelaysTheCount) {
    SetAmps(0.005f);
    EnterDischarge();
    for (int i = 0; i < 10; ++i) {
        Tick();
    }
    SetAmps(0.05f);
    Tick();
    Tick();
    SetAmps(0.005f);
    // The count stood at 10 and kept it; the 12th tick below 10 mA moves on.
    EXPECT_EQ(TicksInDischarge(40), 12);
}

// A locked instrument is the end of a run for the measurement layer: the lock shows only once
// the winding has discharged, and a current that does not fall gives the wait up after the
// discharge timeout. The interlock loop stays open; the converters keep their links.
class LockedDischarge : public DischargeWait {
protected:
    LockedDischarge() {
        AnswerWithLinks([] { return std::optional<uint16_t>(0x02); });
    }
    // The interlock step on a winding that carries `amps`.
    void EnterLock(float amps) {
        SetAmps(amps);
        EmptyStack();
        ASSERT_TRUE(m_core.PushStep(CInstrCore::STEP_INTERLOCK, 0));
        (void)LogText();
        Tick();
        ASSERT_EQ(m_core.GetStep(), CInstrCore::STEP_INTERLOCK);
    }
};

TEST_F(LockedDischarge, TheLockShowsOnceTheWindingHasDischarged) {
    ASSERT_NO_FATAL_FAILURE(EnterLock(0.5f));
    EXPECT_EQ(m_core.GetStatus(), CInstrCore::STATUS_DISCHARGING);
    for (int i = 0; i < 50; ++i) {
        Tick();
    }
    EXPECT_EQ(m_core.GetStatus(), CInstrCore::STATUS_DISCHARGING);
    SetAmps(0.002f);
    for (int i = 0; i < 5 && m_core.GetStatus() != CInstrCore::STATUS_INTERLOCK; ++i) {
        Tick();
    }
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_INTERLOCK);
    EXPECT_EQ(m_core.GetStatus(), CInstrCore::STATUS_INTERLOCK);
    EXPECT_FALSE(m_core.IsDischargeOverdue());
    EXPECT_EQ(m_core.GetErrorBits(), 0);
}

TEST_F(LockedDischarge, ACurrentThatDoesNotFallGivesTheWaitUpAfterTheDischargeTimeout) {
    ASSERT_NO_FATAL_FAILURE(EnterLock(0.5f));
    int ticks = 1;
    for (; ticks <= CInstrCore::DISCHARGE_TIMEOUT_CYCLES + 5 &&
           m_core.GetStatus() != CInstrCore::STATUS_INTERLOCK;
         ++ticks) {
        Tick();
    }
    EXPECT_GT(ticks, CInstrCore::DISCHARGE_TIMEOUT_CYCLES);
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_INTERLOCK);
    EXPECT_EQ(m_core.GetStatus(), CInstrCore::STATUS_INTERLOCK);
    EXPECT_TRUE(m_core.IsDischargeOverdue());
    EXPECT_EQ(m_core.GetErrorBits(), CInstrCore::ERR_CURRENT_HIGH);
    EXPECT_EQ(Count(LogText(), L"Discharge Timeout: Locked"), 1u);
}

// The step families on converters that keep their links: the acquisition stays healthy, so
// only the missing permission to run (no ready) stops a run.
class FamilySteps : public DischargeWait {
protected:
    FamilySteps() {
        AnswerWithLinks(
            [this] { return m_bAcknowledged ? std::optional<uint16_t>(0x01) : std::nullopt; });
    }

    // The board acknowledges the alerts: the core may run.
    void MakeReady() {
        m_bAcknowledged = true;
        Tick();
        ASSERT_TRUE(m_core.GetSafety().IsReady());
    }

    // A fresh demagnetisation cycle step with the given fluxes, the present and the previous
    // one, after its first cycle: it waits for the next request.
    void EnterCycle(float flux, float previous, float factor) {
        CAdcEngine& adc = m_core.GetAdc();
        AdcEngineProbe::Flux(adc).store(flux);
        AdcEngineProbe::PrevFlux(adc).store(previous);
        AdcEngineProbe::DemagFactor(adc).store(factor);
        EmptyStack();
        ASSERT_TRUE(m_core.PushStep(0x5200, 0));
        ASSERT_TRUE(m_core.PushStep(0x6000, 0));
        Tick();
        Tick();
        ASSERT_EQ(m_core.GetStep(), 0x5200);
        ASSERT_EQ(m_core.GetStackDepth(), 1);
    }

    bool m_bAcknowledged = false;
};

// Each cycle reverses the magnetisation towards a trip flux on the other side of zero; the
// factor learns from how far the last reversal went.
TEST_F(FamilySteps, DemagnetisationCycleSetsTheTripFromThePresentAndPreviousFlux) {
    MakeReady();
    struct Case {
        float flux, previous;
        float factor;  // after the cycle
        float high, low;
        float sign;
    };
    const Case cases[] = {
        // First cycle: the previous flux is -1e10, so the factor stays.
        {2.0f, -1e10f, -0.15f, 3.0f, -0.3f, -1.0f},
        {-2.0f, -1e10f, -0.15f, 0.3f, -3.0f, 1.0f},
        // Past a quarter of the previous flux on the other side: the factor rises.
        {0.6f, -2.0f, 0.85f, 0.9f, 0.51f, -1.0f},
        {0.4f, -2.0f, -0.15f, 0.6f, -0.06f, -1.0f},
        // Beyond half of it on the same side: the factor falls.
        {1.5f, 2.0f, -1.15f, 2.25f, -1.725f, -1.0f},
        {-1.0f, 2.0f, 0.85f, -0.85f, -1.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flux);
        EnterCycle(c.flux, c.previous, -0.15f);
        m_core.RequestNext();
        Tick();
        EXPECT_FALSE(m_core.IsNextRequested());
        EXPECT_FLOAT_EQ(AdcEngineProbe::DemagFactor(m_core.GetAdc()).load(), c.factor);
        EXPECT_FLOAT_EQ(m_core.GetSourceCtrl().GetTripWindow().high, c.high);
        EXPECT_FLOAT_EQ(m_core.GetSourceCtrl().GetTripWindow().low, c.low);
        EXPECT_EQ(AdcEngineProbe::FluxSign(m_core.GetAdc()).load(), c.sign);
        EXPECT_TRUE(m_core.GetSourceCtrl().IsTripArmed());
        EXPECT_FLOAT_EQ(AdcEngineProbe::PrevFlux(m_core.GetAdc()).load(), c.flux);
        // The reversal: the charge from 0x3010, the discharge, then this step again.
        EXPECT_EQ(m_core.GetStackDepth(), 3);
    }
}

TEST_F(FamilySteps, DemagnetisationIsDoneBelowEitherEndThreshold) {
    MakeReady();
    CAdcEngine& adc = m_core.GetAdc();
    AdcEngineProbe::FluxAmplitude(adc).store(10.0f);
    adc.ArmDemagWatch({.m_fEndRel = 0.05f, .m_fEndAbs = 0.2f});
    struct Case {
        float flux;
        bool rel, abs;
    };
    for (const Case& c :
         {Case{1.0f, false, false}, Case{-0.4f, true, false}, Case{0.1f, true, true}}) {
        EnterCycle(c.flux, -1e10f, -0.15f);
        EXPECT_EQ(AdcEngineProbe::DemagDoneRel(adc).load(), c.rel) << c.flux;
        EXPECT_EQ(AdcEngineProbe::DemagDoneAbs(adc).load(), c.abs) << c.flux;
        EXPECT_EQ(adc.IsDemagDone(), c.rel || c.abs) << c.flux;
    }
}

// An application that never stops asking for cycles cannot keep the current on for ever.
TEST_F(FamilySteps, DemagnetisationCyclesAreBounded) {
    MakeReady();
    EmptyStack();
    ASSERT_TRUE(m_core.PushStep(0x5000, 0));
    Tick();
    (void)LogText();
    for (int i = 0; i < CDemagSteps::MAX_CYCLES; ++i) {
        EnterCycle(1.0f, -1e10f, -0.15f);
        m_core.RequestNext();
        Tick();
        ASSERT_EQ(m_core.GetStackDepth(), 3) << i;
    }
    EnterCycle(1.0f, -1e10f, -0.15f);
    m_core.RequestNext();
    Tick();
    EXPECT_EQ(m_core.GetStackDepth(), 1);
    EXPECT_EQ(Count(LogText(), L"Demag: Cycle Limit"), 1u);
    Tick();
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_END);
}

// The measuring steps judge stability by the criterion the operator set: a criterion that is
// offered, stored and handed over must not be ignored in favour of a fixed one.
TEST_F(FamilySteps, MeasuringJudgesStabilityByTheOperatorsCriterion) {
    MakeReady();
    for (const float criterion : {0.003f, 0.002f, 0.0003f}) {
        m_core.SetStabilityCriterion(criterion);
        ASSERT_FLOAT_EQ(m_core.GetStabilityCriterion(), criterion);
        for (const int step : {0x3200, 0x2200, 0x4200}) {
            EmptyStack();
            ASSERT_TRUE(m_core.PushStep(step, 0));
            for (int i = 0; i < 16; ++i) {
                Tick();
            }
            ASSERT_EQ(m_core.GetStep(), step);
            EXPECT_FLOAT_EQ(m_core.GetAdc().GetHistory().GetTolerance(0), criterion * 0.01f)
                << criterion << " step 0x" << std::hex << step;
            EmptyStack();
            ASSERT_TRUE(m_core.PushStep(0x6000, 0));
            Tick();
        }
    }
}

// A criterion that is not a positive number is refused in the open: the one set before stays,
// and the event log names the value, instead of another value taking its place unseen.
TEST_F(FamilySteps, AnInvalidStabilityCriterionIsRefusedAndLogged) {
    m_core.SetStabilityCriterion(0.002f);
    (void)LogText();
    for (const float criterion :
         {std::nanf(""), -1.0f, 0.0f, std::numeric_limits<float>::infinity()}) {
        m_core.SetStabilityCriterion(criterion);
        EXPECT_FLOAT_EQ(m_core.GetStabilityCriterion(), 0.002f) << criterion;
        EXPECT_EQ(Count(LogText(), L"Stability Criterion Refused"), 1u) << criterion;
    }
}

// A next-with-value request interrupts measuring for a tap-change capture, at the earliest at
// cycle 30, and the following one returns to measuring from its start.
TEST_F(FamilySteps, TapChangeCaptureInterruptsMeasuringAndReturns) {
    MakeReady();
    EmptyStack();
    ASSERT_TRUE(m_core.PushStep(0x3300, 0));
    ASSERT_TRUE(m_core.PushStep(0x3200, 0));
    m_core.RequestNextValue(10);
    for (int i = 0; i < 30; ++i) {
        Tick();
        ASSERT_EQ(m_core.GetStep(), 0x3200);
        ASSERT_TRUE(m_core.IsNextValueRequested());
    }
    Tick();
    EXPECT_FALSE(m_core.IsNextValueRequested());
    Tick();
    // The arm step ran, and through its parameter the wait in the same tick.
    EXPECT_EQ(m_core.GetStep(), 0x3220);
    EXPECT_EQ(m_core.GetStatus(), CInstrCore::STATUS_TAP_CHANGING);
    EXPECT_TRUE(m_core.GetAdc().GetScope().IsCapturing());
    Tick();
    EXPECT_EQ(m_core.GetStep(), 0x3220);
    m_core.RequestNextValue(0);
    Tick();
    EXPECT_FALSE(m_core.IsNextValueRequested());
    Tick();
    EXPECT_EQ(m_core.GetStep(), 0x3200);
    EXPECT_EQ(m_core.GetCycle(), 0);
    EXPECT_EQ(m_core.GetStatus(), CInstrCore::STATUS_MEASURING);
    m_core.RequestNext();
    Tick();
    Tick();
    EXPECT_EQ(m_core.GetStep(), 0x3300);
}

// A decay whose reading does not fall at all, as a current channel's drifted zero reads, is
// given up, not waited for without end: after its timeout, or, when it ends a stopped or failed
// run, once the current has not fallen by a tenth for the stall cycles. The run then ends with
// "Current is too high" (after the error it had), the outputs off, through the end step.
struct StuckDecayCase {
    const char* name;
    int step;
    bool stop;
    int errorBefore;
    int ticks;  // until the end step
    std::wstring_view logged;
};

void PrintTo(const StuckDecayCase& c, std::ostream* out) {
    *out << c.name;
}

const StuckDecayCase kStuckDecays[] = {
    {"SinglePathTimeout", 0x3320, false, 0, CResistanceSteps::DISCHARGE_TIMEOUT_CYCLES,
     L"Discharge Timeout"},
    {"SinglePathStalledUnderStop", 0x3320, true, 0, CResistanceSteps::DISCHARGE_STALL_CYCLES,
     L"Discharge Stalled"},
    {"SecondCurrentTimeout", 0x2310, false, 0, CResistanceSteps::DISCHARGE_TIMEOUT_CYCLES,
     L"Discharge Timeout"},
    {"SecondCurrentStalledUnderStop", 0x2310, true, 0, CResistanceSteps::DISCHARGE_STALL_CYCLES,
     L"Discharge Stalled"},
    {"FirstCurrentTimeout", 0x2311, false, 0, CResistanceSteps::DISCHARGE_TIMEOUT_CYCLES,
     L"Discharge Timeout"},
    {"FirstCurrentStalledUnderStop", 0x2311, true, 0, CResistanceSteps::DISCHARGE_STALL_CYCLES,
     L"Discharge Stalled"},
    {"SinglePathStalledAfterAnError", 0x3320, false, CInstrCore::ERR_CURRENT_LOW,
     CResistanceSteps::DISCHARGE_STALL_CYCLES, L"Discharge Stalled"},
};

class StuckDecay : public FamilySteps, public ::testing::WithParamInterface<StuckDecayCase> {};

TEST_P(StuckDecay, EndsWithTheErrorAndTheOutputsOff) {
    const StuckDecayCase& c = GetParam();
    MakeReady();
    // 20 mA the other way round, as a current channel with a wrong offset reads after the
    // winding has discharged.
    SetAmps(-0.02f);
    EmptyStack();
    ASSERT_TRUE(m_core.PushStep(0x1100, 0));
    ASSERT_TRUE(m_core.PushStep(c.step, 0));
    (void)LogText();
    if (c.stop) {
        m_core.RequestStop();
    }
    m_core.RaiseError(c.errorBefore);
    int ticks = 0;
    for (; ticks <= CResistanceSteps::DISCHARGE_TIMEOUT_CYCLES + 5; ++ticks) {
        Tick();
        if (m_core.GetStep() != c.step) {
            break;
        }
        ASSERT_EQ(m_core.GetStatus(), CInstrCore::STATUS_DISCHARGING);
        // A reading below zero leaves the outputs their whole absorbing bound, not a negative
        // one that would hold them at their floor.
        const CSourceCtrl& source = m_core.GetSourceCtrl();
        ASSERT_EQ(source.GetCeiling(Setpoint::B01), source.GetRequest().m_fVoltageMax) << ticks;
    }
    EXPECT_EQ(ticks, c.ticks + 1);
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_END);
    EXPECT_EQ(m_core.GetErrorBits(), c.errorBefore | CInstrCore::ERR_CURRENT_HIGH);
    EXPECT_TRUE(m_core.IsDischargeOverdue());
    EXPECT_FALSE(m_core.GetMainSupply().GetEnable1());
    EXPECT_FALSE(m_core.GetMainSupply().GetEnable2());
    EXPECT_FALSE(m_core.GetSourceCtrl().IsRegulating());
    EXPECT_EQ(Count(LogText(), c.logged), 1u);
    // Nothing of the run is left to run: the end step resets the hardware, then standby.
    for (int i = 0; i < 10 && m_core.GetStep() == CInstrCore::STEP_END; ++i) {
        Tick();
    }
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_STANDBY);
}

INSTANTIATE_TEST_SUITE_P(FamilySteps, StuckDecay, ::testing::ValuesIn(kStuckDecays),
                         [](const auto& param) { return std::string(param.param.name); });

// The same decays, with a current that falls, but by less than a tenth in the stall cycles: a
// loop of the winding that the outputs take little of. The discharge is held, not cut: the
// relays stay closed and the outputs on, the run stays in its step and says so once, with
// "Current is too high" after the error it had; once the current has gone, the decay ends as
// any other, through the lines' still wait and the end step.
class SlowDecay : public FamilySteps, public ::testing::WithParamInterface<StuckDecayCase> {};

TEST_P(SlowDecay, IsHeldWithTheRelaysClosedUntilTheCurrentHasGone) {
    const StuckDecayCase& c = GetParam();
    MakeReady();
    float amps = 0.5f;
    SetAmps(amps);
    EmptyStack();
    ASSERT_TRUE(m_core.PushStep(0x1100, 0));
    ASSERT_TRUE(m_core.PushStep(c.step, 0));
    (void)LogText();
    if (c.stop) {
        m_core.RequestStop();
    }
    m_core.RaiseError(c.errorBefore);
    const bool enable1 = m_core.GetMainSupply().GetEnable1();
    const bool enable2 = m_core.GetMainSupply().GetEnable2();
    int ticks = 0;
    for (; ticks <= CResistanceSteps::DISCHARGE_TIMEOUT_CYCLES + 5 && !m_core.IsDischargeHeld();
         ++ticks) {
        // Five per cent less every stall cycles.
        amps *= 0.998f;
        SetAmps(amps);
        Tick();
    }
    EXPECT_EQ(ticks, c.ticks + 1);
    for (int held = 0; held < CResistanceSteps::DISCHARGE_TIMEOUT_CYCLES; ++held) {
        amps *= 0.998f;
        SetAmps(amps);
        Tick();
        ASSERT_EQ(m_core.GetStep(), c.step) << held;
        ASSERT_EQ(m_core.GetStatus(), CInstrCore::STATUS_DISCHARGING);
    }
    EXPECT_EQ(m_core.GetMainSupply().GetEnable1(), enable1);
    EXPECT_EQ(m_core.GetMainSupply().GetEnable2(), enable2);
    EXPECT_EQ(m_core.GetErrorBits(), c.errorBefore | CInstrCore::ERR_CURRENT_HIGH);
    EXPECT_FALSE(m_core.IsDischargeOverdue());
    const std::wstring log = LogText();
    EXPECT_EQ(Count(log, c.logged), 1u) << log;
    EXPECT_EQ(Count(log, L"Energy Remains"), 1u) << log;
    SetAmps(0.0f);
    for (int i = 0; i < 5 * CResistanceSteps::STILL_WAIT_CYCLES &&
                    m_core.GetStep() != CInstrCore::STEP_STANDBY;
         ++i) {
        Tick();
    }
    EXPECT_EQ(m_core.GetStep(), CInstrCore::STEP_STANDBY);
}

INSTANTIATE_TEST_SUITE_P(FamilySteps, SlowDecay, ::testing::ValuesIn(kStuckDecays),
                         [](const auto& param) { return std::string(param.param.name); });

// A current that still falls by a tenth within the stall cycles is discharged to its end under
// a stop as without one, however slowly.
TEST_F(FamilySteps, ADecayStillFallingUnderAStopRunsToItsEnd) {
    MakeReady();
    EmptyStack();
    ASSERT_TRUE(m_core.PushStep(0x1100, 0));
    ASSERT_TRUE(m_core.PushStep(0x2311, 0));
    m_core.RequestStop();
    float amps = 0.5f;
    int ticks = 0;
    for (; ticks < CResistanceSteps::DISCHARGE_TIMEOUT_CYCLES; ++ticks) {
        SetAmps(amps);
        Tick();
        if (ticks > 0 && m_core.GetStep() != 0x2311) {
            break;
        }
        // A tenth less every ten cycles.
        amps *= 0.99f;
    }
    // The decay ran to its end; the lines' still wait follows it, bounded, and then the end.
    EXPECT_EQ(m_core.GetStep(), 0x2320);
    EXPECT_GT(ticks, 2 * CResistanceSteps::DISCHARGE_STALL_CYCLES);
    SetAmps(0.0f);
    for (int still = 0; still <= CResistanceSteps::STILL_WAIT_CYCLES && m_core.GetStep() == 0x2320;
         ++still) {
        Tick();
    }
    EXPECT_EQ(m_core.GetStep(), 0x1100);
    EXPECT_EQ(m_core.GetErrorBits(), 0);
    EXPECT_FALSE(m_core.IsDischargeOverdue());
}

// Without the permission to run, every family stops at once: the steps it passes through and
// the end step that resets the hardware.
TEST_F(FamilySteps, EveryFamilyStoppedAtItsStartEndsThroughTheEndStep) {
    SetAmps(0.0f);
    struct Case {
        int start;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {CInstrCore::STEP_START_RESISTANCE, {0x3FF0, 0x3000, CInstrCore::STEP_END}},
        {CInstrCore::STEP_START_RESISTANCE_HV_LV, {0x2FF0, 0x2000, CInstrCore::STEP_END}},
        {CInstrCore::STEP_START_ZERO_FLUX, {0x4FF0, 0x4000, CInstrCore::STEP_END}},
        {CInstrCore::STEP_START_DEMAG, {0x5FF0, 0x5000, 0x3000, CInstrCore::STEP_END}},
    };
    for (const Case& c : cases) {
        EmptyStack();
        ASSERT_TRUE(m_core.PushStep(c.start, 0));
        std::vector<int> steps;
        for (int i = 0; i < 40 && (steps.empty() || steps.back() != CInstrCore::STEP_END); ++i) {
            m_core.RequestStop();
            Tick();
            if (steps.empty() || steps.back() != m_core.GetStep()) {
                steps.push_back(m_core.GetStep());
            }
        }
        EXPECT_EQ(steps, c.steps) << std::hex << c.start;
    }
}

// A turns ratio run of one step and one quadruple on converters that read the supply's output on
// the voltage channels, four times as much on channel 0 as on channel 1, and a current in step
// with it on channel 3 (m_fCurrentCounts per volt); auto-recorded.
class RatioRun : public FamilySteps {
protected:
    RatioRun() {
        RatioSeq& seq = m_seqs[0];
        seq.fVoltage = 10.0f;
        seq.fCurrent = 0.8f;
        seq.fFrequency = 50.0f;
        seq.bAutoRecord = 1;
        seq.fStepSize = 0.5f;
        seq.nRampSteps = 6;
        seq.aStep[0].inj = {TERM_H1, 0, TERM_H2, 0, TERM_X1, 0, TERM_X2, 0};
        seq.aStep[0].aQuad[0] = {TERM_H1, TERM_H2, TERM_X1, TERM_X2};
        seq.aStep[0].nQuadCount = 1;
        seq.nStepCount = 1;
        const CMainSupply& supply = m_core.GetMainSupply();
        m_adc.m_signal = [this, &supply](int channel, int64_t n) {
            const std::array<double, 4> countsPerVolt{3e5, 7.5e4, 0.0, m_fCurrentCounts};
            const double w = 2 * 3.14159265358979323846 * supply.GetActualFrequency() /
                             ADC_SAMPLE_RATE * static_cast<double>(n);
            return static_cast<int32_t>(
                std::lround(countsPerVolt.at(channel) * supply.GetAmplitude() * std::sin(w)));
        };
    }

    // Starts the run and ticks until the measuring step's detector has started its window.
    void RunToTheWindow() {
        EmptyStack();
        m_core.SetRatioRun(&m_seqs, 1);
        ASSERT_TRUE(m_core.PushStep(CInstrCore::STEP_START_RATIO, 1));
        for (int i = 0; i < 600 && !InTheWindow(); ++i) {
            Tick();
        }
        ASSERT_TRUE(InTheWindow());
    }
    bool InTheWindow() {
        const CSineDetector& detector = m_core.GetAdc().GetDetector();
        return m_core.GetStep() == CInstrCore::STEP_RATIO_MEASURE && detector.IsEnabled() &&
               detector.GetWindowCount() == 0;
    }
    // Ticks until the core is back in standby: the ratio steps the run went through from here.
    std::vector<int> RunToStandby() {
        std::vector<int> steps;
        for (int i = 0; i < 600 && m_core.GetStatus() != CInstrCore::STATUS_STANDBY; ++i) {
            Tick();
            const int step = m_core.GetStep();
            if ((step & ~0xFFF) == 0x7000 && (steps.empty() || steps.back() != step)) {
                steps.push_back(step);
            }
        }
        EXPECT_EQ(m_core.GetStatus(), CInstrCore::STATUS_STANDBY);
        return steps;
    }
    // The raw result of the step as the run handed it over.
    RatioChannel HandedOver() {
        RatioResults results{};
        uint32_t generation = 0;
        EXPECT_TRUE(m_core.TakeRatioResults(results, generation));
        return results[0][0].aCh[0];
    }

    RatioSeqs m_seqs{};
    double m_fCurrentCounts = 1e4;
};

// A window in which the converters delivered nothing of channel 0 for a moment (shorter than
// the lost link takes to lock the instrument) reads nothing there: the step gives no value and
// is not handed over, and the run ends through the discharge on the converters' error. So does a
// step that drives no current, on the current too low. With the converters whole the step is
// handed over with its ratio, also when it was asked to move on before its reading: the request
// waits for the reading.
TEST_F(RatioRun, AStepIsHandedOverOnlyWithAReading) {
    MakeReady();
    struct Case {
        const char* what;
        uint8_t silent;
        double currentCounts;
        bool nextAtOnce;
        int errorBits;
        int stepsHandedOver;
        float ratio;
    };
    const Case cases[] = {
        {"converters whole", 0x00, 1e4, false, 0, 1, 4.0f},
        {"asked to move on before its reading", 0x00, 1e4, true, 0, 1, 4.0f},
        {"channel 0 silent", 0x01, 1e4, false, CInstrCore::ERR_ADC_INIT, 0, 0.0f},
        {"no current", 0x00, 0.0, false, CInstrCore::ERR_CURRENT_LOW, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_fCurrentCounts = c.currentCounts;
        RunToTheWindow();
        if (c.nextAtOnce) {
            m_core.RequestNext();
        }
        m_adc.m_nSilent = c.silent;
        Tick();
        m_adc.m_nSilent = 0;
        const std::vector<int> discharge{CInstrCore::STEP_RATIO_MEASURE,
                                         CInstrCore::STEP_RATIO_RAMP_DOWN,
                                         CInstrCore::STEP_RATIO_SWITCH_OFF};
        EXPECT_EQ(RunToStandby(), discharge);
        EXPECT_EQ(m_core.GetErrorBits(), c.errorBits);
        EXPECT_EQ(m_core.GetRatioStepIndex(), c.stepsHandedOver);
        EXPECT_NEAR(HandedOver().RrD, c.ratio, 1e-3f);
        EXPECT_FALSE(m_core.GetMainSupply().GetEnable1());
    }
}

TEST(StatusNames, AsTheRemoteInterfacePrintsThem) {
    struct Case {
        int code;
        std::string_view name;
    };
    const Case cases[] = {{2, "Reset"},           {50, "Interlock"},       {100, "Standby"},
                          {101, "Initializing"},  {103, "Charging"},       {104, "Measuring"},
                          {105, "Discharging"},   {111, "DemagAnalyzing"}, {112, "DemagCycleInit"},
                          {200, "OffsetNulling"}, {130, "UnknownState"},   {0, "UnknownState"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CInstrCore::StatusName(c.code), c.name) << c.code;
    }
}

class RecordingLink final : public plat::ICalibratorLink {
public:
    bool WriteAscii(std::string_view text) override {
        sent.emplace_back(text);
        return connected;
    }
    std::vector<std::string> sent;
    bool connected = true;
};

TEST(CmdPort, SendsTheCommandTextsAsTheyStand) {
    RecordingLink link;
    CCmdPort port(&link);
    EXPECT_TRUE(port.WriteAscii("F0R6M+5.0O1=\n"));
    EXPECT_TRUE(port.WriteAscii("O0=\n"));
    link.connected = false;
    EXPECT_FALSE(port.WriteAscii("O0=\n"));
    EXPECT_EQ(link.sent, (std::vector<std::string>{"F0R6M+5.0O1=\n", "O0=\n", "O0=\n"}));
}

TEST(CmdPort, WithoutALinkEveryCommandFailsQuietly) {
    CCmdPort port;
    EXPECT_FALSE(port.WriteAscii("O0=\n"));
}

}  // namespace
