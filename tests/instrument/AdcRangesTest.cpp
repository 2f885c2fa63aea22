#include "instrument/AdcRanges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "instrument/core/AdcChannel.h"
#include "instrument/core/AdcRecord.h"
#include "testkit/AdcEngineProbe.h"

namespace {

struct RangeCase {
    int range;
    int64_t peak;
    int proposal;
    int step;
};

// Each threshold from both sides, for the jumping proposal and the one-step decision.
constexpr RangeCase kRangeCases[] = {
    {0, 671089, 0, 0},  {0, 671088, 1, 1},  {0, 67109, 1, 1},   {0, 67108, 2, 1},
    {0, 3355, 2, 1},    {0, 3354, 3, 1},    {1, 7549746, 0, 1}, {1, 7549747, 0, 0},
    {1, 7549745, 1, 1}, {1, 671089, 1, 1},  {1, 671088, 2, 2},  {1, 33554, 2, 2},
    {1, 33553, 3, 2},   {2, 7549746, 1, 2}, {2, 7549747, 1, 1}, {2, 335544, 2, 2},
    {2, 335543, 3, 2},  {2, 319566, 3, 2},  {2, 319565, 3, 3},  {2, 300000, 3, 3},
    {3, 7549746, 2, 3}, {3, 7549747, 2, 2}, {3, 0, 3, 3},       {4, 0, 0, 4},
    {4, 9000000, 0, 4}, {-1, 0, 0, -1},
};

TEST(AdcRanges, ProposalsAndStepsFollowThePeakThresholds) {
    for (const auto& c : kRangeCases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " peak " << c.peak);
        EXPECT_EQ(AdcProposeRange(c.range, c.peak), c.proposal);
        EXPECT_EQ(AdcStepRange(c.range, c.peak), c.step);
    }
}

TEST(AdcRanges, TerminalBitsGiveMultiplexerNibbles) {
    constexpr int kFirst[][2] = {{8, 0}, {4, 1}, {2, 2}, {1, 3}, {0, 4}, {3, 4}, {16, 4}};
    for (const auto& [bit, code] : kFirst) {
        EXPECT_EQ(AdcTerminalCode(bit), code) << bit;
    }
    constexpr int kSecond[][2] = {{128, 0}, {64, 1}, {32, 2},  {16, 3},
                                  {0, 4},   {8, 4},  {129, 4}, {48, 4}};
    for (const auto& [bit, code] : kSecond) {
        EXPECT_EQ(AdcTerminalCodeSecond(bit), code) << bit;
    }
}

struct FullScaleCase {
    int channel;
    int range;
    float fullScale;
    const wchar_t* unit;
};

// Voltage channels 0 and 1 against current channels 2 and 3, every measuring range.
constexpr FullScaleCase kFullScaleCases[] = {
    {0, 0, 100.0f, L"V"}, {0, 1, 10.0f, L"V"}, {0, 2, 1.0f, L"V"},  {0, 3, 0.1f, L"mV"},
    {1, 0, 100.0f, L"V"}, {1, 1, 10.0f, L"V"}, {1, 2, 1.0f, L"V"},  {1, 3, 0.1f, L"mV"},
    {2, 0, 10.0f, L"A"},  {2, 1, 1.0f, L"A"},  {2, 2, 0.1f, L"mA"}, {2, 3, 0.01f, L"mA"},
    {3, 0, 10.0f, L"A"},  {3, 1, 1.0f, L"A"},  {3, 2, 0.1f, L"mA"}, {3, 3, 0.01f, L"mA"},
};

TEST(AdcChannelRanges, FullScaleAndUnitFollowTheChannelKind) {
    for (const auto& c : kFullScaleCases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " range " << c.range);
        const CAdcChannel channel(c.channel);
        EXPECT_FLOAT_EQ(channel.FullScaleAt(c.range), c.fullScale);
        EXPECT_EQ(std::wstring(channel.UnitAt(c.range)), c.unit);
    }
}

// A current range overloads a little above its own full scale, well below that of the next
// less sensitive range; an overload limit outside that band would trip on good readings or
// let a range run far past what it can measure.
TEST(AdcChannelRanges, OverloadLimitLiesBetweenTheFullScalesOfNeighbouringCurrentRanges) {
    for (int index : {2, 3}) {
        const CAdcChannel channel(index);
        for (int r = 0; r < ADC_MEAS_RANGES; ++r) {
            SCOPED_TRACE(testing::Message() << "channel " << index << " range " << r);
            EXPECT_GT(channel.LimitAt(r), channel.FullScaleAt(r));
            if (r > 0) {
                EXPECT_LT(channel.LimitAt(r), channel.FullScaleAt(r - 1));
            }
        }
    }
}

TEST(AdcRecord, PeakEstimateAddsTheTruncatedRmsTimesRootTwo) {
    CAdcRecord record(0);
    record.Smooth(-int64_t{1000} * 65536, 0);
    // RMS of 100 counts: m3 / 65536 = 100^2.
    record.AddSquare(int64_t{100} * 65536, 0);
    ASSERT_EQ(record.GetSmoothed(), -int64_t{1000} * 65536);
    ASSERT_EQ(record.GetMeanSquare(), int64_t{10000} * 65536);
    EXPECT_EQ(record.PeakEstimate(), 1000 + 141);
}

TEST(AdcRecord, SmoothingWithShiftZeroFollowsTheLastSample) {
    CAdcRecord record(0);
    for (int64_t x : {int64_t{5} << 16, -(int64_t{7} << 16), int64_t{123456} << 16}) {
        record.Smooth(x, 0);
        EXPECT_EQ(AdcEngineProbe::Stage1(record), x);
        EXPECT_EQ(AdcEngineProbe::Stage2(record), x);
        EXPECT_EQ(record.GetSmoothed(), x);
    }
}

TEST(AdcRecord, SmoothingWithShiftTenSettlesWithAbout1024SamplesPerStage) {
    CAdcRecord record(0);
    const int64_t step = int64_t{1000000} << 16;
    for (int n = 0; n < 1024; ++n) {
        record.Smooth(step, 10);
    }
    // One stage reaches 1 - 1/e of a step after one time constant.
    const double first =
        static_cast<double>(AdcEngineProbe::Stage1(record)) / static_cast<double>(step);
    EXPECT_NEAR(first, 1.0 - std::exp(-1.0), 0.001);
    EXPECT_LT(record.GetSmoothed(), AdcEngineProbe::Stage2(record));
    EXPECT_LT(AdcEngineProbe::Stage2(record), AdcEngineProbe::Stage1(record));
}

// A swing from minus to plus full scale must not overflow the squares: it is held at full
// scale.
TEST(AdcRecord, SquaresOfAFullSwingStayInsideSixtyFourBits) {
    CAdcRecord record(0);
    const int64_t swing = int64_t{16777215} << 16;
    for (int n = 0; n < 10; ++n) {
        record.AddSquare(n % 2 ? swing : -swing, 0);
        EXPECT_GT(record.GetMeanSquare(), 0);
    }
    EXPECT_EQ(CAdcRecord::ReducedDeviation(swing), (int64_t{1} << 31) - 1);
    EXPECT_EQ(CAdcRecord::ReducedDeviation(-swing), -((int64_t{1} << 31) - 1));
}

}  // namespace
