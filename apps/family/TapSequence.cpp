/*
 * Finds out where the tap changers stand, picks the end of the tap range a sequence walks from,
 * and brings the tap changer from tap to tap. A first start goes through Prepare in the order
 * actual taps, direction, first tap; a next step reuses the direction kept from it, so the same
 * object must serve the whole run. The actual taps live in theMeasStatus, where a negative number
 * means unknown, and the tap to go to lives in the caller's target. A cancelled question or a
 * failed move comes back as false through Prepare.
 */
#include "apps/family/TapSequence.h"

#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/graph/WindingLayout.h"
#include "shell/popups/ResSeqStartDlg.h"
#include "shell/popups/TapChgingDlg.h"
#include "shell/popups/TapSltnDlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"

namespace {

// The actual-tap question sits this much higher than usual, above the value rows.
constexpr int kTapQuestionOffset = -40;

// The way NextTap of the measurement status counts its direction.
constexpr int kNextTapUp = 0;
constexpr int kNextTapDown = 1;

bool TakesPartIn(const TakesPart& takesPart, int winding) {
    return !takesPart || takesPart(winding);
}

}  // namespace

bool SidesHaveActualTaps(const TakesPart& takesPart) {
    for (int side = 0; side < 2; ++side) {
        const int winding = WindingOfSide(side);
        if (winding >= 0 && theDutData->HasTapChanger(winding) && TakesPartIn(takesPart, winding) &&
            theMeasStatus->GetTap(winding) < 0) {
            return false;
        }
    }
    return true;
}

// The tap is stored before the message goes out, so that a window handling it reads the new tap.
void SetActualTap(ui::WindowSystem& system, int winding, int tap) {
    theMeasStatus->SetTap(winding, tap);
    system.Broadcast(WM_TAP_CHANGED, static_cast<uintptr_t>(winding), 1);
}

bool CTapSequence::Applies(const TakesPart& takesPart) {
    const CSetupData& setup = *theSetupData;
    const int w = setup.GetTapControlWinding();
    return setup.GetTapSelection() != TAP_SELECTION_SINGLE && setup.IsTapControlWindingValid() &&
           (w == WindingOfSide(0) || w == WindingOfSide(1)) && TakesPartIn(takesPart, w);
}

bool CTapSequence::Prepare(StartStep step, CSequenceTap& target, const TakesPart& takesPart) {
    // The order of the terms matters: StepToNextTap moves the target first, and GetTap then gives
    // the new tap. When the tap changer is not brought there, the target has still moved on.
    if (step == StartStep::Next) {
        return Applies(takesPart) && StepToNextTap(target) &&
               BringTapChanger(target.GetTap(), Confirm::WhenByHand);
    }
    if (!AskActualTaps(takesPart)) {
        return false;
    }
    if (!Applies(takesPart)) {
        return true;
    }
    ChooseDirection(target);
    return BringTapChanger(target.GetTap(), Confirm::Always);
}

bool CTapSequence::AskActualTaps(const TakesPart& takesPart) {
    const CSetupData& setup = *theSetupData;
    const int tapControl = setup.GetTapControlWinding();
    const bool sequence = setup.GetTapSelection() != TAP_SELECTION_SINGLE;
    for (int side = 0; side < 2; ++side) {
        const int w = WindingOfSide(side);
        if (w < 0 || !theDutData->HasTapChanger(w) || !TakesPartIn(takesPart, w) ||
            (w == tapControl && sequence)) {
            continue;
        }
        int tap = theMeasStatus->GetTap(w);
        if (tap >= 0) {
            continue;
        }
        CTapSltnDlg question(*m_owner.System());
        if (!question.Run(CTapSltnDlg::MODE_ACTUAL, w, tap, kTapQuestionOffset,
                          CTapSltnDlg::Define::Disabled)) {
            return false;
        }
        SetActualTap(*m_owner.System(), w, tap);
    }
    // The tap-control winding of a sequence, skipped above, may still have no tap; the range
    // question is then left out and the start goes on.
    return !SidesHaveActualTaps(takesPart) || AskTapRange();
}

bool CTapSequence::AskTapRange() {
    const CSetupData& setup = *theSetupData;
    return setup.GetTapControlWinding() < 0 || setup.GetTapSelection() != TAP_SELECTION_ALL ||
           SelectTapRangeIfUndefined(m_owner);
}

void CTapSequence::ChooseDirection(CSequenceTap& target) {
    const CSetupData& setup = *theSetupData;
    const int w = setup.GetTapControlWinding();
    int first = setup.GetAllTapsFrom();
    int last = setup.GetAllTapsTo();
    if (setup.GetTapSelection() == TAP_SELECTION_NOMINAL_ENDS) {
        first = 0;
        last = theDutData->GetTapCount(w) - 1;
    }
    // In 64 bits: the range comes from files and the remote control.
    const long long current = theMeasStatus->GetTap(w);
    // With a range of 0 to 20 and the tap changer at 15, 5 is less than 15: the target is 20 and
    // the walk goes down. At 10 the distances are equal, so it starts at 0 and goes up, as it does
    // for an unknown tap of -1.
    const bool down = last - current < current - first;
    m_direction = down ? TapDirection::Down : TapDirection::Up;
    target.SetTap(down ? last : first);
}

bool CTapSequence::StepToNextTap(CSequenceTap& target) const {
    return target.StepTap(*theDutData, *theSetupData, m_direction);
}

bool CTapSequence::BringTapChanger(int tap, Confirm confirm) {
    const bool byInstrument = theSetupData->GetRemoteControlled() != 0;
    // The question comes before the drive because the operator may correct the actual tap in it,
    // and DriveTo reads that tap afresh.
    if ((confirm == Confirm::Always || !byInstrument) && !ConfirmPosition(tap)) {
        return false;
    }
    if (byInstrument) {
        return DriveTo(tap);
    }
    const int w = theSetupData->GetTapControlWinding();
    if (theMeasStatus->GetTap(w) != tap) {
        SetActualTap(*m_owner.System(), w, tap);
    }
    return true;
}

bool CTapSequence::ConfirmPosition(int tap) {
    CResSeqStartDlg confirm(*m_owner.System());
    return confirm.RunForTap(tap);
}

bool CTapSequence::DriveTo(int tap, CleaningCycle cleaning) {
    const int w = theSetupData->GetTapControlWinding();
    if (w < 0) {
        return false;
    }
    // Each turn starts from the tap the last one recorded, so from 5 to 8 the moves go to 6, 7 and
    // 8. If 8 is passed over, NextTap gives 9 at 7 and the drive ends with false, the actual tap
    // staying 7.
    for (;;) {
        const int current = theMeasStatus->GetTap(w);
        if (current == tap) {
            return true;
        }
        const bool up = current < tap;
        const int next = theMeasStatus->NextTap(w, up ? kNextTapUp : kNextTapDown, current);
        // A tap the tap changer passes over would have it swing to and fro around it.
        if (next == current || (up ? next > tap : next < tap)) {
            return false;
        }
        CTapChgingDlg wait(*m_owner.System());
        if (!wait.RunEx(CTapChgingDlg::Step::Sequence, w, current, next, cleaning.nCycle,
                        cleaning.nCycles)) {
            return false;
        }
        SetActualTap(*m_owner.System(), w, next);
    }
}
