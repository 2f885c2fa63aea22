#include "instrument/MeasSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "tests/instrument/FakeMeasCore.h"

namespace {

using Calls = std::vector<std::string>;

class MeasSystemTest : public ::testing::Test {
protected:
    MeasSystemTest() { m_core.TakeCalls(); }

    // Runs an update with the core at `status`, starting from run state `from`.
    bool Update(bool (CMeasSystem::*update)(), int from, int status) {
        m_system.m_nRunState = from;
        m_core.status = status;
        return (m_system.*update)();
    }

    FakeMeasCore m_core;
    CMeasSystem m_system{m_core};
};

TEST(MeasSystemStart, StartsTheCoreAndItsThread) {
    FakeMeasCore core;
    CMeasSystem system(core);
    EXPECT_EQ(core.TakeCalls(), (Calls{"Start", "EnableThreadLoop"}));
    EXPECT_TRUE(core.safety.GetOutputB());
    EXPECT_FALSE(core.safety.GetOutputA());
    EXPECT_EQ(system.m_nRunState, RUN_STANDBY);
    EXPECT_EQ(system.m_nMeasError, 0);
}

TEST_F(MeasSystemTest, CommonStatusMapping) {
    struct Case {
        int status;
        int state;
    };
    const std::vector<Case> cases{{50, 1},  {100, 0}, {101, 2}, {103, 3},
                                  {104, 4}, {105, 5}, {102, 7}, {200, 7}};
    // A selected winding without stable readings keeps the stable flag at 0.
    m_system.m_abWindingSel = {1, 0, 0};
    for (const auto update : {&CMeasSystem::UpdateRunState, &CMeasSystem::UpdateRunStateRes,
                              &CMeasSystem::UpdateRunStateTap}) {
        for (const Case& c : cases) {
            EXPECT_EQ(Update(update, 7, c.status), c.state != 7) << c.status;
            EXPECT_EQ(m_system.m_nRunState, c.state) << c.status;
            EXPECT_FALSE(Update(update, c.state, c.status)) << c.status;
        }
    }
}

TEST_F(MeasSystemTest, ErrorCodeFromTheErrorBits) {
    struct Case {
        int bits;
        int code;
    };
    // Several bits at once give the lowest; none is dropped.
    const std::vector<Case> cases{{0x2, 1},   {0x1000, 12}, {0x28, 3}, {0x6, 1},
                                  {0x880, 7}, {0x1, 9},     {0, 9},    {0x2000, 9}};
    for (const Case& c : cases) {
        m_system.m_nMeasError = 9;
        m_core.errorBits = c.bits;
        ASSERT_TRUE(Update(&CMeasSystem::UpdateRunState, 4, 105));
        EXPECT_EQ(m_system.m_nMeasError, c.code) << c.bits;
    }
    // A code already reported stays while its bit is set, whatever followed it.
    m_system.m_nMeasError = 12;
    m_core.errorBits = 0x1008;
    ASSERT_TRUE(Update(&CMeasSystem::UpdateRunState, 4, 105));
    EXPECT_EQ(m_system.m_nMeasError, 12);
    // Only a change of the run state takes the bits over.
    m_system.m_nMeasError = 0;
    m_core.errorBits = 0x4;
    EXPECT_FALSE(Update(&CMeasSystem::UpdateRunState, 5, 105));
    EXPECT_EQ(m_system.m_nMeasError, 0);
}

TEST_F(MeasSystemTest, StableFlagOfTheResistanceUpdates) {
    m_system.m_bStable = 1;
    ASSERT_TRUE(Update(&CMeasSystem::UpdateRunStateRes, 2, 103));
    EXPECT_EQ(m_system.m_bStable, 0);
    ASSERT_TRUE(Update(&CMeasSystem::UpdateRunStateRes, 3, 104));
    EXPECT_EQ(m_system.m_bStable, 0);
    // No winding selected: nothing is unstable.
    m_system.m_abWindingSel = {0, 0, 0};
    EXPECT_TRUE(Update(&CMeasSystem::UpdateRunStateRes, 4, 104));
    EXPECT_EQ(m_system.m_bStable, 1);
    EXPECT_FALSE(Update(&CMeasSystem::UpdateRunStateRes, 4, 104));
    // The third winding's channel has no stable history yet.
    m_system.m_abWindingSel = {0, 0, 1};
    EXPECT_TRUE(Update(&CMeasSystem::UpdateRunStateRes, 4, 104));
    EXPECT_EQ(m_system.m_bStable, 0);
}

TEST_F(MeasSystemTest, TapChangeStates) {
    m_system.m_bStable = 1;
    ASSERT_TRUE(Update(&CMeasSystem::UpdateRunStateTap, 4, 130));
    EXPECT_EQ(m_system.m_nRunState, RUN_TAP_WAIT);
    EXPECT_EQ(m_system.m_bStable, 0);
    m_core.adc.ScopeArm(true, true);
    m_core.adc.ScopeForceTrigger();
    for (int i = 0; i < TC_TRACE_POINTS + 1; ++i) {
        m_core.adc.ScopeStep();
    }
    ASSERT_TRUE(m_core.adc.GetScope().IsFinished());
    ASSERT_TRUE(Update(&CMeasSystem::UpdateRunStateTap, RUN_TAP_WAIT, 130));
    EXPECT_EQ(m_system.m_nRunState, RUN_TAP_CAPTURED);
    m_system.CopyTcScopeTraces();
    EXPECT_EQ(m_system.m_afTrace[2].size(), static_cast<size_t>(TC_TRACE_POINTS));
}

TEST_F(MeasSystemTest, DemagnetisationStates) {
    struct Case {
        int from;
        int status;
        int to;
    };
    const std::vector<Case> cases{
        {4, 105, 5},   {8, 105, 9},   {0, 105, 14},  {5, 105, 5},   {0, 101, 2}, {5, 101, 7},
        {6, 101, 7},   {3, 101, 12},  {2, 101, 2},   {12, 101, 12}, {0, 103, 3}, {2, 103, 3},
        {7, 103, 8},   {4, 103, 13},  {13, 103, 13}, {4, 111, 6},   {5, 111, 6}, {9, 111, 10},
        {10, 111, 10}, {14, 112, 11}, {3, 50, 1},    {9, 100, 0},   {2, 104, 4}, {9, 200, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Update(&CMeasSystem::UpdateRunStateDemag, c.from, c.status), c.from != c.to)
            << c.from << " " << c.status;
        EXPECT_EQ(m_system.m_nRunState, c.to) << c.from << " " << c.status;
    }
}

TEST_F(MeasSystemTest, ClassicResistanceRequests) {
    m_system.m_nRunState = RUN_MEASURING;
    EXPECT_EQ(m_system.StartResistance(2, 10.0f, false), 0);
    m_system.m_nRunState = RUN_STANDBY;
    EXPECT_EQ(m_system.StartResistance(4, 10.0f, false), 0);
    EXPECT_EQ(m_system.StartResistance(0, 10.0f, false), 0);
    EXPECT_EQ(m_core.TakeCalls(), Calls{});

    ASSERT_EQ(m_system.StartResistance(3, 10.0f, true), 1);
    EXPECT_EQ(m_system.m_abWindingSel, (std::array<uint8_t, 3>{1, 1, 1}));
    Calls calls = m_core.TakeCalls();
    EXPECT_EQ(calls.at(2), "Setup16A100V 2 1 0 10 100 -1");
    EXPECT_EQ(calls.at(3), "ConfigureRanges 4 8 64 128 0 0 32 16 1");

    m_core.pendingStep = 0;
    ASSERT_EQ(m_system.StartResistance(2, 20.0f, false), 1);
    EXPECT_EQ(m_system.m_abWindingSel, (std::array<uint8_t, 3>{1, 1, 0}));
    calls = m_core.TakeCalls();
    EXPECT_EQ(calls.at(2), "Setup32A50V 4 128 0 20 100 -1");
    EXPECT_EQ(calls.at(3), "ConfigureRanges 4 8 64 128 0 0 0 0 0");
}

TEST_F(MeasSystemTest, AutomatedResistanceQueue) {
    CResDefinition def;
    def.nConnectionA = 1;  // D
    def.nConnectionB = 3;  // Yn
    def.nClock = 1;
    def.abPhasesA = {1, 1, 1};
    def.abPhasesB = {1, 1, 1};
    def.fCurrentA = 5.0f;
    def.fCurrentB = 5.0f;
    m_system.SetRequestFlag(1);
    m_system.SetResistanceDefinition(def);
    const CVectGrpMap& map = m_system.GetDevice().GetMap();
    EXPECT_EQ(map.m_def.KindHV, VG_KIND_D);
    EXPECT_EQ(map.m_def.KindLV, VG_KIND_YN);
    EXPECT_EQ(map.m_def.ShortUnused, 1);
    EXPECT_FLOAT_EQ(map.m_def.PercentHV, 100.0f);

    int kind = 0;
    int a = 0;
    int b = 0;
    m_system.m_nRunState = RUN_CHARGING;
    EXPECT_EQ(m_system.StartNextResistance(kind, a, b), NEXT_SLOT_EMPTY);
    EXPECT_EQ(map.m_nQueueIndex, 0);
    m_system.m_nRunState = RUN_STANDBY;
    ASSERT_EQ(m_system.StartNextResistance(kind, a, b), NEXT_STARTED);
    // D-Yn at clock 1 measures HV phase A with LV phase B.
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(m_system.m_abWindingSel, (std::array<uint8_t, 3>{1, 1, 0}));
    EXPECT_EQ(m_system.StartNextResistance(kind, a, b), NEXT_SLOT_EMPTY);
    EXPECT_EQ(m_system.StartNextResistance(kind, a, b), NEXT_REFUSED);
    EXPECT_EQ(kind, 0);
    m_core.pendingStep = 0;
    ASSERT_EQ(m_system.StartNextResistance(kind, a, b), NEXT_STARTED);
    EXPECT_EQ(b, 2);
    for (int i = 0; i < 3; ++i) {
        m_core.pendingStep = 0;
        m_system.StartNextResistance(kind, a, b);
    }
    EXPECT_EQ(m_system.StartNextResistance(kind, a, b), NEXT_USED_UP);
    EXPECT_EQ(m_system.SetWindingSelection(true, false, true), NEXT_USED_UP);
    EXPECT_EQ(m_system.m_abWindingSel, (std::array<uint8_t, 3>{1, 0, 1}));
    m_system.m_nRunState = RUN_LOCKED;
    EXPECT_EQ(m_system.SetWindingSelection(false, false, false), NEXT_SLOT_EMPTY);
}

TEST_F(MeasSystemTest, TapRequestKeepsTheTriggerLevel) {
    m_system.SetTapRequest(5.0f, true, false, 1, 3, 7, 0.002f, 0.05f, 1, 3, 1);
    const CVectGrpMap& map = m_system.GetDevice().GetMap();
    EXPECT_EQ(map.m_def.PhaseHV, (std::array<uint8_t, 3>{0, 1, 0}));
    EXPECT_EQ(map.m_def.PhaseLV, (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_FLOAT_EQ(map.m_def.CurrentLV, 0.0f);
    EXPECT_FLOAT_EQ(map.m_def.PercentLV, 0.0f);
    EXPECT_FLOAT_EQ(m_core.stability, 0.002f);
    EXPECT_EQ(map.m_aQueue[2].MeasMode, 15);
    EXPECT_FLOAT_EQ(map.m_aQueue[2].EngineParam, 0.05f);
    int kind = 0;
    int a = 0;
    int b = 0;
    EXPECT_EQ(m_system.StartNextResistance(kind, a, b), NEXT_SLOT_EMPTY);
    EXPECT_EQ(m_system.StartNextResistance(kind, a, b), NEXT_SLOT_EMPTY);
    ASSERT_EQ(m_system.StartNextResistance(kind, a, b), NEXT_STARTED);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, -1);
    EXPECT_FLOAT_EQ(m_core.engineParam, 0.05f);
}

TEST_F(MeasSystemTest, DemagnetisationRequests) {
    struct Case {
        int mode;
        int phase;
        int kind;
        const char* setup;
    };
    const std::vector<Case> cases{
        {0, 0, 1, "Setup32A50V 2 4 0 2 100 -1"},
        {0, 2, 4, "Setup32A50V 8 2 0 2 100 -1"},
        {0, 1, 3, "Setup32A50V 4 1 0 2 100 -1"},
        {1, 0, 2, "Setup32A50V 32 64 0 2 100 -1"},
        {2, 9, 6, "Setup32A50V 32 16 0 2 100 -1"},
        {0, 3, 5, nullptr},
        {0, 3, 1, nullptr},
        {3, 0, 1, nullptr},
        {0, 0, 8, nullptr},
        {0, 0, 0, nullptr},
        {-1, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.phase << " " << c.kind);
        m_core.pendingStep = 0;
        const int started = m_system.StartDemag(c.mode, c.phase, c.kind, 2.0f, 0.1f, 0.01f);
        const Calls calls = m_core.TakeCalls();
        if (c.setup == nullptr) {
            EXPECT_EQ(started, 0);
            EXPECT_EQ(calls, Calls{});
        } else {
            EXPECT_EQ(started, 1);
            EXPECT_EQ(calls.at(1), c.setup);
        }
    }
    m_system.m_nRunState = RUN_MEASURING;
    EXPECT_EQ(m_system.StartDemag(0, 0, 1, 2.0f, 0.1f, 0.01f), 0);
}

TEST_F(MeasSystemTest, PairedPhases) {
    // D-Yn at clock 1: HV A, B, C with LV B, C, A.
    EXPECT_EQ(CMeasSystem::GetPairedPhase(1, 3, 1, 0), 1);
    EXPECT_EQ(CMeasSystem::GetPairedPhase(1, 3, 1, 2), 0);
    EXPECT_EQ(CMeasSystem::GetPairedPhase(1, 3, 1, 5), 1);
    EXPECT_EQ(CMeasSystem::GetPairedPhase(1, 3, 13, 0), -1);
    EXPECT_EQ(CMeasSystem::GetPairedPhase(4, 2, 0, 0), -1);
    EXPECT_EQ(CMeasSystem::GetPairedPhase(6, 7, 0, 2), 0);
    EXPECT_EQ(CMeasSystem::FindPhaseByPairedPhase(1, 3, 1, 0), 2);
    EXPECT_EQ(CMeasSystem::FindPhaseByPairedPhase(1, 3, 13, 0), -1);
    const std::vector<std::pair<int, int>> kinds{{0, 10}, {1, 2},  {2, 0},  {3, 1},  {4, 3},
                                                 {5, 4},  {6, 20}, {7, 20}, {8, 10}, {-1, 10}};
    for (const auto& [code, kind] : kinds) {
        EXPECT_EQ(CMeasSystem::MapConnectionKind(code), kind) << code;
    }
}

TEST_F(MeasSystemTest, RatioStartsAndResults) {
    EXPECT_EQ(m_system.StartRatio(), 0);
    CRatioMeas& ratio = m_system.GetRatio();
    ratio.m_aResult[0][0].aCh[0].RrD = 4.0f;
    ratio.m_template.fCurrent = 0.5f;
    ratio.SetupTrRun();
    ASSERT_EQ(m_system.ResetAndStartRatio(), 1);
    EXPECT_EQ(ratio.m_aResult[0][0].aCh[0].RrD, 0.0f);

    // A D-D turns ratio whose second step was measured with its polarity unclassed: the line
    // ratios are the mean of the direct and the referred ratio.
    ratio.m_template.nConnSet = 12;
    ratio.m_fFactor1 = 1.0f;
    ratio.m_fFactor2 = 2.0f;
    for (int s = 0; s < 3; ++s) {
        RatioChannel& ch = ratio.m_aResult[0][s].aCh[0];
        ch.RrD = 2.0f;
        ch.RrU = 4.0f;
        ch.PhD = 1.5f;
        ch.CuD = 0.25f;
    }
    ratio.m_aResult[0][1].aCh[0].Phase = 2;
    m_core.ratioStep = 2;
    m_system.EvaluateTrResults();
    EXPECT_FLOAT_EQ(m_system.m_afTrRatio[0], 3.0f);
    EXPECT_FLOAT_EQ(m_system.m_afTrRatioScaled[0], 6.0f);
    EXPECT_FLOAT_EQ(m_system.m_afTrRatioPhase[2], 3.0f);
    EXPECT_FLOAT_EQ(m_system.m_afTrPhase[1], 1.5f);
    EXPECT_FLOAT_EQ(m_system.m_afPhaseCurrent[2], 0.25f);
    m_core.ratioStep = 3;
    m_system.EvaluateTrResults();
    EXPECT_FLOAT_EQ(m_system.m_afTrRatio[0], 2.0f);

    ratio.m_aResult[0][2].aCh[1] = RatioChannel{.VRawH = 10.0f, .VRawX = 1.0f};
    m_system.CopyMbResults();
    EXPECT_FLOAT_EQ(m_system.m_afPairs[2][1][0], 10.0f);
    EXPECT_FLOAT_EQ(m_system.m_afPairs[2][1][1], 1.0f);
    ratio.m_aResult[0][2].aCh[0].VRawH = 7.0f;
    m_system.CopySciResults();
    EXPECT_FLOAT_EQ(m_system.m_afPairs[2][0][0], 7.0f);
    EXPECT_FLOAT_EQ(m_system.m_afPhaseCurrent[2], 0.25f);

    m_system.EvaluateVgdResults();
    EXPECT_EQ(m_system.m_afVgd.afAngle, ratio.m_afAngle);
    EXPECT_EQ(m_system.m_afVgd.anConsist[0], ratio.m_bConsistA);
    m_system.EvaluateTrResults1Ph();
    EXPECT_EQ(m_system.m_afTrPhase[0], ratio.m_afAngle[0]);
}

TEST_F(MeasSystemTest, LockTextAndDeviceInformation) {
    const StringTableEntry strings[] = {{3220, L"Interlock / Emergency Button"},
                                        {3225, L"System Locked: %s"}};
    BuiltInStringsScope scope(strings);
    std::wstring text;
    GetSystemLockedText(m_system, text);
    EXPECT_EQ(text, L"System Locked: Interlock / Emergency Button");

    m_system.GetCalibDateText(text);
    EXPECT_EQ(text, L"1900-01-01");
    m_system.GetSerialNumberText(text);
    EXPECT_EQ(text, L"00000000");
    m_system.GetHardwareVersionText(text);
    EXPECT_EQ(text, L"0");
    m_system.GetBoardRevisionText(text);
    EXPECT_EQ(text, L"0");
    const auto& id = m_core.config.GetHardwareId();
    m_system.GetHardwareIdText(text, true);
    ASSERT_EQ(text.size(), 17u);
    EXPECT_EQ(text.substr(0, 2), plat::Sprintf(L"%02x", static_cast<unsigned>(id[5])));
    EXPECT_EQ(text.substr(15, 2), plat::Sprintf(L"%02x", static_cast<unsigned>(id[0])));
    m_system.GetHardwareIdText(text, false);
    EXPECT_EQ(text.size(), 12u);
}

TEST_F(MeasSystemTest, OneSecondServiceAndOperatorRequests) {
    std::vector<std::wstring> texts;
    m_system.SetDebugTextSink([&](const std::wstring& t, bool append) {
        EXPECT_TRUE(append);
        texts.push_back(t);
    });
    m_system.FlushEventLog();
    m_core.log.Add(L"Hello");
    m_system.FlushEventLog();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], L"");
    EXPECT_NE(texts[1].find(L" | Hello\n"), std::wstring::npos);

