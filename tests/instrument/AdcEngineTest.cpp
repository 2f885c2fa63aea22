#include "instrument/core/AdcEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ConfigIni.h"
#include "foundation/EventLog.h"
#include "foundation/NoValue.h"
#include "instrument/ScopeCapture.h"
#include "instrument/core/AdcChannel.h"
#include "instrument/core/PifPort.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/VirtualClock.h"
#include "platform/devices/ScriptedPifDriver.h"
#include "testkit/AdcEngineProbe.h"
#include "testkit/TempFolder.h"
#include "tests/instrument/FakeConverters.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

using namespace std::chrono_literals;
using plat::ScriptedPifDriver;
using Frame = std::vector<uint16_t>;

constexpr uint16_t W(uint8_t reg, uint8_t value) {
    return ScriptedPifDriver::Word(reg, value);
}

constexpr double kPi = 3.14159265358979323846;
// Scale factors at a calibration factor of 1.
constexpr std::array<double, 4> kVoltScale{1.4901162970204707e-5, 1.4901162970204707e-6,
                                           1.4901162970204707e-7, 7.09579189057367e-9};
constexpr std::array<double, 4> kAmpScale{3.725290742551177e-6, 3.725290742551177e-7,
                                          4.656613428188971e-8, 4.4703935949973624e-9};

class AdcEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_driver.SetResponder([this](std::span<const uint16_t> r) { return m_hw.Answer(r); });
        ASSERT_TRUE(m_port.Open());
        m_engine.Init(&m_port, &m_config, &m_log);
    }

    // Ticks on the 10 ms grid, with the 10 ms evaluation after each tick.
    std::vector<int> Run(int ticks) {
        std::vector<int> codes;
        for (int i = 0; i < ticks; ++i) {
            codes.push_back(m_engine.Tick());
            m_engine.EvaluatePeriodic(1);
            m_engine.EvaluatePeriodic(3);
            EXPECT_TRUE(m_clock.AdvanceBy(10ms));
        }
        return codes;
    }

    // Runs the start-up frames until the engine acquires.
    void RunToAcquisition() {
        Run(4);
        ASSERT_EQ(m_engine.GetCurrentCommand(), 2);
        (void)m_driver.TakeRecords();
    }

    // Sines of frequency f on the voltage channels, amplitudes a0 and a1 (counts), channel 1
    // `lag` degrees behind channel 0; the current channels read 0.
    void SetSines(double f, double a0, double a1, double lag) {
        m_hw.m_signal = [=](int channel, int64_t n) {
            const double w = 2 * kPi * f / ADC_SAMPLE_RATE * static_cast<double>(n);
            if (channel == 0) {
                return static_cast<int32_t>(std::lround(a0 * std::sin(w)));
            }
            if (channel == 1) {
                return static_cast<int32_t>(std::lround(a1 * std::sin(w - lag * kPi / 180)));
            }
            return 0;
        };
    }

    // Ticks until the detector has closed `windows` windows (at most 1000 ticks).
    void RunToWindow(int windows) {
        for (int i = 0; i < 1000 && m_engine.GetDetector().GetWindowCount() < windows; ++i) {
            Run(1);
        }
        ASSERT_EQ(m_engine.GetDetector().GetWindowCount(), windows);
    }

    std::wstring TakeLog() {
        std::wstring text;
        m_log.TakeText(text);
        return text;
    }

    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
    CEventLog m_log;
    test::FakeConverters m_hw;
    ScriptedPifDriver m_driver;
    CPifPort m_port{m_driver};
    CConfigIni m_config;
    CAdcEngine m_engine;
};

Frame TripleFrame(uint8_t first, uint8_t second, std::array<uint8_t, 4> third) {
    const uint8_t base[] = {0x27, 0x24, 0x2A, 0x2D};
    Frame frame;
    for (int c = 0; c < 4; ++c) {
        frame.push_back(W(base[c], first));
        frame.push_back(W(base[c] + 1, second));
        frame.push_back(W(base[c] + 2, third[c]));
    }
    frame.push_back(W(0x60, 0x1F));
    return frame;
}

TEST_F(AdcEngineTest, StartUpSendsChannelAndGainFramesThenTheStartWord) {
    EXPECT_EQ(Run(4), (std::vector<int>{201, 200, 205, 2}));
    const auto writes = m_driver.TakeWrites();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0], TripleFrame(0x53, 0x00, {0xD0, 0xD0, 0xD0, 0xD0}));
    EXPECT_EQ(writes[1], TripleFrame(0x50, 0x00, {0x06, 0x06, 0x06, 0x06}));
    EXPECT_EQ(writes[2], Frame{W(0x60, 0x4F)});
    EXPECT_TRUE(m_engine.IsIdle());
    // Acquisition reads the four sample counts.
    Run(1);
    const auto records = m_driver.TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].code, plat::IPifDriver::kReadCode);
    EXPECT_EQ(records[0].words, (Frame{137, 133, 141, 145}));
}

TEST_F(AdcEngineTest, RangeModeControlMuxAndStopFramesWordForWord) {
    RunToAcquisition();
    ASSERT_TRUE(m_engine.WriteRangeFrame());
    ASSERT_TRUE(m_engine.WriteModeFrame());
    ASSERT_TRUE(m_engine.WriteControlFrame());
    ASSERT_TRUE(m_engine.WriteMuxFrame());
    m_engine.SetGainsPair2(3, 1);
    ASSERT_TRUE(m_engine.SetGainsPair1(1, 3));
    ASSERT_TRUE(m_engine.WriteRangeFrame());
    ASSERT_TRUE(m_engine.WriteModeFrame());
    ASSERT_TRUE(m_engine.Start(255));
    const auto writes = m_driver.TakeWrites();
    const std::vector<Frame> expected{
        TripleFrame(0x52, 0x00, {2, 2, 5, 5}),
        TripleFrame(0x51, 0x00, {0x78, 0x78, 0x10, 0x10}),
        Frame{W(0x27, 0), W(0x24, 0), W(0x2A, 0), W(0x2D, 0), W(0x60, 0x1F)},
        // The multiplexer defaults give 0x04 in both pair registers; ranges 0 and 0 give 0x11.
        Frame{W(0x1F, 0x11), W(0x21, 0x04), W(0x20, 0x04), W(0x63, 0x01)},
        // Channel ranges 1 and 3 give 0x32.
        Frame{W(0x1F, 0x32), W(0x21, 0x04), W(0x20, 0x04), W(0x63, 0x01)},
        TripleFrame(0x52, 0x00, {2, 2, 2, 3}),
        TripleFrame(0x51, 0x00, {0x78, 0x58, 0x54, 0x32}),
        Frame{W(0x60, 0x0F)},
    };
    EXPECT_EQ(writes, expected);
    EXPECT_EQ(m_engine.GetRecord(4).GetLimit(), 0.035f);
    EXPECT_EQ(m_engine.GetRecord(5).GetLimit(), 1.7f);
}

