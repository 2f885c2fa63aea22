#!/usr/bin/env python3
"""A test engineer's day with the instrument, from a PyVISA script (pyvisa-py's TCP socket
resource, default options) against the real program running headless on the simulator's
40 MVA 110/21 kV YNd11 with its on-load tap changer, on a fresh data root.

In the order of the day:

  identify      *IDN? (three lines), the mode local.
  tap changer   the operator's part before the script takes over, on the remote screen ("VNC 1",
                then RFB presses at the keys' positions): the tap changer test from tap 1 to the
                last, each change made at the simulated tap changer's control (its panel), then
                the tap changer back to its nominal position. The remote control has no start
                for it, and a hand-over clears the definition's tap changer: it goes first.
  hand-over     REN, the definition (DUT:) and every application's settings into the remote
                copy, each read back, then RemoteToLocal.
  runs          winding resistance (before the ratio), turns ratio, vector group,
                demagnetisation, heat run (its timer, then its samples with MEAS:Continue),
                temperature rise (MEAS:Start again once its step is stable); each started with
                MEAS:Start and followed through Testing?, MEAS:State? and MEAS:Error? to its end.
  back          GTL, and the operator on the screen again: magnetic balance and short-circuit
                impedance (its LV winding short-circuited on the simulator's panel).

After each run its results are read by the application's DATA queries and compared with the
test the program saved by itself (Test.rec, through the program's own record reader,
SAVED_RESULTS) and with the simulated transformer; the screen's runs, which have no DATA
queries, are compared with the transformer through Test.rec. At the end the saved test holds the
results of all nine applications.

The remote screen's port is fixed (5900) and other programs may serve it on this machine: the
script runs itself in a network namespace of its own (unshare -rn), where the program and the
script see a loopback of their own; where the machine allows no such namespace, the day
runs in the machine's network and needs that port free.

Usage: pyvisa_day.py TESTSET_EXECUTABLE SAVED_RESULTS
"""
import contextlib
import fcntl
import math
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time

import pyvisa

# The helpers below are imported from the source tree, which keeps no compiled copies.
sys.dont_write_bytecode = True
import remote_screen  # noqa: E402
import started_program  # noqa: E402
from pyvisa_client import (exp, fixed, float32, follow_to_standby,  # noqa: E402
                           program_clock_s, res_data, saved_float, saved_results)
from started_program import STARTED as PROGRAM_STARTED  # noqa: E402
from started_program import free_port  # noqa: E402

# Fast, and still slow enough for the simulated hardware's 10 ms grid: a machine that cannot
# keep up slows the program's clock down by itself. What a run may take is bounded by the
# program's clock (the simulator's panel tells it), never by the script's.
TIME_SCALE = 100
IN_NAMESPACE = "TESTSET_DAY_NAMESPACE"
QUERY_TIMEOUT_MS = 10000
POLL_S = 0.05

# The transformer of the scenario ynd11_oltc at 20 degC: its HV phase resistance at tap
# position p (1..17) and nominal 9, its LV delta phase and the resistance between two LV
# terminals (one phase beside the other two in series), its turns ratio and clock, its uk.
HV_PHASE_OHMS = 0.600
LV_PHASE_OHMS = 0.070
LV_TERMINAL_OHMS = LV_PHASE_OHMS * (2 * LV_PHASE_OHMS) / (3 * LV_PHASE_OHMS)
TAP_POSITIONS = 17
NOMINAL_TAP = 9
OHMS_PER_TAP = 0.0085
# The tap changer test's walk: up to the last tap, then down again.
# The Cancel of the tap position confirmation, beside its Continue.
TAP_CONFIRM_CANCEL = (565, 413)
TAP_WALK = ["up"] * (TAP_POSITIONS - 1) + ["down"] * (TAP_POSITIONS - 1)
TURNS_RATIO = 110000 / math.sqrt(3) / 21000
CLOCK = 11
UK_PERCENT = 12.0
WINDING_CELSIUS = 20.0
COPPER_KELVIN = 235.0

R_TOLERANCE = 0.001
RATIO_TOLERANCE = 0.001
HR_TOLERANCE = 0.01
UK_TOLERANCE = 0.5
MB_TOLERANCE = 0.005
CELSIUS_TOLERANCE = 0.5

WINDINGS = ("HV", "LV", "TV")
PHASES = 3

