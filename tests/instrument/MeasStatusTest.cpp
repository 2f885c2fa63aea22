/*
 * Checks the state that CMeasStatus keeps during measurements, and the free functions that turn
 * errors, taps and terminals into text. The status object works on a real CMeasSystem over a fake
 * core, asks a fake test object about windings and taps, and reports changes through a callback
 * that collects events. Error codes are written straight into the measuring system by a probe, so
 * no measurement has to run. The text functions overwrite the string passed in, which several
 * tests fill beforehand to prove it.
 */
#include "instrument/meas/MeasStatus.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/LangText.h"
#include "instrument/meas/DutNames.h"
#include "instrument/meas/MeasSystem.h"
#include "instrument/meas/TapNames.h"
#include "resources/Strings.h"
#include "testkit/FakeMeasCore.h"
#include "testkit/MeasSystemProbe.h"

namespace {

// Winding 0 has a tap changer with ten taps; the others have none. Terminal pairs read
// "<w>U-<w>N" (with neutral) and "<w>U-<w>V" (without).
class FakeDut : public IDutNames {
public:
    [[nodiscard]] bool HasTapChanger(int winding) const override { return winding == 0; }
    [[nodiscard]] int GetTapCount(int winding) const override {
        return winding == 0 ? tapCount : 1;
    }
    // The winding is ignored: a tap number in notApproachable is an intermediate position for
    // whichever winding asks.
    [[nodiscard]] bool IsTapApproachable(int, int tap) const override {
        return notApproachable.count(tap) == 0;
    }
    // The angle brackets make a label distinguishable from a plain name, so a test can tell which
    // of the two a function used.
    [[nodiscard]] std::wstring GetTapLabel(int winding, int tap) const override {
        return L"<" + GetTapName(winding, tap) + L">";
    }
    [[nodiscard]] std::wstring GetTapName(int, int tap) const override {
        return L"T" + std::to_wstring(tap);
    }
    [[nodiscard]] std::wstring GetWindingName(int winding) const override {
        return winding == 0 ? L"HV" : L"LV";
    }
    [[nodiscard]] std::wstring FormatTerminalPair(int winding, int phase, bool,
                                                  bool noNeutral) const override {
        // A negative phase yields an empty pair, which the last checks of the terminal pair test
        // rely on.
        if (phase < 0) {
            return L"";
        }
        const std::wstring w = std::to_wstring(winding + 1);
        return w + L"U-" + w + (noNeutral ? L"V" : L"N");
    }
    [[nodiscard]] std::wstring FormatWindingTerminals(int winding, int, bool) const override {
        return std::to_wstring(winding + 1) + L"U";
    }

