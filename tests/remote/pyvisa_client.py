#!/usr/bin/env python3
"""The remote control as test engineers script it: PyVISA with the pyvisa-py backend over a
TCP socket resource, against the real program running headless on the simulator. Identifies the
instrument and runs a measurement, following it with Testing, MEAS:State and MEAS:Error.

Usage: pyvisa_client.py TESTSET_EXECUTABLE
"""
import os
import select
import socket
import subprocess
import sys
import tempfile
import time

import pyvisa


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_line(process, marker, limit_s=60):
    """The program's output up to the line holding `marker`; fails when it ends first."""
    text = ""
    deadline = time.monotonic() + limit_s
    while marker not in text:
        if time.monotonic() > deadline or process.poll() is not None:
            raise AssertionError("no '%s' in the program's output:\n%s" % (marker, text))
        ready, _, _ = select.select([process.stdout], [], [], 0.5)
        if ready:
            text += os.read(process.stdout.fileno(), 4096).decode("utf-8", "replace")
    return text


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def main():
    executable = sys.argv[1]
    port = free_port()
    with tempfile.TemporaryDirectory() as data:
        process = subprocess.Popen(
            [executable, "--headless", "--port", str(port), "--data", data],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            env={k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")})
        try:
            banner = wait_for_line(process, "instrument: standby")
            check("remote control:  TCP port %d" % port in banner, banner)

            manager = pyvisa.ResourceManager("@py")
            instrument = manager.open_resource(
                "TCPIP::127.0.0.1::%d::SOCKET" % port,
                read_termination="\r\n", write_termination="\r\n", timeout=10000)

            check(instrument.query("*IDN?") == "Brisko", "maker")
            check(instrument.read() == "Orvel Tester 7405", "model")
            check(instrument.read().startswith("SN: "), "serial number")
            check(instrument.query("Mode?") == "Local", "local at first")

            instrument.write("REN")
            instrument.write("MEAS:App TR")
            check(instrument.query("MEAS:App?") == "TR", "application chosen")
            instrument.write("RemoteToLocal")
            check(instrument.query("Mode?") == "Remote", "remote")
            instrument.write("MEAS:Start")
            # Followed to its end: the run measures, then the instrument is back in standby and
            # not testing.
            deadline = time.monotonic() + 120
            seen = []
            while True:
                testing = instrument.query("Testing?")
                state = instrument.query("MEAS:State?")
                if not seen or seen[-1] != (testing, state):
                    seen.append((testing, state))
                if testing == "0" and state == "Standby" and len(seen) > 1:
                    break
                check(time.monotonic() < deadline, "run did not end: %s" % seen)
                time.sleep(0.1)
            check(("1", "Measuring") in seen, "the run measured: %s" % seen)
            check(instrument.query("MEAS:Error?") == "NoError", "error")
            instrument.write("GTL")
            check(instrument.query("Mode?") == "Local", "local again")
            instrument.close()
            manager.close()
        finally:
            process.terminate()
            process.wait(timeout=30)
    print("pyvisa client: ok")


if __name__ == "__main__":
    main()
