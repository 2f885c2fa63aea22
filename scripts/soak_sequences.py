#!/usr/bin/env python3
"""Soak of the measurement applications in random orders, over the remote control.

Starts the real program headless, one copy per sequence on a fresh temporary data root (the
default scenario, ynd11_oltc: a 40 MVA 110/21 kV YNd11 with its changer at the nominal
position), and runs a random sequence of the applications that MEAS:Start starts remotely:
RES (winding resistance), TR (turns ratio), DEM (demagnetisation), VGD (vector group) and HR
(heat run). Each run is chosen, handed over and started as a client does it (MEAS:App X,
RemoteToLocal, MEAS:Start; the heat run's timer then waits for MEAS:Continue, which starts its
measurement), then followed with Testing? and MEAS:State? every 50 ms until Testing? has been 1
and is 0 again with the state Standby. A run that has not ended within the bound (20 minutes
of simulated time, that is bound / time scale of wall time) is a hang: MEAS:Stop is sent and
the script records whether that ended it; a program that Stop did not free is ended and its
sequence is over. After each run MEAS:Error? is read and, without error, the stored result is
checked against the transformer:

  RES  RES:DATA:R? of HV phase 1 and the LV pair it is measured with (RES:SET:Phase:Select 1):
       0.600 Ohm per HV phase, 70 mOhm per LV delta phase = 0.04667 Ohm between two LV
       terminals, each within 0.1 %. The temperature correction is off and the simulated
       windings stand at the 20 degC the resistances are given at.
  TR   TR:DATA:RR? of the three phases, each within 0.1 % of 110000/sqrt(3)/21000 = 3.02419.
  VGD  VGD:DATA:PhaseShift? of the three phases: each a whole number of 30 degree steps, clock
       11.
  DEM  DEM:DATA? of the winding and phase set (DEM:SET:Phase?): a record of 1 to the set
       number of cycles (DEM:SET:Cycles?) and a duration above 0.
  HR   every series of HV and LV whose start time (HR:DATA:Test?) is new holds the set number
       of samples (HR:SET:NumPoints 30 at HR:SET:Interval 10 s, HR:SET:Mode 1Ph: about six
       minutes of simulated time with the opening), and at least one new series is there.
       Each sample's resistance (HR:DATA?) is positive and finite, and those taken from 240 s
       after the series' first sample on are within 1 % of the winding's resistance at its
       temperature: at the temperature the sample reports, or, where it reports none ("-", as
       without a probe), at the 20 degC the simulated winding stands at (the scenario has no
       heating, and the few amperes of the test warm it by far less than 0.1 K). The earlier
       samples hold the winding's settling, which is no fault: the first one, taken as the
       measurement begins, carries the inductive voltage (several Ohm), and the LV delta
       settles with a time constant of about 40 s (twice its resistance after 10 s, within
       1 % after some 220 s), the HV within 1 % after 10 s.

Per order (consecutive pairs of runs within the sequences by default, "RES>TR"; --pairs 3 for
triples; a run too near its sequence's start for a whole order counts under "start>..."), it
counts the runs, the results right, the errors (MEAS:Error? not NoError, by error name), the
hangs (and how many MEAS:Stop ended), the wrong values with NoError, and the programs that
died. At the end, or on Ctrl-C, it prints a table of one row per order and a total line.

Exit status: 1 when any run hung, died, or stored a wrong value with NoError; else 130 after
Ctrl-C; else 0.

--load N starts N busy processes (Python busy loops) for the duration, to play a loaded
machine. Every program the script starts is ended by its own process id (SIGTERM, then SIGKILL
after a bound). The data roots are removed unless --keep is given; those of sequences with a
failure or an error are always kept, their paths printed, so that the event log in
program/Log/ can be read.

Usage: soak_sequences.py TESTSET [--minutes 60] [--time-scale 50] [--load N] [--seed S]
                         [--pairs 2] [--length 6] [--keep] [--port N]
Standard library only.
"""
import argparse
import collections
import math
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

# The run-following loop is the remote test clients' own.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "remote"))
import run_follow  # noqa: E402
from started_program import free_port  # noqa: E402

