#!/usr/bin/env python3
"""The remote control as test engineers script it: PyVISA with the pyvisa-py backend over a
TCP socket resource, against the real program running headless on the simulator.

A whole test from the client alone: the instrument identified, REN, a definition and settings
set in the remote copy and handed over, a winding resistance run and a turns ratio run started
remotely and followed through Testing, MEAS:State and MEAS:Error to their ends, their results
read back, GTL; then the same results read from the test the program saved automatically
(Test.rec), through the program's own record reader (SAVED_RESULTS, tests/remote/tools).

Usage: pyvisa_client.py TESTSET_EXECUTABLE SAVED_RESULTS
"""
import functools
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
from started_program import STARTED, Program, free_port, program_clock_s  # noqa: E402

# Fast enough for a short test, slow enough for the simulated hardware's 10 ms grid on a
# loaded machine.
TIME_SCALE = 50
# Seconds of the program's clock after which a run that has not ended is a hang.
RUN_BOUND_S = 6000
RES_WINDINGS = 3
PHASES = 3


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def check_reply(instrument, query, expected):
    reply = instrument.query(query)
    check(reply == expected, "%s answered %r, not %r" % (query, reply, expected))


def set_and_check(instrument, command, reply):
    """A set command, and its query answering what it set."""
    instrument.write(command)
    check_reply(instrument, command.split(" ")[0] + "?", reply)


def follow_to_standby(instrument, ended, limit_s, poll_s, overdue, clock):
    """Testing? and MEAS:State? asked every `poll_s` until the instrument is idle in standby
    and `ended(seen)` holds, `seen` being the pairs of answers as they changed; returns them.
    Fails with the text `overdue(seen)` once `limit_s` of the program's clock (`clock()`, in
    seconds) have passed."""
    deadline = clock() + limit_s
    seen = []
    while True:
        testing = instrument.query("Testing?")
        state = instrument.query("MEAS:State?")
        if not seen or seen[-1] != (testing, state):
            seen.append((testing, state))
        if testing == "0" and state == "Standby" and ended(seen):
            return seen
        if clock() >= deadline:
            raise AssertionError(overdue(seen))
        time.sleep(poll_s)


def follow_run(instrument, application, clock):
    """The application chosen and handed over, its run started and followed to its end: the
    run measures, then the instrument is back in standby, not testing, without error."""
    instrument.write("MEAS:App " + application)
    instrument.write("RemoteToLocal")
    check_reply(instrument, "MEAS:App?", application)
    instrument.write("MEAS:Start")
    seen = follow_to_standby(instrument, lambda seen: len(seen) > 1, RUN_BOUND_S, 0.05,
                             lambda seen: "the %s run did not end: %s" % (application, seen),
                             clock)
    check(("1", "Measuring") in seen, "the %s run measured: %s" % (application, seen))
    check_reply(instrument, "MEAS:Error?", "NoError")


# The program writes its values from single-precision floats, which the saved-results tool
# gives with nine significant digits: read back as a double, such a text is not the float
# itself, and where the float lies on a rounding tie of the reply's digits the two round apart.
# The values are made floats again before they are written as the program writes them.
def exp(value):
    return "%.5e" % float32(value)


def fixed(decimals):
    return lambda value: "%.*f" % (decimals, float32(value))


def float32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def saved_float(text):
    """A float the saved test holds, from its nine-digit text: the instrument's own value, so that
    a product of two of them rounds as the instrument's float product does."""
    return float32(float(text))


def saved_results(saved_results_tool, data):
    """The records of the saved test: (kind, {field: text})."""
    lines = subprocess.run([saved_results_tool, data], check=True, capture_output=True,
                           text=True).stdout.splitlines()
    return [(line.split(" ")[0], dict(f.split("=", 1) for f in line.split(" ")[1:]))
            for line in lines]


# The field of each RES:DATA query as the saved record holds it.
RES_DATA = {
    "R": lambda r: saved_float(r["R"]),
    "I": lambda r: saved_float(r["I"]),
    "T": lambda r: saved_float(r["T"]),
    "U": lambda r: float32(saved_float(r["R"]) * saved_float(r["I"])),
}


def res_data(records, windings=RES_WINDINGS):
    """What each RES:DATA query answers for the saved resistance records: the value of each
    winding and phase measured, "-" for the others."""
    answers = {}
    for field, value in RES_DATA.items():
        expected = ["-"] * (windings * PHASES)
        for r in records:
            expected[int(r["winding"]) * PHASES + int(r["phase"])] = exp(value(r))
        answers[field] = ",".join(expected)
    return answers


def check_resistance(replies, saved):
    """Each RES:DATA query answers the saved record of each winding and phase measured, and
    "-" for the others."""
    records = [fields for kind, fields in saved if kind == "RES"]
    # Phase 1 of HV and the LV phase it pairs with in YNd11.
    check(sorted((int(r["winding"]), int(r["phase"])) for r in records) == [(0, 0), (1, 2)],
          "saved resistance records: %s" % records)
    for field, expected in res_data(records).items():
        check(replies[field] == expected,
              "RES:DATA:%s? answered %s, saved %s" % (field, replies[field], expected))
    for r in records:
        check(float(r["T"]) == 25.0, "the manual temperature alone: %s" % r)
        if r["winding"] == "0":
            check(abs(float(r["I"]) - 5.0) < 0.01, "the HV current set remotely: %s" % r)
            check(abs(float(r["R"]) - 0.600) < 0.002, "the HV phase resistance: %s" % r)


