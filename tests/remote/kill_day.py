#!/usr/bin/env python3
"""A day of measurements over the remote control, with the program killed at random moments.

The real program runs headless on the simulator and a plain socket client works through a day:
winding resistance, turns ratio, demagnetisation, vector group and heat run, in that order. At
random moments (a seeded generator: a fixed seed unless --seed gives another; it is printed) the
program is killed
with SIGKILL, wherever it is: starting, taking the settings, measuring, saving. Each start is
killed at a moment drawn evenly from the time the rest of the day would take it (its start and
the runs still to come; at least twice its start and first run), so that the kills fall all
over the day and the day still gets on.
Then, before the program is started again on the same data root:

  - every test file and settings file of the data root, and the warning sound, reads back
    through the program's own readers (SAVED_RESULTS --files, tests/remote/tools); the event log
    may miss its last line and is not read;
  - the automatic save (Test.rec) holds every measurement of the killed program that the client
    saw finish: its run ended without error and its DATA queries had answered before the kill.
    The tests of the earlier programs of the day are in History by then (each start files the
    last run's Test.rec there), and each is still held whole by one file there or in Test.rec.

Then the program must start again on the same data root (a killed program's instance lock goes
with it, so no refusal is expected) and the day goes on with the run the kill cut short. Each
run is marked so that its records are its own: the manual temperature of a resistance run and
the test voltage of a turns ratio run grow from run to run. A day done, the program is ended in
order and checked the same way, and the next day begins on a fresh data root. No program,
killed or not, may write a sanitizer report, and one ended in order must exit with status 0.

Every run the client sees end must end without error, and the heat run's measurement starts on
one MEAS:Continue: the transformer is sound and the program has just started on it. A run is
bounded by the program's clock (the simulator's panel tells it), not by the client's: a machine
that cannot keep up slows the program's clock down.

At the end it prints the seed and the counts: kills (and what the client was doing at each),
days, measurements confirmed, whole files read. The seed repeats the delays from each start to
its kill, not the instructions they fall on.

Usage: kill_day.py TESTSET SAVED_RESULTS [--kills 5] [--seed S] [--time-scale 50] [--keep]
                   [--verbose]
"""
import argparse
import collections
import os
import random
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_follow  # noqa: E402
import started_program  # noqa: E402
from pyvisa_client import exp, program_clock_s  # noqa: E402
from started_program import STARTED, free_port  # noqa: E402
from pyvisa_client import fixed as pyvisa_fixed  # noqa: E402

DAY = ("RES", "TR", "DEM", "VGD", "HR")

# Settings each program gets after REN; RemoteToLocal hands them over with every run. The
# resistance run measures HV phase 1 and the LV phase it pairs with in YNd11 (LV 3) at 5 A, at
# the manual temperature alone and without correction; the heat run samples one phase ten
# times, every 2 s.
SETTINGS = (
    "RES:SET:Mode Auto",
    "RES:SET:Current HV,5",
    "RES:SET:Temp:Enable 0",
    "RES:SET:Temp:Use 0,0,0,0,0,0,1",
    "TR:SET:Meas:Frequency 50",
    "HR:SET:Mode 1Ph",
    "HR:SET:Interval 2",
    "HR:SET:NumPoints 10",
)
# RES:DATA:R? answers HV 1..3, LV 1..3, TV 1..3: the two measured are HV 1 and LV 3.
RES_MEASURED = {0: (0, 0), 5: (1, 2)}
WINDINGS = {"HV": 0, "LV": 1, "TV": 2}
PHASES = 3

# About how long each run and a start take on the simulator, in simulated seconds: the spans
# the kill moments are drawn from.
RUN_SIM_S = {"RES": 430.0, "TR": 50.0, "DEM": 380.0, "VGD": 90.0, "HR": 300.0}
START_SIM_S = 50.0
# A start is killed within the rest of its day, but not within less than this many times its
# start and its first run: the last run of a day still ends now and then.
KILL_SPAN = 2.0

QUERY_TIMEOUT_S = 20.0
# Seconds of the program's clock a run may take before it counts as hung.
RUN_BOUND_SIM_S = 1200.0
STARTUP_S = 120.0
# The kill moments' seed unless --seed gives another.
SEED = 7405


class Gone(Exception):
    """The program closed the connection, ended, or did not answer."""