// A selection runs its operation first, then the mode code restarts the engine, which sends the
// converter set-up again.
TEST_F(AdcEngineTest, SelectVoltageChannelRunsTheOperationThenRestartsTheMode) {
    RunToAcquisition();
    m_engine.SetHold(CAdcEngine::Ranging::Follow);
    m_engine.SelectVoltageChannel(CAdcEngine::kKeepRange, 2);
    EXPECT_EQ(Run(8), (std::vector<int>{210, 203, 202, 202, 201, 200, 205, 2}));
    EXPECT_EQ(m_engine.GetRange(0), 0);
    EXPECT_EQ(m_engine.GetRange(1), 2);
    EXPECT_EQ(m_engine.GetRecord(1).GetRange(), 2);
    const auto writes = m_driver.TakeWrites();
    ASSERT_EQ(writes.size(), 7u);
    EXPECT_EQ(writes[0], (Frame{W(0x1F, 0x10), W(0x21, 0x04), W(0x20, 0x04), W(0x63, 0x01)}));
    EXPECT_EQ(writes[1], TripleFrame(0x51, 0x00, {0x78, 0x78, 0x10, 0x10}));
    EXPECT_EQ(writes[2], TripleFrame(0x52, 0x00, {2, 2, 5, 5}));
    EXPECT_EQ(writes[3], writes[2]);
    EXPECT_EQ(writes[6], Frame{W(0x60, 0x4F)});
}

TEST_F(AdcEngineTest, StoredMuxConfigurationIsSentByCommand212) {
    RunToAcquisition();
    // Terminal bits: first winding 8 -> 0, 1 -> 3; second winding 64 -> 1, 16 -> 3.
    m_engine.ConfigureRanges({{8, 1, 64, 16}, {2, 4, 128, 7}, true});
    m_engine.ApplyStoredMux();
    Run(2);
    const auto writes = m_driver.TakeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], (Frame{W(0x1F, 0x11), W(0x21, 0x03), W(0x20, 0x13), W(0x63, 0x01)}));
    EXPECT_EQ(m_engine.GetMux().m_nAHigh, 0);
    EXPECT_EQ(m_engine.GetMux().m_nBLow, 3);
}

TEST_F(AdcEngineTest, FullRingAndFullStackRefuseAndLog) {
    RunToAcquisition();
    (void)TakeLog();
    for (int i = 0; i < CAdcEngine::kRingSize; ++i) {
        ASSERT_TRUE(m_engine.QueueCommand(204)) << i;
    }
    EXPECT_FALSE(m_engine.QueueCommand(205));
    EXPECT_FALSE(m_engine.QueueCommand(0));
    EXPECT_NE(TakeLog().find(L"ADC Command Ring Full: 205 Refused"), std::wstring::npos);
    // Every queued code runs, none was overwritten.
    const auto codes = Run(33);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 204), 32);
    EXPECT_EQ(m_driver.TakeWrites().size(), 32u);

    for (int i = 0; i < CAdcEngine::kStackSize; ++i) {
        ASSERT_TRUE(m_engine.PushState(204)) << i;
    }
    EXPECT_FALSE(m_engine.PushState(205));
    EXPECT_EQ(m_engine.GetStackDepth(), 32);
    EXPECT_NE(TakeLog().find(L"ADC State Stack Full: 205 Refused"), std::wstring::npos);
}

TEST_F(AdcEngineTest, UnknownModesAndRangesAreRefused) {
    RunToAcquisition();
    (void)TakeLog();
    EXPECT_FALSE(m_engine.Start(7));
    EXPECT_EQ(m_engine.GetDefaultCommand(), 2);
    m_engine.SelectCurrentChannel(9, 1);
    Run(10);
    EXPECT_EQ(m_engine.GetRange(2), 0);
    EXPECT_EQ(m_engine.GetRange(3), 1);
    // A mode code in the ring that is no mode is dropped.
    ASSERT_TRUE(m_engine.QueueCommand(6));
    Run(2);
    EXPECT_EQ(m_engine.GetCurrentCommand(), 2);
    const std::wstring log = TakeLog();
    EXPECT_NE(log.find(L"ADC Start: Unknown Mode 7"), std::wstring::npos);
    EXPECT_NE(log.find(L"Range 9 of Channel 2 Refused"), std::wstring::npos);
    EXPECT_NE(log.find(L"ADC Start: Unknown Mode 6"), std::wstring::npos);
}

TEST_F(AdcEngineTest, SampleCountsDecideHowManyBlocksAreRead) {
    RunToAcquisition();
    struct Case {
        int count;
        int blocks;
        int samples;
    };
    constexpr Case kCases[] = {{0, 0, 0}, {4, 0, 0}, {5, 1, 10}, {60, 12, 120}, {64, 12, 120}};
    for (const auto& c : kCases) {
        m_hw.m_nCount = c.count;
        EXPECT_EQ(m_engine.ReadSamples(), c.samples) << c.count;
        const auto records = m_driver.TakeRecords();
        ASSERT_EQ(records.size(), 1u + c.blocks) << c.count;
        for (size_t i = 1; i < records.size(); ++i) {
            ASSERT_EQ(records[i].words.size(), 140u);
            EXPECT_EQ(records[i].words[0], 149);
            EXPECT_EQ(records[i].words[13], 148);
            EXPECT_EQ(records[i].words[14], 149);
        }
        EXPECT_EQ(m_engine.GetChannel(0).GetWordCount(), 2 * c.count);
        EXPECT_EQ(m_engine.GetPairFlag01(), c.count != 0);
    }
}

TEST_F(AdcEngineTest, SamplesAreSigned24BitCountsTimes65536) {
    RunToAcquisition();
    m_hw.m_nCount = 5;
    m_hw.m_signal = [](int channel, int64_t) {
        constexpr int32_t kValues[] = {0x123456, -2, 0x7FFFFF, -0x800000};
        return kValues[channel];
    };
    ASSERT_EQ(m_engine.ReadSamples(), 10);
    EXPECT_EQ(m_engine.GetChannel(0).GetSamples()[9], int64_t{0x123456} * 65536);
    EXPECT_EQ(m_engine.GetChannel(1).GetSamples()[0], int64_t{-2} * 65536);
    EXPECT_EQ(m_engine.GetChannel(2).GetSamples()[3], int64_t{0x7FFFFF} * 65536);
    EXPECT_EQ(m_engine.GetChannel(3).GetSamples()[5], int64_t{-8388608} * 65536);
}

TEST_F(AdcEngineTest, FailedReadsGiveNoSamplesAndDropThePairFlags) {
    RunToAcquisition();
    m_hw.m_nCount = 60;
    ASSERT_EQ(m_engine.ReadSamples(), 120);
    EXPECT_TRUE(m_engine.GetAllPresent());
    m_driver.SetFailTransfers(true);
    EXPECT_EQ(m_engine.ReadSamples(), 0);
    EXPECT_EQ(m_engine.GetChannel(2).GetWordCount(), 1024);
    EXPECT_FALSE(m_engine.GetPairFlag01());
    EXPECT_FALSE(m_engine.GetPairFlag23());
    EXPECT_FALSE(m_engine.GetAllPresent());
}

