#!/usr/bin/env python3
"""Measurements of many copies of the program at once, against those of a quiet machine.

A program that falls behind, on a loaded machine or stopped for a while, must measure slower,
never wrong: on the simulated hardware its clock waits for it, so it gets the same samples later
and stores the same values; where it cannot, the run ends with an error that names the cause.

First one copy of the program runs alone (the quiet run): headless on a fresh data root at the
time scale given, the default scenario (ynd11_oltc), it measures over the remote control the
resistance of both windings (RES, HV phase 1 and the LV pair it pairs with) and the turns ratio
of the three phases (TR), as scripts/soak_sequences.py does. Then N copies run at once, each on
a fresh data root of its own, and beside them one more copy that the script pauses for
--pause-ms of every second (SIGSTOP, then SIGCONT); each of them runs the same measurements
--rounds times. Every run that ends without error must store every value within --tolerance
(0.01 %) of the quiet run's; every other run is counted by its error (MEAS:Error?). Interlock
is counted apart, since nobody opens the interlock here. From each program's event log the
lines that tell of a program that fell behind are counted: lost converter rows ("ADC: Samples
lost"), a lost permission ("Ready Lost"), the lock ("System Locked") and the hardware that
could not keep up.

Every wait is bounded by the program's own clock (its simulator's panel answers clock?), not by
the script's: a loaded machine slows the clock down. Every program the script starts is ended
by its own process id (SIGTERM, then SIGKILL after a bound). The data roots are removed unless
--keep is given; those of programs with an error or a wrong value are kept, their paths printed.

Exit status: 1 when a value was wrong, a run ended in Interlock, a run hung or a program died;
else 0. Errors other than Interlock are listed, and fail only with --strict.

Usage: load_runs.py TESTSET [--programs 9] [--time-scale 100] [--pause-ms 400]
                    [--period-ms 1000] [--rounds 1]
                    [--tolerance 0.0001] [--keep] [--strict]
Standard library only.
"""
import argparse
import collections
import os
import signal
import sys
import threading
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "remote"))
import run_follow  # noqa: E402
from started_program import program_clock_s  # noqa: E402
import soak_sequences as soak  # noqa: E402

# Simulated seconds after which a run that has not ended is a hang.
RUN_BOUND_SIM_S = 3600.0
# Real seconds after which a program whose clock does not move at all is taken as hung.
CLOCK_STILL_S = 120.0

# The values each measurement stores, by name: RES:DATA:R? gives HV1..3, LV1..3, TV1..3, of
# which HV phase 1 and its LV pair (index 5) are measured; TR:DATA:RR? the three phases.
RES_VALUES = {"R HV1": 0, "R LV3": 5}
TR_VALUES = {"TR 1": 0, "TR 2": 1, "TR 3": 2}

# How long the simulator's panel may take to tell the clock of a loaded program.
PANEL_TIMEOUT_S = 30.0

# Event log lines that tell of a program that fell behind, counted per program.
BEHIND_LINES = (
    ("rows lost", "ADC: Samples lost"),
    ("ready lost", "Ready Lost"),
    ("locked", "System Locked"),
    ("no reading", "No Reading in Step"),
    ("could not keep up", "could not keep up"),
)


class ProgramClock:
    """The program's clock for run_follow, which also gives up on a program whose clock has not
    moved for CLOCK_STILL_S of real time (the bound then passes at once)."""

    def __init__(self, data):
        self.data = data
        self.last = None
        self.moved_at = time.monotonic()

    def __call__(self):
        now = program_clock_s(self.data, PANEL_TIMEOUT_S)
        if self.last is None or now != self.last:
            self.last = now
            self.moved_at = time.monotonic()
        elif time.monotonic() - self.moved_at > CLOCK_STILL_S:
            return now + RUN_BOUND_SIM_S * 2
        return now


class Run:
    def __init__(self, app):
        self.app = app
        self.kind = None  # "stored", "error", "hang", "died"
        self.error = ""
        self.values = {}
        self.detail = ""
        self.wall_s = 0.0
        self.clock_s = 0.0


def stored_values(remote, app):
    if app == "RES":
        texts = remote.query("RES:DATA:R?").split(",")
        wanted = RES_VALUES
    else:
        texts = remote.query("TR:DATA:RR?").split(",")
        wanted = TR_VALUES
    values = {}
    for name, index in wanted.items():
        value = soak.number(texts[index]) if index < len(texts) else None
        values[name] = value
    return values