class Failure(Exception):
    """What the test found wrong."""


def check(condition, what):
    if not condition:
        raise Failure(what)


def fixed(decimals, value):
    return pyvisa_fixed(decimals)(value)


class Remote:
    """The remote control as lines ending CR LF over a plain socket."""

    def __init__(self, port):
        try:
            self.sock = socket.create_connection(("127.0.0.1", port), timeout=QUERY_TIMEOUT_S)
        except OSError as e:
            raise Gone("connect: %s" % e) from e
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buffer = b""

    def close(self):
        self.sock.close()

    def write(self, command):
        try:
            self.sock.sendall(command.encode("ascii") + b"\r\n")
        except OSError as e:
            raise Gone("%s: %s" % (command, e)) from e

    def read_line(self):
        while b"\r\n" not in self.buffer:
            try:
                data = self.sock.recv(4096)
            except OSError as e:
                raise Gone(str(e)) from e
            if not data:
                raise Gone("connection closed")
            self.buffer += data
        line, self.buffer = self.buffer.split(b"\r\n", 1)
        return line.decode("utf-8", "replace")

    def query(self, command):
        self.write(command)
        return self.read_line()


class Program(started_program.Program):
    """One start of the program on the day's data root, and its kill at a chosen delay."""

    def __init__(self, executable, data, time_scale, kill_after_s, doing):
        self.port = free_port()
        self.doing = doing
        self.killed_while = None
        super().__init__(executable, ["--headless", "--listen", "127.0.0.1", "--port",
                                      str(self.port), "--data", data, "--time-scale",
                                      str(time_scale)])
        self.timer = None
        if kill_after_s is not None:
            self.timer = threading.Timer(kill_after_s, self.kill)
            self.timer.start()

    def kill(self):
        if self.process.poll() is None:
            self.killed_while = self.doing[0]
            super().kill()

    def wait_ready(self):
        """The output up to standby."""
        try:
            return self.wait_for(STARTED, STARTUP_S)
        except AssertionError as e:
            raise Gone(str(e)) from e

    def was_killed(self):
        """Whether the kill fell; waits for the program's end once it did."""
        if self.killed_while is None:
            return False
        self.process.wait()
        return True

    def end(self):
        """Ends the program in order (the day is done, or the test failed) unless the kill fell
        first; fails on what its end tells (started_program)."""
        if self.timer is not None:
            self.timer.cancel()
            self.timer.join()
        super().end()


# --- What the client saw finish, and what a saved test must hold of it.


def later(saved, marker):
    """Whether a saved mark belongs to a later run than the marker (both texts)."""
    return round(float(saved), 2) > round(float(marker), 2)


class Session:
    """The measurements one start of the program finished and the client read back: the last
    of each resistance and turns ratio key (a later run replaces the record of its key), every
    demagnetisation in order, the last vector group and every heat run series as far as read."""

    def __init__(self, number):
        self.number = number
        self.res = {}  # (winding, phase) -> (T text, R text)
        self.tr = {}  # phase -> (voltage text, RR text)
        self.dem = []  # (winding, phase, cycles, duration)
        self.vgd = None  # the three shift texts
        self.hr = {}  # (winding, phase) -> (sample count, elapsed text, R text)
        self.confirmed = 0

    def held_by(self, records):
        """What the records of a saved test lack of the session; empty when they hold it all."""
        lacking = []
        for (winding, phase), (temp, resistance) in self.res.items():
            found = [(r["T"], r["R"]) for r in records.get("RES", ())
                     if (int(r["winding"]), int(r["phase"])) == (winding, phase)]
            if not any(exp(float(t)) == temp and exp(float(rr)) == resistance or
                       later(t, temp) for t, rr in found):
                lacking.append("RES %d,%d T=%s R=%s (saved %s)" % (winding, phase, temp,
                                                                 resistance, found))
        for phase, (voltage, ratio) in self.tr.items():
            found = [(r["Voltage"], r["RR"]) for r in records.get("TR", ())
                     if int(r["phase"]) == phase]
            if not any(fixed(3, float(v)) == voltage and exp(float(rr)) == ratio or
                       later(v, voltage) for v, rr in found):
                lacking.append("TR phase %d voltage %s RR %s (saved %s)" % (phase, voltage, ratio,
                                                                           found))
        saved_dem = [(int(r["winding"]), int(r["phase"]), int(r["cycles"]), int(r["duration"]))
                     for r in records.get("DEM", ())]
        if saved_dem[:len(self.dem)] != self.dem:
            lacking.append("DEM %s (saved %s)" % (self.dem, saved_dem))
        if self.vgd is not None:
            found = [tuple(fixed(2, float(shift)) for shift in r["shift"].split(","))
                     for r in records.get("VGD", ())]
            if self.vgd not in found:
                lacking.append("VGD %s (saved %s)" % (self.vgd, found))
        for (winding, phase), (count, elapsed, resistance) in self.hr.items():
            series = {r["series"]: (int(r["winding"]), int(r["phase"]))
                      for r in records.get("HR", ())}
            found = [(r["elapsed"], exp(float(r["R"]))) for r in records.get("HRS", ())
                     if series.get(r["series"]) == (winding, phase) and
                     int(r["sample"]) == count]
            if (elapsed, resistance) not in found:
                lacking.append("HR %d,%d sample %d at %s s R=%s (saved %s)"
                               % (winding, phase, count, elapsed, resistance, found))
        return lacking