# The settings of the day, each with the reply its query gives back.
RES_CURRENT_A = 5
DEM_CYCLES = 20
HR_INTERVAL_S = 30
HR_POINTS = 10
# Every heat-run sample lies within HR_SETTLING_TOLERANCE of the winding from a series' first
# one on, and within HR_TOLERANCE from HR_SETTLED_S after it: the LV delta settles with a time
# constant of about 40 s, and the run waits at most two minutes for its first sample, by which
# time the charge's excess has fallen to a few per cent (a reading of the charge itself is many
# times the winding).
HR_SETTLING_TOLERANCE = 0.05
HR_SETTLED_S = 240
RISE_INTERVAL_S = 60
# Seconds of the program's clock within which the tap changer walk, and a run the operator starts
# on the screen, must have ended.
WALK_BOUND_S = 15000
SCREEN_RUN_BOUND_S = 9000
RISE_STABLE_H = 0.1
SETTINGS = (
    ("DUT:SET:WindingName Primary,Secondary,Tertiary", "Primary,Secondary,Tertiary"),
    ("DUT:SET:VectorGroup YN,D,11,-,-1", "YN,D,11,-,-1"),
    ("DUT:SET:TempCoeff CopperIEC,CopperANSI,Aluminium", "CopperIEC,CopperANSI,Aluminium"),
    # The probes on the room, the top oil and the HV winding.
    ("TEMP:SET:Sensor 0,1,1,Amb", "1,Amb", "TEMP:SET:Sensor? 0,1"),
    ("TEMP:SET:Sensor 0,2,1,Oil", "1,Oil", "TEMP:SET:Sensor? 0,2"),
    ("TEMP:SET:Sensor 0,3,1,Wdg", "1,Wdg", "TEMP:SET:Sensor? 0,3"),
    # Winding resistance: every phase of HV and LV, 5 A into HV, the temperature of the three
    # probes (the same enable flags as TEMP:SET:Sensor's), no correction to a reference
    # temperature.
    ("RES:SET:Mode Auto", "Auto"),
    ("RES:SET:Current HV,%d" % RES_CURRENT_A, "5.000", "RES:SET:Current? HV"),
    ("RES:SET:Phase:Select HV,1,1,1", None),
    ("RES:SET:Phase:Select LV,1,1,1", None),
    ("RES:SET:Phase:Select TV,0,0,0", "HV,1,1,1;LV,1,1,1;TV,0,0,0"),
    ("RES:SET:Temp:Enable 0", "0"),
    ("RES:SET:Temp:Man 25", "25.00"),
    ("RES:SET:Temp:Use 1,1,1,0,0,0,0", "1,1,1,0,0,0,0"),
    # Turns ratio: 40 V at 60 Hz.
    ("TR:SET:Meas:Voltage 40", "40.000"),
    ("TR:SET:Meas:Frequency 60", "60.000"),
    # Demagnetisation of HV phase 1.
    ("DEM:SET:Phase HV,1", "HV,1"),
    ("DEM:SET:Cycles %d" % DEM_CYCLES, str(DEM_CYCLES)),
    # Heat run: one phase, the fewest samples.
    ("HR:SET:Mode 1Ph", "1Ph"),
    ("HR:SET:Interval %d" % HR_INTERVAL_S, str(HR_INTERVAL_S)),
    ("HR:SET:NumPoints %d" % HR_POINTS, str(HR_POINTS)),
    # Temperature rise: its shortest interval and stable time on oil and winding, no step at
    # rated current.
    ("TRISE:SET:Interval %d" % RISE_INTERVAL_S, str(RISE_INTERVAL_S)),
    ("TRISE:SET:Time:Stable %.1f" % RISE_STABLE_H, "0.100"),
    ("TRISE:SET:Time:IRated 0", "0.000"),
    ("TRISE:SET:StableThreshold 1", "1.000"),
    ("TRISE:SET:StableTemp:Use 1,0,0,1,0,0", "1,0,0,1,0,0"),
)


class DayFailure(AssertionError):
    pass


STEP = ["start"]
STARTED = time.monotonic()
# The data root of the program of the day, whose simulator's panel tells the program's clock.
DATA_ROOT = [None]


def clock():
    """The program's clock in seconds."""
    return program_clock_s(DATA_ROOT[0])


@contextlib.contextmanager
def step(name):
    """Names the step of the day in any failure within it."""
    STEP[0] = name
    print("day: %.0f s, %s" % (time.monotonic() - STARTED, name), flush=True)
    yield


def check(condition, what):
    if not condition:
        raise DayFailure("%s: %s" % (STEP[0], what))


