"""The remote screen as an operator's finger: a viewer of the program's screen over RFB that
only points, the positions of the keys it presses, and what the event log tells of the tap
changer test's capture. The remote tests press the keys of the applications the remote control
cannot start (magnetic balance, short-circuit impedance, tap changer test) with it.

Python 3, standard library only.
"""
import os
import socket
import struct
import time

# The remote screen serves here once "VNC 1" asks for it; no option moves it.
RFB_PORT = 5900

# Key positions on the 800 x 480 screen: the soft keys along the bottom, the application
# column on the right (its arrows scroll it by one application).
KEY_START = (50, 455)
KEY_STOP = (147, 455)
KEY_VIEW = (540, 455)
COLUMN_DOWN = (738, 400)
# The OK of the start-up warning, and the Continue of the tap position confirmation.
WARNING_OK = (400, 420)
TAP_CONFIRM_CONTINUE = (405, 413)


class Failure(Exception):
    pass


class Screen:
    """A viewer of the remote screen over RFB 3.8 without a password: it only points."""

    def __init__(self, port):
        deadline = time.monotonic() + 10
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise Failure("no remote screen on port %d" % port)
                time.sleep(0.2)
        version = self.recv(12)
        if not version.startswith(b"RFB "):
            raise Failure("not an RFB server on port %d: %r" % (port, version))
        self.sock.sendall(b"RFB 003.008\n")
        types = self.recv(self.recv(1)[0])
        if 1 not in types:
            raise Failure("the remote screen asks a password (security types %s)" % list(types))
        self.sock.sendall(b"\x01")
        if struct.unpack(">I", self.recv(4))[0] != 0:
            raise Failure("the remote screen refused the viewer")
        self.sock.sendall(b"\x01")  # shared
        width, height = struct.unpack(">HH", self.recv(4))
        self.recv(16)  # pixel format
        self.recv(struct.unpack(">I", self.recv(4))[0])  # name
        if (width, height) != (800, 480):
            raise Failure("a remote screen of %d x %d" % (width, height))

    def recv(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise Failure("the remote screen closed the connection")
            data += chunk
        return data

    def press(self, position):
        x, y = position
        for mask in (0, 1, 0):
            self.sock.sendall(struct.pack(">BBHH", 5, mask, x, y))
            time.sleep(0.15)
        time.sleep(0.5)


def column_row(row):
    """The application column's row 0 to 3 once it is scrolled to its end (Heat Run, Mag. Bal.,
    Tap Changer, Impedance)."""
    return (738, 135 + 68 * row)


def scope_lines(data):
    """The event log's lines of the scope capture, in order."""
    lines = []
    log_folder = os.path.join(data, "program", "Log")
    for name in sorted(os.listdir(log_folder)):
        with open(os.path.join(log_folder, name), encoding="utf-8", errors="replace") as log:
            lines += [line.strip() for line in log if "ADC Scope" in line]
    return lines


def waits_for_tap_change(data):
    """The run waits for the next change: the capture is armed on the current (its level not
    zero), and nothing has triggered it since."""
    lines = scope_lines(data)
    return bool(lines) and "Armed" in lines[-1] and "Level 0.000" not in lines[-1]