TEST_F(AdcEngineTest, TenMillisecondValuesAreScaledCounts) {
    RunToAcquisition();
    m_engine.SetFilterShifts(0, 0);
    m_engine.EnableVoltageOutputs(CAdcEngine::VoltageOutput::On, CAdcEngine::VoltageOutput::Off);
    m_hw.m_nCount = 60;
    m_hw.m_signal = [](int channel, int64_t) {
        constexpr int32_t kValues[] = {1000000, -200000, 500000, 100};
        return kValues[channel];
    };
    Run(1);
    const auto near = [](double actual, double expected) {
        EXPECT_NEAR(actual, expected, 1e-6 * std::fabs(expected));
    };
    near(m_engine.GetRecord(0).Get10ms(), 1e6 * kVoltScale[0]);
    near(m_engine.GetRecord(1).Get10ms(), -2e5 * kVoltScale[0]);
    near(m_engine.GetRecord(4).Get10ms(), 5e5 * kAmpScale[0]);
    near(m_engine.GetRecord(5).GetLast(), 100 * kAmpScale[0]);
    near(m_engine.GetVoltage(0), 1e6 * kVoltScale[0]);
    EXPECT_EQ(m_engine.GetVoltage(1), 0.0f);
    near(m_engine.GetCurrentA(), 5e5 * kAmpScale[0]);
    near(m_engine.GetCurrentB(), 100 * kAmpScale[0]);
    EXPECT_EQ(m_engine.GetDataFlow(), 2);
    m_engine.SetMeasMode(CAdcEngine::kModeSum);
    m_engine.EvaluatePeriodic(1);
    near(m_engine.GetCurrentA(), 500100 * kAmpScale[0]);
    near(m_engine.GetCurrentB(), 500100 * kAmpScale[0]);
}

TEST_F(AdcEngineTest, OverCurrentLatchesOnTheTenthConsecutiveTick) {
    RunToAcquisition();
    m_engine.SetFilterShifts(0, 0);
    m_hw.m_nCount = 5;
    // 5e6 counts at range 0 are 18.6 A, above the 17 A limit.
    m_hw.m_signal = [](int channel, int64_t) { return channel == 3 ? 5000000 : 0; };
    for (int tick = 1; tick <= 9; ++tick) {
        Run(1);
        EXPECT_TRUE(m_engine.GetOverCurrent()) << tick;
        EXPECT_FALSE(m_engine.GetOverCurrentLatched()) << tick;
    }
    Run(1);
    EXPECT_TRUE(m_engine.GetOverCurrentLatched());
    m_hw.m_signal = [](int, int64_t) { return 0; };
    Run(1);
    EXPECT_FALSE(m_engine.GetOverCurrentLatched());
}

// The check compares the alternating current's peak with the threshold; a direct current on
// it, as a shorted winding carries after each step of the amplitude ramp, does not count.
TEST_F(AdcEngineTest, PeakFlagComparesTheAlternatingPeakWithTheThreshold) {
    struct Case {
        const char* name;
        double peakAmps;
        double directAmps;
        bool flagged;
    };
    const Case cases[] = {
        {"1.49 A peak", 1.49, 0.0, true},
        {"1.2 A peak", 1.2, 0.0, false},
        {"1.2 A peak on 0.4 A direct", 1.2, 0.4, false},
        {"1.3 A peak on -0.4 A direct", 1.3, -0.4, true},
        {"1.5 A direct", 0.0, 1.5, false},
    };
    RunToAcquisition();
    m_hw.m_nCount = 5;
    m_engine.SetEvaluationMode(CAdcEngine::PeakCheck::On, 0.0f, 1.25f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto peak = static_cast<int32_t>(c.peakAmps / kAmpScale[0]);
        const auto direct = static_cast<int32_t>(c.directAmps / kAmpScale[0]);
        m_hw.m_signal = [peak, direct](int channel, int64_t n) {
            return channel == 3 ? direct + (n % 2 == 0 ? peak : -peak) : 0;
        };
        m_engine.ClearPeaks();
        Run(1);
        EXPECT_NEAR(m_engine.GetRecord(5).GetMax(), std::max(0.0, c.directAmps + c.peakAmps), 1e-5);
        EXPECT_NEAR(m_engine.GetRecord(5).GetMin(), std::min(0.0, c.directAmps - c.peakAmps), 1e-5);
        EXPECT_EQ(m_engine.GetPeakFlag(), c.flagged);
    }
    m_hw.m_signal = [](int, int64_t) { return 0; };
    m_engine.ClearPeaks();
    Run(1);
    EXPECT_FALSE(m_engine.GetPeakFlag());
}

TEST_F(AdcEngineTest, AveragingCountIsWholeSamplesPerPeriodAndZeroIsRefused) {
    EXPECT_TRUE(m_engine.SetAveraging(50.0f, 7500.0f, 1));
    EXPECT_EQ(m_engine.GetAveragingCount(), 150);
    EXPECT_TRUE(m_engine.SetAveraging(16.7f, 7500.0f, 2));
    EXPECT_EQ(m_engine.GetAveragingCount(), 898);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::tuple<float, float, int> refused[] = {
        {0.0f, 7500.0f, 1},   {-50.0f, 7500.0f, 1}, {50.0f, 0.0f, 1},  {50.0f, 7500.0f, 0},
        {50.0f, 7500.0f, -2}, {nan, 7500.0f, 1},    {1e9f, 7500.0f, 1}};
    for (const auto& [f, fs, periods] : refused) {
        EXPECT_FALSE(m_engine.SetAveraging(f, fs, periods)) << f << " " << fs << " " << periods;
        EXPECT_EQ(m_engine.GetAveragingCount(), 898);
    }
    EXPECT_NE(TakeLog().find(L"SetAveraging"), std::wstring::npos);
}

TEST_F(AdcEngineTest, AveragesCloseEveryNSamples) {
    RunToAcquisition();
    ASSERT_TRUE(m_engine.SetAveraging(50.0f, 6000.0f, 1));
    m_hw.m_nCount = 60;
    // Channel 0 alternates 1000 and 3000 counts: mean 2000, absolute deviation 1000 once the
    // previous period's mean is known.
    m_hw.m_signal = [](int channel, int64_t n) { return channel == 0 ? (n % 2 ? 3000 : 1000) : 0; };
    Run(1);
    EXPECT_TRUE(m_engine.HasNewAverage());
    EXPECT_NEAR(m_engine.GetRecord(0).GetAvgMean(), 2000 * kVoltScale[0], 1e-9);
    EXPECT_NEAR(m_engine.GetRecord(0).GetAvgAbs(), 2000 * kVoltScale[0], 1e-9);
    Run(1);
    EXPECT_NEAR(m_engine.GetRecord(0).GetAvgAbs(), 1000 * kVoltScale[0], 1e-9);
}