    int tapCount = 10;
    std::set<int> notApproachable;
};

class MeasStatusTest : public ::testing::Test {
protected:
    FakeMeasCore m_core;
    CMeasSystem m_system{m_core};
    FakeDut m_dut;
    std::vector<InstrEvent> m_posted;
    // Declared last because it refers to the system and the fake above it, and its callback writes
    // to m_posted; these have to exist before it and outlive it.
    CMeasStatus m_status{m_system, m_dut, [this](InstrEvent e) { m_posted.push_back(e); }};
};

TEST_F(MeasStatusTest, BusyAndUnsavedPostOnlyOnChange) {
    m_status.SetBusy(true);
    m_status.SetBusy(true);
    m_status.SetUnsavedData(true);
    m_status.SetUnsavedData(true);
    m_status.SetBusy(false);
    m_status.SetUnsavedData(false);
    m_status.SetAborted(true);
    m_status.SetPaused(true);
    // Six calls on the two flags give four events, because setting a flag to the value it already
    // has posts nothing. The aborted and paused flags change too, but without an event.
    EXPECT_EQ(m_posted,
              (std::vector<InstrEvent>{InstrEvent::BusyChanged, InstrEvent::UnsavedDataChanged,
                                       InstrEvent::BusyChanged, InstrEvent::UnsavedDataChanged}));
    EXPECT_FALSE(m_status.IsBusy());
    EXPECT_TRUE(m_status.IsAborted());
    EXPECT_TRUE(m_status.IsPaused());
}

TEST_F(MeasStatusTest, ClearingTheLatchClearsTheError) {
    MeasSystemProbe::MeasError(m_system) = 4;
    m_status.SetErrorLatched(true);
    EXPECT_TRUE(m_status.HasError());
    EXPECT_TRUE(m_status.IsErrorLatched());
    m_status.SetErrorLatched(false);
    EXPECT_FALSE(m_status.HasError());
    // The latch is already off here, and setting it off again must still clear the error. Unlike
    // the busy flag, this setter may not return early when nothing changes.
    MeasSystemProbe::MeasError(m_system) = 3;
    m_status.SetErrorLatched(false);
    EXPECT_EQ(m_system.GetMeasError(), 0);
}

TEST_F(MeasStatusTest, FatalErrorsBySequenceMode) {
    struct Case {
        int code;
        bool single;
        bool sequence;
    };
    // Outside sequence mode each listed code except 0 is fatal. In sequence mode just 5, 6 and 7
    // remain so; the other listed errors do not count as fatal there.
    const std::vector<Case> cases{{0, false, false}, {1, true, false}, {4, true, false},
                                  {5, true, true},   {6, true, true},  {7, true, true},
                                  {8, true, false},  {12, true, false}};
    for (const Case& c : cases) {
        MeasSystemProbe::MeasError(m_system) = c.code;
        m_status.SetSequenceMode(false);
        EXPECT_EQ(m_status.IsFatalError(), c.single) << c.code;
        m_status.SetSequenceMode(true);
        EXPECT_EQ(m_status.IsFatalError(), c.sequence) << c.code;
    }
}

TEST_F(MeasStatusTest, DataPresentByMask) {
    // Vector group results answer no mask.
    m_status.SetDataPresent(4, true);
    for (uint32_t mask = 0; mask < 256; ++mask) {
        EXPECT_FALSE(m_status.AnyDataPresent(mask)) << mask;
    }
    // The bits do not follow the application numbers, and applications 1 and 6 share 0x20. Each
    // entry is tested against its own bit and against the other six of 0x7F, then removed so that
    // the next one starts alone.
    const std::vector<std::pair<int, uint32_t>> cases{{0, 0x01}, {2, 0x02}, {3, 0x04}, {5, 0x08},
                                                      {7, 0x10}, {1, 0x20}, {6, 0x20}, {8, 0x40}};
    for (const auto& [app, bit] : cases) {
        m_status.SetDataPresent(app, true);
        EXPECT_TRUE(m_status.AnyDataPresent(bit)) << app;
        EXPECT_FALSE(m_status.AnyDataPresent(0x7F & ~bit)) << app;
        m_status.SetDataPresent(app, false);
    }
    // Numbers outside the known applications are ignored, so even a mask with all bits set finds
    // nothing.
    m_status.SetDataPresent(9, true);
    m_status.SetDataPresent(-1, true);
    EXPECT_FALSE(m_status.AnyDataPresent(0xFFFFFFFF));
}

TEST_F(MeasStatusTest, TapsOfWindingsWithAndWithoutTapChanger) {
    EXPECT_EQ(m_status.GetTap(0), -1);
    EXPECT_FALSE(m_status.IsTapValid(0));
    m_status.SetTap(0, 3);
    // Winding 1 has no tap changer, so its tap keeps reading -1, yet it counts as valid once it
    // has been set. Winding indexes 3 and -1 are out of range and also read -1.
    m_status.SetTap(1, 2);
    m_status.SetTap(3, 1);
    m_status.SetTap(-1, 1);
    EXPECT_EQ(m_status.GetTap(0), 3);
    EXPECT_EQ(m_status.GetTap(1), -1);
    EXPECT_EQ(m_status.GetTap(3), -1);
    EXPECT_EQ(m_status.GetTap(-1), -1);
    EXPECT_TRUE(m_status.IsTapValid(1));
    EXPECT_FALSE(m_status.IsFirstTap(0));
    EXPECT_FALSE(m_status.IsLastTap(0));
    // Taps count from 0, so with ten taps the last one is 9.
    m_status.SetTap(0, 9);
    EXPECT_TRUE(m_status.IsLastTap(0));
    m_status.SetTap(0, 0);
    EXPECT_TRUE(m_status.IsFirstTap(0));
    m_status.ResetTaps();
    EXPECT_FALSE(m_status.IsTapValid(1));
}

// A new data root's first test starts at the simulated changer's tap; every later new test
// starts with none again.
TEST_F(MeasStatusTest, FirstTestTapsComeOnceWithTheNextReset) {
    m_status.SetTap(0, 3);
    m_status.SetFirstTestTaps({5, -1, -1});
    // The first-test taps are merely stored at this point. The current tap stays 3 until ResetTaps
    // applies them, and the second reset finds none left and makes the tap invalid.
    EXPECT_EQ(m_status.GetTap(0), 3);
    m_status.ResetTaps();
    EXPECT_EQ(m_status.GetTap(0), 5);
    EXPECT_FALSE(m_status.IsTapValid(1));
    m_status.ResetTaps();
    EXPECT_FALSE(m_status.IsTapValid(0));
}

TEST_F(MeasStatusTest, NextTapSkipsIntermediatePositionsButStaysInTheList) {
    struct Case {
        int count;
        std::set<int> skipped;
        int direction;
        int tap;
        int next;
    };
    // Direction 0 goes up, 1 goes down, and 2 leaves the tap as it is. From 2 upwards with tap 3
    // skipped the result is 4. If the skipped tap is the end of the list, as with tap 4 of five,
    // it is returned anyway, since going further would leave the list. A start outside the list,
    // -1 or 7 of five, comes back unchanged.
    const std::vector<Case> cases{
        {10, {3}, 0, 2, 4}, {10, {3}, 1, 4, 2}, {10, {3}, 1, 0, 0}, {10, {3}, 0, 9, 9},
        {10, {}, 0, 2, 3},  {10, {}, 1, 2, 1},  {10, {}, 2, 2, 2},  {10, {}, 0, -1, -1},
        {5, {4}, 0, 3, 4},  {5, {0}, 1, 1, 0},  {5, {}, 0, 7, 7},
    };
    for (const Case& c : cases) {
        m_dut.tapCount = c.count;
        m_dut.notApproachable = c.skipped;
        EXPECT_EQ(m_status.NextTap(0, c.direction, c.tap), c.next)
            << c.count << " " << c.direction << " " << c.tap;
    }
}

TEST_F(MeasStatusTest, MeasurementErrorTexts) {
    const resources::BuiltInStrings builtInTexts;
    const std::vector<std::pair<int, std::wstring>> cases{
        {0, L""},
        {1, L"Polarity reverse"},
        {5, L"Supply fail"},
        {7, L"Interlock / Emergency Button"},
        {12, L"AC supply offset"},
        {13, L"Definition does not fit the wiring"},
        {14, L""},
        {-1, L""}};
    for (const auto& [code, text] : cases) {
        MeasSystemProbe::MeasError(m_system) = code;
        // Filled beforehand so that codes without a text, such as 14 and -1, are shown to empty
        // the string rather than leave it alone.
        std::wstring out = L"x";
        GetMeasErrorText(m_system, out);
        EXPECT_EQ(out, text) << code;
    }
}

TEST_F(MeasStatusTest, TapAndWindingNames) {
    std::wstring out;
    GetCurrentTapName(m_status, out, 0);
    EXPECT_EQ(out, L"?");
    m_status.SetTap(0, 2);
    m_status.SetTap(1, 2);
    GetCurrentTapName(m_status, out, 0);
    EXPECT_EQ(out, L"<T2>");
    // Tap 2 was set for winding 1 as well, but without a tap changer there is no name to show, so
    // the placeholder remains.
    GetCurrentTapName(m_status, out, 1);
    EXPECT_EQ(out, L"?");

    // The combined text uses the plain tap name, T4 and not <T4>. For winding 1 the tap part is
    // left out altogether, although a tap number is passed.
    BuildWindingTapText(m_status, out, 0, 4, 1, 0);
    EXPECT_EQ(out, L"HV/T4/1U-1N");
    BuildWindingTapText(m_status, out, 1, 4, 1, 1);
    EXPECT_EQ(out, L"LV/2U-2V");
}

TEST_F(MeasStatusTest, TerminalPairsInsideDescriptions) {
    struct Case {
        const wchar_t* text;
        const wchar_t* pair;
        const wchar_t* display;
    };
    // The name function returns the pair found inside the text, with or without neutral. The
    // display function replaces the pair with the winding's terminals at each place it occurs, so
    // both 1U-1N in the first case become 1U.
    const std::vector<Case> cases{
        {L"R 1U-1N and 1U-1N", L"1U-1N", L"R 1U and 1U"},
        {L"R 1U-1V", L"1U-1V", L"R 1U"},
        // At the very start it is the description's beginning, not a pair inside it.
        {L"1U-1N x", L"", L"1U-1N x"},
        {L"x1U-1N", L"1U-1N", L"x1U"},
        {L"nothing", L"", L"nothing"},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.text)));
        std::wstring out = L"old";
        BuildTapName(m_status, out, 0, 0, c.text);
        EXPECT_EQ(out, c.pair);
        BuildTapDisplayName(m_status, out, 0, 0, c.text);
        EXPECT_EQ(out, c.display);
    }
    // An empty pair never counts as found.
    std::wstring out = L"old";
    // Phase -1 makes the fake return an empty pair. A string search reports an empty text as
    // found, so it has to be excluded explicitly; the name then comes out empty and the
    // description stays as it was.
    BuildTapName(m_status, out, 0, -1, L"abc");
    EXPECT_EQ(out, L"");
    BuildTapDisplayName(m_status, out, 0, -1, L"abc");
    EXPECT_EQ(out, L"abc");
}

}  // namespace