def measure(program, remote, app):
    """One run of the application: its outcome, and whether the connection can go on."""
    run = Run(app)
    clock = ProgramClock(program.data)
    started_wall = time.monotonic()
    try:
        started_clock = clock()
        followed = run_follow.follow_run(remote, app, clock, RUN_BOUND_SIM_S)
        run.wall_s = time.monotonic() - started_wall
        run.clock_s = (clock.last or started_clock) - started_clock
        if followed.chosen != app:
            run.kind = "hang"
            run.detail = "MEAS:App? answered %r" % followed.chosen
            return run, False
        if not followed.ended:
            run.kind = "hang"
            run.detail = "not ended: %s" % soak.summarise(followed.seen)
            return run, False
        run.error = remote.query("MEAS:Error?")
        if run.error != "NoError":
            run.kind = "error"
            run.detail = soak.summarise(followed.seen)
            return run, True
        run.kind = "stored"
        run.values = stored_values(remote, app)
        return run, True
    except (soak.NoAnswer, OSError) as e:
        run.kind = "hang"
        run.detail = "no answer: %s" % e
        return run, False
    except soak.Gone as e:
        run.kind = "died"
        run.detail = "connection lost: %s, program %s" % (
            e, "running" if program.alive() else "ended")
        return run, False


class Copy:
    """One copy of the program and what its runs gave."""

    def __init__(self, name, args, paused=False):
        self.name = name
        self.args = args
        self.paused = paused
        self.program = None
        self.runs = []
        self.failure = ""
        self.behind = collections.Counter()
        self.done = threading.Event()

    def start(self):
        self.program = soak.Program(self.args.executable, self.args.time_scale, 0)

    def work(self, apps):
        try:
            self.program.wait_ready()
            # The remote control listens once the main dialog shows, a little after standby.
            deadline = time.monotonic() + soak.READY_TIMEOUT_S
            listening = "remote control:  TCP port %d" % self.program.port
            while listening not in self.program.output():
                if time.monotonic() > deadline or not self.program.alive():
                    raise soak.Gone("the remote control did not take port %d"
                                    % self.program.port)
                time.sleep(0.1)
            remote = soak.Remote(self.program.port)
            remote.write("REN")
            for command in soak.SETTINGS:
                remote.write(command)
            if remote.query("Mode?") != "Remote":
                raise soak.Gone("REN did not bring remote mode")
            for app in apps:
                run, go_on = measure(self.program, remote, app)
                self.runs.append(run)
                if not go_on:
                    break
            remote.close()
        except (soak.Gone, soak.NoAnswer, OSError) as e:
            self.failure = str(e)
        finally:
            self.done.set()

    def finish(self):
        if self.program.alive():
            self.program.process.send_signal(signal.SIGCONT)
        for line in self.program.log_lines():
            for what, text in BEHIND_LINES:
                if text in line:
                    self.behind[what] += 1
        self.clean = self.program.end()


def pause_while_working(copy, pause_s, period_s):
    """Stops the copy's process for pause_s of every period_s until its work is done."""
    pid = copy.program.process.pid
    while not copy.done.is_set():
        try:
            os.kill(pid, signal.SIGSTOP)
            time.sleep(pause_s)
        finally:
            try:
                os.kill(pid, signal.SIGCONT)
            except ProcessLookupError:
                return
        copy.done.wait(period_s - pause_s)


def run_copies(copies, apps, pause_s=0.0, period_s=1.0):
    threads = []
    for copy in copies:
        copy.start()
    for copy in copies:
        threads.append(threading.Thread(target=copy.work, args=(apps,), daemon=True))
        if copy.paused:
            threads.append(threading.Thread(target=pause_while_working, args=(copy, pause_s, period_s),
                                            daemon=True))
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for copy in copies:
        copy.finish()


def note(text):
    print("[%s] %s" % (time.strftime("%H:%M:%S"), text), flush=True)


def off_by(value, reference):
    return abs(value - reference) / abs(reference)


def judge(copies, reference, tolerance):
    """Prints one row per copy and returns the totals."""
    totals = collections.Counter()
    header = "%-10s %5s %6s %6s %6s %5s %5s %12s  %s" % (
        "program", "runs", "stored", "right", "wrong", "hang", "died", "largest off",
        "errors, and the event log's lines of a program behind")
    print(header)
    print("-" * len(header))
    for copy in copies:
        counts = collections.Counter()
        errors = collections.Counter()
        largest = 0.0
        wrong_details = []
        for run in copy.runs:
            counts["runs"] += 1
            if run.kind == "stored":
                counts["stored"] += 1
                bad = []
                for name, value in run.values.items():
                    ref = reference.get(name)
                    if value is None or ref is None:
                        bad.append("%s %s" % (name, value))
                        continue
                    largest = max(largest, off_by(value, ref))
                    if off_by(value, ref) > tolerance:
                        bad.append("%s %.7g against %.7g" % (name, value, ref))
                if bad:
                    counts["wrong"] += 1
                    wrong_details.append("%s: %s" % (run.app, "; ".join(bad)))
                else:
                    counts["right"] += 1
            elif run.kind == "error":
                errors[run.error] += 1
                if "Interlock" in run.error.split(","):
                    counts["interlock"] += 1
            else:
                counts[run.kind] += 1
        if copy.failure:
            counts["died"] += 1
        said = ", ".join("%s %d" % (k, v) for k, v in sorted(copy.behind.items()))
        errs = ", ".join("%s %d" % (k, v) for k, v in sorted(errors.items()))
        print("%-10s %5d %6d %6d %6d %5d %5d %11.5f%%  %s" % (
            copy.name, counts["runs"], counts["stored"], counts["right"], counts["wrong"],
            counts["hang"], counts["died"], 100 * largest,
            "; ".join(x for x in (errs, said) if x) or "-"))
        for detail in wrong_details:
            print("           wrong: " + detail)
        for run in copy.runs:
            if run.kind in ("hang", "died") or (run.kind == "error" and run.detail):
                print("           %s %s %s: %s" % (run.app, run.kind, run.error, run.detail))
        if copy.failure:
            print("           failed: " + copy.failure.splitlines()[0])
        totals.update(counts)
        totals.update({"error " + k: v for k, v in errors.items()})
        totals.update({"log " + k: v for k, v in copy.behind.items()})
        totals["largest off ppm"] = max(totals["largest off ppm"], round(largest * 1e6))
        copy.keep = bool(errors or wrong_details or copy.failure or counts["hang"]
                         or counts["died"])
    return totals