// The resistance histories by measurement mode, against the published 1 s values.
TEST_F(AdcEngineTest, HistoriesTakeVoltageOverCurrentByMode) {
    RunToAcquisition();
    m_engine.SetFilterShifts(0, 0);
    m_hw.m_nCount = 60;
    // 1.0 V, 2.0 V and 0.5 A, 0.25 A at range 0.
    m_hw.m_signal = [](int channel, int64_t) {
        const double values[] = {1.0 / kVoltScale[0], 2.0 / kVoltScale[0], 0.5 / kAmpScale[0],
                                 0.25 / kAmpScale[0]};
        return static_cast<int32_t>(std::lround(values[channel]));
    };
    // The slow stage settles with a time constant of 8192 samples.
    Run(1200);
    m_engine.EvaluatePeriodic(0);
    const float u0 = m_engine.GetRecord(0).Get1s();
    const float u1 = m_engine.GetRecord(1).Get1s();
    const float i2 = m_engine.GetRecord(4).Get1s();
    const float i3 = m_engine.GetRecord(5).Get1s();
    ASSERT_NEAR(u0, 1.0f, 1e-4);
    ASSERT_NEAR(i3, 0.25f, 1e-4);
    const float c0 = 1e-6f * u0;
    const float c1 = 1e-6f * u1;
    struct Case {
        int mode;
        std::array<float, 4> h;
    };
    const Case kCases[] = {
        {0, {u0 / (i2 - c0), u1 / (i3 - c1), 0, 0}},
        {1, {u0 / (i2 - c0), u1 / (i3 - c1), 0, 0}},
        {2, {u0 / (i2 + i3 - c0), u1 / (i2 + i3 - c1), 0, 0}},
        {3, {u0 / (i2 - c0), u1 / (i2 - c1), 0, 0}},
        {10, {u0 / (i3 - c0), u1 / (i3 - c1), 0, 0}},
        {100, {u0 / (i2 - c0), u0 / (i3 - c0), 0, 0}},
        {101, {u1 / (i2 - c1), u1 / (i3 - c1), 0, 0}},
    };
    // Each second reads samples; the 1 s values stay those taken above.
    for (const auto& c : kCases) {
        m_engine.SetMeasMode(c.mode);
        Run(1);
        const int at = m_engine.GetHistory().GetWriteIndex();
        m_engine.EvaluateSlow(0);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(m_engine.GetHistory().GetEntry(k, at), c.h[k]) << c.mode << " " << k;
        }
    }
    // A mode without histories writes nothing and still advances.
    m_engine.SetMeasMode(-1);
    Run(1);
    const int at = m_engine.GetHistory().GetWriteIndex();
    m_engine.EvaluateSlow(0);
    EXPECT_EQ(m_engine.GetHistory().GetEntry(0, at), 0.0f);
}

// A voltage that swings through zero against a steady current gives its second no resistance;
// one that ripples about a mean it never leaves still gives one.
TEST_F(AdcEngineTest, AVoltageSwingingThroughZeroGivesNoResistance) {
    struct Case {
        const char* name;
        double (*volts)(int64_t n);
        bool resistance;
    };
    const Case kCases[] = {
        {"Steady", [](int64_t) { return 0.88; }, true},
        {"RipplingAboutItsMean", [](int64_t n) { return n % 2 == 0 ? 0.8 : 0.96; }, true},
        // 14 samples at -1.5 V, then one at +31.7 V: a mean of +0.71 V.
        {"SwingingThroughZero", [](int64_t n) { return n % 15 == 0 ? 31.7 : -1.5; }, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CAdcEngine engine;
        engine.Init(&m_port, &m_config, &m_log);
        for (int i = 0; i < 4; ++i) {
            engine.Tick();
        }
        ASSERT_EQ(engine.GetCurrentCommand(), 2);
        engine.SetFilterShifts(12, 12);
        engine.SetMeasMode(0);
        m_hw.m_nCount = 60;
        m_hw.m_signal = [&c](int channel, int64_t n) {
            const double value = channel == 0   ? c.volts(n) / kVoltScale[0]
                                 : channel == 2 ? 19.7 / kAmpScale[0]
                                                : 0.0;
            return static_cast<int32_t>(std::lround(value));
        };
        for (int i = 0; i < 1500; ++i) {
            engine.Tick();
            engine.EvaluatePeriodic(1);
        }
        engine.EvaluatePeriodic(0);
        const int at = engine.GetHistory().GetWriteIndex();
        engine.EvaluateSlow(0);
        EXPECT_EQ(IsDefinedFloat(engine.GetHistory().GetEntry(0, at)), c.resistance);
    }
}

// A second can pass without a sample read (the hardware thread came late, the converters
// delivered nothing): its 1 s values repeat the second before, which would pass for a
// resistance at rest. The histories start anew, and only two seconds read after it make a value
// stable again.
TEST_F(AdcEngineTest, ASecondThatReadNoSamplesRestartsTheHistories) {
    struct Case {
        const char* what;
        int count;  // the sample count the converters report in the second
        int ticks;  // reads in the second
    };
    const Case kCases[] = {
        {"no read at all", 60, 0},
        {"the converters delivered nothing", 0, 100},
    };
    RunToAcquisition();
    m_engine.SetMeasMode(0);
    m_engine.SetTolerance(CAdcEngine::kDefaultTolerance, CAdcEngine::StableFlags::On);
    // 1.0 V over 0.5 A, and nothing on the second pair.
    m_hw.m_signal = [](int channel, int64_t) {
        return channel == 0 ? 67109 : channel == 2 ? 134218 : 0;
    };
    const auto second = [&](int count, int ticks) {
        m_hw.m_nCount = count;
        Run(ticks);
        m_engine.EvaluatePeriodic(0);
        m_engine.EvaluateSlow(0);
    };
    for (int i = 0; i < 20; ++i) {
        second(60, 100);
    }
    ASSERT_TRUE(m_engine.IsStable(0));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        second(c.count, c.ticks);
        EXPECT_FALSE(m_engine.IsStable(0));
        second(60, 100);
        EXPECT_FALSE(m_engine.IsStable(0));
        second(60, 100);
        EXPECT_TRUE(m_engine.IsStable(0));
    }
}

// Rows the FIFO dropped because it was read too late show as a jump of the row counter, or as
// the full FIFO's count; the start word flushes the FIFO, so the counter then starts afresh.
TEST_F(AdcEngineTest, LostRowsAreToldByTheRowCounterAndTheFullCount) {
    struct Case {
        const char* what;
        int64_t dropped;
        int count;
        bool restart;
        bool lost;
    };
    const Case kCases[] = {
        {"rows following each other", 0, 60, false, false},
        {"rows dropped", 37, 60, false, true},
        {"256 rows dropped from a full FIFO", 256, 255, false, true},
        {"a start word between", 37, 60, true, false},
    };
    RunToAcquisition();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_hw.m_nCount = 60;
        Run(1);
        if (c.restart) {
            ASSERT_TRUE(m_engine.PushState(CAdcEngine::kCmdStartWord));
            m_engine.NextCommand();
            Run(1);
        }
        m_hw.m_nDropped = c.dropped;
        m_hw.m_nCount = c.count;
        Run(1);
        EXPECT_EQ(m_engine.WereRowsLost(), c.lost);
    }
}