    m_system.m_bStable = 1;
    m_system.RequestNextWithValue(10);
    EXPECT_EQ(m_system.m_bStable, 0);
    m_system.m_bStable = 1;
    m_system.TriggerScope();
    EXPECT_EQ(m_system.m_bStable, 0);
    EXPECT_EQ(m_system.RequestStop(), 1);
    m_system.RequestNext();
    m_system.ClearAcqHistory();
    m_system.SetCoreOption(0.004f);
    EXPECT_EQ(m_core.TakeCalls(),
              (Calls{"RequestNextWithValue 10", "RequestStop", "RequestNext", "ClearAcqHistory"}));
    EXPECT_FLOAT_EQ(m_core.stability, 0.004f);
    m_system.SetIndicator(1, true);
    m_system.SetIndicator(0, false);
    EXPECT_TRUE(m_core.safety.GetOutputA());
    EXPECT_FALSE(m_core.safety.GetOutputB());
    m_core.adcDiag = 0x12;
    EXPECT_EQ(m_system.GetErrorSubCode(), 0x12);
    EXPECT_EQ(m_system.SetRiseState(2), 1);
    EXPECT_EQ(m_system.m_nRiseState, 2);
}

TEST_F(MeasSystemTest, TemperaturesWithoutSensors) {
    m_system.m_afTemp.fill(5.0f);
    m_system.CollectTemperatures();
    EXPECT_EQ(m_system.m_nExtGroups, 0);
    for (float t : m_system.m_afTemp) {
        EXPECT_EQ(t, NO_VALUE_FLOAT);
    }
    ProbeLive live;
    live.nExtGroups = 3;
    CProbeTable::Snapshot(live, m_system);
    EXPECT_EQ(live.nExtGroups, 0);
    EXPECT_EQ(live.afTemp[0], NO_VALUE_FLOAT);
    ProbeValues all{};
    m_system.CopyAllTemperatures(all);
    EXPECT_EQ(all[31], NO_VALUE_FLOAT);
}

}  // namespace
