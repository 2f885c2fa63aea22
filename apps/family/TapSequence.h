#pragma once

#include <functional>

#include "testrecord/SequenceTap.h"

namespace ui {
class Window;
class WindowSystem;
}  // namespace ui

// Which start of a run: its first (the Start key), or the next step of a tap sequence at the end
// of a completed run.
enum class StartStep { First, Next };

// When the operator confirms the tap changer's position before a sequence measures at a tap:
// always (the first tap of a sequence), or only when he moves the tap changer by hand (the later
// taps, to which the instrument moves it itself).
enum class Confirm { Always, WhenByHand };

// The cycle of a tap cleaning run that a move belongs to, which the tap changing pop-up shows;
// none outside cleaning.
struct CleaningCycle {
    int nCycle = 0;
    int nCycles = 0;
};

// Who set the tap that WM_TAP_CHANGED reports: the operator or the definition (lParam 0), or a
// run's tap question or tap sequence (lParam 1).
enum class TapSource { Operator, Run };

// Which windings of the shown pair take part in a run; every one when empty. The resistance
// applications measure only windings with selected phases.
using TakesPart = std::function<bool(int winding)>;

// Whether the winding of each side that has a tap changer and takes part has an actual tap.
[[nodiscard]] bool SidesHaveActualTaps(const TakesPart& takesPart = {});

// Records the tap a winding stands at after a tap question or a move and tells every window
// (WM_TAP_CHANGED, lParam 1). The windows follow when the message loop runs on: a start lets
// them before it places its request.
void SetActualTap(ui::WindowSystem& system, int winding, int tap);

// The tap sequence of an application: a run measures at the taps of the settings' tap-control
// winding one after the other (the first, nominal and last tap, or every tap of a range), from
// the end of the range nearer to the tap changer to the other end. Before a start the operator
// gives the actual taps the run needs; at each tap he confirms the tap changer's position and
// moves it by hand, or the instrument moves it one tap at a time while a pop-up waits.
//
// Every question and wait is a modal pop-up with its own message loop: an application calls
// these while its start is being prepared (CAppDialog::PrepareStart), when the family's poll ends
// no run. The tap a sequence goes to next is kept by the application's result store
// (CSequenceTap). User-interface thread only.
class CTapSequence {
public:
    // `owner`: the application dialog, over which the pop-ups open.
    explicit CTapSequence(ui::Window& owner) : m_owner(owner) {}

    // Whether a run walks a tap sequence: a tap selection is set, the tap-control winding is
    // valid, and it is a winding of the shown pair that takes part.
    [[nodiscard]] static bool Applies(const TakesPart& takesPart = {});

    // The tap questions of a start and its way to a tap. First step: the actual taps and, when a
    // sequence applies, its direction and the tap changer brought to its first tap. Next step:
    // when a sequence applies, its next tap and the tap changer brought there. False when the
    // operator cancelled, or at a next step when there is none.
    [[nodiscard]] bool Prepare(StartStep step, CSequenceTap& target,
                               const TakesPart& takesPart = {});

    // Asks for the actual tap of each side's winding that takes part and has a tap changer but
    // no actual tap (not for the tap-control winding of a sequence, which goes to its taps);
    // then, with every tap known, for the range of a sequence over all taps. False when the
    // operator cancelled.
    [[nodiscard]] bool AskActualTaps(const TakesPart& takesPart = {});
    // The range of a sequence over all taps, asked for where it lies outside the taps; false
    // when the operator cancelled.
    [[nodiscard]] bool AskTapRange();
    // The target becomes the end of the range nearer to the tap changer (on a tie the first
    // tap), and the sequence walks from there to the other end.
    void ChooseDirection(CSequenceTap& target);
    [[nodiscard]] TapDirection GetDirection() const { return m_direction; }
    // Moves the target on in the direction of the sequence; false past the end of its range.
    [[nodiscard]] bool StepToNextTap(CSequenceTap& target) const;

    // Brings the tap changer of the tap-control winding to `tap`: the operator confirms its
    // position as `confirm` says, then he has moved it by hand (the tap becomes the actual one)
    // or the instrument moves it (DriveTo). False when the operator did not go on or a move
    // failed.
    [[nodiscard]] bool BringTapChanger(int tap, Confirm confirm);
    // The operator confirms the tap changer's position for `tap` (and may correct the actual
    // tap); false when he does not go on.
    [[nodiscard]] bool ConfirmPosition(int tap);
    // The instrument moves the tap changer to `tap` one approachable tap at a time, each move
    // waited for by the tap changing pop-up. False when a move was not confirmed, no tap-control
    // winding is set, or the tap changer cannot go further towards `tap` (an unknown actual tap,
    // a tap outside the taps or one that is not approached).
    [[nodiscard]] bool DriveTo(int tap, CleaningCycle cleaning = {});

private:
    ui::Window& m_owner;
    TapDirection m_direction = TapDirection::Up;
};