TEST_F(AdcEngineTest, LiveResistancesByModeAndNoValueWithoutCurrent) {
    RunToAcquisition();
    m_engine.SetFilterShifts(0, 0);
    m_hw.m_nCount = 5;
    m_hw.m_signal = [](int channel, int64_t) {
        const double values[] = {1.0 / kVoltScale[0], 0.0, 0.5 / kAmpScale[0], 0.0};
        return static_cast<int32_t>(std::lround(values[channel]));
    };
    Run(1);
    const float u0 = m_engine.GetRecord(0).Get10ms();
    const float i4 = m_engine.GetRecord(4).Get10ms();
    m_engine.SetMeasMode(0);
    m_engine.EvaluatePeriodic(1);
    m_engine.EvaluateSlow(1);
    EXPECT_FLOAT_EQ(m_engine.GetLiveR(0), u0 / (i4 - 1e-6f * u0));
    // Neither voltage nor current on the second pair: no value rather than NaN.
    EXPECT_EQ(m_engine.GetLiveR(1), NO_VALUE_FLOAT);
    EXPECT_FLOAT_EQ(m_engine.GetLiveR(2), 0.0f);
    EXPECT_EQ(m_engine.GetLiveR(3), NO_VALUE_FLOAT);
    m_engine.SetMeasMode(3);
    m_engine.EvaluatePeriodic(1);
    m_engine.EvaluateSlow(1);
    EXPECT_FLOAT_EQ(m_engine.GetLiveR(1), 0.0f);
    EXPECT_FLOAT_EQ(m_engine.GetLiveR(3), 0.0f);
    m_engine.SetMeasMode(100);
    m_engine.EvaluateSlow(1);
    EXPECT_FLOAT_EQ(m_engine.GetLiveR(0), u0 / (i4 - 1e-6f * u0));
    // No current on channel 3 leaves only the input current of the voltage channel.
    EXPECT_FLOAT_EQ(m_engine.GetLiveR(1), u0 / (-1e-6f * u0));
    m_engine.SetMeasMode(101);
    m_engine.EvaluateSlow(1);
    EXPECT_FLOAT_EQ(m_engine.GetLiveR(0), 0.0f);
    EXPECT_EQ(m_engine.GetLiveR(1), NO_VALUE_FLOAT);
    // Values without result are never stable.
    m_engine.SetMeasMode(0);
    for (int s = 0; s < 3; ++s) {
        m_engine.EvaluatePeriodic(0);
        m_engine.EvaluateSlow(0);
    }
    EXPECT_FALSE(m_engine.IsStable(1));
}

TEST_F(AdcEngineTest, AutorangeMovesAVoltageChannelDownOnlyAfter101Milliseconds) {
    RunToAcquisition();
    m_engine.SelectVoltageChannel(2, 2);
    Run(8);
    ASSERT_EQ(m_engine.GetCurrentCommand(), 2);
    m_engine.SetFilterShifts(0, 0);
    m_engine.SetHold(CAdcEngine::Ranging::Follow);
    m_hw.m_nCount = 5;
    int32_t level = 1000000;
    m_hw.m_signal = [&level](int channel, int64_t) { return channel < 2 ? level : 0; };
    Run(3);
    ASSERT_EQ(m_engine.GetRange(1), 2);
    // 300000 counts lie below the 319566 at which range 2 goes down.
    level = 300000;
    int ticks = 0;
    while (m_engine.GetRange(1) == 2 && ticks < 50) {
        Run(1);
        ++ticks;
    }
    EXPECT_EQ(ticks, 11);
    EXPECT_EQ(m_engine.GetRange(0), 3);
    EXPECT_EQ(m_engine.GetRange(1), 3);
    EXPECT_EQ(m_engine.GetRecord(0).GetRange(), 3);
    // The frames follow; the pushed mode code then restarts acquisition with the set-up.
    EXPECT_EQ(Run(6), (std::vector<int>{202, 202, 201, 200, 205, 2}));
}

TEST_F(AdcEngineTest, GainCorrectionCarriesTheSmoothedValueAcrossARangeChange) {
    RunToAcquisition();
    m_engine.SetFilterShifts(4, 4);
    m_hw.m_nCount = 60;
    m_hw.m_signal = [](int channel, int64_t n) {
        return channel == 0 ? 50000 + int32_t(n % 7) : 0;
    };
    Run(20);
    const float before = m_engine.GetRecord(0).Get10ms();
    m_engine.SetGainsPair1(1, CAdcEngine::kKeepRange);
    m_engine.ApplyGainCorrection(0, 1);
    m_engine.EvaluatePeriodic(1);
    // Within the one count that the integer part of the 10 ms value may lose.
    EXPECT_NEAR(m_engine.GetRecord(0).Get10ms(), before, kVoltScale[0]);
    // Range 4 has no scale factor: the states stay, and the record shows nothing.
    m_engine.ApplyGainCorrection(0, 4);
    m_engine.EvaluatePeriodic(1);
    EXPECT_EQ(m_engine.GetRecord(0).Get10ms(), 0.0f);
}

TEST_F(AdcEngineTest, VoltageNullingRefinesEveryRangeAndRestoresTheSetting) {
    RunToAcquisition();
    m_engine.SelectVoltageChannel(1, 2);
    Run(8);
    (void)m_driver.TakeRecords();
    m_hw.m_nCount = 60;
    m_hw.m_signal = [](int channel, int64_t) {
        constexpr int32_t kOffsets[] = {100, -50, 7, 9};
        return kOffsets[channel];
    };
    ASSERT_TRUE(m_clock.AdvanceBy(1000ms));
    m_engine.StartOffsetNulling();
    EXPECT_FALSE(m_engine.IsNullingDone());
    int ticks = 0;
    while (!m_engine.IsNullingDone() && ticks < 2000) {
        Run(1);
        ++ticks;
    }
    ASSERT_TRUE(m_engine.IsNullingDone());
    EXPECT_EQ(m_engine.GetNullingTime(), m_clock.Tick32() - 10);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(m_engine.GetChannel(0).OffsetAt(r), int64_t{100} * 65536) << r;
        EXPECT_EQ(m_engine.GetChannel(1).OffsetAt(r), int64_t{-50} * 65536) << r;
        EXPECT_EQ(m_engine.GetChannel(2).OffsetAt(r), 0) << r;
    }
    EXPECT_EQ(m_engine.GetRange(0), 1);
    EXPECT_EQ(m_engine.GetRange(1), 2);
    EXPECT_EQ(m_engine.GetMux().m_nAHigh, 0);
    EXPECT_EQ(m_engine.GetMux().m_nALow, 4);
    // The inputs were switched to position 3 while nulling, and back at the end.
    bool sawPosition3 = false;
    Frame lastMux;
    for (const auto& frame : m_driver.TakeWrites()) {
        if (frame.size() == 4 && (frame[0] & 0xFF) == 0x1F) {
            sawPosition3 = sawPosition3 || frame[1] == W(0x21, 0x33);
            lastMux = frame;
        }
    }
    EXPECT_TRUE(sawPosition3);
    EXPECT_EQ(lastMux, (Frame{W(0x1F, 0x30), W(0x21, 0x04), W(0x20, 0x04), W(0x63, 0x01)}));
    // The sequence ends with the control frame, the queued mode restarts the converters, and
    // acquisition resumes at the new offsets.
    EXPECT_EQ(Run(6), (std::vector<int>{204, 201, 200, 205, 2, 2}));
    EXPECT_EQ(m_engine.GetCurrentCommand(), 2);
    m_engine.SetFilterShifts(0, 0);
    Run(1);
    EXPECT_EQ(m_engine.GetRecord(0).Get10ms(), 0.0f);
}

TEST_F(AdcEngineTest, CurrentNullingRefinesThePresentRanges) {
    RunToAcquisition();
    m_engine.SelectCurrentChannel(2, 3);
    Run(8);
    m_hw.m_nCount = 60;
    m_hw.m_signal = [](int channel, int64_t) { return channel == 2 ? 12 : channel == 3 ? -3 : 0; };
    m_engine.RequestCommand214();
    int ticks = 0;
    while (m_engine.GetChannel(2).OffsetAt(2) == 0 && ticks < 500) {
        Run(1);
        ++ticks;
    }
    EXPECT_EQ(m_engine.GetChannel(2).OffsetAt(2), int64_t{12} * 65536);
    EXPECT_EQ(m_engine.GetChannel(3).OffsetAt(3), int64_t{-3} * 65536);
    EXPECT_EQ(m_engine.GetChannel(2).OffsetAt(0), 0);
    EXPECT_EQ(m_engine.GetChannel(0).OffsetAt(0), 0);
    Run(10);
    EXPECT_EQ(m_engine.GetCurrentCommand(), 2);
}