def off_by(value, expected):
    return abs(value - expected) / expected


def hv_phase_ohms(position):
    return HV_PHASE_OHMS + (NOMINAL_TAP - position) * OHMS_PER_TAP


def resistance_at(ohms, celsius):
    return ohms * (COPPER_KELVIN + celsius) / (COPPER_KELVIN + WINDING_CELSIUS)


# --- The program, its panel and its screen.


class Program(started_program.Program):
    """The built program headless on a fresh data root."""

    def __init__(self, executable, data):
        self.data = data
        self.port = free_port()
        super().__init__(executable, ["--headless", "--port", str(self.port), "--data", data,
                                      "--time-scale", str(TIME_SCALE)])
        banner = self.wait_for(PROGRAM_STARTED)
        check("remote control:  TCP port %d" % self.port in banner, banner)

    def switch(self, line):
        """A switch of the simulator's panel: the transformer's side of the day."""
        with socket.socket(socket.AF_UNIX) as s:
            s.connect(os.path.join(self.data, "sim-panel.sock"))
            s.sendall(line.encode() + b"\n")
            reply = s.recv(4096).decode().strip()
        check(reply == "ok", "the simulator's panel answered %r to %s" % (reply, line))


def saved(tool, data, kind):
    """The saved test's records of one kind, each a dict of its fields."""
    return [fields for k, fields in saved_results(tool, data) if k == kind]


def floats(text):
    return [float(v) for v in text.split(",")]


# --- Following a run.


def wait_testing(instrument, name):
    """A start takes a moment to be placed: Testing? reads 1 from then on."""
    deadline = clock() + 60
    while instrument.query("Testing?") != "1":
        check(clock() < deadline, "%s: Testing? did not read 1 after the start" % name)
        time.sleep(POLL_S)


def follow(instrument, name, bound_s, on_poll=None, was_testing=False):
    """Follows a started run through Testing? and MEAS:State? until the instrument is idle again
    (once it has been testing), then MEAS:Error? must read NoError. on_poll(testing, state) may
    act while it waits. `bound_s` is in seconds of the program's clock. The states seen, in
    order."""
    start = clock()
    seen = []
    while True:
        testing = instrument.query("Testing?")
        state = instrument.query("MEAS:State?")
        if not seen or seen[-1] != (testing, state):
            seen.append((testing, state))
        was_testing = was_testing or testing == "1"
        if was_testing and testing == "0" and state == "Standby":
            break
        if on_poll is not None:
            on_poll(testing, state)
        check(clock() - start < bound_s,
              "%s did not end within %d s of the program's clock: Testing?/MEAS:State? %s"
              % (name, bound_s, seen[-12:]))
        time.sleep(POLL_S)
    error = instrument.query("MEAS:Error?")
    check(error == "NoError", "%s: MEAS:Error? answered %s after %s" % (name, error, seen[-12:]))
    return [state for _, state in seen]


def remote_run(instrument, application, bound_s, on_poll=None):
    """The application chosen and handed over, its run started and followed to its end."""
    instrument.write("MEAS:App " + application)
    instrument.write("RemoteToLocal")
    reply = instrument.query("MEAS:App?")
    check(reply == application, "MEAS:App? answered %r after MEAS:App %s" % (reply, application))
    instrument.write("MEAS:Start")
    return follow(instrument, application, bound_s, on_poll)


# --- The operator's runs on the screen.


def tap_changer_on_screen(program, instrument, screen, tool):
    """The tap changer test of the first phase over the whole range, up from tap 1 to the last
    and down again (the settings' default), each change made at the tap changer's control once
    the run waits for it (its capture armed, as the event log says). The run then asks to
    confirm tap 1 for the next phase: the operator cancels there, and the test keeps the first
    phase's transitions (the other two phases would take as long again each)."""
    program.switch("tap=1")
    screen.press(remote_screen.column_row(2))
    screen.press(remote_screen.KEY_START)
    # The start asks to set the first tap: Continue confirms it.
    time.sleep(3)
    screen.press(remote_screen.TAP_CONFIRM_CONTINUE)
    wait_testing(instrument, "TCT")
    deadline = clock() + WALK_BOUND_S
    changes = []
    while len(changes) < len(TAP_WALK):
        check(instrument.query("Testing?") == "1",
              "the run ended after %d of %d tap changes" % (len(changes), len(TAP_WALK)))
        check(clock() < deadline, "the walk did not go on after %d tap changes"
              % len(changes))
        if remote_screen.waits_for_tap_change(program.data):
            triggered = len(remote_screen.scope_lines(program.data))
            program.switch("tap=" + TAP_WALK[len(changes)])
            changes.append(TAP_WALK[len(changes)])
            while (len(remote_screen.scope_lines(program.data)) == triggered
                   and clock() < deadline):
                time.sleep(POLL_S)
        time.sleep(POLL_S)
    # The last transition stored, the confirmation of the next phase comes.
    while len(saved(tool, program.data, "TC")) < len(TAP_WALK):
        check(clock() < deadline, "the last transition was not saved")
        time.sleep(0.2)
    for _ in range(5):
        time.sleep(0.5)
        if instrument.query("Testing?") == "0":
            break
        screen.press(TAP_CONFIRM_CANCEL)
    follow(instrument, "TCT", 3000, was_testing=True)