APPS = ("RES", "TR", "DEM", "VGD", "HR")

# The transformer of the scenario ynd11_oltc at its nominal tap and 20 degC.
HV_PHASE_OHMS = 0.600
LV_PHASE_OHMS = 0.070
# Between two terminals of a delta: one phase beside the other two in series.
LV_TERMINAL_OHMS = LV_PHASE_OHMS * (2 * LV_PHASE_OHMS) / (3 * LV_PHASE_OHMS)
TURNS_RATIO = 110000 / math.sqrt(3) / 21000
CLOCK = 11
WINDING_CELSIUS = 20.0
REF_CELSIUS = 20.0
COPPER_KELVIN = 235.0

R_TOLERANCE = 0.001
RATIO_TOLERANCE = 0.001
HR_TOLERANCE = 0.01

# The resistance run: HV phase 1 and the LV phase it pairs with in YNd11, which is phase 3
# (index 5 of RES:DATA:R?'s nine values HV1..3, LV1..3, TV1..3).
RES_MEASURED = {0: HV_PHASE_OHMS, 5: LV_TERMINAL_OHMS}

HR_INTERVAL_S = 10
HR_POINTS = 30
# The samples before this many seconds after a series' first one hold the winding's settling.
HR_SETTLED_S = 240

QUERY_TIMEOUT_S = 10.0
READY_TIMEOUT_S = 120.0
STOP_WAIT_SIM_S = 120.0
TERM_WAIT_S = 20.0
LOG_LINES = 20

# The settings each sequence gives its copy of the program after REN; RemoteToLocal hands them
# over with every run.
SETTINGS = (
    "RES:SET:Mode Auto",
    "RES:SET:Phase:Select 1",
    "RES:SET:Temp:Enable 0",
    "HR:SET:Mode 1Ph",
    "HR:SET:Interval %d" % HR_INTERVAL_S,
    "HR:SET:NumPoints %d" % HR_POINTS,
)


class NoAnswer(Exception):
    """A query the program did not answer in time."""


class Gone(Exception):
    """The program closed the connection or ended."""