// The ratio measurements: the sine detector and the RMS evaluation on generated sines at the
// converters' exact rate, through the whole acquisition path.
TEST_F(AdcEngineTest, RatioAndPhaseOfTwoSinesAtTheConvertersRate) {
    RunToAcquisition();
    m_engine.GetRatioCorrections().Set(CRatioTable{}, CRatioTable{});
    m_engine.SetFilterShifts(12, 10);
    // A period of 125 samples: the 0.5 s window holds 30 periods in exactly 3750 samples.
    const double f = ADC_SAMPLE_RATE / 125;
    const double a0 = 5e6;
    const double a1 = 1.25e6;
    // Channel 1 is 100 degrees behind channel 0.
    m_hw.m_nCount = 60;
    SetSines(f, a0, a1, 100);
    ASSERT_TRUE(m_engine.SetSignalFrequency(static_cast<float>(f),
                                            static_cast<float>(ADC_SAMPLE_RATE), 0.5f));
    Run(400);
    EXPECT_GE(m_engine.GetDetector().GetWindowCount(), 10);
    m_engine.EvaluatePeriodic(2);
    m_engine.ComputeRatioPhase();
    EXPECT_NEAR(m_engine.GetDetector().GetA0(), a0 * kVoltScale[0], 2e-3 * a0 * kVoltScale[0]);
    EXPECT_NEAR(m_engine.GetDetRatio(), a0 / a1, 1e-4 * a0 / a1);
    // -100 degrees are reported as 260.
    EXPECT_NEAR(m_engine.GetDetPhase(), 260.0, 0.01);
    EXPECT_NEAR(m_engine.GetRmsRatio(), a0 / a1, 1e-3 * a0 / a1);
    EXPECT_NEAR(m_engine.GetRmsPhase(), 100.0, 0.1);
    EXPECT_NEAR(m_engine.GetRecord(0).GetRms(), a0 / std::sqrt(2.0) * kVoltScale[0],
                1e-3 * a0 * kVoltScale[0]);
}

// A window that took samples of a read in which a voltage channel delivered nothing, that spans
// rows the converters lost, or that has no amplitude on one, reads nothing: no ratio and no
// phase, never a ratio of 0 or without bound, nor one of a window with a hole. The next whole
// window, and a fresh one, read again.
TEST_F(AdcEngineTest, AWindowThatReadNothingOnAVoltageChannelIsNoReading) {
    RunToAcquisition();
    m_engine.GetRatioCorrections().Set(CRatioTable{}, CRatioTable{});
    const double f = ADC_SAMPLE_RATE / 125;
    m_hw.m_nCount = 60;
    struct Case {
        const char* what;
        uint8_t silent;   // for the first 5 ticks of the window
        int64_t dropped;  // rows lost after its first tick
        double a0;        // channel 0's amplitude in the window
    };
    const Case cases[] = {
        {"channel 0 delivers nothing", 0x01, 0, 5e6},
        {"channel 1 delivers nothing", 0x02, 0, 5e6},
        {"rows lost within the window", 0x00, 37, 5e6},
        {"channel 0 without amplitude", 0x00, 0, 0.0},
    };
    const auto expectReading = [&] {
        m_engine.EvaluatePeriodic(2);
        m_engine.ComputeRatioPhase();
        EXPECT_NEAR(m_engine.GetDetRatio(), 4.0, 4e-4);
        EXPECT_NEAR(m_engine.GetDetPhase(), 0.0, 0.01);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSines(f, c.a0, 1.25e6, 0);
        ASSERT_TRUE(m_engine.SetSignalFrequency(static_cast<float>(f),
                                                static_cast<float>(ADC_SAMPLE_RATE), 0.5f));
        m_hw.m_nSilent = c.silent;
        Run(1);
        m_hw.m_nDropped = c.dropped;
        Run(4);
        m_hw.m_nSilent = 0;
        RunToWindow(1);
        m_engine.EvaluatePeriodic(2);
        m_engine.ComputeRatioPhase();
        EXPECT_EQ(m_engine.GetDetRatio(), NO_VALUE_FLOAT);
        EXPECT_EQ(m_engine.GetDetPhase(), NO_VALUE_FLOAT);
        SetSines(f, 5e6, 1.25e6, 0);
        if (c.silent != 0 || c.dropped != 0) {
            RunToWindow(2);
            expectReading();
        }
        ASSERT_TRUE(m_engine.SetSignalFrequency(static_cast<float>(f),
                                                static_cast<float>(ADC_SAMPLE_RATE), 0.5f));
        RunToWindow(1);
        expectReading();
    }
}

TEST_F(AdcEngineTest, CalibrationCorrectionsEnterRatioAndPhase) {
    CRatioTable amp{};
    CRatioTable phase{};
    for (auto& row : amp) {
        row.fill(0.125f);
    }
    phase[0].fill(2.0f);
    m_engine.GetRatioCorrections().Set(amp, phase);
    // No window has closed: no reading, so no breakpoint and no correction.
    m_engine.ComputeRatioPhase();
    EXPECT_EQ(m_engine.GetAmpCorrection(), 0.0f);
    EXPECT_EQ(m_engine.GetPhaseCorrection(), 0.0f);
    // Zero RMS values and amplitudes give no ratio.
    EXPECT_EQ(m_engine.GetDetRatio(), NO_VALUE_FLOAT);
    EXPECT_EQ(m_engine.GetDetPhase(), NO_VALUE_FLOAT);
    EXPECT_EQ(m_engine.GetRmsRatio(), NO_VALUE_FLOAT);
    EXPECT_EQ(m_engine.GetRmsPhase(), NO_VALUE_FLOAT);
    EXPECT_TRUE(m_engine.CopyCalibTables());
    EXPECT_EQ(m_config.GetValues().m_afRatioAmp[3][19], 0.125f);
    EXPECT_EQ(m_config.GetValues().m_afRatioPhase[0][0], 2.0f);
}

TEST_F(AdcEngineTest, FluxIntegratesVoltageMinusResistiveDropPerSample) {
    RunToAcquisition();
    m_engine.SetFilterShifts(0, 0);
    m_hw.m_nCount = 60;
    // 2 V on channel 0, 4 V on channel 1, 1 A on channel 2, 0.5 A on channel 3.
    m_hw.m_signal = [](int channel, int64_t) {
        const double values[] = {2.0 / kVoltScale[0], 4.0 / kVoltScale[0], 1.0 / kAmpScale[0],
                                 0.5 / kAmpScale[0]};
        return static_cast<int32_t>(std::lround(values[channel]));
    };
    Run(1);
    m_engine.SetDemagResistance(0.8f);
    m_engine.PrepareFlux(CAdcEngine::FluxDirection::Forward);
    m_engine.StartChargeFlux();
    // One tick is 120 samples of 1/7519.53125 s: D = 2 - 1.5 x 0.8 = 0.8 V.
    Run(10);
    EXPECT_NEAR(m_engine.GetFlux(), 0.8 * 1200 / ADC_SAMPLE_RATE, 5e-5);
    EXPECT_NEAR(AdcEngineProbe::FluxD(m_engine), 0.8, 1e-5);
    EXPECT_NEAR(AdcEngineProbe::FluxI(m_engine), 1.5, 1e-5);
    // The second path with the current reversed: D = 4 + 1.5 x 0.8 = 5.2 V.
    m_engine.ArmDemagWatch({.m_path = CAdcEngine::FluxPath::Second});
    m_engine.PrepareFlux(CAdcEngine::FluxDirection::Reversed);
    Run(5);
    EXPECT_NEAR(m_engine.GetFlux(), 5.2 * 600 / ADC_SAMPLE_RATE, 1e-4);
    // Switched off, the flux keeps its value.
    m_engine.StopFlux();
    const float kept = m_engine.GetFlux();
    Run(3);
    EXPECT_EQ(m_engine.GetFlux(), kept);
}