def check_tap_changer(tool, data):
    """Every transition of the walk up and down, each with the HV resistance of the taps on
    either side."""
    records = saved(tool, data, "TC")
    walk = [(t, t + 1) for t in range(TAP_POSITIONS - 1)]
    walk += [(t, f) for f, t in reversed(walk)]
    check([(int(r["from"]), int(r["to"])) for r in records] == walk,
          "saved transitions: %s" % [(r["from"], r["to"]) for r in records])
    for r in records:
        before, after = int(r["from"]) + 1, int(r["to"]) + 1
        measured = [i for i, valid in enumerate(r["curves"].split(",")) if valid == "1"]
        check(measured, "a transition without a curve: %s" % r)
        for phase in measured:
            for field, at in (("before", before), ("after", after)):
                value = floats(r[field])[phase]
                expected = hv_phase_ohms(at)
                check(off_by(value, expected) <= R_TOLERANCE,
                      "transition %d->%d phase %d: R %s %.5f Ohm, the winding %.5f Ohm at tap %d"
                      % (before, after, phase + 1, field, value, expected, at))


def screen_run(instrument, tool, data, kind, key):
    """A run the operator starts at the screen with the Start key, followed through Testing? and
    MEAS:State? until its result is saved and the instrument is idle again (a short run may
    have ended before the key is let go), then MEAS:Error?."""
    saved_before = len(saved(tool, data, kind))
    key()
    follow_to_standby(
        instrument, lambda seen: len(saved(tool, data, kind)) > saved_before, SCREEN_RUN_BOUND_S,
        0.2,
        lambda seen: "%s did not end within %d s of the program's clock: Testing?/MEAS:State? "
        "%s, %d records saved" % (kind, SCREEN_RUN_BOUND_S, seen[-12:],
                                  len(saved(tool, data, kind))),
        clock)
    error = instrument.query("MEAS:Error?")
    check(error == "NoError", "%s: MEAS:Error? answered %s" % (kind, error))


def balance_on_screen(instrument, screen, tool, data):
    screen.press(remote_screen.column_row(1))
    screen_run(instrument, tool, data, "MB", lambda: screen.press(remote_screen.KEY_START))


def check_balance(tool, data):
    """One record of three injections, the middle phase first. The LV delta leaves the flux of
    the energised limb no path but the other two limbs of the core: from the middle limb half
    returns through each outer one, from an outer limb two thirds through the middle one and a
    third through the far one."""
    records = saved(tool, data, "MB")
    check(len(records) == 1, "saved balance records: %s" % records)
    rows = [floats(row) for row in records[0]["ratio"].split(";")]
    expected = [[1, 1 / 2, 1 / 2], [1, 2 / 3, 1 / 3], [1, 1 / 3, 2 / 3]]
    for injection, (ratios, shares) in enumerate(zip(rows, expected), 1):
        check(all(abs(r - e) <= MB_TOLERANCE for r, e in zip(ratios, shares)),
              "injection %d: ratios %s, the core's %s" % (
                  injection, ", ".join("%.4f" % r for r in ratios),
                  ", ".join("%.4f" % e for e in shares)))
    check(all(c > 0 for c in floats(records[0]["current"])), "currents %s" % records[0])


def impedance_on_screen(program, instrument, screen, tool, data):
    program.switch("lv_short=on")
    screen.press(remote_screen.column_row(3))
    screen_run(instrument, tool, data, "SCI", lambda: screen.press(remote_screen.KEY_START))
    program.switch("lv_short=off")