def read_files(saved_results, data):
    """The files of the data root as the program's readers find them: {path: (read, records by
    kind)}."""
    lines = subprocess.run([saved_results, "--files", data], check=True, capture_output=True,
                           encoding="utf-8", errors="replace").stdout.splitlines()
    files = {}
    records = None
    for line in lines:
        kind, *fields = line.split(" ")
        fields = dict(f.split("=", 1) for f in fields)
        if kind == "FILE":
            records = collections.defaultdict(list)
            files[fields["path"]] = (fields["read"] == "ok", records)
        else:
            records[kind].append(fields)
    return files


TEST_REC = "program/Test.rec"


def check_data_root(saved_results, data, sessions, current, counts):
    """Every file whole; the current session's measurements in Test.rec, every earlier one's
    in one test file of History or in Test.rec."""
    files = read_files(saved_results, data)
    damaged = [path for path, (read, _) in files.items() if not read]
    check(not damaged, "damaged files: %s" % damaged)
    counts["whole files"] += len(files)
    for session in sessions:
        if session.confirmed == 0:
            continue
        if session is current:
            check(TEST_REC in files, "program %d measured %d times, and there is no Test.rec"
                  % (session.number, session.confirmed))
            lacking = session.held_by(files[TEST_REC][1])
            check(not lacking, "Test.rec lacks measurements of program %d that finished: %s"
                  % (session.number, "; ".join(lacking)))
            continue
        holders = [path for path, (_, records) in files.items()
                   if (path == TEST_REC or path.startswith("card/History/")) and
                   not session.held_by(records)]
        check(holders, "no test file holds the %d measurements of program %d; Test.rec lacks %s"
              % (session.confirmed, session.number,
                 "; ".join(session.held_by(files.get(TEST_REC, (True, {}))[1]))))


# --- The runs.


def follow_run(remote, app, clock, doing):
    """Starts the chosen application and follows its run to its end, which must come without
    error within RUN_BOUND_SIM_S of the program's clock (`clock()`, in seconds). The heat run's
    timer, once started, waits for MEAS:Continue to start its measurement: it is sent once."""
    continued = False

    def continue_heat_run(testing, state, now):
        nonlocal continued
        if app == "HR" and testing == "1" and not continued:
            remote.write("MEAS:Continue")
            continued = True

    def tell(what):
        doing[0] = what

    followed = run_follow.follow_run(remote, app, clock, RUN_BOUND_SIM_S, continue_heat_run,
                                     tell)
    check(followed.chosen == app, "MEAS:App %s was not taken" % app)
    check(followed.ended, "the %s run did not end within %g s of the program's clock: %s"
          % (app, RUN_BOUND_SIM_S, followed.seen[-12:]))
    doing[0] = "read " + app
    error = remote.query("MEAS:Error?")
    check(error == "NoError", "the %s run ended with %s: %s" % (app, error, followed.seen[-12:]))


def values(reply, count):
    parts = reply.split(",")
    check(len(parts) == count, "%d values expected: %s" % (count, reply))
    return parts