// Rows the converters lost while the integrator runs are missing from the flux, which is then no
// reading until the demagnetisation restarts it; rows lost while it is off do not matter to it.
TEST_F(AdcEngineTest, LostRowsLeaveTheFluxNoReadingUntilItRestarts) {
    RunToAcquisition();
    m_hw.m_nCount = 60;
    struct Case {
        const char* what;
        bool on;
        bool gap;
    };
    const Case cases[] = {
        {"integrating", true, true},
        {"switched off", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_engine.PrepareFlux(CAdcEngine::FluxDirection::Forward);
        if (c.on) {
            m_engine.StartChargeFlux();
        }
        Run(2);
        EXPECT_FALSE(m_engine.HasFluxGap());
        m_hw.m_nDropped = 37;
        Run(1);
        m_engine.StartChargeFlux();
        Run(2);
        EXPECT_EQ(m_engine.HasFluxGap(), c.gap);
        m_engine.PrepareFlux(CAdcEngine::FluxDirection::Forward);
        EXPECT_FALSE(m_engine.HasFluxGap());
        EXPECT_EQ(m_engine.GetFlux(), 0.0f);
        m_engine.StopFlux();
    }
}

TEST_F(AdcEngineTest, ScopeTriggerSourceFollowsTheMeasurementMode) {
    RunToAcquisition();
    m_engine.SetFilterShifts(0, 0);
    m_hw.m_nCount = 5;
    m_hw.m_signal = [](int channel, int64_t) {
        const double values[] = {0.0, 3.0 / kVoltScale[0], 1.0 / kAmpScale[0], 0.5 / kAmpScale[0]};
        return static_cast<int32_t>(std::lround(values[channel]));
    };
    Run(1);
    struct Case {
        int source;
        int mode;
        int trace;
        double reference;
    };
    const Case kCases[] = {{0, 0, 0, 0.0}, {1, 0, 1, 3.0},  {2, 0, 2, 1.0},
                           {2, 2, 4, 1.5}, {2, 10, 3, 0.5}, {3, 0, 3, 0.5},
                           {3, 2, 4, 1.5}, {3, 3, 2, 1.0},  {7, 0, 0, 0.0}};
    for (const auto& c : kCases) {
        m_engine.SetMeasMode(c.mode);
        m_engine.SetScopeTriggerLevels(c.source, 0.25f, 1, 0.1f);
        EXPECT_EQ(m_engine.GetScope().GetSourceTrace(), c.trace) << c.source << " " << c.mode;
        EXPECT_NEAR(m_engine.GetScope().GetUpper(), 1.1 * c.reference, 1e-5)
            << c.source << " " << c.mode;
    }
}

TEST_F(AdcEngineTest, ScopeCapturesSmoothedValuesAndSavesUnderTheNextFreeNumber) {
    testkit::TempFolder folder;
    plat::DataRoot root(folder.Path());
    ASSERT_TRUE(root.Prepare());
    plat::DataRootScope rootScope(root);

    RunToAcquisition();
    m_engine.SetFilterShifts(0, 0);
    m_hw.m_nCount = 60;
    m_hw.m_signal = [](int channel, int64_t n) { return channel == 0 ? int32_t(n) : 1000; };
    m_engine.SetScopeTriggerLevels(0, 0, 1, 0.05f);
    ASSERT_TRUE(m_engine.ScopeArm(CAdcEngine::ScopeInputs::Both));
    ASSERT_TRUE(m_engine.ScopeForceTrigger());
    Run(35);
    ASSERT_TRUE(m_engine.GetScope().IsFinished());
    const auto voltage1 = m_engine.GetScope().GetTrace(0);
    // The recorder keeps its own time grid: its points lie the converter samples apart that
    // its rate asks, each within one sample of its time.
    constexpr double kSamplesPerPoint = ADC_SAMPLE_RATE / CScopeCapture::kPointRate;
    for (const int j : {1, 2, 7, CScopeCapture::kPoints - 1}) {
        EXPECT_NEAR((voltage1[j] - voltage1[0]) / kVoltScale[0], j * kSamplesPerPoint, 1.0) << j;
    }
    EXPECT_NEAR(m_engine.GetScope().GetTrace(4)[7], 2000 * kAmpScale[0], 1e-9);
    const std::wstring log = TakeLog();
    EXPECT_NE(log.find(L"ADC Scope Armed: Level 0.050 ("), std::wstring::npos);
    EXPECT_NE(log.find(L") \u00A6 Channel 0\n"), std::wstring::npos);
    EXPECT_NE(log.find(L"ADC Scope Capture Finished"), std::wstring::npos);

    const std::wstring program = root.ProgramDevicePath();
    const std::wstring folderPath = program.substr(0, program.rfind(L'\\'));
    const std::wstring first = CScopeCapture::NextFileName(folderPath);
    EXPECT_EQ(first, folderPath + L"\\Scope0.mat");
    ASSERT_TRUE(m_engine.ScopeWriteMat(first, {CScopeCapture::Voltage1, CScopeCapture::Voltage2,
                                               CScopeCapture::Current1, CScopeCapture::Current2}));
    const auto host = root.Resolve(first);
    ASSERT_TRUE(host);
    const auto size = plat::FileSize(*host);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, 52384u);
    // An earlier capture is never replaced.
    EXPECT_FALSE(m_engine.ScopeWriteMat(first, {CScopeCapture::Voltage1}));
    EXPECT_NE(TakeLog().find(L"ADC Scope File Not Written"), std::wstring::npos);
    EXPECT_EQ(*plat::FileSize(*host), 52384u);
    EXPECT_EQ(CScopeCapture::NextFileName(folderPath), folderPath + L"\\Scope1.mat");
}