def check_impedance(tool, data):
    records = saved(tool, data, "SCI")
    check(len(records) == 1, "saved impedance records: %s" % records)
    for phase, epsilon in enumerate(floats(records[0]["epsilon"]), 1):
        check(abs(epsilon - UK_PERCENT) <= UK_TOLERANCE,
              "phase %d: short-circuit voltage %.3f %%, the transformer's %.1f %%"
              % (phase, epsilon, UK_PERCENT))


# --- The remote runs and their results.


def check_resistance(instrument, tool, data):
    """RES:DATA:R/I/U/T? answer the saved record of each winding and phase, "-" for the
    others; every HV phase 0.600 Ohm at 5 A, every LV terminal pair 0.0467 Ohm."""
    records = saved(tool, data, "RES")
    check(sorted((int(r["winding"]), int(r["phase"])) for r in records)
          == [(w, p) for w in (0, 1) for p in range(PHASES)],
          "saved resistance records: %s" % records)
    for field, expected in res_data(records, len(WINDINGS)).items():
        reply = instrument.query("RES:DATA:%s?" % field)
        check(reply == expected, "RES:DATA:%s? answered %s, saved %s" % (field, reply, expected))
    for r in records:
        name = "%s%d" % (WINDINGS[int(r["winding"])], int(r["phase"]) + 1)
        ohms = HV_PHASE_OHMS if r["winding"] == "0" else LV_TERMINAL_OHMS
        check(off_by(float(r["R"]), ohms) <= R_TOLERANCE,
              "%s: %s Ohm, the winding %.5f Ohm" % (name, r["R"], ohms))
        check(abs(float(r["T"]) - WINDING_CELSIUS) <= CELSIUS_TOLERANCE,
              "%s: temperature %s degC, the transformer stands at %.0f"
              % (name, r["T"], WINDING_CELSIUS))
        if r["winding"] == "0":
            check(abs(float(r["I"]) - RES_CURRENT_A) < 0.01,
                  "%s: %s A, not the %d A set" % (name, r["I"], RES_CURRENT_A))


TR_FIELDS = {
    "RR": exp, "RV": exp, "RT": exp, "Phase": fixed(2), "Current": fixed(4),
    "Voltage": fixed(3), "Frequency": fixed(3),
}


def check_turns_ratio(instrument, tool, data):
    records = sorted(saved(tool, data, "TR"), key=lambda r: int(r["phase"]))
    check([int(r["phase"]) for r in records] == list(range(PHASES)),
          "saved turns ratio records: %s" % records)
    for field, text in TR_FIELDS.items():
        expected = ",".join(text(float(r[field])) for r in records)
        reply = instrument.query("TR:DATA:%s?" % field)
        check(reply == expected, "TR:DATA:%s? answered %s, saved %s" % (field, reply, expected))
    reply = instrument.query("TR:DATA:Connection:RV?")
    check(reply == "A-N:a-c,B-N:b-a,C-N:c-b", "TR:DATA:Connection:RV? answered %s" % reply)
    for r in records:
        phase = int(r["phase"]) + 1
        check(float(r["Voltage"]) == 40.0 and float(r["Frequency"]) == 60.0,
              "phase %d: %s V at %s Hz, not the 40 V at 60 Hz set" % (
                  phase, r["Voltage"], r["Frequency"]))
        check(off_by(float(r["RR"]), TURNS_RATIO) <= RATIO_TOLERANCE,
              "phase %d: ratio %s, the transformer's %.5f" % (phase, r["RR"], TURNS_RATIO))


def check_vector_group(instrument, tool, data):
    records = saved(tool, data, "VGD")
    check(len(records) == 1, "saved vector group records: %s" % records)
    r = records[0]
    shifts = floats(r["shift"])
    expected = ",".join("%.2f" % s for s in shifts)
    reply = instrument.query("VGD:DATA:PhaseShift?")
    check(reply == expected, "VGD:DATA:PhaseShift? answered %s, saved %s" % (reply, expected))
    reply = instrument.query("VGD:DATA:Neutral?")
    check(reply == r["neutral"], "VGD:DATA:Neutral? answered %s, saved %s" % (reply, r["neutral"]))
    reply = instrument.query("VGD:DATA:Matrix?")
    check(reply == r["cells"], "VGD:DATA:Matrix? answered %s, saved %s" % (reply, r["cells"]))
    check(int(r["clock"]) == CLOCK, "clock %s, the transformer's %d" % (r["clock"], CLOCK))
    for phase, shift in enumerate(shifts, 1):
        check(round(shift / 30.0) % 12 == CLOCK,
              "phase %d: shift %.2f degrees, not clock %d" % (phase, shift, CLOCK))
    # The HV star's neutral is found, the LV delta has none; YN d is a candidate.
    check(r["neutral"] == "1,0", "neutrals %s, the transformer's YN and d" % r["neutral"])
    cells = [row.split(",") for row in r["cells"].split(";")]
    check(cells[1][2] != "0", "YNd is excluded from the matrix %s" % r["cells"])