class Remote:
    """A connection to the remote control: commands and their replies as lines ending CR LF."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=QUERY_TIMEOUT_S)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buffer = b""

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass

    def write(self, command):
        try:
            self.sock.sendall(command.encode("ascii") + b"\r\n")
        except OSError as e:
            raise Gone("%s: %s" % (command, e)) from e

    def read_line(self, timeout=QUERY_TIMEOUT_S):
        deadline = time.monotonic() + timeout
        while b"\r\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise NoAnswer()
            self.sock.settimeout(left)
            try:
                data = self.sock.recv(4096)
            except socket.timeout:
                raise NoAnswer() from None
            except OSError as e:
                raise Gone(str(e)) from e
            if not data:
                raise Gone("connection closed")
            self.buffer += data
        line, self.buffer = self.buffer.split(b"\r\n", 1)
        return line.decode("utf-8", "replace")

    def query(self, command, lines=1):
        self.write(command)
        try:
            return "\n".join(self.read_line() for _ in range(lines))
        except NoAnswer:
            raise NoAnswer(command) from None


def end_process(process, wait_s=TERM_WAIT_S):
    """Ends one process the script started, by its pid: SIGTERM, then SIGKILL after wait_s.
    True when SIGTERM sufficed."""
    if process.poll() is not None:
        return True
    try:
        os.kill(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return True
    try:
        process.wait(timeout=wait_s)
        return True
    except subprocess.TimeoutExpired:
        pass
    try:
        os.kill(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()
    return False


class Program:
    """The program headless on a fresh data root in a temporary folder of its own, its output
    in testset.out beside the data root."""

    def __init__(self, executable, time_scale, port):
        self.folder = tempfile.mkdtemp(prefix="soak-")
        self.data = os.path.join(self.folder, "data")
        os.mkdir(self.data)
        self.output_path = os.path.join(self.folder, "testset.out")
        self.port = port or free_port()
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        with open(self.output_path, "wb") as output:
            # A session of its own: Ctrl-C on the terminal reaches the script alone, which ends
            # the program itself.
            self.process = subprocess.Popen(
                [executable, "--headless", "--listen", "127.0.0.1", "--port", str(self.port),
                 "--data", self.data, "--time-scale", str(time_scale)],
                stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT, env=env,
                start_new_session=True)

    def output(self):
        try:
            with open(self.output_path, "r", encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def wait_ready(self):
        """Waits for the standby line; the output when it came, else an exception."""
        deadline = time.monotonic() + READY_TIMEOUT_S
        while True:
            text = self.output()
            if "instrument: standby" in text:
                return text
            if self.process.poll() is not None:
                raise Gone("the program ended before standby (status %s):\n%s"
                           % (self.process.returncode, text))
            if time.monotonic() > deadline:
                raise NoAnswer("no standby within %d s:\n%s" % (READY_TIMEOUT_S, text))
            time.sleep(0.1)

    def alive(self):
        return self.process.poll() is None

    def end(self):
        return end_process(self.process)

    def log_lines(self):
        """The lines of the event log of the run."""
        folder = os.path.join(self.data, "program", "Log")
        try:
            names = sorted(os.listdir(folder))
        except OSError:
            return []
        if not names:
            return []
        with open(os.path.join(folder, names[-1]), "r", encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


# --- One run.


class Outcome:
    def __init__(self, app):
        self.app = app
        self.kind = None  # "right", "error", "wrong", "hang", "died"
        self.errors = []
        self.stop_ended = None
        self.detail = ""
        self.wall_s = 0.0


class HeatRunContinues:
    """The heat run: Start opens the run and its timer, which waits in standby; Continue starts
    the measurement once the opening (its offset nulling) has passed. Called at each poll of the
    run (run_follow's on_poll), it sends MEAS:Continue once the run has waited long enough, and
    again, at most twice, while the start of the measurement did not take."""

    def __init__(self, remote, sim_s):
        self.remote = remote
        self.sim_s = sim_s
        self.sent = 0
        self.last = None
        self.waiting_since = None
        self.nulled = False
        self.measured = False

    def __call__(self, testing, state, now):
        if self.last != (testing, state):
            self.last = (testing, state)
            self.waiting_since = now
        if state == "OffsetNulling":
            self.nulled = True
        if state not in ("Standby", "OffsetNulling"):
            self.measured = True
        if testing != "1" or state != "Standby" or self.measured:
            return
        held = now - self.waiting_since
        if self.sent == 0 and held > self.sim_s(30 if self.nulled else 60):
            self.send(now)
        elif 0 < self.sent < 3 and held > self.sim_s(60):
            # Still waiting: the start of the measurement did not take.
            self.send(now)

    def send(self, now):
        self.remote.write("MEAS:Continue")
        self.sent += 1
        self.waiting_since = now


def follow_run(remote, app, bound_s, sim_s):
    """Starts the application and follows its run to its end or the bound. Returns (ended,
    states seen, detail). `sim_s` converts simulated seconds to wall seconds."""
    continues = HeatRunContinues(remote, sim_s) if app == "HR" else None
    followed = run_follow.follow_run(remote, app, time.monotonic, bound_s, continues)
    if followed.chosen != app:
        return False, [], "MEAS:App? answered %r after MEAS:App %s" % (followed.chosen, app)
    if followed.ended:
        return True, followed.seen, ""
    detail = "not ended after %.0f s: states %s" % (followed.elapsed_s, summarise(followed.seen))
    if continues is not None:
        detail += ", %d MEAS:Continue" % continues.sent
    return False, followed.seen, detail


def summarise(seen, last=12):
    text = " ".join("%s/%s" % (t, s) for t, s in seen[-last:])
    return ("... " if len(seen) > last else "") + text


def stop_hung(remote, wait_s):
    """MEAS:Stop after a hang; True when the instrument is then idle in standby."""
    remote.write("MEAS:Stop")
    deadline = time.monotonic() + wait_s
    while time.monotonic() < deadline:
        if remote.query("Testing?") == "0" and remote.query("MEAS:State?") == "Standby":
            return True
        time.sleep(run_follow.POLL_S * 4)
    return False


def off_by(value, expected):
    return abs(value - expected) / expected


def number(text):
    try:
        value = float(text)
    except ValueError:
        return None
    return value if math.isfinite(value) else None


def check_res(remote, context):
    values = remote.query("RES:DATA:R?").split(",")
    if len(values) != 9:
        return ["RES:DATA:R? answered %d values: %s" % (len(values), ",".join(values))]
    wrong = []
    names = ["HV1", "HV2", "HV3", "LV1", "LV2", "LV3", "TV1", "TV2", "TV3"]
    for i, text in enumerate(values):
        expected = RES_MEASURED.get(i)
        if expected is None:
            if text != "-":
                wrong.append("%s %s, never measured" % (names[i], text))
            continue
        value = number(text)
        if value is None:
            wrong.append("%s %s, no value" % (names[i], text))
        elif off_by(value, expected) > R_TOLERANCE:
            wrong.append("%s %s Ohm, %.3f %% off %.5f" % (names[i], text,
                                                          100 * off_by(value, expected), expected))
    return wrong


def check_phases(remote, query, judge):
    """The three per-phase values a DATA query answers, each judged: judge(value) gives what is
    wrong with a number, or None."""
    values = remote.query(query).split(",")
    if len(values) != 3:
        return ["%s answered %s" % (query, ",".join(values))]
    wrong = []
    for phase, text in enumerate(values, 1):
        value = number(text)
        fault = "no value" if value is None else judge(value)
        if fault is not None:
            wrong.append("phase %d: %s, %s" % (phase, text, fault))
    return wrong


def check_tr(remote, context):
    def judge(ratio):
        off = off_by(ratio, TURNS_RATIO)
        return "%.3f %% off %.5f" % (100 * off, TURNS_RATIO) if off > RATIO_TOLERANCE else None
    return check_phases(remote, "TR:DATA:RR?", judge)


def check_vgd(remote, context):
    def judge(degrees):
        clock = round(degrees / 30.0) % 12
        return "clock %d" % clock if clock != CLOCK else None
    return check_phases(remote, "VGD:DATA:PhaseShift?", judge)


def check_dem(remote, context):
    winding, phase = context["dem_phase"]
    reply = remote.query("DEM:DATA? %s,%s" % (winding, phase))
    fields = reply.rstrip(";").split(",")
    if len(fields) != 2 or fields[0] == "-":
        return ["DEM:DATA? %s,%s answered %s: no record" % (winding, phase, reply)]
    cycles, duration = number(fields[0]), number(fields[1])
    if cycles is None or duration is None or not 1 <= cycles <= context["dem_cycles"] \
            or duration <= 0:
        return ["DEM:DATA? %s,%s answered %s (cycles 1 to %d, duration above 0)"
                % (winding, phase, reply, context["dem_cycles"])]
    return []


def resistance_at(winding_ohms, celsius):
    return winding_ohms * (COPPER_KELVIN + celsius) / (COPPER_KELVIN + REF_CELSIUS)


def check_hr(remote, context):
    wrong = []
    new_series = 0
    seen_starts = context["hr_starts"]
    for winding, ohms in (("HV", HV_PHASE_OHMS), ("LV", LV_TERMINAL_OHMS)):
        for phase in (1, 2, 3):
            reply = remote.query("HR:DATA:Test? %s,%d" % (winding, phase))
            if reply == "-":
                continue
            key = (winding, phase, reply.split(",")[0])
            if key in seen_starts:
                continue
            seen_starts.add(key)
            new_series += 1
            fields = reply.split(",")
            count = int(fields[-1]) if fields[-1].isdigit() else -1
            if count != HR_POINTS:
                wrong.append("%s%d: %s, not %d samples" % (winding, phase, reply, HR_POINTS))
            bad = []
            expected_text = ""
            first = None
            for sample in range(1, max(count, 0) + 1):
                values = remote.query("HR:DATA? %s,%d,%d" % (winding, phase, sample)).split(",")
                if len(values) != 6:
                    bad.append("#%d %s" % (sample, ",".join(values)))
                    continue
                r, celsius, elapsed = number(values[2]), number(values[5]), number(values[1])
                if sample == 1:
                    first = elapsed
                expected = resistance_at(ohms, WINDING_CELSIUS if celsius is None else celsius)
                expected_text = "%.5f Ohm at %s degC" % (
                    expected, values[5] if celsius is not None else "%.0f" % WINDING_CELSIUS)
                settled = elapsed is not None and first is not None and \
                    elapsed - first >= HR_SETTLED_S
                if r is None or r <= 0 or elapsed is None or \
                        (settled and off_by(r, expected) > HR_TOLERANCE):
                    bad.append("#%d (%s s) %s" % (sample, values[1], values[2]))
            if bad:
                wrong.append("%s%d %d of %d samples off %s: %s"
                             % (winding, phase, len(bad), count, expected_text, ", ".join(bad)))
    if new_series == 0:
        wrong.append("no new heat-run series")
    return wrong


CHECKS = {"RES": check_res, "TR": check_tr, "VGD": check_vgd, "DEM": check_dem, "HR": check_hr}


def run_one(program, remote, app, args, context):
    """One run: its outcome, and whether the sequence can go on with this connection."""
    outcome = Outcome(app)
    started = time.monotonic()
    bound_s = args.bound_minutes * 60.0 / args.time_scale

    def sim_s(seconds):
        return seconds / args.time_scale

    try:
        ended, seen, detail = follow_run(remote, app, bound_s, sim_s)
        outcome.wall_s = time.monotonic() - started
        if not ended:
            outcome.kind = "hang"
            outcome.detail = detail
            outcome.stop_ended = stop_hung(remote, sim_s(STOP_WAIT_SIM_S) + 5.0)
            error = remote.query("MEAS:Error?")
            outcome.detail += "; MEAS:Stop %s; MEAS:Error? %s" % (
                "ended it" if outcome.stop_ended else "did not end it", error)
            return outcome, outcome.stop_ended
        error = remote.query("MEAS:Error?")
        if error != "NoError":
            outcome.kind = "error"
            outcome.errors = error.split(",")
            outcome.detail = "states %s" % summarise(seen)
            return outcome, True
        wrong = CHECKS[app](remote, context)
        if wrong:
            outcome.kind = "wrong"
            outcome.detail = "; ".join(wrong)
        else:
            outcome.kind = "right"
        return outcome, True
    except NoAnswer as e:
        outcome.wall_s = outcome.wall_s or time.monotonic() - started
        outcome.detail += ("; " if outcome.detail else "") + "no answer to %s within %.0f s" % (
            e, QUERY_TIMEOUT_S)
        outcome.kind = "hang"
        outcome.stop_ended = False
        return outcome, False
    except Gone as e:
        outcome.wall_s = outcome.wall_s or time.monotonic() - started
        status = program.process.poll()
        outcome.detail += ("; " if outcome.detail else "") + "connection lost (%s), program %s" % (
            e, "running" if status is None else "ended with status %s" % status)
        outcome.kind = "died"
        return outcome, False


# --- The counts per order.


class Counts:
    def __init__(self):
        self.runs = 0
        self.right = 0
        self.errors = collections.Counter()
        self.error_runs = 0
        self.hangs = 0
        self.stopped = 0
        self.wrong = 0
        self.died = 0
        self.wall_s = 0.0

    def add(self, outcome):
        self.runs += 1
        self.wall_s += outcome.wall_s
        if outcome.kind == "right":
            self.right += 1
        elif outcome.kind == "error":
            self.error_runs += 1
            self.errors.update(outcome.errors)
        elif outcome.kind == "hang":
            self.hangs += 1
            self.stopped += 1 if outcome.stop_ended else 0
        elif outcome.kind == "wrong":
            self.wrong += 1
        elif outcome.kind == "died":
            self.died += 1

    def merge(self, other):
        for name in ("runs", "right", "error_runs", "hangs", "stopped", "wrong", "died",
                     "wall_s"):
            setattr(self, name, getattr(self, name) + getattr(other, name))
        self.errors.update(other.errors)

    def failed(self):
        return self.hangs + self.wrong + self.died > 0


def order_key(apps, index, length):
    first = index - length + 1
    key = ">".join(apps[max(first, 0):index + 1])
    return ("start>" + key) if first < 0 else key


def print_table(counts, out=sys.stdout):
    header = ("order", "runs", "right", "errors", "hangs", "stop ok", "wrong", "died", "mean s",
              "errors by name")
    rows = []
    total = Counts()
    for key in sorted(counts, key=lambda k: (k.startswith("start>"), k)):
        c = counts[key]
        total.merge(c)
        rows.append((key, c))
    rows.append(("total", total))
    table = []
    for key, c in rows:
        table.append((key, str(c.runs), str(c.right), str(c.error_runs), str(c.hangs),
                      str(c.stopped), str(c.wrong), str(c.died),
                      "%.1f" % (c.wall_s / c.runs if c.runs else 0.0),
                      ", ".join("%s %d" % e for e in sorted(c.errors.items())) or "-"))
    widths = [max(len(header[i]), *(len(r[i]) for r in table)) for i in range(len(header))]

    def line(cells):
        return "  ".join(cell.ljust(widths[i]) if i in (0, len(cells) - 1)
                         else cell.rjust(widths[i]) for i, cell in enumerate(cells)).rstrip()

    print(line(header), file=out)
    print("-" * len(line(header)), file=out)
    for i, cells in enumerate(table):
        if i == len(table) - 1:
            print("-" * len(line(header)), file=out)
        print(line(cells), file=out)
    print("(mean s: wall seconds per run; errors: runs whose MEAS:Error? was not NoError; "
          "stop ok: hangs that MEAS:Stop ended)", file=out)
    return total


# --- Sequences.


def note(text):
    print("[%s] %s" % (time.strftime("%H:%M:%S"), text), flush=True)


def open_session(program, args):
    """Starts the program and connects: the connection, in remote mode with the settings."""
    banner = program.wait_ready()
    if "remote control:  TCP port %d" % program.port not in banner:
        raise Gone("the remote control did not take port %d:\n%s" % (program.port, banner))
    remote = Remote(program.port)
    idn = remote.query("*IDN?", lines=3).split("\n")
    if len(idn) != 3 or not idn[2].startswith("SN: "):
        raise Gone("*IDN? answered %r" % idn)
    remote.write("REN")
    if remote.query("Mode?") != "Remote":
        raise Gone("REN did not bring remote mode")
    for command in SETTINGS:
        remote.write(command)
    context = {
        "hr_starts": set(),
        "dem_phase": remote.query("DEM:SET:Phase?").split(","),
        "dem_cycles": int(remote.query("DEM:SET:Cycles?")),
    }
    return remote, context


def run_sequence(number_, args, rng, counts, deadline, state):
    apps = [rng.choice(APPS) for _ in range(args.length)]
    program = None
    for attempt in range(3):
        program = Program(args.executable, args.time_scale, args.port)
        state["program"] = program
        try:
            remote, context = open_session(program, args)
            break
        except (Gone, NoAnswer, OSError) as e:
            program.end()
            kept = program.folder
            if attempt == 2:
                raise SystemExit("the program did not come up three times; last in %s: %s"
                                 % (kept, e))
            note("sequence %d: the program did not come up (%s); again" % (number_, e))
            program.remove()
    note("sequence %d: %s, data root %s" % (number_, ">".join(apps), program.data))
    keep = args.keep
    done = []
    try:
        for index, app in enumerate(apps):
            if time.monotonic() > deadline:
                break
            logged = len(program.log_lines())
            outcome, go_on = run_one(program, remote, app, args, context)
            done.append(app)
            key = order_key(apps, index, args.pairs)
            counts[key].add(outcome)
            state["any_failure"] = state["any_failure"] or outcome.kind in ("hang", "wrong",
                                                                            "died")
            text = outcome.kind
            if outcome.kind == "error":
                text += " " + ",".join(outcome.errors)
            note("  %-22s %-6s %5.1f s%s" % (key, text, outcome.wall_s,
                                             (": " + outcome.detail) if outcome.kind != "right"
                                             and outcome.detail else ""))
            if outcome.kind != "right":
                keep = True
                # What the event log said during the run, less the state codes and the
                # multiplexer settings of every step.
                said = [line for line in program.log_lines()[logged:]
                        if "| State - " not in line and " Mux: " not in line]
                for log_line in said[-LOG_LINES:]:
                    print("      log | " + log_line)
            if not go_on:
                note("  sequence %d ends here" % number_)
                break
        try:
            remote.write("GTL")
        except Gone:
            pass
        remote.close()
    finally:
        clean = program.end()
        if not clean:
            note("  the program did not end on SIGTERM within %d s: killed" % TERM_WAIT_S)
            keep = True
        state["program"] = None
        if keep:
            note("  kept: %s (event log in data/program/Log/, output in testset.out)"
                 % program.folder)
        else:
            program.remove()


def start_load(count):
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"],
                             stdin=subprocess.DEVNULL, start_new_session=True)
            for _ in range(count)]


def parse_args(argv):
    parser = argparse.ArgumentParser(
        description="Runs the program's measurement applications in random orders over its "
                    "remote control and reports a figure per order.")
    parser.add_argument("executable", help="the program, build/app/testset")
    parser.add_argument("--minutes", type=float, default=60.0,
                        help="wall minutes to go on starting runs (default 60)")
    parser.add_argument("--time-scale", type=float, default=50.0,
                        help="the program's --time-scale (default 50)")
    parser.add_argument("--load", type=int, default=0,
                        help="busy processes beside it for the duration (default 0)")
    parser.add_argument("--seed", type=int, default=None, help="the random orders' seed")
    parser.add_argument("--pairs", type=int, default=2,
                        help="runs per order counted: 2 pairs, 3 triples (default 2)")
    parser.add_argument("--length", type=int, default=6,
                        help="runs per sequence, one program start each (default 6)")
    parser.add_argument("--bound-minutes", type=float, default=20.0,
                        help="simulated minutes after which a run is a hang (default 20)")
    parser.add_argument("--port", type=int, default=0,
                        help="the remote control's TCP port (default: a free one)")
    parser.add_argument("--keep", action="store_true",
                        help="keep every data root, not only those of failures")
    args = parser.parse_args(argv)
    if args.pairs < 1 or args.length < 1 or args.load < 0 or args.time_scale <= 0:
        parser.error("--pairs and --length from 1, --load from 0, --time-scale above 0")
    if not os.access(args.executable, os.X_OK):
        parser.error("%s is no program to run" % args.executable)
    return args


def main(argv):
    args = parse_args(argv)
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(2 ** 31)
    rng = random.Random(seed)
    note("soak: %s, %.0f min, time scale %g, load %d, seed %d, orders of %d, %d runs a "
         "sequence, hang bound %g simulated min (%.0f s)"
         % (args.executable, args.minutes, args.time_scale, args.load, seed, args.pairs,
            args.length, args.bound_minutes, args.bound_minutes * 60 / args.time_scale))

    # SIGTERM ends the soak as Ctrl-C does.
    def interrupted(signum, frame):
        raise KeyboardInterrupt()

    signal.signal(signal.SIGTERM, interrupted)
    counts = collections.defaultdict(Counts)
    state = {"program": None, "any_failure": False}
    load = start_load(args.load)
    deadline = time.monotonic() + args.minutes * 60.0
    interrupted_by_user = False
    try:
        number_ = 0
        while time.monotonic() < deadline:
            number_ += 1
            run_sequence(number_, args, rng, counts, deadline, state)
    except KeyboardInterrupt:
        interrupted_by_user = True
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        note("interrupted")
        program = state["program"]
        if program is not None:
            program.end()
            note("kept: %s" % program.folder)
    finally:
        for process in load:
            end_process(process, 5.0)
    print()
    print("seed %d, orders of %d" % (seed, args.pairs))
    total = print_table(counts)
    if total.failed():
        print("FAILED: %d hangs (%d ended by MEAS:Stop), %d wrong values with NoError, "
              "%d programs died" % (total.hangs, total.stopped, total.wrong, total.died))
        return 1
    return 130 if interrupted_by_user else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
