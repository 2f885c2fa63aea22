/*
 * Runs a CMeasDevice against a fake core that records calls as text, and checks how requests
 * become core setups and a pending start step. A request is selected in the device's map, then
 * RequestMeasurement configures the core, clears its error bits and places the step last. Queue
 * runs use the same route with a slot and a cursor; ratio and demagnetisation starts have their
 * own entry points. A waiting step blocks the next start, so tests that start several times reset
 * pendingStep in between.
 */
#include "instrument/meas/MeasDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/FakeMeasCore.h"
#include "testkit/RatioMeasProbe.h"
#include "testkit/VectGrpMapProbe.h"

namespace {

using DeviceCalls = std::vector<std::string>;

class MeasDeviceTest : public ::testing::Test {
protected:
    // The values of the two sides differ on purpose, so a recorded argument shows which field it
    // came from: 2 and 4 are the HV pair, 32 and 64 the LV pair, 240 is OutShort 0xF0, and 10
    // against 5 are the currents. The mode comes in as an int so that tests can also pass numbers
    // that no setup handles.
    MeasDefinitionExt Request(int mode) {
        MeasDefinitionExt r;
        r.MeasMode = static_cast<RequestMode>(mode);
        r.SourceHV = {2, 4};
        r.SourceLV = {32, 64};
        r.OutShort = 0xF0;
        r.ModeFlag = 1;
        r.EngineParam = 0.05f;
        r.EngineMux = {2, 4, 32, 64, 5, 6, 7, 8};
        r.CurrentHV = 10.0f;
        r.CurrentLV = 5.0f;
        r.VoltsHV = 50.0f;
        r.VoltsLV = 60.0f;
        r.VoltageLimit = 1;
        r.ZeroFluxParam = 30;
        return r;
    }

