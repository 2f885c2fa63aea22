#include "instrument/RatioHandover.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <thread>

#include "instrument/RatioMeas.h"

namespace {

constexpr int kSteps = RATIO_SEQS * RATIO_STEPS;

// Step n of a run, counted sequence by sequence.
template <typename Results>
auto& Step(Results& results, int n) {
    return results[static_cast<size_t>(n / RATIO_STEPS)][static_cast<size_t>(n % RATIO_STEPS)];
}

// The value a complete step n holds in every reading.
float Complete(int n) {
    return 1.0f + static_cast<float>(n);
}

void Fill(RatioStepResult& step, float value) {
    for (RatioChannel& ch : step.aCh) {
        ch = RatioChannel{.RrD = value, .RrU = value, .CuD = value, .PhD = value, .VRawH = value};
    }
}

bool Holds(const RatioStepResult& step, float value) {
    for (const RatioChannel& ch : step.aCh) {
        if (ch.RrD != value || ch.RrU != value || ch.CuD != value || ch.PhD != value ||
            ch.VRawH != value) {
            return false;
        }
    }
    return true;
}

// The hardware thread measures step after step into its working copy, the step's readings
// changing with every window until it is complete, and hands the copy over after each step; the
// user-interface thread meanwhile takes what was handed over. Every copy it takes holds the steps
// completed so far as they were completed, and nothing of the step being measured.
TEST(RatioHandover, AReaderTakesTheCompletedStepsAndNothingOfTheStepMeasured) {
    CRatioHandover handover;
    // Joined however the test ends.
    std::jthread hardware([&handover] {
        RatioResults work{};
        for (int n = 0; n < kSteps; ++n) {
            for (int window = 1; window <= 100; ++window) {
                Fill(Step(work, n), -static_cast<float>(window));
            }
            Fill(Step(work, n), Complete(n));
            handover.Publish(work);
        }
    });
    RatioResults taken{};
    uint32_t generation = 0;
    int complete = 0;
    while (complete < kSteps) {
        if (!handover.TakeNewer(taken, generation)) {
            continue;
        }
        int count = 0;
        while (count < kSteps && Holds(Step(taken, count), Complete(count))) {
            ++count;
        }
        for (int n = count; n < kSteps; ++n) {
            ASSERT_TRUE(Holds(Step(taken, n), 0.0f)) << n;
        }
        // A newer hand-over has at least one more step complete.
        ASSERT_GT(count, complete);
        complete = count;
    }
    hardware.join();
    EXPECT_FALSE(handover.TakeNewer(taken, generation));
}

}  // namespace