def check_demagnetisation(instrument, tool, data):
    records = saved(tool, data, "DEM")
    check(len(records) == 1, "saved demagnetisation records: %s" % records)
    r = records[0]
    check((r["winding"], r["phase"]) == ("0", "0"), "demagnetised %s, not HV 1" % r)
    reply = instrument.query("DEM:DATA? HV,1")
    expected = "%s,%s" % (r["cycles"], r["duration"])
    check(reply == expected, "DEM:DATA? HV,1 answered %s, saved %s" % (reply, expected))
    check(1 <= int(r["cycles"]) <= DEM_CYCLES and int(r["duration"]) > 0,
          "%s cycles (1 to %d) in %s s" % (r["cycles"], DEM_CYCLES, r["duration"]))


def heat_run(instrument):
    """MEAS:Start starts the timer (the switch-off of the heating); one MEAS:Continue, sent as
    soon as the run is testing, starts the samples: the program keeps it until the run has
    opened. The run then measures and ends by itself once its samples are taken."""
    continued = []

    def on_poll(testing, state):
        if testing == "1" and not continued:
            instrument.write("MEAS:Continue")
            continued.append(state)

    seen = remote_run(instrument, "HR", 12000, on_poll)
    check(continued, "the heat run ended before MEAS:Continue: %s" % seen)
    check(any(state not in ("Standby", "OffsetNulling") for state in seen),
          "the heat run never measured after MEAS:Continue: %s" % seen)


def check_heat_run(instrument, tool, data):
    """Each series HR:DATA:Test? names and each sample HR:DATA? answers as saved: the HV phase
    and the LV pair measured with it, the set number of samples at the set interval, their
    resistances at the winding's temperature from the first on, within a few per cent while the
    winding still settles."""
    rows = saved_results(tool, data)
    series = [f for k, f in rows if k == "HR"]
    samples = [f for k, f in rows if k == "HRS"]
    check(sorted((int(s["winding"]), int(s["phase"])) for s in series) == [(0, 0), (1, 2)],
          "saved heat-run series: %s" % series)
    for s in series:
        winding, phase = WINDINGS[int(s["winding"])], int(s["phase"]) + 1
        name = "%s,%d" % (winding, phase)
        reply = instrument.query("HR:DATA:Test? %s" % name)
        expected = "%s %s,%s,%s" % (s["date"], s["time"], s["interval"], s["count"])
        check(reply == expected, "HR:DATA:Test? %s answered %s, saved %s" % (name, reply,
                                                                            expected))
        check(int(s["interval"]) == HR_INTERVAL_S and int(s["count"]) == HR_POINTS,
              "series %s: %s samples every %s s, not %d every %d s"
              % (name, s["count"], s["interval"], HR_POINTS, HR_INTERVAL_S))
        ohms = HV_PHASE_OHMS if winding == "HV" else LV_TERMINAL_OHMS
        first = None
        for sample in (f for f in samples if f["series"] == s["series"]):
            r, current = saved_float(sample["R"]), saved_float(sample["I"])
            celsius = saved_float(sample["T"])
            expected = "%s,%s,%s,%s,%s,%s" % (
                s["count"], sample["elapsed"], exp(r), exp(float32(r * current)), exp(current),
                exp(celsius) if celsius < 1e38 else "-")
            query = "HR:DATA? %s,%s" % (name, sample["sample"])
            reply = instrument.query(query)
            check(reply == expected, "%s answered %s, saved %s" % (query, reply, expected))
            elapsed = int(sample["elapsed"])
            first = elapsed if first is None else first
            at = WINDING_CELSIUS if celsius > 1e38 else celsius
            tolerance = HR_TOLERANCE if elapsed - first >= HR_SETTLED_S else HR_SETTLING_TOLERANCE
            check(off_by(r, resistance_at(ohms, at)) <= tolerance,
                  "%s sample %s (%d s): %.5f Ohm, the winding %.5f Ohm at %.1f degC (%g %%)"
                  % (name, sample["sample"], elapsed, r, resistance_at(ohms, at), at,
                     100 * tolerance))


