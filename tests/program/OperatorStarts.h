#pragma once

// What the operator does at the instrument to start the applications that no script can start
// (the magnetic balance, the short-circuit impedance, the tap changer test) on the default
// scenario's transformer, after a hand-over: the application chosen on its button, the actual
// tap of the star winding's changer given, as the tap pop-up gives it, and the Start key pressed.

#include <gtest/gtest.h>

#include "main/MainDlgIds.h"
#include "tests/program/MagneticBalanceProgram.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/ResistanceProgram.h"
#include "tests/program/ShortCircuitProgram.h"
#include "tests/program/TapChangerProgram.h"
#include "tests/program/TestProgram.h"

namespace program_test {

// The changer's nominal position, where it stands; the tap changer test walks three changes up
// from there.
inline constexpr int kOperatorTap = 8;
inline constexpr int kOperatorLastTap = 11;

inline void StartMagneticBalance(TestProgram& program) {
    ui::TestDriver& d = program.Driver();
    ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_MB));
    SetActualTap(d, kOperatorTap);
    d.Click(SoftKey(d, kMbStartKey));
}

// The LV terminals shorted by the fixture's bars first.
inline void StartShortCircuitImpedance(TestProgram& program) {
    ui::TestDriver& d = program.Driver();
    program.Switch("lv_short=on");
    ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_SCI));
    SetActualTap(d, kOperatorTap);
    d.Click(SoftKey(d, kSciStartKey));
}

inline void StartTapChanger(TestProgram& program) {
    ui::TestDriver& d = program.Driver();
    ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_TC));
    PrepareTapRange(d, kOperatorTap, kOperatorLastTap);
    d.Click(SoftKey(d, kTcStartKey));
    ConfirmSequenceStart(d);
}

}  // namespace program_test