TR_FIELDS = {
    "RR": exp, "RV": exp, "RT": exp, "Phase": fixed(2), "Current": fixed(4),
    "Voltage": fixed(3), "Frequency": fixed(3),
}


def check_turns_ratio(replies, saved):
    """Each TR:DATA query answers the saved record of each phase."""
    records = sorted((fields for kind, fields in saved if kind == "TR"),
                     key=lambda r: int(r["phase"]))
    check([int(r["phase"]) for r in records] == list(range(PHASES)),
          "saved turns ratio records: %s" % records)
    for field, text in TR_FIELDS.items():
        expected = ",".join(text(float(r[field])) for r in records)
        check(replies[field] == expected,
              "TR:DATA:%s? answered %s, saved %s" % (field, replies[field], expected))
    for r in records:
        check(float(r["Voltage"]) == 40.0 and float(r["Frequency"]) == 60.0,
              "the test voltage and frequency set remotely: %s" % r)
        # The YNd11 transformer of the simulator: 110 kV / sqrt(3) to 21 kV.
        check(abs(float(r["RT"]) - 3.024) < 0.01, "turns ratio: %s" % r)


def main():
    executable, saved_results_tool = sys.argv[1], sys.argv[2]
    port = free_port()
    with tempfile.TemporaryDirectory() as data:
        program = Program(executable, ["--headless", "--port", str(port), "--data", data,
                                       "--time-scale", str(TIME_SCALE)])
        try:
            banner = program.wait_for(STARTED)
            check("remote control:  TCP port %d" % port in banner, banner)

            manager = pyvisa.ResourceManager("@py")
            instrument = manager.open_resource(
                "TCPIP::127.0.0.1::%d::SOCKET" % port,
                read_termination="\r\n", write_termination="\r\n", timeout=10000)

            check(instrument.query("*IDN?") == "Brisko", "maker")
            check(instrument.read() == "Orvel Tester 7405", "model")
            check(instrument.read().startswith("SN: "), "serial number")
            check_reply(instrument, "Mode?", "Local")

            instrument.write("REN")
            check_reply(instrument, "Mode?", "Remote")
            # The definition: the simulator's YNd11 transformer, named and with its materials.
            set_and_check(instrument, "DUT:SET:WindingName Primary,Secondary,Tertiary",
                          "Primary,Secondary,Tertiary")
            set_and_check(instrument, "DUT:SET:VectorGroup YN,D,11,-,-1", "YN,D,11,-,-1")
            set_and_check(instrument, "DUT:SET:TempCoeff CopperIEC,CopperANSI,Aluminium",
                          "CopperIEC,CopperANSI,Aluminium")
            # Resistance: 5 A into HV phase 1 and its LV pair, the manual temperature alone,
            # no correction to a reference temperature.
            set_and_check(instrument, "RES:SET:Mode Auto", "Auto")
            instrument.write("RES:SET:Current HV,5")
            check_reply(instrument, "RES:SET:Current? HV", "5.000")
            instrument.write("RES:SET:Phase:Select 1")
            check_reply(instrument, "RES:SET:Phase:Select?", "HV,1,0,0;LV,0,0,1;TV,0,0,0")
            set_and_check(instrument, "RES:SET:Temp:Enable 0", "0")
            set_and_check(instrument, "RES:SET:Temp:Man 25", "25.00")
            set_and_check(instrument, "RES:SET:Temp:Use 0,0,0,0,0,0,1", "0,0,0,0,0,0,1")
            # Turns ratio: 40 V at 60 Hz.
            set_and_check(instrument, "TR:SET:Meas:Voltage 40", "40.000")
            set_and_check(instrument, "TR:SET:Meas:Frequency 60", "60.000")

            clock = functools.partial(program_clock_s, data)
            follow_run(instrument, "RES", clock)
            check_reply(instrument, "Mode?", "Remote")
            res_replies = {f: instrument.query("RES:DATA:%s?" % f) for f in "RIUT"}
            follow_run(instrument, "TR", clock)
            tr_replies = {f: instrument.query("TR:DATA:%s?" % f) for f in TR_FIELDS}
            check_reply(instrument, "TR:DATA:Connection:RV?", "A-N:a-c,B-N:b-a,C-N:c-b")

            instrument.write("GTL")
            check_reply(instrument, "Mode?", "Local")
            instrument.close()
            manager.close()
        finally:
            program.end()
        saved = saved_results(saved_results_tool, data)
        check_resistance(res_replies, saved)
        check_turns_ratio(tr_replies, saved)
    print("pyvisa client: ok")


if __name__ == "__main__":
    main()
