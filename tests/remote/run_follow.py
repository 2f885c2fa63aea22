"""A measurement run over the remote control, started and followed as a client does it.

The application is chosen (MEAS:App) and handed over (RemoteToLocal), its run started
(MEAS:Start) and followed with Testing? and MEAS:State? every POLL_S until Testing? has been 1
and is 0 again with the state Standby, or until the bound has passed on the caller's clock.
Standard library only: the test clients of tests/remote and the scripts of scripts/ import it.
"""
import time

POLL_S = 0.05


class Followed:
    """What following one run saw: what MEAS:App? answered after the hand-over, whether the run
    ended within the bound, the pairs of answers (Testing?, MEAS:State?) as they changed, and
    the clock's seconds from the start to the last poll."""

    def __init__(self, chosen):
        self.chosen = chosen
        self.ended = False
        self.seen = []
        self.elapsed_s = 0.0


def follow_run(remote, app, clock, bound_s, on_poll=None, tell=None):
    """Starts the application's run and follows it to its end or to `bound_s` seconds of
    `clock()` after the start; starts nothing when MEAS:App? does not answer `app`.

    `remote` writes commands and answers queries (write, query). `on_poll(testing, state, now)`
    is called at each poll of a run that has not ended, `now` being that poll's clock: the heat
    run's MEAS:Continue is sent from there. `tell(what)` hears of the hand-over and the run as
    they begin."""
    tell = tell or (lambda what: None)
    remote.write("MEAS:App " + app)
    tell("hand-over")
    remote.write("RemoteToLocal")
    followed = Followed(remote.query("MEAS:App?"))
    if followed.chosen != app:
        return followed
    remote.write("MEAS:Start")
    tell("run " + app)
    started = clock()
    been_testing = False
    while True:
        now = clock()
        followed.elapsed_s = now - started
        testing = remote.query("Testing?")
        state = remote.query("MEAS:State?")
        if not followed.seen or followed.seen[-1] != (testing, state):
            followed.seen.append((testing, state))
        been_testing = been_testing or testing == "1"
        if been_testing and testing == "0" and state == "Standby":
            followed.ended = True
            return followed
        if on_poll is not None:
            on_poll(testing, state, now)
        if now - started > bound_s:
            return followed
        time.sleep(POLL_S)