def read_res(remote, session, marker):
    resistances = values(remote.query("RES:DATA:R?"), 3 * PHASES)
    temperatures = values(remote.query("RES:DATA:T?"), 3 * PHASES)
    found = {}
    for index, key in RES_MEASURED.items():
        check(temperatures[index] == exp(marker) and resistances[index] != "-",
              "the resistance run's %s: R %s at %s, not at %s" % (key, resistances[index],
                                                               temperatures[index], exp(marker)))
        found[key] = (temperatures[index], resistances[index])
    return lambda: session.res.update(found)


def read_tr(remote, session, marker):
    ratios = values(remote.query("TR:DATA:RR?"), PHASES)
    voltages = values(remote.query("TR:DATA:Voltage?"), PHASES)
    check(all(v == fixed(3, marker) for v in voltages) and "-" not in ratios,
          "the turns ratio run: RR %s at %s V, not at %s V" % (ratios, voltages, marker))
    return lambda: session.tr.update(
        {phase: (voltages[phase], ratios[phase]) for phase in range(PHASES)})


def read_dem(remote, session, marker):
    winding, phase = remote.query("DEM:SET:Phase?").split(",")
    reply = remote.query("DEM:DATA? %s,%s" % (winding, phase)).rstrip(";")
    cycles, duration = values(reply, 2)
    check(cycles != "-", "no demagnetisation record of %s %s: %s" % (winding, phase, reply))
    record = (WINDINGS[winding], int(phase) - 1, int(cycles), int(duration))
    return lambda: session.dem.append(record)


def read_vgd(remote, session, marker):
    shifts = tuple(values(remote.query("VGD:DATA:PhaseShift?"), PHASES))
    check("-" not in shifts, "the vector group run: shifts %s" % (shifts,))

    def confirm():
        session.vgd = shifts
    return confirm


def read_hr(remote, session, marker):
    found = {}
    for name, winding in WINDINGS.items():
        for phase in range(PHASES):
            reply = remote.query("HR:DATA:Test? %s,%d" % (name, phase + 1))
            if reply == "-":
                continue
            count = int(reply.split(",")[-1])
            if count == 0:
                continue
            sample = values(remote.query("HR:DATA? %s,%d,%d" % (name, phase + 1, count)), 6)
            found[(winding, phase)] = (count, sample[1], sample[2])
    grown = [key for key, (count, _, _) in found.items()
             if count > session.hr.get(key, (0,))[0]]
    check(grown, "the heat run added no sample: %s" % found)
    return lambda: session.hr.update(found)


READERS = {"RES": read_res, "TR": read_tr, "DEM": read_dem, "VGD": read_vgd, "HR": read_hr}


# --- The day.