// Mode 3 measures channels 0 and 1 in configuration A into records 0 and 1, then in
// configuration B into records 2 and 3, in a cycle of 230 acquisition steps.
TEST_F(AdcEngineTest, AlternatingModeFillsRecordsTwoAndThreeInTheSecondConfiguration) {
    RunToAcquisition();
    m_engine.SetFilterShifts(0, 0);
    m_engine.ConfigureRanges({{8, 1, 64, 16}, {4, 2, 32, 128}, false});
    ASSERT_TRUE(m_engine.Start(3));
    EXPECT_EQ(m_engine.GetDefaultCommand(), 3);
    m_hw.m_nCount = 5;
    int32_t level = 300000;
    m_hw.m_signal = [&level](int channel, int64_t) { return channel == 0 ? level : 2 * level; };
    const Frame muxA{W(0x1F, 0x11), W(0x21, 0x03), W(0x20, 0x13), W(0x63, 0x01)};
    const Frame muxB{W(0x1F, 0x11), W(0x21, 0x12), W(0x20, 0x20), W(0x63, 0x01)};
    std::vector<Frame> muxFrames;
    bool recordTwoBeforeB = false;
    for (int tick = 0; tick < 260; ++tick) {
        Run(1);
        for (const auto& frame : m_driver.TakeWrites()) {
            if ((frame[0] & 0xFF) == 0x1F) {
                muxFrames.push_back(frame);
            }
        }
        if (muxFrames.size() == 1 && m_engine.GetRecord(2).Get10ms() != 0.0f) {
            recordTwoBeforeB = true;
        }
    }
    ASSERT_GE(muxFrames.size(), 2u);
    EXPECT_EQ(muxFrames[0], muxA);
    EXPECT_EQ(muxFrames[1], muxB);
    EXPECT_FALSE(recordTwoBeforeB);
    EXPECT_NEAR(m_engine.GetRecord(2).Get10ms(), 300000 * kVoltScale[0], 1e-6);
    EXPECT_NEAR(m_engine.GetRecord(3).Get10ms(), 600000 * kVoltScale[0], 1e-6);
    EXPECT_NEAR(m_engine.GetRecord(0).Get10ms(), 300000 * kVoltScale[0], 1e-6);

    // With autorange on, the next cycle proposes the ranges from the peaks: 300000 counts at
    // range 0 are proposed range 1, 600000 counts also range 1.
    m_engine.SetHold(CAdcEngine::Ranging::Follow);
    for (int tick = 0; tick < 260 && m_engine.GetRecord(0).GetRange() == 0; ++tick) {
        Run(1);
    }
    EXPECT_EQ(m_engine.GetProposedRange(0), 1);
    EXPECT_EQ(m_engine.GetProposedRange(1), 1);
    EXPECT_EQ(m_engine.GetRange(0), 1);
    EXPECT_EQ(m_engine.GetRecord(1).GetRange(), 1);
}

// The service page arms, triggers and saves the scope and changes the filter shifts from the
// user-interface thread while the hardware thread acquires.
TEST_F(AdcEngineTest, ServicePageCallsRaceNothingWithTheHardwareThread) {
    testkit::TempFolder folder;
    plat::DataRoot root(folder.Path());
    ASSERT_TRUE(root.Prepare());
    plat::DataRootScope rootScope(root);
    RunToAcquisition();
    m_hw.m_nCount = 60;
    m_hw.m_signal = [](int channel, int64_t n) { return static_cast<int32_t>(n % 1000) * channel; };
    std::atomic<bool> done{false};
    std::thread hardware([&] {
        while (!done) {
            m_engine.Tick();
            m_engine.EvaluatePeriodic(1);
            m_engine.EvaluatePeriodic(3);
        }
    });
    const std::wstring program = root.ProgramDevicePath();
    const std::wstring folderPath = program.substr(0, program.rfind(L'\\'));
    for (int i = 0; i < 3; ++i) {
        m_engine.SetFilterShifts(i, i);
        m_engine.SetScopeTriggerLevels(2, 0.5f, 1, 0.05f);
        EXPECT_TRUE(m_engine.ScopeArm(CAdcEngine::ScopeInputs::Both));
        EXPECT_TRUE(m_engine.ScopeForceTrigger());
        EXPECT_TRUE(m_engine.ScopeWriteMat(CScopeCapture::NextFileName(folderPath),
                                           {CScopeCapture::Voltage1, CScopeCapture::Voltage2,
                                            CScopeCapture::Current1, CScopeCapture::Current2}));
        (void)m_engine.GetRecord(4).Get10ms();
        (void)m_engine.GetLiveR(0);
        (void)m_engine.GetOverCurrentLatched();
    }
    done = true;
    hardware.join();
    EXPECT_EQ(CScopeCapture::NextFileName(folderPath), folderPath + L"\\Scope3.mat");
}

TEST_F(AdcEngineTest, ReferenceTablesTakeOnlyTheFourSlots) {
    RunToAcquisition();
    m_engine.SetFilterShifts(0, 0);
    m_hw.m_nCount = 5;
    m_hw.m_signal = [](int channel, int64_t) {
        const double values[] = {1.5 / kVoltScale[0], 2.5 / kVoltScale[0], 0.75 / kAmpScale[0],
                                 0.25 / kAmpScale[0]};
        return static_cast<int32_t>(std::lround(values[channel]));
    };
    Run(1);
    m_engine.SetRefSlot(2);
    m_engine.UpdateRefRatios();
    m_engine.SetRefVoltageSelector(1);
    m_engine.UpdateChannelRatios(1);
    m_engine.SetRefVoltageSelector(0);
    m_engine.UpdateChannelRatios(2);
    EXPECT_NEAR(m_engine.GetRefTable(0, 2, 0), 1.5, 1e-5);
    EXPECT_NEAR(m_engine.GetRefTable(1, 2, 0), 2.5, 1e-5);
    EXPECT_NEAR(m_engine.GetRefTable(2, 2, 0), 1.5, 1e-5);
    EXPECT_NEAR(m_engine.GetRefTable(3, 2, 0), 0.75, 1e-5);
    EXPECT_NEAR(m_engine.GetRefTable(4, 2, 0), 2.5, 1e-5);
    EXPECT_NEAR(m_engine.GetRefTable(5, 2, 0), 0.25, 1e-5);
    (void)TakeLog();
    m_engine.SetRefSlot(4);
    m_engine.UpdateRefRatios();
    m_engine.UpdateChannelRatios(1);
    m_engine.SetRefSlot(1);
    m_engine.UpdateChannelRatios(3);
    const std::wstring log = TakeLog();
    EXPECT_NE(log.find(L"UpdateRefRatios: Slot 4 Ignored"), std::wstring::npos);
    EXPECT_NE(log.find(L"UpdateChannelRatios: Slot 1 Channel 3 Ignored"), std::wstring::npos);
    EXPECT_EQ(m_engine.GetRefTable(0, 1, 0), 0.0f);

    // A current range starting anew clears its channel tables only.
    m_engine.ClearChannelRefTables(1);
    EXPECT_NEAR(m_engine.GetRefTable(5, 2, 0), 0.25, 1e-5);
    m_engine.ClearChannelRefTables(0);
    for (int table = 2; table < 6; ++table) {
        EXPECT_EQ(m_engine.GetRefTable(table, 2, 0), 0.0f) << table;
    }
    EXPECT_NEAR(m_engine.GetRefTable(0, 2, 0), 1.5, 1e-5);
    EXPECT_NEAR(m_engine.GetRefTable(1, 2, 0), 2.5, 1e-5);

    // The alternating-voltage points lie inside their tables, or nothing is stored.
    m_engine.SetRefRange(0);
    m_engine.SetRefSlot(CAdcEngine::kAcPoints);
    m_engine.StoreAcPeaks();
    EXPECT_NE(TakeLog().find(L"StoreAcPeaks: Point 17 Range 0 Ignored"), std::wstring::npos);
    EXPECT_EQ(m_engine.GetAcPeak(0, CAdcEngine::kAcPoints, 0), 0.0f);
}

}  // namespace
