#pragma once

// The tap changer test in the whole program on the simulator: the instrument switching the
// tap changer of the star winding over a range of taps; what the tests of its runs set up and
// compare of the transitions it keeps.

#include <gtest/gtest.h>

#include <vector>

#include "apps/resistance/AppTC.h"
#include "foundation/ui/WindowMessages.h"
#include "testrecord/LiveTest.h"
#include "testrecord/SetupData.h"
#include "tests/program/MainDlgFixture.h"

namespace program_test {

inline constexpr int kTcStartKey = 1;
// From the old main contact parting to the new one making: the transition resistors carry the
// current for 10 + 20 + 10 ms.
inline constexpr float kDiverterSeconds = 0.040f;
inline constexpr float kTcSample = 1.0f / TC_SAMPLE_RATE;
// The analysis sees the dip once the current has left its band of 2 % around the level before,
// a few samples after the main contact parted.
inline constexpr float kTcOnsetSamples = 4.0f;

// What the tests compare of a stored transition.
struct TcTransition {
    int from = -1;
    int to = -1;
    bool captured = false;
    bool complete = false;
    float fall = 0.0f;
    bool interrupted = false;
    int points = 0;
};

inline std::vector<TcTransition> TransitionsOf(const CMeasDataTC& store) {
    std::vector<TcTransition> out;
    for (int i = 0; i < store.GetCount(); ++i) {
        const CTCRecord& r = store.GetRecord(i);
        out.push_back({r.fromTap, r.toTap, r.curveValid[0] != 0,
                       r.beforeValid[0] != 0 && r.afterValid[0] != 0, r.tFall[0],
                       CAppTC::IsInterrupted(r, 0), static_cast<int>(r.curve[0].Held())});
    }
    return out;
}

// The taps `firstTap` to `lastTap` upwards on phase A of the HV winding, the tap changer at the
// first of them and switched by the instrument.
inline void PrepareTapRange(ui::TestDriver& d, int firstTap, int lastTap) {
    SetActualTap(d, firstTap);
    SetTapSequence(d, firstTap, lastTap);
    d.Do([] {
        CSetupData& setup = *theSetupData;
        setup.SetTcTapsUp(1);
        setup.SetTcTapsDown(0);
        setup.SetTcPhase(1, 0);
        setup.SetTcPhase(0, 1);
        setup.SetTcPhase(0, 2);
    });
    d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
}

// Every change from `firstTap` up to `lastTap` kept: captured whole, and the current dipping
// for as long as the transition resistors carry it, or stopped when `interrupted`.
inline void ExpectEveryTransitionUp(const std::vector<TcTransition>& stored, int firstTap,
                                    int lastTap, bool interrupted) {
    ASSERT_EQ(stored.size(), static_cast<size_t>(lastTap - firstTap));
    for (int i = firstTap; i < lastTap; ++i) {
        const TcTransition& t = stored[static_cast<size_t>(i - firstTap)];
        SCOPED_TRACE(testing::Message() << "transition " << i + 1 << " -> " << i + 2);
        EXPECT_EQ(t.from, i);
        EXPECT_EQ(t.to, i + 1);
        EXPECT_TRUE(t.captured);
        EXPECT_TRUE(t.complete);
        EXPECT_EQ(t.points, TC_POINTS);
        EXPECT_EQ(t.interrupted, interrupted);
        if (!interrupted) {
            EXPECT_LE(t.fall, kDiverterSeconds + kTcSample);
            EXPECT_GE(t.fall, kDiverterSeconds - kTcOnsetSamples * kTcSample);
        }
    }
}

}  // namespace program_test
