/*
 * Drives a scope capture one step at a time with synthetic signals and checks what its ring of
 * 3250 points holds afterwards. The cases set the trigger levels first, then arm, then step,
 * because the levels fix how many points are kept from before the trigger. Signals that encode the
 * running index let a trace position be traced back to the step that filled it. The later cases
 * check the voltage ratio, the byte layout of the MAT output and the refusal to overwrite a file.
 */
#include "instrument/ScopeCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/NoValue.h"
#include "platform/base/Files.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

using Trace = CScopeCapture::Trace;
using Event = CScopeCapture::StepEvent;

// Copies the bytes instead of casting the pointer, since an offset into a string need not be
// aligned for a 32-bit read. The offset is not checked here, so callers assert the size of the
// buffer first.
uint32_t U32At(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

float FloatAt(const std::string& bytes, size_t offset) {
    float v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Feeds points whose Voltage1 value is the running index and Current1 ten times it, until the
// capture ends; gives the index of the point that triggered (-1 if none did).
int RunUntilFinished(CScopeCapture& scope, int triggerAt, int limit = 20000) {
    // Stays -1 when the capture ends without a Triggered event, so a caller can tell that apart
    // from a trigger at index 0.
    int triggeredAt = -1;
    for (int n = 0; n < limit; ++n) {
        const float v = n == triggerAt ? 1000.0f : static_cast<float>(n % 100);
        const Event event = scope.Step(v, static_cast<float>(n), 10.0f * n, 1.0f);
        if (event == Event::Triggered) {
            triggeredAt = n;
        }
        // Finished arrives on a later step than Triggered, here 2438 steps later, so the loop has
        // to run on past the trigger. The limit of 20000 turns a capture that never ends into a
        // test failure instead of a hang.
        if (event == Event::Finished) {
            EXPECT_TRUE(scope.IsFinished());
            EXPECT_FALSE(scope.IsCapturing());
            return triggeredAt;
        }
    }
    ADD_FAILURE() << "the capture did not finish";
    return triggeredAt;
}

TEST(ScopeCapture, PretriggerPointsPrecedeTheTriggerInTheFinishedTraces) {
    CScopeCapture scope;
    // The band 0..100 (50 +- 100 %): only the spike of 1000 leaves it, the ramp of 0..99
    // stays inside.
    scope.SetTriggerLevels(Trace::Voltage1, 50.0f, 0.25f, 1, 1.0f);
    // The third argument is the share of the ring kept up to the trigger: 0.25 * 3250 = 812.5, cut
    // to 812. The last argument is the relative half width of the band, here 1.0 around 50.
    EXPECT_EQ(scope.GetPretrigger(), 812);
    EXPECT_FLOAT_EQ(scope.GetLower(), 0.0f);
    EXPECT_FLOAT_EQ(scope.GetUpper(), 100.0f);
    scope.Arm(true, true);
    const int trigger = RunUntilFinished(scope, 5000);
    ASSERT_EQ(trigger, 5000);
    const auto voltage2 = scope.GetTrace(Trace::Voltage2);
    // 812 points up to and including the trigger point, 2438 after it.
    EXPECT_EQ(voltage2[811], 5000.0f);
    // The oldest point kept is step 5000 - 811 = 4189 and the newest is step 7438, which makes
    // 3250 in a row without a gap or a repeat.
    EXPECT_EQ(voltage2[0], 5000.0f - 811);
    EXPECT_EQ(voltage2[3249], 5000.0f + 2438);
    EXPECT_EQ(scope.GetTrace(Trace::Voltage1)[811], 1000.0f);
    const auto sum = scope.GetTrace(Trace::CurrentSum);
    // The sum trace adds both currents of the same step: 10 * 5000 + 1 = 50001.
    EXPECT_EQ(sum[811], 50001.0f);
}

TEST(ScopeCapture, ModeTenTriggersOnlyWhenForced) {
    CScopeCapture scope;
    scope.SetTriggerLevels(Trace::Current1, 0.0f, 0.0f, 10, 0.05f);
    // Mode 10 ignores the centre and the relative width and opens the band to almost a million
    // either way, so the ramp below, which reaches 49990, cannot leave it.
    EXPECT_FLOAT_EQ(scope.GetLower(), -999999.875f);
    EXPECT_FLOAT_EQ(scope.GetUpper(), 999999.875f);
    scope.Arm(false, true);
    for (int n = 0; n < 5000; ++n) {
        ASSERT_EQ(scope.Step(0, 0, 10.0f * n, 0), Event::None) << n;
    }
    scope.ForceTrigger();
    int steps = 0;
    // The value changes to -1 right after the force, so finding -1 at index 0 later proves that no
    // point from before the force is left at the start of the trace.
    while (scope.Step(0, 0, -1.0f, 0) != Event::Finished) {
        ++steps;
        ASSERT_LT(steps, 4000);
    }
    // 3250 - 0 further points: the whole ring after the force.
    EXPECT_EQ(steps + 1, 3250);
    EXPECT_EQ(scope.GetTrace(Trace::Current1)[0], -1.0f);
    // Voltages were not enabled: their traces stay cleared.
    EXPECT_EQ(scope.GetTrace(Trace::Voltage1)[100], 0.0f);
}

TEST(ScopeCapture, LevelsAreLimitedAndResetStops) {
    CScopeCapture scope;
    scope.SetTriggerLevels(Trace::Voltage1, 10.0f, 2.0f, 1, -1.0f);
    // A share of 2.0 is limited to 1.0, the whole ring, and a level of -1.0 to 0, which shrinks
    // the band to the centre value of 10.
    EXPECT_EQ(scope.GetPretrigger(), 3250);
    EXPECT_FLOAT_EQ(scope.GetLevel(), 0.0f);
    EXPECT_FLOAT_EQ(scope.GetUpper(), 10.0f);
    // Trace number 9 is out of range and ends up as the current sum, while both NaN arguments
    // become 0 instead of spreading into the pretrigger count and the level.
    scope.SetTriggerLevels(9, 10.0f, std::numeric_limits<float>::quiet_NaN(), 3,
                           std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(scope.GetPretrigger(), 0);
    EXPECT_FLOAT_EQ(scope.GetLevel(), 0.0f);
    EXPECT_EQ(scope.GetSourceTrace(), Trace::CurrentSum);
    // Mode 3 leaves the band as it was.
    EXPECT_FLOAT_EQ(scope.GetUpper(), 10.0f);
    scope.Arm(true, true);
    EXPECT_TRUE(scope.IsCapturing());
    // Forcing before the reset shows that Reset clears the trigger as well as the running capture;
    // a step after it then has no effect that is reported.
    scope.ForceTrigger();
    scope.Reset();
    EXPECT_FALSE(scope.IsCapturing());
    EXPECT_FALSE(scope.IsTriggered());
    EXPECT_EQ(scope.Step(1, 1, 1, 1), Event::None);
}

TEST(ScopeCapture, RatioOfTheVoltageSumsOrNoValue) {
    CScopeCapture scope;
    scope.SetTriggerLevels(Trace::Voltage1, 0.0f, 0.0f, 10, 0.0f);
    scope.Arm(true, false);
    // Mode 10 without a force never triggers, so these steps just fill the ring once. The ratio
    // can be computed all the same.
    for (int n = 0; n < 3250; ++n) {
        (void)scope.Step(3.0f, 0.0f, 0, 0);
    }
    // The second voltage sums to 0, so there is nothing to divide by and the result is the
    // no-value marker, not infinity.
    EXPECT_EQ(scope.ComputeRatio(), NO_VALUE_FLOAT);
    scope.Arm(true, false);
    for (int n = 0; n < 3250; ++n) {
        (void)scope.Step(3.0f, -1.5f, 0, 0);
    }
    EXPECT_FLOAT_EQ(scope.ComputeRatio(), -2.0f);
    // GetRatio hands back what the last ComputeRatio found.
    EXPECT_FLOAT_EQ(scope.GetRatio(), -2.0f);
}

// A check pulse on windings that still carry a voltage of their own from an earlier current:
// 0.72 V on trace 0 and -0.19 V on trace 1 before the pulse, 4.61 V and 1.10 V after it (a step
// of 3.89 V over 1.29 V, a ratio of 3.016). The points before the pulse are those a hardware
// thread reads late; the capture is stopped early, as the check does, or runs to its end.
struct PulseCase {
    const char* name;
    int pretriggerPoints;
    int before;
    int after;
    // When false, before + after must equal 3250 - pretriggerPoints, as in 50 + 2388 = 2438, or
    // the last step would not return Finished.
    bool stopEarly;
};

TEST(ScopeCapture, APulseIsJudgedByWhatItChangesFromTheArmedLevels) {
    // In the first case the raw sums would give (50 * 0.72 + 1250 * 4.61) / (50 * -0.19 + 1250 *
    // 1.10), about 4.25 instead of 3.016. In the second, trace 1 would sum to -190 + 110 = -80.
    const PulseCase cases[] = {
        {"pulse soon after the arm", 0, 50, 1250, true},
        // With the levels in the sums the second would be negative: a reversed polarity.
        {"pulse late in a short capture", 0, 1000, 100, true},
        {"finished capture, points before the arm left at 0", 812, 50, 2388, false},
    };
    const CScopeCapture::VoltageLevels residual{0.72f, -0.19f};
    for (const PulseCase& c : cases) {
        CScopeCapture scope;
        scope.SetTriggerLevels(Trace::Voltage1, 0.0f,
                               static_cast<float>(c.pretriggerPoints) / CScopeCapture::kPoints, 10,
                               0.0f);
        scope.Arm(true, false, residual);
        // Forced before the first step, so all the points fed below count as points after the
        // trigger.
        scope.ForceTrigger();
        Event last = Event::None;
        for (int n = 0; n < c.before + c.after; ++n) {
            const bool pulse = n >= c.before;
            last = scope.Step(pulse ? 4.61f : 0.72f, pulse ? 1.10f : -0.19f, 0, 0);
        }
        if (c.stopEarly) {
            // Reset ends the capture but must leave the points and their count readable, as the
            // checks below use both.
            scope.Reset();
        } else {
            EXPECT_EQ(last, Event::Finished) << c.name;
        }
        EXPECT_EQ(scope.GetPointsAfterTrigger(), c.before + c.after) << c.name;
        EXPECT_NEAR(scope.ComputeRatio(), 3.89f / 1.29f, 1e-3) << c.name;
        const CScopeCapture::StepSums sums = scope.GetStepSums();
        // Points at the armed level add nothing, so the sum is the step times the pulse points. In
        // the third case the 812 unwritten points must not add 812 * -0.72 either. The tolerance
        // grows with the number of points summed.
        EXPECT_NEAR(sums.voltage1, 3.89f * c.after, 1e-3 * c.after) << c.name;
        EXPECT_NEAR(sums.voltage2, 1.29f * c.after, 1e-3 * c.after) << c.name;
    }
}

TEST(ScopeCapture, MatFileLayoutForFourTraces) {
    CScopeCapture::TraceData v1{}, v2{}, c1{}, c2{};
    for (int i = 0; i < CScopeCapture::kPoints; ++i) {
        v1[i] = static_cast<float>(i);
        c2[i] = -0.5f * i;
    }
    const std::string bytes = CScopeCapture::FormatMat({&v1, &v2, &c1, &c2});
    // A 128 byte header plus four elements of 13064 bytes, each an 8 byte tag and 13056 bytes of
    // content.
    ASSERT_EQ(bytes.size(), 52384u);
    const std::string text = "Quenzel Vellurithon Data File\nQM7405 TapChanger Measurement Data\n";
    ASSERT_EQ(text.size(), 65u);
    EXPECT_EQ(bytes.substr(0, 65), text);
    EXPECT_EQ(bytes.substr(65, 124 - 65), std::string(124 - 65, ' '));
    // The explicit length is needed because the first byte is zero and would otherwise end the
    // string at once.
    EXPECT_EQ(bytes.substr(124, 4), std::string("\x00\x01IM", 4));
    // Mostly pairs of a data type and a byte count; 1 and 3250 are the dimensions. The content of
    // 13056 bytes is 48 for flags, dimensions and name with their tags, 8 for the data tag and
    // 13000 for 3250 floats.
    const uint32_t header[] = {14, 13056, 6, 8, 0x407, 0, 5, 8, 1, 3250, 1, 8};
    const char* names[] = {"Voltage1", "Voltage2", "Current1", "Current2"};
    for (int t = 0; t < 4; ++t) {
        const size_t element = 128 + 13064 * t;
        for (size_t w = 0; w < std::size(header); ++w) {
            EXPECT_EQ(U32At(bytes, element + 4 * w), header[w]) << t << " " << w;
        }
        EXPECT_EQ(bytes.substr(element + 48, 8), names[t]);
        EXPECT_EQ(U32At(bytes, element + 56), 7u);
        EXPECT_EQ(U32At(bytes, element + 60), 13000u);
    }
    EXPECT_EQ(FloatAt(bytes, 128 + 64 + 4 * 3249), 3249.0f);
    EXPECT_EQ(FloatAt(bytes, 128 + 3 * 13064 + 64 + 4 * 10), -5.0f);
}

TEST(ScopeCapture, MatFileHoldsOnlyTheSelectedTraces) {
    CScopeCapture::TraceData c1{};
    c1.fill(2.5f);
    // A null pointer leaves its trace out altogether, so Current1 moves up to the first element,
    // directly behind the header.
    const std::string bytes = CScopeCapture::FormatMat({nullptr, nullptr, &c1, nullptr});
    ASSERT_EQ(bytes.size(), 128u + 13064u);
    EXPECT_EQ(bytes.substr(128 + 48, 8), "Current1");
    EXPECT_EQ(FloatAt(bytes, 128 + 64), 2.5f);
}

TEST(ScopeCapture, WriteNeverReplacesAnEarlierCapture) {
    testkit::TempFolder folder;
    CScopeCapture scope;
    scope.SetTriggerLevels(Trace::Voltage1, 0, 0, 10, 0);
    scope.Arm(true, false);
    (void)scope.Step(4.0f, 0, 0, 0);
    std::string error;
    const auto file = (folder / "Scope0.mat").string();
    ASSERT_TRUE(scope.WriteMat(file, {true, false, false, false}, error)) << error;
    const auto first = plat::ReadFile(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 128u + 13064u);

    // Selects four traces this time, so an overwrite would change the size as well as the content
    // and could not go unnoticed.
    EXPECT_FALSE(scope.WriteMat(file, {true, true, true, true}, error));
    EXPECT_FALSE(error.empty());
    const auto after = plat::ReadFile(file);
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, *first);

    // The parent folder does not exist, and the write must report failure.
    EXPECT_FALSE(scope.WriteMat((folder / "missing" / "Scope1.mat").string(),
                                {true, false, false, false}, error));
}

}  // namespace