    FakeMeasCore m_core;
    CMeasDevice m_device{m_core};
};

TEST_F(MeasDeviceTest, EveryModeSetsUpItsSourceAndPlacesItsStep) {
    struct Case {
        int mode;
        DeviceCalls setup;
        const char* step;
    };
    // The setup column holds just what differs between modes; the calls common to all are added in
    // the loop. Modes 1 and 3 drive the HV pair and 2 and 4 the LV pair, with the matching voltage
    // output enabled. Modes 8 and 9 differ in one flag, and mode 11 passes the EngineMux values
    // where mode 10 passes zeros.
    const std::vector<Case> cases{
        {1, {"Setup32A50V 2 4 240 10 50 -1", "EnableVoltageOutputs 1 0"}, "0x3ff0"},
        {2, {"Setup32A50V 32 64 240 5 60 50", "EnableVoltageOutputs 0 1"}, "0x3ff0"},
        {3, {"Setup16A100V 2 4 240 10 50 -1", "EnableVoltageOutputs 1 0"}, "0x3ff0"},
        {4, {"Setup16A100V 32 64 240 5 60 50", "EnableVoltageOutputs 0 1"}, "0x3ff0"},
        {5, {"SetupDual16A50V 2 4 32 64 10 5 50 60", "EnableVoltageOutputs 1 1"}, "0x2ff0"},
        {6, {"SetupYdnMode 4 32 64 10 5 50 60", "EnableVoltageOutputs 1 1"}, "0x2ff0"},
        {8, {"SetupZeroFlux 2 4 32 64 30 0 10 5", "EnableVoltageOutputs 1 1"}, "0x4ff0"},
        {9, {"SetupZeroFlux 2 4 32 64 30 1 10 5", "EnableVoltageOutputs 1 1"}, "0x4ff0"},
        {10, {"Setup16A100V 2 4 0 10 50 -1", "ConfigureRanges 2 4 32 64 0 0 0 0 0"}, "0x3ff0"},
        {11, {"Setup16A100V 2 4 0 10 50 -1", "ConfigureRanges 2 4 32 64 5 6 7 8 1"}, "0x3ff0"},
        {15, {"SetupTapChange 2 4 240 1 10 50 -1", "EnableVoltageOutputs 1 0"}, "0x3ff0"},
        {16, {"SetupTapChange 32 64 240 1 5 60 50", "EnableVoltageOutputs 0 1"}, "0x3ff0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The previous pass left its step waiting, which would make the device refuse this one.
        // The error bit is set so that the check for 0 below proves it was cleared.
        m_core.pendingStep = 0;
        m_core.errorBits = 0x20;
        m_device.GetMap().SelectRequest(Request(c.mode));
        ASSERT_EQ(m_device.RequestMeasurement(), 1);
        // Ranges and voltage outputs are first put into a common state, and then the mode applies
        // its own setup. The step comes last, so the core cannot be told to start before it is
        // configured.
        DeviceCalls expected{"ConfigureRanges 2 4 32 64 0 0 0 0 0", "EnableVoltageOutputs 1 1"};
        expected.insert(expected.end(), c.setup.begin(), c.setup.end());
        expected.push_back("ClearErrorBits");
        expected.push_back(std::string("SetPendingStep ") + c.step + " 1");
        EXPECT_EQ(m_core.TakeCalls(), expected);
        EXPECT_EQ(m_core.errorBits, 0);
        EXPECT_FLOAT_EQ(m_core.engineParam, 0.05f);
    }
    std::wstring log;
    m_core.log.TakeText(log);
    EXPECT_NE(log.find(L"MesRequestPrivate\n"), std::wstring::npos);
    EXPECT_NE(log.find(L"VoltageLimit: 1 \u00A6 OutShort: 240\n"), std::wstring::npos);
}

TEST_F(MeasDeviceTest, ClassicCurrentChoosesTheSupply) {
    // 16 A is the last value for the 16 A setup, and anything above goes to the 32 A one. With
    // VoltageLimit 0 the setup gets 100 instead of the 50 in VoltsHV.
    for (const auto& [current, setup] : std::vector<std::pair<float, std::string>>{
             {16.0f, "Setup16A100V 2 4 0 16 100 -1"}, {16.1f, "Setup32A50V 2 4 0 16.1 100 -1"}}) {
        m_core.pendingStep = 0;
        MeasDefinitionExt r = Request(10);
        r.CurrentHV = current;
        r.VoltageLimit = 0;
        m_device.GetMap().SelectRequest(r);
        ASSERT_EQ(m_device.RequestMeasurement(), 1);
        // Index 2 is the first call after the two common ones. With at(), a list that is too short
        // raises an exception, which fails the test.
        EXPECT_EQ(m_core.TakeCalls().at(2), setup);
    }
}

TEST_F(MeasDeviceTest, ModesWithoutStepAndBusyCoreAreRefused) {
    for (int mode : {0, 7, 12, 13, 14, -1}) {
        m_device.GetMap().SelectRequest(Request(mode));
        EXPECT_EQ(m_device.RequestMeasurement(), 0) << mode;
    }
    // A refused mode must leave the core untouched, so not even the common calls are recorded.
    EXPECT_EQ(m_core.TakeCalls(), DeviceCalls{});

    m_device.GetMap().SelectRequest(Request(3));
    // Two separate conditions count as busy: a step still waiting, and a core that is already at a
    // step such as 0x3200. Both are checked before the first core call.
    m_core.pendingStep = CCoreCodes::STEP_START_RATIO;
    EXPECT_EQ(m_device.RequestMeasurement(), 0);
    m_core.pendingStep = 0;
    m_core.step = 0x3200;
    EXPECT_EQ(m_device.RequestMeasurement(), 0);
    EXPECT_EQ(m_core.TakeCalls(), DeviceCalls{});

    // A source that refuses its values (no current) places no step.
    m_core.step = 160;
    m_core.refuseSetups = true;
    EXPECT_EQ(m_device.RequestMeasurement(), 0);
    // Calls made ahead of the refused setup may be in the list, so the test rules out the placing
    // of a step rather than all calls.
    for (const std::string& call : m_core.TakeCalls()) {
        EXPECT_EQ(call.find("SetPendingStep"), std::string::npos);
    }
}

TEST_F(MeasDeviceTest, StarPointCompletionBeforeTheSetup) {
    MeasDefinitionExt r = Request(3);
    r.YNMode = 1;
    r.SourceHV = {2, 1};
    m_device.GetMap().SelectRequest(r);
    ASSERT_EQ(m_device.RequestMeasurement(), 1);
    // With YNMode set, the second HV terminal 1 reaches the 16 A setup as 12. The Ydn setup below
    // gets the 1 unchanged, although the request still has YNMode set.
    EXPECT_EQ(m_core.TakeCalls().at(2), "Setup16A100V 2 12 240 10 50 -1");

    m_core.pendingStep = 0;
    r.MeasMode = RequestMode::YdnMode;
    m_device.GetMap().SelectRequest(r);
    ASSERT_EQ(m_device.RequestMeasurement(), 1);
    EXPECT_EQ(m_core.TakeCalls().at(2), "SetupYdnMode 1 32 64 10 5 50 60");
}

TEST_F(MeasDeviceTest, QueueCursorAndBounds) {
    CVectGrpMap& map = m_device.GetMap();
    // Slots 0 and 2 are filled and slot 1 stays empty, so the cursor meets a valid slot, a gap and
    // another valid slot.
    VectGrpMapProbe::Slot(map, 0) = Request(3);
    VectGrpMapProbe::Slot(map, 2) = Request(4);
    ASSERT_EQ(map.GetQueueIndex(), 0);
    EXPECT_EQ(m_device.RunNextQueuedRequest(-1), 0);
    EXPECT_EQ(map.GetQueueIndex(), 1);
    EXPECT_EQ(map.GetRequest().MeasMode, RequestMode::Hv16A100V);
    // A start step waits: refused, and the cursor stays.
    EXPECT_EQ(m_device.RunNextQueuedRequest(-1), QUEUE_SLOT_EMPTY);
    // The gap is reported and passed over even though the step of slot 0 still waits, so the
    // cursor moves from 1 to 2. Slot 2 is then refused and the cursor stays, which lets the same
    // request be tried again once the core is free.
    EXPECT_EQ(map.GetQueueIndex(), 2);
    EXPECT_EQ(m_device.RunNextQueuedRequest(-1), QUEUE_REFUSED);
    EXPECT_EQ(map.GetQueueIndex(), 2);
    m_core.pendingStep = 0;
    EXPECT_EQ(m_device.RunNextQueuedRequest(-1), 2);
    EXPECT_EQ(map.GetQueueIndex(), 3);
    // An explicit index leaves the cursor alone.
    m_core.pendingStep = 0;
    EXPECT_EQ(m_device.RunNextQueuedRequest(0), 0);
    EXPECT_EQ(map.GetQueueIndex(), 3);

    while (map.GetQueueIndex() < 6) {
        map.AdvanceQueue();
    }
    // At the end the cursor stays at 6 however often the queue is run. Of the negative numbers, -1
    // alone means "use the cursor"; -2 and -100 are treated like an index past the end.
    EXPECT_EQ(m_device.RunNextQueuedRequest(-1), QUEUE_USED_UP);
    EXPECT_EQ(map.GetQueueIndex(), 6);
    for (int index : {6, 7, -2, -100}) {
        EXPECT_EQ(m_device.RunNextQueuedRequest(index), QUEUE_USED_UP) << index;
    }
}

TEST_F(MeasDeviceTest, RatioStartsNeedSequences) {
    CRatioMeas& ratio = m_device.GetRatio();
    // A leftover result and an error bit are planted first. The start is refused because there are
    // no sequences, yet both are already cleared by then.
    RatioMeasProbe::Results(ratio)[0][0].aCh[0].RrD = 5.0f;
    m_core.errorBits = 0x1000;
    EXPECT_EQ(m_device.StartRatio(), 0);
    EXPECT_EQ(m_core.errorBits, 0);
    EXPECT_EQ(ratio.GetResults()[0][0].aCh[0].RrD, 0.0f);
    EXPECT_EQ(m_core.pendingStep, 0);

    ratio.SetSource({.currentA = 0.5f});
    ratio.SetupTrRun();
    EXPECT_EQ(m_device.StartRatio(), 1);
    EXPECT_EQ(m_core.pendingStep, CCoreCodes::STEP_START_RATIO);
    // The core gets the address of the ratio object's own sequences, not a copy, so changing them
    // during a run changes what the core works on.
    EXPECT_EQ(m_core.ratioSeqs, &ratio.GetSequences());
    EXPECT_EQ(m_core.ratioSeqCount, ratio.GetSeqCount());
    // A second start while the first waits.
    EXPECT_EQ(m_device.StartRatio(), 0);
    EXPECT_EQ(m_device.StartRatio1Ph(), 0);

    m_core.pendingStep = 0;
    m_core.TakeCalls();
    // The refused call still leaves a sequence count of 1, so the count alone does not tell
    // whether a start succeeded. The start goes through after the grounding is set and the
    // connections are selected.
    EXPECT_EQ(m_device.StartRatio1Ph(), 0);
    EXPECT_EQ(ratio.GetSeqCount(), 1);
    ratio.SetGrounding(DutGrounding::Grounded);
    ASSERT_TRUE(ratio.SelectConnections());
    EXPECT_EQ(m_device.StartRatio1Ph(), 1);
    EXPECT_EQ(ratio.GetSequences()[0].nStepCount, 3);
    EXPECT_EQ(ratio.GetSequences()[0].aStep[0].nQuadCount, 1);
    std::wstring log;
    m_core.log.TakeText(log);
    EXPECT_NE(log.find(L"Ratio1Ph: HV 0 LV 0 Ph 0 Gnd 1 Inv 0\n"), std::wstring::npos);
}

TEST_F(MeasDeviceTest, DemagnetisationStart) {
    // Here the error bits are cleared before the setup, not after it as in RequestMeasurement. The
    // same terminal pair is passed for both sides of the ranges, and the first demagnetisation
    // argument is 1 for the pair 2 and 4 but 0 for 32 and 64.
    ASSERT_EQ(m_device.StartDemag(2, 4, 5.0f, 0.1f, 0.02f, 100.0f), 1);
    EXPECT_EQ(m_core.TakeCalls(),
              (DeviceCalls{"ClearErrorBits", "Setup32A50V 2 4 0 5 100 -1",
                           "ConfigureRanges 2 4 2 4 0 0 0 0 0", "SetDemagParams 1 0.1 0.02",
                           "SetPendingStep 0x5ff0 1"}));
    m_core.pendingStep = 0;
    ASSERT_EQ(m_device.StartDemag(32, 64, 5.0f, 0.1f, 0.02f, 100.0f), 1);
    EXPECT_EQ(m_core.TakeCalls().at(3), "SetDemagParams 0 0.1 0.02");
    m_core.pendingStep = 0;
    m_core.refuseSetups = true;
    EXPECT_EQ(m_device.StartDemag(2, 4, 0.0f, 0.1f, 0.02f, 100.0f), 0);
    EXPECT_EQ(m_core.pendingStep, 0);
}

TEST_F(MeasDeviceTest, OperatorRequestsAndStabilityCriterion) {
    m_device.RequestStop();
    m_device.RequestNext();
    m_device.RequestNextWithValue(11);
    m_device.SetCoreOption(0.003f);
    // The stability value is not part of the recorded calls; it is checked in the core's field
    // instead.
    EXPECT_EQ(m_core.TakeCalls(),
              (DeviceCalls{"RequestStop", "RequestNext", "RequestNextWithValue 11"}));
    EXPECT_FLOAT_EQ(m_core.stability, 0.003f);
}

}  // namespace