def temperature_rise(instrument):
    """MEAS:Start starts step 1; once its temperatures have been stable (TRISE:MEAS:State?
    Step1Waiting) one MEAS:Start again (Next) ends the test, which has no step at rated
    current."""
    nexts = []

    def on_poll(testing, state):
        if testing == "1" and not nexts and \
                instrument.query("TRISE:MEAS:State?") == "Step1Waiting":
            instrument.write("MEAS:Start")
            nexts.append(state)

    remote_run(instrument, "TRISE", 12000, on_poll)
    check(nexts, "the test ended without reaching Step1Waiting")


def check_temperature_rise(instrument, tool, data):
    """TRISE:DATA:Test? 1 and each sample's readings and means answer as saved; the probes read
    the unheated transformer's 20 degC and nothing rises."""
    rows = saved_results(tool, data)
    sets = [f for k, f in rows if k == "RIS"]
    samples = [f for k, f in rows if k == "RISS"]
    check(len(sets) == 1 and sets[0]["set"] == "1", "saved data sets: %s" % sets)
    s = sets[0]
    reply = instrument.query("TRISE:DATA:Test? 1")
    expected = "%s %s,%s,%s,%s,%s" % (s["date"], s["time"], s["interval"], s["count"],
                                      s["step1"], s["step2"])
    check(reply == expected, "TRISE:DATA:Test? 1 answered %s, saved %s" % (reply, expected))
    stable_samples = RISE_STABLE_H * 3600 / RISE_INTERVAL_S
    check(int(s["interval"]) == RISE_INTERVAL_S and int(s["count"]) > stable_samples,
          "%s samples every %s s, a stable time of %d" % (s["count"], s["interval"],
                                                         stable_samples))
    for sample in samples:
        n = sample["sample"]

        def texts(values):
            return ",".join(exp(v) if v < 1e38 else "-" for v in values)

        readings = floats(sample["readings"])
        expected = "%s,%s,%s" % (s["count"], sample["elapsed"], texts(readings))
        reply = instrument.query("TRISE:DATA:TSensor? 1,%s,0" % n)
        check(reply == expected, "TRISE:DATA:TSensor? 1,%s,0 answered %s, saved %s"
              % (n, reply, expected))
        means, rises = floats(sample["means"]), floats(sample["rises"])
        expected = "%s,%s,%s,%s" % (s["count"], sample["elapsed"], texts(means), texts(rises))
        reply = instrument.query("TRISE:DATA:TCalc? 1,%s" % n)
        check(reply == expected, "TRISE:DATA:TCalc? 1,%s answered %s, saved %s"
              % (n, reply, expected))
        for probe, celsius in enumerate(readings[:3], 1):
            check(abs(celsius - WINDING_CELSIUS) <= CELSIUS_TOLERANCE,
                  "sample %s: probe %d reads %.2f degC, the transformer stands at %.0f"
                  % (n, probe, celsius, WINDING_CELSIUS))


def check_all_nine(tool, data):
    kinds = {k for k, _ in saved_results(tool, data)}
    expected = {"RES", "TR", "VGD", "DEM", "HR", "RIS", "MB", "SCI", "TC"}
    check(kinds >= expected, "the saved test lacks %s" % sorted(expected - kinds))


# --- The day.


def set_and_read_back(instrument, settings):
    """Settings get no reply: each is read back with its query."""
    wrong = []
    for entry in settings:
        command, reply = entry[0], entry[1]
        instrument.write(command)
        if reply is None:
            continue
        query = entry[2] if len(entry) > 2 else command.split(" ")[0] + "?"
        answer = instrument.query(query)
        if answer != reply:
            wrong.append("%s answered %r after %s, not %r" % (query, answer, command, reply))
    check(not wrong, "; ".join(wrong))