def parse_args(argv):
    parser = argparse.ArgumentParser(
        description="Runs many copies of the program at once, one of them paused every second, "
                    "and compares their measurements with a quiet run's.")
    parser.add_argument("executable", help="the program, build/app/testset")
    parser.add_argument("--programs", type=int, default=9,
                        help="copies that run at once, beside the paused one (default 9)")
    parser.add_argument("--time-scale", type=float, default=100.0,
                        help="the programs' --time-scale (default 100)")
    parser.add_argument("--pause-ms", type=int, default=400,
                        help="how long the paused copy is stopped in every second (default 400)")
    parser.add_argument("--period-ms", type=int, default=1000,
                        help="the paused copy is stopped once in each such period (default 1000)")
    parser.add_argument("--rounds", type=int, default=1,
                        help="times each copy runs the resistance and the ratio (default 1)")
    parser.add_argument("--tolerance", type=float, default=1e-4,
                        help="largest relative difference to the quiet run (default 1e-4)")
    parser.add_argument("--keep", action="store_true", help="keep every data root")
    parser.add_argument("--strict", action="store_true",
                        help="fail on any error, not only Interlock")
    args = parser.parse_args(argv)
    if args.programs < 0 or args.rounds < 1 or not 0 <= args.pause_ms < args.period_ms:
        parser.error("--programs from 0, --rounds from 1, --pause-ms from 0 to below --period-ms")
    if not os.access(args.executable, os.X_OK):
        parser.error("%s is no program to run" % args.executable)
    return args


def main(argv):
    args = parse_args(argv)
    apps = ["RES", "TR"] * args.rounds
    note("load: %s, time scale %g, %d programs and one paused %d ms in every %d ms, %d rounds of %s"
         % (args.executable, args.time_scale, args.programs, args.pause_ms, args.period_ms,
            args.rounds,
            "+".join(apps[:2])))
    quiet = Copy("quiet", args)
    copies = [Copy("p%d" % (i + 1), args) for i in range(args.programs)]
    copies.append(Copy("paused", args, paused=True))
    everyone = [quiet]
    try:
        note("the quiet run")
        run_copies([quiet], apps[:2])
        reference = {}
        for run in quiet.runs:
            if run.kind == "stored":
                reference.update(run.values)
        if len(reference) != len(RES_VALUES) + len(TR_VALUES) or None in reference.values():
            judge([quiet], reference, args.tolerance)
            raise SystemExit("the quiet run stored no complete reference: %s" % reference)
        note("reference: " + ", ".join("%s %.7g" % kv for kv in sorted(reference.items())))
        note("%d programs at once, one of them paused" % len(copies))
        started = time.monotonic()
        everyone += copies
        run_copies(copies, apps, args.pause_ms / 1000.0, args.period_ms / 1000.0)
        note("done in %.0f s" % (time.monotonic() - started))
        print()
        judge([quiet], reference, args.tolerance)
        print()
        totals = judge(copies, reference, args.tolerance)
    finally:
        for copy in everyone:
            if copy.program is not None and copy.program.alive():
                copy.program.end()
    print()
    print("total: %d runs, %d stored (%d right, %d wrong), %d Interlock, %d hung, %d died; "
          "largest difference %.4f %%" % (
              totals["runs"], totals["stored"], totals["right"], totals["wrong"],
              totals["interlock"], totals["hang"], totals["died"],
              totals["largest off ppm"] / 1e4))
    print("errors: " + (", ".join("%s %d" % (k[6:], v) for k, v in sorted(totals.items())
                                  if k.startswith("error ")) or "none"))
    print("event log: " + (", ".join("%s %d" % (k[4:], v) for k, v in sorted(totals.items())
                                     if k.startswith("log ")) or "nothing of a program behind"))
    for copy in everyone:
        if args.keep or getattr(copy, "keep", False):
            print("kept %s: %s" % (copy.name, copy.program.folder))
        else:
            copy.program.remove()
    failed = totals["wrong"] + totals["interlock"] + totals["hang"] + totals["died"]
    if args.strict:
        failed += sum(v for k, v in totals.items() if k.startswith("error "))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