class Day:
    def __init__(self, args, number, counts):
        self.args = args
        self.number = number
        self.counts = counts
        self.folder = tempfile.mkdtemp(prefix="kill-day-")
        self.data = os.path.join(self.folder, "data")
        self.next_run = 0
        self.marks = 0
        self.sessions = []

    def kill_span(self):
        """Wall seconds from a start within which it is killed."""
        rest = START_SIM_S + sum(RUN_SIM_S[app] for app in DAY[self.next_run:])
        first = START_SIM_S + RUN_SIM_S[DAY[self.next_run]] if self.next_run < len(DAY) else 0.0
        return max(rest, KILL_SPAN * first) / self.args.time_scale

    def mark(self, app):
        """The run's own manual temperature or test voltage."""
        self.marks += 1
        return {"RES": 20.0 + 0.01 * self.marks, "TR": 40.0 + 0.01 * self.marks}.get(app)

    def start(self, kill_after_s, doing):
        session = Session(len(self.sessions) + 1)
        self.sessions.append(session)
        doing[0] = "start"
        program = Program(self.args.executable, self.data, self.args.time_scale, kill_after_s,
                          doing)
        return program, session

    def open(self, program, doing):
        banner = program.wait_ready()
        check("remote control:  TCP port %d" % program.port in banner,
              "the remote control did not take its port:\n" + banner)
        remote = Remote(program.port)
        check(remote.query("*IDN?") == "Brisko", "*IDN?")
        remote.read_line()
        remote.read_line()
        doing[0] = "settings"
        remote.write("REN")
        check(remote.query("Mode?") == "Remote", "REN did not bring remote mode")
        for command in SETTINGS:
            remote.write(command)
        return remote

    def run_on(self, program, session, doing):
        """Runs the rest of the day on this program; True when the day is done."""
        remote = self.open(program, doing)

        def clock():
            try:
                return program_clock_s(self.data, QUERY_TIMEOUT_S)
            except OSError as e:
                raise Gone("clock?: %s" % e) from e

        while self.next_run < len(DAY):
            app = DAY[self.next_run]
            marker = self.mark(app)
            doing[0] = "settings"
            if app == "RES":
                remote.write("RES:SET:Phase:Select 1")
                remote.write("RES:SET:Temp:Man %.2f" % marker)
            elif app == "TR":
                remote.write("TR:SET:Meas:Voltage %.2f" % marker)
            began = time.monotonic()
            follow_run(remote, app, clock, doing)
            if self.args.verbose:
                print("kill_day:   %s ended in %.1f s" % (app, time.monotonic() - began),
                      flush=True)
            confirm = READERS[app](remote, session, marker)
            # Every DATA query has answered: the measurement is the client's now.
            confirm()
            session.confirmed += 1
            self.counts["measurements confirmed"] += 1
            self.next_run += 1
        doing[0] = "day done"
        remote.write("GTL")
        remote.query("Mode?")
        remote.close()
        return True

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def run(args, rng, counts):
    """Days until the kills are done."""
    kills = 0
    day_number = 0
    doing = ["start"]
    while kills < args.kills:
        day_number += 1
        day = Day(args, day_number, counts)
        counts["days"] += 1
        print("kill_day: day %d on %s" % (day_number, day.data), flush=True)
        try:
            while True:
                kill_after_s = rng.uniform(0.0, day.kill_span())
                program, session = day.start(kill_after_s if kills < args.kills else None,
                                             doing)
                try:
                    try:
                        done = day.run_on(program, session, doing)
                    except Gone as e:
                        if not program.was_killed():
                            raise Failure("%s; the program was not killed, its output:\n%s"
                                          % (e, program.output[-3000:])) from e
                        done = False
                except BaseException:
                    program.end()
                    raise
                if not done:
                    # What the killed program wrote before its kill still counts.
                    program.end()
                    kills += 1
                    counts["killed: " + program.killed_while] += 1
                    if args.verbose:
                        print("kill_day:   killed after %.1f s: %s" % (
                            kill_after_s, program.killed_while), flush=True)
                    check_data_root(args.saved_results, day.data, day.sessions, session, counts)
                    continue
                program.end()
                if program.killed_while is not None:
                    # The kill fell after the day's last run: its check still counts.
                    kills += 1
                    counts["killed: " + program.killed_while] += 1
                check_data_root(args.saved_results, day.data, day.sessions, session, counts)
                break
        except (Failure, started_program.Fault):
            args.keep = True
            raise
        finally:
            if args.keep:
                print("kill_day: kept %s" % day.folder, flush=True)
            else:
                day.remove()
    return kills


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("executable", help="the program, build/app/testset")
    parser.add_argument("saved_results", help="the saved results reader, build/tests/saved_results")
    parser.add_argument("--kills", type=int, default=5, help="kills to make (default 5)")
    parser.add_argument("--seed", type=int, default=SEED,
                        help="the kill moments' seed (default %d)" % SEED)
    parser.add_argument("--time-scale", type=float, default=50.0,
                        help="the program's --time-scale (default 50)")
    parser.add_argument("--keep", action="store_true", help="keep the data roots")
    parser.add_argument("--verbose", action="store_true", help="tell each run and each kill")
    args = parser.parse_args(argv)
    if args.kills < 0 or args.time_scale <= 0:
        parser.error("--kills from 0, --time-scale above 0")
    return args


def main(argv):
    args = parse_args(argv)
    seed = args.seed
    print("kill_day: seed %d, %d kills, time scale %g" % (seed, args.kills, args.time_scale),
          flush=True)
    counts = collections.Counter()
    started = time.monotonic()
    try:
        kills = run(args, random.Random(seed), counts)
    except (Failure, started_program.Fault) as e:
        print("kill_day: FAILED (seed %d): %s" % (seed, e), flush=True)
        return 1
    print("kill_day: seed %d: %d kills in %d days, %d measurements confirmed, %d whole files "
          "read, %.0f s" % (seed, kills, counts["days"], counts["measurements confirmed"],
                            counts["whole files"], time.monotonic() - started))
    for name in sorted(counts):
        if name.startswith("killed: "):
            print("  %-26s %d" % (name, counts[name]))
    print("kill_day: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