def day(executable, tool, data):
    program = Program(executable, data)
    DATA_ROOT[0] = data
    manager = None
    try:
        # The probes on the transformer: the room, the top oil and the HV winding.
        for line in ("probe.int.0=ambient", "probe.int.1=oil", "probe.int.2=winding"):
            program.switch(line)
        manager = pyvisa.ResourceManager("@py")
        instrument = manager.open_resource(
            "TCPIP::127.0.0.1::%d::SOCKET" % program.port,
            read_termination="\r\n", write_termination="\r\n", timeout=QUERY_TIMEOUT_MS)

        with step("identify"):
            maker = instrument.query("*IDN?")
            model, serial = instrument.read(), instrument.read()
            check((maker, model) == ("Brisko", "Orvel Tester 7405") and serial.startswith("SN: "),
                  "*IDN? answered %r, %r, %r" % (maker, model, serial))
            reply = instrument.query("Mode?")
            check(reply == "Local", "Mode? answered %s" % reply)

        with step("tap changer test on the screen"):
            instrument.write("VNC 1")
            screen = remote_screen.Screen(remote_screen.RFB_PORT)
            screen.press(remote_screen.WARNING_OK)
            for _ in range(2):
                screen.press(remote_screen.COLUMN_DOWN)
            tap_changer_on_screen(program, instrument, screen, tool)
            check_tap_changer(tool, data)
        with step("magnetic balance on the screen"):
            balance_on_screen(instrument, screen, tool, data)
            check_balance(tool, data)
        with step("short-circuit impedance on the screen"):
            impedance_on_screen(program, instrument, screen, tool, data)
            check_impedance(tool, data)
            # The tap changer back at its nominal position for the remote runs: the definition
            # they are handed over with has no tap changer, and the instrument measures the
            # transformer as at its rated values.
            program.switch("tap=%d" % NOMINAL_TAP)

        with step("remote mode, definition and settings"):
            instrument.write("REN")
            reply = instrument.query("Mode?")
            check(reply == "Remote", "Mode? answered %s after REN" % reply)
            set_and_read_back(instrument, SETTINGS)

        with step("winding resistance"):
            remote_run(instrument, "RES", 15000)
            reply = instrument.query("Mode?")
            check(reply == "Remote", "Mode? answered %s after the run" % reply)
            check_resistance(instrument, tool, data)
        with step("turns ratio"):
            remote_run(instrument, "TR", 6000)
            check_turns_ratio(instrument, tool, data)
        with step("vector group"):
            remote_run(instrument, "VGD", 6000)
            check_vector_group(instrument, tool, data)
        with step("demagnetisation"):
            remote_run(instrument, "DEM", 12000)
            check_demagnetisation(instrument, tool, data)
        with step("heat run"):
            heat_run(instrument)
            check_heat_run(instrument, tool, data)
        with step("temperature rise"):
            temperature_rise(instrument)
            check_temperature_rise(instrument, tool, data)

        with step("back to local operation"):
            instrument.write("GTL")
            reply = instrument.query("Mode?")
            check(reply == "Local", "Mode? answered %s after GTL" % reply)
        with step("the day's test"):
            check_all_nine(tool, data)
            instrument.write("VNC 0")
            instrument.close()
    except (DayFailure, remote_screen.Failure, pyvisa.errors.VisaIOError) as failure:
        tail = "\n".join(program.output.splitlines()[-15:])
        raise DayFailure("%s\nin step %s; the program's last lines:\n%s"
                         % (failure, STEP[0], tail)) from None
    finally:
        if manager is not None:
            manager.close()
        program.end()


def loopback_up():
    """The loopback of a fresh network namespace is down: up, as `ip link set lo up` does."""
    siocgifflags, siocsifflags, iff_up = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        request = struct.pack("16sH", b"lo", 0)
        flags = struct.unpack("16sH", fcntl.ioctl(s, siocgifflags, request)[:18])[1]
        fcntl.ioctl(s, siocsifflags, struct.pack("16sH", b"lo", flags | iff_up))


def main():
    if os.environ.get(IN_NAMESPACE) is None:
        # Where no namespace can be made (a container without user namespaces), the day runs
        # in the machine's own network and needs port 5900 free.
        try:
            usable = subprocess.run(["unshare", "-rn", "true"], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL).returncode == 0
        except OSError:
            usable = False
        if usable:
            env = dict(os.environ, **{IN_NAMESPACE: "1"})
            sys.exit(subprocess.run(["unshare", "-rn", sys.executable] + sys.argv,
                                    env=env).returncode)
        print("pyvisa day: no network namespace of its own; the remote screen serves on the "
              "machine's port 5900")
        os.environ[IN_NAMESPACE] = "0"
    if os.environ.get(IN_NAMESPACE) == "1":
        loopback_up()
    executable, tool = sys.argv[1], sys.argv[2]
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="day-") as data:
        try:
            day(executable, tool, data)
        except (DayFailure, started_program.Fault) as failure:
            sys.exit("pyvisa day: %s" % failure)
    print("pyvisa day: ok (%.0f s)" % (time.monotonic() - started))


if __name__ == "__main__":
    main()
