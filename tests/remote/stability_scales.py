#!/usr/bin/env python3
"""The same winding recorded the same at two time scales: the real program headless on the
default scenario, HV phase 1 of its YNd11 alone at 5 A over the remote control (a plain socket),
at --time-scale 20 and 50. The reading of that winding dips below its resistance as the core
takes up its flux and climbs back; it is recorded after its climb, within 0.1 % of the
scenario's 0.600 Ohm, and the value is the same at both scales but for the converters' noise.

Usage: stability_scales.py TESTSET_EXECUTABLE
"""
import socket
import sys
import tempfile
import time

# The helpers below are imported from the source tree, which keeps no compiled copies.
sys.dont_write_bytecode = True
from started_program import Program, free_port  # noqa: E402

SCALES = (20, 50)
OHMS = 0.600
# The run's measuring takes some two minutes of the clock; the machine may slow the clock down.
RUN_LIMIT_S = 120


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def hv_phase_1(executable, scale):
    """The stored resistance of HV phase 1 and the error the run ended with."""
    with tempfile.TemporaryDirectory(prefix="testset-stability-") as data:
        port = free_port()
        program = Program(executable, ["--headless", "--data", data, "--port", str(port),
                                       "--listen", "127.0.0.1", "--time-scale", str(scale)])
        try:
            program.wait_for("Running until")
            sock = socket.create_connection(("127.0.0.1", port), timeout=10)
            replies = sock.makefile("r", newline="\r\n")

            def send(command):
                sock.sendall(command.encode() + b"\r\n")

            def query(command):
                send(command)
                return replies.readline().rstrip("\r\n")

            deadline = time.monotonic() + 60
            while query("MEAS:State?") != "Standby":
                check(time.monotonic() < deadline, "the instrument came to no standby")
                time.sleep(0.1)
            send("REN")
            send("RES:SET:Current HV,5")
            send("RES:SET:Phase:Select HV,1,0,0")
            send("RES:SET:Phase:Select LV,0,0,0")
            send("MEAS:App RES")
            send("RemoteToLocal")
            send("MEAS:Start")
            deadline = time.monotonic() + 10
            while query("Testing?") == "0":
                check(time.monotonic() < deadline, "the run did not start")
                time.sleep(0.02)
            deadline = time.monotonic() + RUN_LIMIT_S
            while query("Testing?") == "1":
                check(time.monotonic() < deadline, "the run did not end at x%d" % scale)
                time.sleep(0.1)
            error = query("MEAS:Error?")
            ohms = query("RES:DATA:R? HV,1")
            send("GTL")
            sock.close()
        finally:
            program.end()
    return error, ohms


def main():
    executable = sys.argv[1]
    results = {scale: hv_phase_1(executable, scale) for scale in SCALES}
    for scale, (error, ohms) in results.items():
        check(error == "NoError", "x%d ended with %s" % (scale, error))
        check(abs(float(ohms) - OHMS) < OHMS * 0.001, "x%d recorded %s Ohm" % (scale, ohms))
    # The same decision: the values differ at most by the converters' noise, which follows the
    # moment the run started.
    values = [float(ohms) for _, ohms in results.values()]
    check(max(values) - min(values) < OHMS * 2e-5, "the time scales recorded %s" % results)
    print("stability at two time scales: ok, %s" % results)


if __name__ == "__main__":
    main()
