/*
 * Steps a CSequenceTap once from taps and ranges at the ends of the 32-bit integers and checks
 * both the result and the tap afterwards. Each GuardCase row becomes one test on a winding with
 * five taps whose nominal tap has index 2.
 */
#include "testrecord/SequenceTap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "tests/testrecord/DutTestSupport.h"

namespace {

// A tap or range from a file or the remote control may lie anywhere in the 32 bits: the step
// neither overflows nor walks over every index between such a tap and the taps.
struct GuardCase {
    // Becomes part of the test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int selection;
    int32_t from;
    int32_t to;
    int32_t tap;
    TapDirection direction;
    bool result;
    int32_t after;
};

class SequenceTapGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(SequenceTapGuard, KeepsTheTapWithinItsBits) {
    const GuardCase& c = GetParam();
    CDutData dut;
    CSetupData setup;
    dut.SetTapChanger(0, true);
    // Five taps, the third nominal.
    dut_test::NameTaps(dut, 0, {0, 0, 1, 0, 0});
    setup.SetTapControlWinding(0);
    setup.SetTapSelection(c.selection);
    // Matters for the rows that step through all taps; the nominal-ends rows give 0 to 0 and still
    // land on 2, outside that range.
    setup.SetAllTapsFrom(c.from);
    setup.SetAllTapsTo(c.to);
    CSequenceTap target;
    target.SetTap(c.tap);
    EXPECT_EQ(target.StepTap(dut, setup, c.direction), c.result);
    EXPECT_EQ(target.GetTap(), c.after);
}

constexpr TapDirection kUp = TapDirection::Up;
constexpr TapDirection kDown = TapDirection::Down;

// At the last tap of a range a step returns false and leaves the tap alone, so INT32_MAX does not
// wrap. One step down from it inside the full range gives INT32_MAX - 1. The nominal-ends rows
// start far outside the taps on either side, and both go straight to the nominal tap 2.
INSTANTIATE_TEST_SUITE_P(
    Ends, SequenceTapGuard,
    ::testing::Values(GuardCase{"range_past_its_top", TAP_SELECTION_ALL, 0, INT32_MAX, INT32_MAX,
                                kUp, false, INT32_MAX},
                      GuardCase{"range_past_its_bottom", TAP_SELECTION_ALL, INT32_MIN, 4, INT32_MIN,
                                kDown, false, INT32_MIN},
                      GuardCase{"range_inside_its_bits", TAP_SELECTION_ALL, INT32_MIN, INT32_MAX,
                                INT32_MAX, kDown, true, INT32_MAX - 1},
                      GuardCase{"nominal_ends_from_far_above", TAP_SELECTION_NOMINAL_ENDS, 0, 0,
                                INT32_MAX, kDown, true, 2},
                      GuardCase{"nominal_ends_from_far_below", TAP_SELECTION_NOMINAL_ENDS, 0, 0,
                                INT32_MIN, kUp, true, 2}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
