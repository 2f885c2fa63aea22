#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/family/TapSequence.h"
#include "platform/ui/base/Message.h"

class CAppDialog;
namespace ui {
class Window;
}

// When the calibration failed its checks as it loaded, says so in an error box over `owner`
// (3013, naming the file) and gives true; nothing is measured on it then. User-interface thread.
bool ShowCalibrationFault(ui::Window* owner);

// How far the run of an application dialog has come, and its start in phases. A run starts only
// through the busy flag: the main dialog sets it, and the active dialog starts the run. While it
// prepares, the application asks what the run still needs (CAppDialog::PrepareStart); its pop-ups
// run their own message loops, in which the poll goes on but ends nothing, and a request to the
// run (Continue, Stop) that comes meanwhile, from a key or the remote control, waits for the run
// to be placed. Then, once what the preparation announced (the taps it set) has reached every
// window through the message loop, it places the request with the measurement system
// (CAppDialog::StartRun), which asks nothing; a standby the poll finds then is still the one the
// run began in, until the run shows a state of its own. User-interface thread only.
class CRunStart {
public:
    enum class Phase {
        // No run.
        Idle,
        // The start is being prepared: its questions are open, or what they announced is still
        // on its way to the windows. The poll follows the display but ends nothing, and the
        // requests to the run wait until the run is placed or the start ends.
        Preparing,
        // The request is with the measurement system, which has not shown a state of the run
        // yet: a standby is the one the run began in; the lock ends it.
        Placed,
        // The instrument runs it: standby or the lock ends it.
        Running,
    };

    explicit CRunStart(CAppDialog& dialog) : m_dialog(dialog) {}

    [[nodiscard]] Phase GetPhase() const { return m_phase; }
    // The last start was placed and its run has not ended.
    [[nodiscard]] bool IsActive() const {
        return m_phase == Phase::Placed || m_phase == Phase::Running;
    }
    // The start is placed on the busy flag but not yet begun, or it is being prepared, or the
    // busy run is in one of the application's steps that open it.
    [[nodiscard]] bool IsOpening() const;
    // The application's steps in which its busy run still opens.
    void OpensWhile(std::function<bool()> opening) { m_opensWhile = std::move(opening); }

    // After a change of the busy flag: a set flag begins the first start (a refused one drops
    // the flag again); whoever dropped it ended the run.
    void OnBusyChanged();
    // Prepares a start and has it placed once what the preparation announced has reached every
    // window (Place); false when it ended before that. The busy flag stays as it is.
    [[nodiscard]] bool Begin(StartStep step);
    // The message that places the prepared start (WM_PLACE_START): behind what waits in the
    // queue, a bounded number of times, then the request goes to the measurement system. A
    // refusal, or a busy flag dropped meanwhile, ends the start and drops the busy flag.
    void Place();
    // Keeps a request to the run (the next step, Stop) that comes while its start is being
    // prepared; true when kept. It is posted again once the run is placed or the start ended.
    [[nodiscard]] bool Defer(const ui::Message& message);
    // The run shows a state of its own: a placed run now runs.
    void OnStateShown();
    // Whether the standby or lock the poll found ends the run; `standbyShown`: the dialog's
    // state before it was standby.
    [[nodiscard]] bool EndsRun(bool standbyShown) const;
    // Whether the instrument has ended a run since this start was placed: a run it began and
    // ended between two polls (all of it while the program stood still) shows no state.
    [[nodiscard]] bool HasPlacedRunEnded() const;
    // The run ended.
    void End() { m_phase = Phase::Idle; }
    // A tick of the stop timer: once the run is past its preparation and in the row's stop
    // window, the stop is carried out and the timer ends.
    void OnStopTick();

private:
    // The run is placed or the start has ended: the requests that waited for it are posted
    // again, in their order.
    void EndPreparing(bool placed);
    // A first start that ends without its run, under remote control: the event log says why.
    void LogRemoteStartRefused(std::wstring_view why) const;

    CAppDialog& m_dialog;
    Phase m_phase = Phase::Idle;
    StartStep m_step = StartStep::First;
    // The passes of the placing message behind the queue so far.
    int m_nPlaceRounds = 0;
    // The instrument's count of ended runs just before the start was placed.
    int m_nRunsEndedBeforeStart = 0;
    std::vector<ui::Message> m_deferred;
    std::function<bool()> m_opensWhile;
};
