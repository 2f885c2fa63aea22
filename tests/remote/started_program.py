"""The real program started headless by a test script, and what its end tells.

The program may be built with the address, undefined-behaviour or thread sanitizer, whose
reports go to its output and, at its end, into its exit status: a script that only talks to it
over the network sees neither. Its output is gathered by a thread from the start, so that the
program never blocks on a full pipe and a report written while it runs is kept, and the end
fails on a report, or on an exit status other than 0 where the script ended it in order.
A program killed with SIGKILL cannot report at its end, but what it wrote before still counts.
Standard library only: the test clients of tests/remote import it.
"""
import itertools
import os
import re
import socket
import subprocess
import threading
import time

# The program has started once it has said both: the instrument's standby comes from its own
# thread, after the start-up banner but before or after the line that ends the start-up.
STARTED = ("instrument: standby", "Running until")
# The first line of each sanitizer's report, and the summary that ends it.
REPORT = re.compile(r"(ERROR|WARNING): \w*Sanitizer|SUMMARY: \w*Sanitizer|: runtime error: ")
# Seconds the program has to end on SIGTERM; its sanitizer checks its memory on the way out.
TERM_WAIT_S = 60
# Lines of the output a failure shows when it has no report to show.
TAIL_LINES = 30


class Fault(AssertionError):
    """The program reported a fault of its own, or did not end in order."""


def program_clock_s(data, timeout_s=60):
    """The program's clock, in seconds since its start, as the simulator's panel in the data root
    tells it: what a run takes is bounded by it, since on a machine that cannot keep up the clock
    runs slower than its scale and the client's own clock would cut the run short. The socket's
    timeout only guards against a program that no longer answers at all."""
    with socket.socket(socket.AF_UNIX) as s:
        s.settimeout(timeout_s)
        s.connect(os.path.join(data, "sim-panel.sock"))
        s.sendall(b"clock?\n")
        reply = b""
        while not reply.endswith(b"\n"):
            chunk = s.recv(64)
            if not chunk:
                break
            reply += chunk
    text = reply.decode("ascii", "replace").strip()
    if not text.startswith("ok "):
        raise OSError("the simulator's panel answered %r to clock?" % text)
    return int(text[3:]) / 1000.0


def free_port():
    """A port of 127.0.0.1 that was free a moment ago, for the program started next. It lies
    below the range the system hands out for outgoing connections and for port 0, so that no
    connection made in the meantime takes it; where in that band it starts hangs on the process,
    so that scripts side by side try different ports."""
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as ports:
            ephemeral_low = int(ports.read().split()[0])
    except (OSError, ValueError, IndexError):
        ephemeral_low = 32768
    low = max(1024, ephemeral_low - 8192)
    width = ephemeral_low - low
    start = os.getpid() * 7919 + next(_PORTS_TAKEN) * 131
    for i in range(width):
        port = low + (start + i) % width
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
        return port
    raise OSError("no free port below the ephemeral range")


_PORTS_TAKEN = itertools.count()


class Program:
    """The program started with `args`, without the tester's display."""

    def __init__(self, executable, args):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.process = subprocess.Popen([executable] + list(args), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        self.killed = False
        self._chunks = []
        self._read = threading.Condition()
        self._reader = threading.Thread(target=self._gather, daemon=True)
        self._reader.start()

    def _gather(self):
        while True:
            chunk = os.read(self.process.stdout.fileno(), 4096)
            with self._read:
                self._chunks.append(chunk)
                self._read.notify_all()
            if not chunk:
                return

    @property
    def output(self):
        with self._read:
            return b"".join(self._chunks).decode("utf-8", "replace")

    def wait_for(self, markers, limit_s=60):
        """The output up to the lines holding each of `markers` (one text or several); fails when
        the program ends first or `limit_s` pass."""
        markers = (markers,) if isinstance(markers, str) else markers
        deadline = time.monotonic() + limit_s
        while True:
            text = self.output
            if all(marker in text for marker in markers):
                return text
            with self._read:
                if self._reader.is_alive() and time.monotonic() < deadline:
                    self._read.wait(0.5)
                    continue
            raise AssertionError("no '%s' in the program's output:\n%s"
                                 % ("', '".join(markers), self.output))

    def kill(self):
        """SIGKILL, where the program still runs."""
        if self.process.poll() is None:
            self.killed = True
            self.process.kill()

    def end(self):
        """Ends the program in order, SIGTERM and SIGKILL after TERM_WAIT_S, unless it has
        ended or was killed; fails with what went wrong (see check)."""
        if self.process.poll() is None and not self.killed:
            self.process.terminate()
            try:
                self.process.wait(timeout=TERM_WAIT_S)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.process.wait()
        # A process the program left behind could hold the pipe open: its output ends here.
        self._reader.join(TERM_WAIT_S)
        self.check()

    def check(self):
        """Fails on a sanitizer report in the output of an ended program, and on an exit status
        other than 0 of one that was not killed."""
        text = self.output
        found = REPORT.search(text)
        if found:
            start = text.rfind("\n", 0, found.start()) + 1
            raise Fault("the program reported a fault (exit status %s):\n%s"
                        % (self.process.returncode, text[start:]))
        if not self.killed and self.process.returncode != 0:
            tail = "\n".join(text.splitlines()[-TAIL_LINES:])
            raise Fault("the program ended with status %s; its last lines:\n%s"
                        % (self.process.returncode, tail))
