#include "instrument/meas/MeasSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ConnectionCodes.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "instrument/CoreCodes.h"
#include "instrument/SourceLimits.h"
#include "instrument/meas/MeasStatus.h"
#include "resources/Strings.h"
#include "testkit/FakeMeasCore.h"
#include "testkit/MeasSystemProbe.h"
#include "testkit/RatioMeasProbe.h"

namespace {

using Calls = std::vector<std::string>;

class MeasSystemTest : public ::testing::Test {
protected:
    MeasSystemTest() { m_core.TakeCalls(); }

    // Runs an update with the core at `status`, starting from run state `from`.
    bool Update(bool (CMeasSystem::*update)(), int from, int status) {
        MeasSystemProbe::RunState(m_system) = from;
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
    EXPECT_EQ(system.GetRunState(), RUN_STANDBY);
    EXPECT_EQ(system.GetMeasError(), 0);
}

TEST_F(MeasSystemTest, CommonStatusMapping) {
    struct Case {
        int status;
        int state;
    };
    const std::vector<Case> cases{{50, 1},  {100, 0}, {101, 2}, {103, 3},
                                  {104, 4}, {105, 5}, {102, 7}, {200, 7}};
    // A selected winding without stable readings keeps the stable flag at 0.
    MeasSystemProbe::WindingSelection(m_system) = {1, 0, 0};
    for (const auto update : {&CMeasSystem::UpdateRunState, &CMeasSystem::UpdateRunStateRes,
                              &CMeasSystem::UpdateRunStateTap}) {
        for (const Case& c : cases) {
            EXPECT_EQ(Update(update, 7, c.status), c.state != 7) << c.status;
            EXPECT_EQ(m_system.GetRunState(), c.state) << c.status;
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
    const std::vector<Case> cases{{0x2, 1}, {0x1000, 12}, {0x28, 3},    {0x6, 1},   {0x880, 7},
                                  {0x1, 9}, {0, 9},       {0x2000, 13}, {0x4000, 9}};
    for (const Case& c : cases) {
        MeasSystemProbe::MeasError(m_system) = 9;
        m_core.errorBits = c.bits;
        ASSERT_TRUE(Update(&CMeasSystem::UpdateRunState, 4, 105));
        EXPECT_EQ(m_system.GetMeasError(), c.code) << c.bits;
    }
    // A code already reported stays while its bit is set, whatever followed it.
    MeasSystemProbe::MeasError(m_system) = 12;
    m_core.errorBits = 0x1008;
    ASSERT_TRUE(Update(&CMeasSystem::UpdateRunState, 4, 105));
    EXPECT_EQ(m_system.GetMeasError(), 12);
    // Only a change of the run state takes the bits over.
    MeasSystemProbe::MeasError(m_system) = 0;
    m_core.errorBits = 0x4;
    EXPECT_FALSE(Update(&CMeasSystem::UpdateRunState, 5, 105));
    EXPECT_EQ(m_system.GetMeasError(), 0);
}

TEST_F(MeasSystemTest, StableFlagOfTheResistanceUpdates) {
    MeasSystemProbe::Stable(m_system) = 1;
    ASSERT_TRUE(Update(&CMeasSystem::UpdateRunStateRes, 2, 103));
    EXPECT_EQ(m_system.IsStable(), 0);
    ASSERT_TRUE(Update(&CMeasSystem::UpdateRunStateRes, 3, 104));
    EXPECT_EQ(m_system.IsStable(), 0);
    // No winding selected: nothing is unstable.
    MeasSystemProbe::WindingSelection(m_system) = {0, 0, 0};
    EXPECT_TRUE(Update(&CMeasSystem::UpdateRunStateRes, 4, 104));
    EXPECT_EQ(m_system.IsStable(), 1);
    EXPECT_FALSE(Update(&CMeasSystem::UpdateRunStateRes, 4, 104));
    // The third winding's channel has no stable history yet.
    MeasSystemProbe::WindingSelection(m_system) = {0, 0, 1};
    EXPECT_TRUE(Update(&CMeasSystem::UpdateRunStateRes, 4, 104));
    EXPECT_EQ(m_system.IsStable(), 0);
}

// The stable flag of every poll that records on it belongs to the phase it polls: it is the
// flags of a judgement the core began after the last start or history clear, read in a poll that
// sees Measuring, and nothing a poll saw before.
TEST_F(MeasSystemTest, StableFlagBelongsToItsOwnPhase) {
    using Judgement = CStabilityHistory::Judgement;
    constexpr uint8_t kWinding0 = 1;
    // The core's judgements count on from one poll's table row to the next.
    uint32_t n = 5;
    for (const auto update : {&CMeasSystem::UpdateRunStateRes, &CMeasSystem::UpdateRunStateTap,
                              &CMeasSystem::UpdateRunStateDemag}) {
        MeasSystemProbe::WindingSelection(m_system) = {1, 0, 0};
        m_core.judgement = Judgement{.number = n, .stableBits = kWinding0};
        // A phase's own flags count once two polls have seen it measure, whatever they missed
        // before.
        (void)Update(update, RUN_STANDBY, 104);
        EXPECT_FALSE(m_system.IsStable());
        (void)Update(update, RUN_MEASURING, 104);
        EXPECT_TRUE(m_system.IsStable());
        // Recorded and ended: standby, discharging or a lock are never stable.
        for (const int status : {100, 105, 50}) {
            (void)Update(update, RUN_MEASURING, status);
            EXPECT_FALSE(m_system.IsStable()) << status;
        }
        // A start is on its way: the flags of the judgement before it are not its own.
        m_system.BeginRunWithoutSteps();
        (void)Update(update, RUN_MEASURING, 104);
        EXPECT_FALSE(m_system.IsStable());
        m_core.judgement = Judgement{.number = n + 1};
        (void)Update(update, RUN_MEASURING, 104);
        EXPECT_FALSE(m_system.IsStable());
        m_core.judgement = Judgement{.number = n + 1, .stableBits = kWinding0};
        (void)Update(update, RUN_MEASURING, 104);
        EXPECT_TRUE(m_system.IsStable());
        // The histories cleared for a new tap: judged anew, however the flags stood.
        m_system.ClearAcqHistory();
        (void)Update(update, RUN_MEASURING, 104);
        EXPECT_FALSE(m_system.IsStable());
        m_core.judgement = Judgement{.number = n + 2, .stableBits = kWinding0};
        (void)Update(update, RUN_MEASURING, 104);
        EXPECT_TRUE(m_system.IsStable());
        n += 3;
    }
}

TEST_F(MeasSystemTest, TapChangeStates) {
    MeasSystemProbe::Stable(m_system) = 1;
    ASSERT_TRUE(Update(&CMeasSystem::UpdateRunStateTap, 4, 130));
    EXPECT_EQ(m_system.GetRunState(), RUN_TAP_WAIT);
    EXPECT_EQ(m_system.IsStable(), 0);
    m_core.adc.ScopeArm(CAdcEngine::ScopeInputs::Both);
    m_core.adc.ScopeForceTrigger();
    for (int i = 0; i < TC_TRACE_POINTS + 1; ++i) {
        m_core.adc.ScopeStep();
    }
    ASSERT_TRUE(m_core.adc.GetScope().IsFinished());
    ASSERT_TRUE(Update(&CMeasSystem::UpdateRunStateTap, RUN_TAP_WAIT, 130));
    EXPECT_EQ(m_system.GetRunState(), RUN_TAP_CAPTURED);
    m_system.CopyTcScopeTraces();
    EXPECT_EQ(m_system.GetTraces()[2].size(), static_cast<size_t>(TC_TRACE_POINTS));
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
        EXPECT_EQ(m_system.GetRunState(), c.to) << c.from << " " << c.status;
    }
}

TEST_F(MeasSystemTest, ClassicResistanceRequests) {
    MeasSystemProbe::RunState(m_system) = RUN_MEASURING;
    EXPECT_EQ(m_system.StartResistance(2, 10.0f, false), 0);
    MeasSystemProbe::RunState(m_system) = RUN_STANDBY;
    EXPECT_EQ(m_system.StartResistance(4, 10.0f, false), 0);
    EXPECT_EQ(m_system.StartResistance(0, 10.0f, false), 0);
    EXPECT_EQ(m_core.TakeCalls(), Calls{});

    ASSERT_EQ(m_system.StartResistance(3, 10.0f, true), 1);
    EXPECT_EQ(m_system.GetWindingSelection(), (std::array<uint8_t, 3>{1, 1, 1}));
    Calls calls = m_core.TakeCalls();
    EXPECT_EQ(calls.at(2), "Setup16A100V 2 1 0 10 100 -1");
    EXPECT_EQ(calls.at(3), "ConfigureRanges 4 8 64 128 0 0 32 16 1");

    m_core.pendingStep = 0;
    ASSERT_EQ(m_system.StartResistance(2, 20.0f, false), 1);
    EXPECT_EQ(m_system.GetWindingSelection(), (std::array<uint8_t, 3>{1, 1, 0}));
    calls = m_core.TakeCalls();
    EXPECT_EQ(calls.at(2), "Setup32A50V 4 128 0 20 100 -1");
    EXPECT_EQ(calls.at(3), "ConfigureRanges 4 8 64 128 0 0 0 0 0");
}

// The clock-12 flag of the application's definition (winding 1's vector group stored as 12,
// "Auto": an autotransformer) asks for HV and LV of a phase in series with one current. It may
// never turn a request into a mode that feeds both sides at once (5, 6), nor, for a pair of
// windings that cannot be an autotransformer, into the series mode 10, which would read an LV
// winding without current: there it is ignored and logged.
TEST_F(MeasSystemTest, ClockTwelveRequests) {
    constexpr uint32_t kD = 1;
    constexpr uint32_t kY = 2;
    constexpr uint32_t kYn = 3;
    constexpr uint32_t kSingle = 6;
    constexpr uint32_t kCtPt = 7;
    constexpr std::array<uint8_t, 3> kAll{1, 1, 1};
    constexpr std::array<uint8_t, 3> kA{1, 0, 0};
    constexpr std::array<uint8_t, 3> kNone{0, 0, 0};
    struct Case {
        const char* name;
        uint32_t connectionA, connectionB;
        uint8_t clock12;
        std::array<uint8_t, 3> phasesB;
        float currentA, currentB;
        uint8_t ynMode, shortUnused;
        std::array<int, MEAS_QUEUE_SIZE> modes;
        uint8_t autoTr;
        // What the first HV entry shorts: 0xF0 the LV side, 0 nothing.
        uint8_t outShort;
    };
    const Case cases[] = {
        {"YnYnJoint", kYn, kYn, 0, kAll, 10.0f, 10.0f, 0, 0, {5, 0, 5, 0, 5, 0}, 0, 0},
        {"YnYn12", kYn, kYn, 1, kAll, 10.0f, 10.0f, 0, 0, {10, 0, 10, 0, 10, 0}, 1, 0},
        // Any byte other than 0 asks for it, and the map is handed 1.
        {"YnYn12Byte2", kYn, kYn, 2, kAll, 10.0f, 10.0f, 0, 0, {10, 0, 10, 0, 10, 0}, 1, 0},
        // Different currents: each side alone, never together.
        {"YnYn12OtherCurrents", kYn, kYn, 1, kAll, 10.0f, 5.0f, 0, 0, {1, 4, 1, 4, 1, 4}, 1, 0},
        {"YY12", kY, kY, 1, kAll, 5.0f, 5.0f, 0, 0, {10, 0, 10, 0, 10, 0}, 1, 0},
        {"SingleJoint", kSingle, kSingle, 0, kA, 1.0f, 1.0f, 0, 0, {5, 0, 0, 0, 0, 0}, 0, 0},
        {"Single12", kSingle, kSingle, 1, kA, 1.0f, 1.0f, 0, 0, {10, 0, 0, 0, 0, 0}, 1, 0},
        // The LV terminals of an autotransformer lie inside the HV winding: shorting them while
        // the HV side is read would short part of what is measured.
        {"YnYnHvShorted", kYn, kYn, 0, kNone, 10.0f, 10.0f, 0, 1, {1, 0, 1, 0, 1, 0}, 0, 0xF0},
        {"YnYn12HvNotShorted", kYn, kYn, 1, kNone, 10.0f, 10.0f, 0, 1, {1, 0, 1, 0, 1, 0}, 1, 0},
        // A 12 left over from an earlier connection of winding 1: the pair is no autotransformer.
        {"YnDStale12YnMode", kYn, kD, 1, kAll, 10.0f, 10.0f, 1, 0, {6, 0, 6, 0, 6, 0}, 0, 0},
        {"DYnStale12", kD, kYn, 1, kAll, 10.0f, 10.0f, 0, 0, {5, 0, 5, 0, 5, 0}, 0, 0},
        {"SingleCtPtStale12", kSingle, kCtPt, 1, kA, 1.0f, 1.0f, 0, 0, {5, 0, 0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResDefinition def;
        def.nConnectionA = c.connectionA;
        def.nConnectionB = c.connectionB;
        def.abPhasesA = c.connectionA == kSingle ? kA : kAll;
        def.abPhasesB = c.phasesB;
        def.fCurrentA = c.currentA;
        def.fCurrentB = c.currentB;
        def.bYnMode = c.ynMode;
        def.bClock12 = c.clock12;
        m_system.SetRequestFlag(c.shortUnused);
        std::wstring log;
        m_core.log.TakeText(log);
        m_system.SetResistanceDefinition(def);
        const CVectGrpMap& map = m_system.GetDevice().GetMap();
        EXPECT_EQ(map.GetDefinition().AutoTr, c.autoTr);
        for (int e = 0; e < MEAS_QUEUE_SIZE; ++e) {
            EXPECT_EQ(static_cast<int>(map.GetQueue()[e].MeasMode), c.modes[e]) << "entry " << e;
        }
        EXPECT_EQ(map.GetQueue()[0].OutShort, c.outShort);
        m_core.log.TakeText(log);
        EXPECT_EQ(log.find(L"Clock 12 Ignored") != std::wstring::npos,
                  c.clock12 != 0 && c.autoTr == 0)
            << std::string(log.begin(), log.end());
    }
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
    EXPECT_EQ(map.GetDefinition().KindHV, VG_KIND_D);
    EXPECT_EQ(map.GetDefinition().KindLV, VG_KIND_YN);
    EXPECT_EQ(map.GetDefinition().ShortUnused, 1);
    EXPECT_FLOAT_EQ(map.GetDefinition().VoltsHV, 100.0f);

    int kind = 0;
    int a = 0;
    int b = 0;
    MeasSystemProbe::RunState(m_system) = RUN_CHARGING;
    EXPECT_EQ(m_system.StartNextResistance(kind, a, b), NEXT_SLOT_EMPTY);
    EXPECT_EQ(map.GetQueueIndex(), 0);
    MeasSystemProbe::RunState(m_system) = RUN_STANDBY;
    ASSERT_EQ(m_system.StartNextResistance(kind, a, b), NEXT_STARTED);
    // D-Yn at clock 1 measures HV phase A with LV phase B.
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(m_system.GetWindingSelection(), (std::array<uint8_t, 3>{1, 1, 0}));
    EXPECT_EQ(m_system.StartNextResistance(kind, a, b), NEXT_SLOT_EMPTY);
    EXPECT_EQ(m_system.StartNextResistance(kind, a, b), NEXT_REFUSED);
    EXPECT_EQ(kind, 0);
    m_core.pendingStep = 0;
    ASSERT_EQ(m_system.StartNextResistance(kind, a, b), NEXT_STARTED);
    EXPECT_EQ(b, 2);
    for (int i = 0; i < 3; ++i) {
        m_core.pendingStep = 0;
        // The slots in between, started or empty: only where the walk ends counts here.
        (void)m_system.StartNextResistance(kind, a, b);
    }
    EXPECT_EQ(m_system.StartNextResistance(kind, a, b), NEXT_USED_UP);
    EXPECT_EQ(m_system.SetWindingSelection(true, false, true), NEXT_USED_UP);
    EXPECT_EQ(m_system.GetWindingSelection(), (std::array<uint8_t, 3>{1, 0, 1}));
    MeasSystemProbe::RunState(m_system) = RUN_LOCKED;
    EXPECT_EQ(m_system.SetWindingSelection(false, false, false), NEXT_SLOT_EMPTY);
}

// Each field of a tap request reaches its own place of the definition: the side fed takes the
// current and the phase, the other side none, and each winding its own connection.
TEST_F(MeasSystemTest, TapRequestFieldsReachTheDefinition) {
    struct Case {
        const char* name;
        TapRequest request;
        std::array<uint8_t, 3> phaseHV;
        std::array<uint8_t, 3> phaseLV;
        float currentHV;
        float currentLV;
        uint8_t kindHV;
        uint8_t kindLV;
        uint8_t clock;
    };
    const std::vector<Case> cases{
        {"HV side",
         {.current = 7.0f,
          .hvUsed = true,
          .phase = 2,
          .stability = 0.004f,
          .triggerLevel = 0.25f,
          .connectionHV = CONNECTION_YN,
          .connectionLV = CONNECTION_D,
          .clock = 5},
         {0, 0, 1},
         {0, 0, 0},
         7.0f,
         0.0f,
         VG_KIND_YN,
         VG_KIND_D,
         5},
        {"LV side",
         {.current = 3.0f,
          .lvUsed = true,
          .phase = 0,
          .stability = 0.006f,
          .triggerLevel = 0.5f,
          .connectionHV = CONNECTION_D,
          .connectionLV = CONNECTION_ZN,
          .clock = 11},
         {0, 0, 0},
         {1, 0, 0},
         0.0f,
         3.0f,
         VG_KIND_D,
         VG_KIND_ZN,
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_system.SetTapRequest(c.request);
        const MeasDefinition& d = m_system.GetDevice().GetMap().GetDefinition();
        EXPECT_EQ(d.PhaseHV, c.phaseHV);
        EXPECT_EQ(d.PhaseLV, c.phaseLV);
        EXPECT_FLOAT_EQ(d.CurrentHV, c.currentHV);
        EXPECT_FLOAT_EQ(d.CurrentLV, c.currentLV);
        EXPECT_EQ(d.KindHV, c.kindHV);
        EXPECT_EQ(d.KindLV, c.kindLV);
        EXPECT_EQ(d.Clock, c.clock);
        EXPECT_FLOAT_EQ(d.EngineParam, c.request.triggerLevel);
        EXPECT_FLOAT_EQ(m_core.stability, c.request.stability);
    }
}

TEST_F(MeasSystemTest, TapRequestKeepsTheTriggerLevel) {
    m_system.SetTapRequest({.current = 5.0f,
                            .hvUsed = true,
                            .phase = 1,
                            .stability = 0.002f,
                            .triggerLevel = 0.05f,
                            .connectionHV = 1,
                            .connectionLV = 3,
                            .clock = 1});
    const CVectGrpMap& map = m_system.GetDevice().GetMap();
    EXPECT_EQ(map.GetDefinition().PhaseHV, (std::array<uint8_t, 3>{0, 1, 0}));
    EXPECT_EQ(map.GetDefinition().PhaseLV, (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_FLOAT_EQ(map.GetDefinition().CurrentLV, 0.0f);
    EXPECT_FLOAT_EQ(map.GetDefinition().VoltsLV, 0.0f);
    EXPECT_FLOAT_EQ(m_core.stability, 0.002f);
    EXPECT_EQ(map.GetQueue()[2].MeasMode, RequestMode::HvTapChange);
    EXPECT_FLOAT_EQ(map.GetQueue()[2].EngineParam, 0.05f);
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
    MeasSystemProbe::RunState(m_system) = RUN_MEASURING;
    EXPECT_EQ(m_system.StartDemag(0, 0, 1, 2.0f, 0.1f, 0.01f), 0);
}

// Where the values of a measurement enter the instrument: each start takes a value anywhere in
// the source's range, its bounds included, and refuses anything outside, NaN and the infinities
// among it, before the instrument is touched, leaving the measurement error that names it.
class MeasSystemLimitsTest : public ::testing::Test {
protected:
    struct Case {
        float value;
        int error;  // 0: the start goes ahead with the value unchanged
    };

    // A start that hands `value` to the source; true when it started.
    using Start = std::function<bool(CMeasSystem&, float value)>;

    static constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    static constexpr float kInf = std::numeric_limits<float>::infinity();

    static float Below(float bound) { return std::nextafter(bound, -kInf); }
    static float Above(float bound) { return std::nextafter(bound, kInf); }

    static std::vector<Case> TestCurrentCases() {
        return {{TEST_CURRENT.min, 0},
                {1.0f, 0},
                {TEST_CURRENT.max, 0},
                {Below(TEST_CURRENT.min), MEAS_ERROR_CURRENT_LOW},
                {Above(TEST_CURRENT.max), MEAS_ERROR_CURRENT_HIGH},
                {0.0f, MEAS_ERROR_CURRENT_LOW},
                {-2.0f, MEAS_ERROR_CURRENT_LOW},
                {kNaN, MEAS_ERROR_CURRENT_LOW},
                {kInf, MEAS_ERROR_CURRENT_HIGH},
                {-kInf, MEAS_ERROR_CURRENT_LOW}};
    }

    // Runs every case on a fresh system: an accepted start places its start step and hands the
    // value to the source set-up, if it has one, as it is; a refused one touches nothing and
    // leaves its error and a log line.
    void Expect(const Start& start, const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "value " << c.value);
            FakeMeasCore core;
            CMeasSystem system(core);
            core.TakeCalls();
            const bool started = start(system, c.value);
            const Calls calls = core.TakeCalls();
            std::wstring log;
            core.log.TakeText(log);
            if (c.error == 0) {
                EXPECT_TRUE(started);
                EXPECT_NE(core.pendingStep, 0);
                EXPECT_EQ(system.GetMeasError(), 0);
                const std::string value =
                    plat::Sprintf(std::string_view(" %g "), static_cast<double>(c.value));
                for (const std::string& call : calls) {
                    if (call.rfind("Setup", 0) == 0) {
                        EXPECT_NE((call + " ").find(value), std::string::npos) << call;
                    }
                }
            } else {
                EXPECT_FALSE(started);
                EXPECT_EQ(calls, Calls{});
                EXPECT_EQ(core.pendingStep, 0);
                EXPECT_EQ(system.GetMeasError(), c.error);
                EXPECT_NE(log.find(L"Start Refused: "), std::wstring::npos);
            }
        }
    }

    // An automated resistance run of a single-phase device on the sides used: true when its
    // first request started.
    static bool StartAutomated(CMeasSystem& system, float currentHV, float currentLV, bool hv,
                               bool lv) {
        CResDefinition def;
        def.nConnectionA = 6;
        def.nConnectionB = 6;
        def.abPhasesA = {static_cast<uint8_t>(hv), 0, 0};
        def.abPhasesB = {static_cast<uint8_t>(lv), 0, 0};
        def.fCurrentA = currentHV;
        def.fCurrentB = currentLV;
        system.SetResistanceDefinition(def);
        int kind = 0;
        int a = 0;
        int b = 0;
        int code = NEXT_SLOT_EMPTY;
        for (int i = 0; i < MEAS_QUEUE_SIZE && code == NEXT_SLOT_EMPTY; ++i) {
            code = system.StartNextResistance(kind, a, b);
        }
        return code == NEXT_STARTED;
    }

    // A single-phase ratio run on the given source.
    static bool StartRatio1Ph(CMeasSystem& system, float voltage, float current, float frequency) {
        return system.StartRatioOfConnections(
                   {.source = {
                        .voltageV = voltage, .currentA = current, .frequencyHz = frequency}}) == 1;
    }
};

TEST_F(MeasSystemLimitsTest, TestCurrentOfEveryDirectCurrentStart) {
    {
        SCOPED_TRACE("classic resistance");
        Expect([](CMeasSystem& s, float i) { return s.StartResistance(1, i, false) == 1; },
               TestCurrentCases());
    }
    {
        SCOPED_TRACE("demagnetisation");
        Expect([](CMeasSystem& s, float i) { return s.StartDemag(0, 0, 1, i, 0.1f, 0.01f) == 1; },
               TestCurrentCases());
    }
    {
        SCOPED_TRACE("automated resistance, HV side");
        Expect([](CMeasSystem& s, float i) { return StartAutomated(s, i, 0.0f, true, false); },
               TestCurrentCases());
    }
    {
        SCOPED_TRACE("automated resistance, LV side");
        Expect([](CMeasSystem& s, float i) { return StartAutomated(s, 0.0f, i, false, true); },
               TestCurrentCases());
    }
    {
        SCOPED_TRACE("automated resistance, both sides");
        Expect([](CMeasSystem& s, float i) { return StartAutomated(s, i, i, true, true); },
               TestCurrentCases());
    }
    {
        SCOPED_TRACE("tap changer");
        Expect(
            [](CMeasSystem& s, float i) {
                s.SetTapRequest({.current = i,
                                 .hvUsed = true,
                                 .stability = 0.003f,
                                 .triggerLevel = 0.05f,
                                 .connectionHV = 3,
                                 .connectionLV = 1,
                                 .clock = 11});
                return s.SetWindingSelection(true, false, false) == NEXT_STARTED;
            },
            TestCurrentCases());
    }
}

TEST_F(MeasSystemLimitsTest, SourceOfTheRatioStarts) {
    const std::vector<Case> voltages{{RATIO_VOLTAGE.max, 0},
                                     {0.25f, 0},
                                     {Above(RATIO_VOLTAGE.min), 0},
                                     {RATIO_VOLTAGE.min, MEAS_ERROR_CURRENT_LOW},
                                     {Above(RATIO_VOLTAGE.max), MEAS_ERROR_OVER_VOLTAGE},
                                     {-1.0f, MEAS_ERROR_CURRENT_LOW},
                                     {kNaN, MEAS_ERROR_CURRENT_LOW},
                                     {kInf, MEAS_ERROR_OVER_VOLTAGE},
                                     {-kInf, MEAS_ERROR_CURRENT_LOW}};
    const std::vector<Case> currents{{RATIO_CURRENT.max, 0},
                                     {0.01f, 0},
                                     {RATIO_CURRENT.min, MEAS_ERROR_CURRENT_LOW},
                                     {Above(RATIO_CURRENT.max), MEAS_ERROR_CURRENT_HIGH},
                                     {kNaN, MEAS_ERROR_CURRENT_LOW},
                                     {kInf, MEAS_ERROR_CURRENT_HIGH}};
    const std::vector<Case> frequencies{{RATIO_FREQUENCY.min, 0},
                                        {55.0f, 0},
                                        {RATIO_FREQUENCY.max, 0},
                                        {Below(RATIO_FREQUENCY.min), MEAS_ERROR_SUPPLY_FAIL},
                                        {Above(RATIO_FREQUENCY.max), MEAS_ERROR_SUPPLY_FAIL},
                                        {0.0f, MEAS_ERROR_SUPPLY_FAIL},
                                        {kNaN, MEAS_ERROR_SUPPLY_FAIL},
                                        {-kInf, MEAS_ERROR_SUPPLY_FAIL}};
    {
        SCOPED_TRACE("single-phase voltage");
        Expect([](CMeasSystem& s, float u) { return StartRatio1Ph(s, u, 0.1f, 50.0f); }, voltages);
    }
    {
        SCOPED_TRACE("single-phase current");
        Expect([](CMeasSystem& s, float i) { return StartRatio1Ph(s, 10.0f, i, 50.0f); }, currents);
    }
    {
        SCOPED_TRACE("single-phase frequency");
        Expect([](CMeasSystem& s, float f) { return StartRatio1Ph(s, 10.0f, 0.1f, f); },
               frequencies);
    }
    {
        SCOPED_TRACE("three-phase turns ratio: every sequence");
        Expect(
            [](CMeasSystem& s, float f) {
                CRatioMeas& ratio = MeasSystemProbe::Ratio(s);
                ratio.SetSource({.voltageV = 10.0f, .currentA = 0.1f, .frequencyHz = 50.0f});
                ratio.SetupTrRun();
                RatioMeasProbe::Sequences(ratio)[ratio.GetSeqCount() - 1].fFrequency = f;
                return s.ResetAndStartRatio() == 1;
            },
            frequencies);
    }
}

TEST_F(MeasSystemLimitsTest, ARefusedStartKeepsTheRunAndShowsItsError) {
    FakeMeasCore core;
    CMeasSystem system(core);
    core.TakeCalls();
    MeasSystemProbe::WindingSelection(system) = {0, 0, 1};
    EXPECT_EQ(system.StartResistance(2, 40.0f, false), 0);
    EXPECT_EQ(system.GetWindingSelection(), (std::array<uint8_t, 3>{0, 0, 1}));
    EXPECT_EQ(system.StartDemag(1, 0, 1, 0.01f, 0.1f, 0.01f), 0);
    EXPECT_EQ(system.IsDemagSecondSide(), 0);

    // A run of several requests is refused before its first one, and the cursor stays.
    EXPECT_FALSE(StartAutomated(system, 5.0f, 40.0f, true, true));
    EXPECT_EQ(system.GetDevice().GetMap().GetQueueIndex(), 0);

    // The last results of a ratio run stay for a start refused for its source.
    CRatioMeas& ratio = MeasSystemProbe::Ratio(system);
    ratio.SetSource({.voltageV = 100.0f, .currentA = 0.1f, .frequencyHz = 50.0f});
    ratio.SetupTrRun();
    RatioMeasProbe::Results(ratio)[0][0].aCh[0].RrD = 4.0f;
    EXPECT_EQ(system.ResetAndStartRatio(), 0);
    EXPECT_EQ(ratio.GetResults()[0][0].aCh[0].RrD, 4.0f);
    EXPECT_EQ(core.TakeCalls(), Calls{});
    EXPECT_EQ(core.pendingStep, 0);

    // The application shows the error as it shows the errors of a run.
    const resources::BuiltInStrings builtInTexts;
    const std::vector<std::pair<int, std::wstring>> texts{
        {MEAS_ERROR_OVER_VOLTAGE, L"Over-voltage"},
        {MEAS_ERROR_SUPPLY_FAIL, L"Supply fail"},
        {MEAS_ERROR_CURRENT_LOW, L"Current is too low"},
        {MEAS_ERROR_CURRENT_HIGH, L"Current is too high"}};
    for (const auto& [code, text] : texts) {
        MeasSystemProbe::MeasError(system) = code;
        std::wstring shown;
        GetMeasErrorText(system, shown);
        EXPECT_EQ(shown, text);
    }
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

// A delta's middle phase from a settings file that is none of the three has no injections: the
// magnetic balance is refused rather than play the sequence an earlier run left.
TEST_F(MeasSystemTest, AMagneticBalanceWithoutInjectionsIsRefused) {
    const RatioSource source{.voltageV = 10.0f, .currentA = 0.5f, .frequencyHz = 50.0f};
    ASSERT_EQ(m_system.StartVectorGroup(source), 1);
    m_core.pendingStep = 0;
    for (const int phase : {3, -1, 258}) {
        EXPECT_EQ(m_system.StartMagneticBalance(source, 2, phase), 0) << phase;
        EXPECT_EQ(m_core.pendingStep, 0) << phase;
    }
    ASSERT_EQ(m_system.StartMagneticBalance(source, 2, 2), 1);
    EXPECT_EQ(m_core.pendingStep, CCoreCodes::STEP_START_RATIO);
}

TEST_F(MeasSystemTest, RatioStartsAndResults) {
    EXPECT_EQ(m_system.StartRatio(), 0);
    CRatioMeas& ratio = MeasSystemProbe::Ratio(m_system);
    RatioResults& results = RatioMeasProbe::Results(ratio);
    results[0][0].aCh[0].RrD = 4.0f;
    ratio.SetSource({.voltageV = 10.0f, .currentA = 0.5f, .frequencyHz = 50.0f});
    ratio.SetupTrRun();
    ASSERT_EQ(m_system.ResetAndStartRatio(), 1);
    EXPECT_EQ(ratio.GetResults()[0][0].aCh[0].RrD, 0.0f);

    // A D-D turns ratio whose second step was measured with its polarity unclassed: the line
    // ratios are the mean of the direct and the referred ratio.
    RatioMeasProbe::Template(ratio).nConnSet = 12;
    RatioMeasProbe::SetFactors(ratio, 1.0f, 2.0f);
    for (int s = 0; s < 3; ++s) {
        RatioChannel& ch = results[0][s].aCh[0];
        ch.RrD = 2.0f;
        ch.RrU = 4.0f;
        ch.PhD = 1.5f;
        ch.CuD = 0.25f;
    }
    results[0][1].aCh[0].Phase = 2;
    m_core.ratioStep = 2;
    m_system.EvaluateTrResults();
    EXPECT_FLOAT_EQ(m_system.GetRatioResults().ratio[0], 3.0f);
    EXPECT_FLOAT_EQ(m_system.GetRatioResults().ratioScaled[0], 6.0f);
    EXPECT_FLOAT_EQ(m_system.GetRatioResults().ratioPhase[2], 3.0f);
    EXPECT_FLOAT_EQ(m_system.GetRatioResults().phase[1], 1.5f);
    EXPECT_FLOAT_EQ(m_system.GetRatioResults().phaseCurrent[2], 0.25f);
    m_core.ratioStep = 3;
    m_system.EvaluateTrResults();
    EXPECT_FLOAT_EQ(m_system.GetRatioResults().ratio[0], 2.0f);

    results[0][2].aCh[1] = RatioChannel{.VRawH = 10.0f, .VRawX = 1.0f};
    m_system.CopyMbResults();
    EXPECT_FLOAT_EQ(m_system.GetRatioResults().pairs[2][1][0], 10.0f);
    EXPECT_FLOAT_EQ(m_system.GetRatioResults().pairs[2][1][1], 1.0f);
    results[0][2].aCh[0].VRawH = 7.0f;
    m_system.CopySciResults();
    EXPECT_FLOAT_EQ(m_system.GetRatioResults().pairs[2][0][0], 7.0f);
    EXPECT_FLOAT_EQ(m_system.GetRatioResults().phaseCurrent[2], 0.25f);

    m_system.EvaluateVgdResults();
    EXPECT_EQ(m_system.GetRatioResults().vgd.afAngle, ratio.GetEvaluation().afAngle);
    EXPECT_EQ(m_system.GetRatioResults().vgd.anConsist[0], ratio.GetEvaluation().bConsistA);
    m_system.EvaluateTrResults1Ph();
    EXPECT_EQ(m_system.GetRatioResults().phase[0], ratio.GetEvaluation().afAngle[0]);
}

// The evaluations and copies run on the results the ratio family handed over: each takes a newer
// hand-over first, and without one the results stay as the user-interface side left them. The
// ratio applications' poll takes a newer one as well.
TEST_F(MeasSystemTest, RatioResultsAreTakenFromTheHandOver) {
    CRatioMeas& ratio = MeasSystemProbe::Ratio(m_system);
    RatioMeasProbe::Template(ratio).nConnSet = 12;
    RatioResults handed{};
    handed[0][0].aCh[0] = RatioChannel{.RrD = 5.0f, .CuD = 0.5f, .VRawH = 9.0f, .VRawX = 3.0f};
    m_core.ratioHandover.Publish(handed);
    m_core.ratioStep = 1;
    m_system.EvaluateTrResults();
    EXPECT_FLOAT_EQ(m_system.GetRatioResults().ratio[0], 5.0f);
    EXPECT_FLOAT_EQ(m_system.GetRatioResults().phaseCurrent[0], 0.5f);

    RatioMeasProbe::Results(ratio)[0][0].aCh[0].RrD = 6.0f;
    m_system.EvaluateTrResults();
    EXPECT_FLOAT_EQ(m_system.GetRatioResults().ratio[0], 6.0f);

    handed[0][1].aCh[0].VRawH = 7.0f;
    m_core.ratioHandover.Publish(handed);
    m_system.CopySciResults();
    EXPECT_FLOAT_EQ(m_system.GetRatioResults().pairs[1][0][0], 7.0f);
    EXPECT_EQ(ratio.GetResults()[0][0].aCh[0].RrD, 5.0f);

    handed[0][2].aCh[1].VRawX = 2.0f;
    m_core.ratioHandover.Publish(handed);
    m_system.UpdateRunState();
    EXPECT_EQ(ratio.GetResults()[0][2].aCh[1].VRawX, 2.0f);
    m_system.CopyMbResults();
    EXPECT_FLOAT_EQ(m_system.GetRatioResults().pairs[2][1][1], 2.0f);
}

TEST_F(MeasSystemTest, LockTextAndDeviceInformation) {
    const resources::BuiltInStrings builtInTexts;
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

    MeasSystemProbe::Stable(m_system) = 1;
    m_system.RequestNextWithValue(10);
    EXPECT_EQ(m_system.IsStable(), 0);
    MeasSystemProbe::Stable(m_system) = 1;
    m_system.TriggerScope();
    EXPECT_EQ(m_system.IsStable(), 0);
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
    EXPECT_EQ(m_system.GetRiseState(), 2);
}

// A run that places no step on the instrument (a temperature rise) learns of every lock since
// it began, one that came and went between two polls too, and answers with the lock's error
// until the next start.
TEST_F(MeasSystemTest, ARunWithoutStepsLearnsOfALockSinceItBegan) {
    struct Case {
        const char* name;
        int statusAtStart;
        int statusLater;
        int locksLater;
        bool locked;
    };
    const std::vector<Case> cases{
        {"NoLock", CCoreCodes::STATUS_STANDBY, CCoreCodes::STATUS_STANDBY, 0, false},
        {"LockedNow", CCoreCodes::STATUS_STANDBY, CCoreCodes::STATUS_INTERLOCK, 1, true},
        {"LockCameAndWent", CCoreCodes::STATUS_STANDBY, CCoreCodes::STATUS_STANDBY, 1, true},
        {"LockedAtTheStart", CCoreCodes::STATUS_INTERLOCK, CCoreCodes::STATUS_INTERLOCK, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_core.locksEntered = 5;
        m_core.status = c.statusAtStart;
        m_system.BeginRunWithoutSteps();
        EXPECT_EQ(m_system.GetErrorBits(), 0);
        m_core.status = c.statusLater;
        m_core.locksEntered += c.locksLater;
        ASSERT_EQ(m_system.HasLockedSinceRunBegan(), c.locked);
        if (c.locked) {
            m_system.EndRunWithoutStepsOnLock();
            EXPECT_EQ(m_system.GetErrorBits(), CCoreCodes::ERR_EMERGENCY);
            EXPECT_EQ(m_system.GetMeasError(), 7);
        }
    }
    // The next start answers for itself.
    ASSERT_NE(m_system.GetErrorBits(), 0);
    m_core.status = CCoreCodes::STATUS_STANDBY;
    m_system.BeginRunWithoutSteps();
    EXPECT_EQ(m_system.GetErrorBits(), 0);
    EXPECT_FALSE(m_system.HasLockedSinceRunBegan());
}

// The hardware monitor of the service window, as the main timer feeds it once a second.
class RecordingStatusView final : public IStatusView {
public:
    [[nodiscard]] bool IsVisible() const override { return visible; }
    void UpdateRatioDebug(const CHwStatusSnapshot& snapshot) override { shown.push_back(snapshot); }

    bool visible = false;
    std::vector<CHwStatusSnapshot> shown;
};

TEST_F(MeasSystemTest, StatusViewGetsTheCoreSnapshotOnlyWhileVisible) {
    // Without a view the service does nothing.
    m_system.UpdateStatusView();
    RecordingStatusView view;
    m_system.SetStatusView(&view);
    m_system.UpdateStatusView();
    EXPECT_TRUE(view.shown.empty());

    view.visible = true;
    m_core.snapshot.afSetting[CHwStatusSnapshot::ROW_CURRENT][2] = 12.5f;
    m_core.snapshot.nCoreState = CCoreCodes::STATUS_MEASURING;
    m_system.UpdateStatusView();
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0].afSetting[CHwStatusSnapshot::ROW_CURRENT][2], 12.5f);
    EXPECT_EQ(view.shown[0].nCoreState, CCoreCodes::STATUS_MEASURING);

    // Hidden again: the monitor keeps what it showed last.
    view.visible = false;
    m_system.UpdateStatusView();
    EXPECT_EQ(view.shown.size(), 1u);
    m_system.SetStatusView(nullptr);
    view.visible = true;
    m_system.UpdateStatusView();
    EXPECT_EQ(view.shown.size(), 1u);
}

TEST_F(MeasSystemTest, TemperaturesWithoutSensors) {
    MeasSystemProbe::Temperatures(m_system).values.fill(5.0f);
    m_system.CollectTemperatures();
    EXPECT_EQ(m_system.GetTemperatures().extGroups, 0);
    for (float t : m_system.GetTemperatures().values) {
        EXPECT_EQ(t, NO_VALUE_FLOAT);
    }
    ProbeLive live;
    live.nExtGroups = 3;
    m_system.SnapshotProbes(live);
    EXPECT_EQ(live.nExtGroups, 0);
    EXPECT_EQ(live.afTemp[0], NO_VALUE_FLOAT);
    // Every channel at its own place, the count of groups as the last collection left it.
    MeasSystemProbe::Temperatures(m_system).values.fill(5.0f);
    MeasSystemProbe::Temperatures(m_system).extGroups = 2;
    m_system.CopyAllTemperatures();
    EXPECT_EQ(m_system.GetTemperatures().extGroups, 2);
    for (float t : m_system.GetTemperatures().values) {
        EXPECT_EQ(t, NO_VALUE_FLOAT);
    }
}

}  // namespace
