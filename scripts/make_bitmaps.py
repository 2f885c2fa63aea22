#!/usr/bin/env python3
"""Draws the program's bitmaps into resources/bitmaps/<id>.png and writes their table
(resources/bitmaps/BitmapTable.inc: id, frame count, key colour) for resources/Bitmaps.cpp.

Every bitmap is an opaque horizontal strip of equally wide frames. Each frame's bottom-left
pixel is its transparent colour: the static background RGB(230, 230, 240) (so that a picture
drawn as it is sits on the dialog unchanged), or white for image lists and the printed logo.
Two-frame button strips hold the normal picture and its greyed copy for a disabled button.

Flat pictograms only, drawn on a 48 x 48 design grid scaled to the frame; python3 standard
library only. Run from anywhere: python3 scripts/make_bitmaps.py
"""

import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "bitmaps")

BACKGROUND = (230, 230, 240)
WHITE = (255, 255, 255)

BLACK = (0, 0, 0)
DARK = (60, 60, 70)
GREY = (128, 128, 128)
LIGHT = (190, 190, 200)
RED = (210, 30, 30)
GREEN = (0, 150, 60)
BLUE = (20, 80, 200)
NAVY = (30, 40, 120)
YELLOW = (250, 200, 0)
ORANGE = (240, 130, 20)
COPPER = (190, 100, 40)
PAPER = (250, 250, 250)

# A 5 x 7 pixel font for the few letters the pictures carry.
FONT = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "n": ["00000", "00000", "10110", "11001", "10001", "10001", "10001"],
    "o": ["00000", "00000", "01110", "10001", "10001", "10001", "01110"],
    "t": ["01000", "01000", "11100", "01000", "01000", "01001", "00110"],
    "u": ["00000", "00000", "10001", "10001", "10001", "10011", "01101"],
    "x": ["00000", "00000", "10001", "01010", "00100", "01010", "10001"],
    "i": ["00100", "00000", "01100", "00100", "00100", "00100", "01110"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
    "?": ["01110", "10001", "00001", "00010", "00100", "00000", "00100"],
    "°": ["01100", "10010", "10010", "01100", "00000", "00000", "00000"],
    "~": ["00000", "00000", "01000", "10101", "00010", "00000", "00000"],
    "%": ["11001", "11010", "00010", "00100", "01000", "01011", "10011"],
}


class Canvas:
    def __init__(self, width, height, key):
        self.width = width
        self.height = height
        self.key = key
        self.rows = [[key] * width for _ in range(height)]

    def put(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = color

    def png(self):
        raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in self.rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Frame:
    """One frame of a strip; drawing calls take coordinates of a design box (48 x 48 unless
    given) that is scaled uniformly into the frame and centred in it. The frame's bottom-left
    pixel is never drawn on."""

    def __init__(self, canvas, left, width, design=(48, 48)):
        self.canvas = canvas
        self.left = left
        self.width = width
        self.height = canvas.height
        self.scale = min(width / design[0], self.height / design[1])
        self.dx = left + (width - design[0] * self.scale) / 2
        self.dy = (self.height - design[1] * self.scale) / 2

    def _x(self, x):
        return self.dx + x * self.scale

    def _y(self, y):
        return self.dy + y * self.scale

    def _put(self, px, py, color):
        if self.left <= px < self.left + self.width and (px, py) != (self.left, self.height - 1):
            self.canvas.put(px, py, color)

    def _fill(self, x0, y0, x1, y1, inside, color):
        for py in range(max(0, int(math.floor(y0))), min(self.height, int(math.ceil(y1)) + 1)):
            for px in range(int(math.floor(x0)), int(math.ceil(x1)) + 1):
                if inside(px + 0.5, py + 0.5):
                    self._put(px, py, color)

    def rect(self, x0, y0, x1, y1, color):
        ax, ay, bx, by = self._x(x0), self._y(y0), self._x(x1), self._y(y1)
        self._fill(ax, ay, bx, by, lambda px, py: ax <= px < bx and ay <= py < by, color)

    def box(self, x0, y0, x1, y1, color, thick=2):
        self.rect(x0, y0, x1, y0 + thick, color)
        self.rect(x0, y1 - thick, x1, y1, color)
        self.rect(x0, y0, x0 + thick, y1, color)
        self.rect(x1 - thick, y0, x1, y1, color)

    def line(self, points, color, thick=3):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            ax, ay, bx, by = self._x(x0), self._y(y0), self._x(x1), self._y(y1)
            half = max(0.6, thick * self.scale / 2)

            def inside(px, py, ax=ax, ay=ay, bx=bx, by=by, half=half):
                vx, vy = bx - ax, by - ay
                length = vx * vx + vy * vy
                t = 0 if length == 0 else max(0, min(1, ((px - ax) * vx + (py - ay) * vy) / length))
                return math.hypot(px - ax - t * vx, py - ay - t * vy) <= half

            self._fill(min(ax, bx) - half, min(ay, by) - half, max(ax, bx) + half,
                       max(ay, by) + half, inside, color)

    def poly(self, points, color):
        pts = [(self._x(x), self._y(y)) for x, y in points]

        def inside(px, py):
            result = False
            for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
                if (y0 > py) != (y1 > py) and px < x0 + (py - y0) * (x1 - x0) / (y1 - y0):
                    result = not result
            return result

        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self._fill(min(xs), min(ys), max(xs), max(ys), inside, color)

    def disc(self, cx, cy, r, color):
        x, y, rr = self._x(cx), self._y(cy), r * self.scale
        self._fill(x - rr, y - rr, x + rr, y + rr, lambda px, py: math.hypot(px - x, py - y) <= rr,
                   color)

    def ring(self, cx, cy, r, color, thick=3, start=0, end=360):
        x, y, rr, half = self._x(cx), self._y(cy), r * self.scale, thick * self.scale / 2

        def inside(px, py):
            if abs(math.hypot(px - x, py - y) - rr) > max(0.6, half):
                return False
            angle = math.degrees(math.atan2(y - py, px - x)) % 360
            return start <= angle <= end if start <= end else angle >= start or angle <= end

        self._fill(x - rr - half, y - rr - half, x + rr + half, y + rr + half, inside, color)

    def text(self, s, cx, cy, color, size=14):
        """Text of the 5 x 7 font, `size` design units high, centred on (cx, cy)."""
        cell = size / 7
        width = (len(s) * 6 - 1) * cell
        x = cx - width / 2
        for ch in s:
            glyph = FONT[ch]
            for row, bits in enumerate(glyph):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        self.rect(x + col * cell, cy - size / 2 + row * cell,
                                  x + (col + 1) * cell, cy - size / 2 + (row + 1) * cell, color)
            x += 6 * cell


# --- Pictograms: each draws one frame.

def arrow(direction, color=BLUE):
    shapes = {
        "right": [(8, 19), (26, 19), (26, 9), (42, 24), (26, 39), (26, 29), (8, 29)],
        "left": [(40, 19), (22, 19), (22, 9), (6, 24), (22, 39), (22, 29), (40, 29)],
        "up": [(19, 40), (19, 22), (9, 22), (24, 6), (39, 22), (29, 22), (29, 40)],
        "down": [(19, 8), (19, 26), (9, 26), (24, 42), (39, 26), (29, 26), (29, 8)],
    }
    return lambda f: f.poly(shapes[direction], color)


def play(f):
    f.poly([(14, 9), (38, 24), (14, 39)], GREEN)


def stop(f):
    f.rect(12, 12, 36, 36, RED)


def check(f):
    f.line([(9, 25), (19, 35), (39, 12)], GREEN, 6)


def cross(f, color=RED):
    f.line([(12, 12), (36, 36)], color, 6)
    f.line([(36, 12), (12, 36)], color, 6)


def record(f):
    f.disc(24, 24, 13, RED)


def plus(f):
    f.rect(9, 20, 39, 28, BLUE)
    f.rect(20, 9, 28, 39, BLUE)


def minus(f):
    f.rect(9, 20, 39, 28, BLUE)


def gear(f):
    for i in range(8):
        a = math.radians(i * 45)
        f.line([(24 + 12 * math.cos(a), 24 + 12 * math.sin(a)),
                (24 + 19 * math.cos(a), 24 + 19 * math.sin(a))], DARK, 7)
    f.disc(24, 24, 14, DARK)
    f.disc(24, 24, 6, LIGHT)


def page(f, x=12, y=6):
    f.poly([(x, y), (x + 18, y), (x + 26, y + 8), (x + 26, y + 36), (x, y + 36)], PAPER)
    f.line([(x, y), (x + 18, y), (x + 26, y + 8), (x + 26, y + 36), (x, y + 36), (x, y)], DARK, 2)
    f.line([(x + 18, y), (x + 18, y + 8), (x + 26, y + 8)], DARK, 2)


def new_page(f):
    page(f)
    f.text("~", 25, 26, BLUE, 10)


def new_from_actual(f):
    page(f, 6, 4)
    page(f, 16, 9)


def folder(f):
    f.poly([(6, 12), (18, 12), (22, 16), (42, 16), (42, 38), (6, 38)], YELLOW)
    f.line([(6, 12), (18, 12), (22, 16), (42, 16), (42, 38), (6, 38), (6, 12)], DARK, 2)


def load(f):
    folder(f)
    f.poly([(18, 30), (18, 24), (13, 24), (24, 14), (35, 24), (30, 24), (30, 30)], BLUE)


def save(f):
    f.rect(8, 8, 40, 40, NAVY)
    f.rect(14, 8, 34, 20, PAPER)
    f.rect(28, 10, 32, 18, NAVY)
    f.rect(13, 26, 35, 40, LIGHT)


def export(f):
    page(f, 6, 6)
    f.poly([(24, 21), (34, 21), (34, 14), (45, 26), (34, 38), (34, 31), (24, 31)], GREEN)


def printer(f):
    f.rect(14, 6, 34, 18, PAPER)
    f.box(14, 6, 34, 18, DARK, 2)
    f.rect(6, 18, 42, 34, DARK)
    f.rect(14, 28, 34, 42, PAPER)
    f.box(14, 28, 34, 42, DARK, 2)
    f.disc(37, 23, 2, GREEN)


def graph(f):
    f.line([(8, 6), (8, 40), (42, 40)], DARK, 3)
    f.line([(10, 36), (18, 22), (26, 28), (34, 12), (42, 16)], BLUE, 3)


def curve(f):
    f.line([(8, 6), (8, 40), (42, 40)], DARK, 3)
    points = [(10 + i * 2, 36 - 26 * (1 - math.exp(-i / 4))) for i in range(16)]
    f.line(points, RED, 3)


def list_rows(f):
    for y in (10, 20, 30, 40):
        f.rect(8, y - 3, 12, y + 1, DARK)
        f.rect(16, y - 3, 42, y + 1, BLUE)


def clock_face(f, cx=24, cy=24, r=17, hour=None):
    f.disc(cx, cy, r, PAPER)
    f.ring(cx, cy, r, DARK, 3)
    for i in range(12):
        a = math.radians(90 - i * 30)
        f.line([(cx + (r - 5) * math.cos(a), cy - (r - 5) * math.sin(a)),
                (cx + (r - 3) * math.cos(a), cy - (r - 3) * math.sin(a))], DARK, 2)
    if hour is None:
        f.line([(cx, cy), (cx, cy - r + 6)], DARK, 3)
        f.line([(cx, cy), (cx + r - 8, cy)], DARK, 3)
    else:
        a = math.radians(90 - hour * 30)
        f.line([(cx, cy), (cx + (r - 5) * math.cos(a), cy - (r - 5) * math.sin(a))], RED, 4)
        f.disc(cx, cy, 2.5, DARK)


def start_timer(f):
    clock_face(f, 20, 22, 15)
    f.poly([(30, 28), (44, 36), (30, 44)], GREEN)


def firmware(f):
    f.rect(12, 14, 36, 38, DARK)
    for x in (15, 21, 27, 33):
        f.rect(x - 1, 10, x + 1, 42, DARK)
    f.poly([(20, 16), (28, 16), (28, 24), (33, 24), (24, 34), (15, 24), (20, 24)], YELLOW)


def calendar(f):
    f.rect(8, 10, 40, 40, PAPER)
    f.rect(8, 10, 40, 18, RED)
    f.box(8, 10, 40, 40, DARK, 2)
    for y in (23, 29, 35):
        for x in (13, 20, 27, 34):
            f.rect(x - 2, y - 2, x + 2, y + 2, DARK)
    f.rect(14, 6, 17, 13, DARK)
    f.rect(31, 6, 34, 13, DARK)


def pencil(f):
    f.poly([(10, 38), (12, 30), (34, 8), (40, 14), (18, 36)], ORANGE)
    f.poly([(10, 38), (12, 30), (18, 36)], DARK)


def trash(f):
    f.rect(10, 10, 38, 14, DARK)
    f.rect(20, 6, 28, 10, DARK)
    f.poly([(12, 16), (36, 16), (33, 42), (15, 42)], GREY)
    for x in (19, 24, 29):
        f.rect(x - 1, 20, x + 1, 38, DARK)


def calculator(f):
    f.rect(10, 6, 38, 42, DARK)
    f.rect(14, 10, 34, 18, (180, 220, 180))
    for y in (24, 31, 38):
        for x in (17, 24, 31):
            f.rect(x - 2, y - 2, x + 2, y + 2, PAPER)


def house(f):
    f.poly([(6, 24), (24, 8), (42, 24)], RED)
    f.rect(12, 24, 36, 42, COPPER)
    f.rect(21, 30, 27, 42, DARK)


def boxes(ticked):
    def draw(f):
        for x in (6, 20, 34):
            f.box(x - 4, 18, x + 8, 30, DARK, 2)
            if ticked:
                f.rect(x - 1, 21, x + 5, 27, BLUE)
    return draw


def globe(f):
    f.disc(24, 24, 17, (120, 170, 230))
    f.ring(24, 24, 17, NAVY, 2)
    f.ring(24, 24, 8, NAVY, 2, 90, 270)
    f.ring(24, 24, 8, NAVY, 2, 270, 90)
    f.line([(24, 7), (24, 41)], NAVY, 2)
    f.line([(7, 24), (41, 24)], NAVY, 2)


def refresh(f):
    f.ring(24, 24, 14, GREEN, 5, 30, 300)
    f.poly([(30, 4), (40, 16), (26, 18)], GREEN)


def update(f):
    f.poly([(19, 6), (29, 6), (29, 20), (36, 20), (24, 32), (12, 20), (19, 20)], BLUE)
    f.line([(8, 32), (8, 40), (40, 40), (40, 32)], DARK, 3)


def reset(f):
    f.ring(24, 24, 14, ORANGE, 5, 100, 360)
    f.poly([(4, 22), (20, 22), (12, 32)], ORANGE)


def apply_arrow(f):
    f.line([(10, 10), (10, 28), (30, 28)], GREEN, 6)
    f.poly([(28, 18), (42, 28), (28, 38)], GREEN)


def minimize(f):
    f.rect(10, 34, 38, 40, DARK)
    f.poly([(19, 8), (29, 8), (29, 20), (36, 20), (24, 31), (12, 20), (19, 20)], BLUE)


def resume(f):
    f.rect(10, 10, 16, 38, GREEN)
    play_at(f, 20)


def play_at(f, x):
    f.poly([(x, 10), (x + 20, 24), (x, 38)], GREEN)


def continue_(f):
    play_at(f, 10)
    f.rect(32, 10, 38, 38, GREEN)


def next_(f):
    f.poly([(8, 10), (24, 24), (8, 38)], GREEN)
    f.poly([(24, 10), (40, 24), (24, 38)], GREEN)


def broom(f):
    f.line([(36, 6), (22, 26)], COPPER, 4)
    f.poly([(14, 22), (28, 30), (22, 42), (6, 36)], YELLOW)


def info(f):
    f.disc(24, 24, 18, BLUE)
    f.text("i", 24, 24, WHITE, 24)


def transformer(f):
    for cx in (17, 31):
        f.ring(cx, 24, 11, COPPER, 3)


def definition_mark(f):
    """The small transformer of the main dialog's definition corner."""
    for cx in (11, 21):
        f.ring(cx, 9, 6, COPPER, 2)


def magnet(f):
    f.ring(24, 22, 12, RED, 8, 0, 180)
    f.rect(8, 22, 16, 38, RED)
    f.rect(32, 22, 40, 38, BLUE)
    f.rect(8, 34, 16, 40, GREY)
    f.rect(32, 34, 40, 40, GREY)


def resistor(f):
    f.line([(4, 24), (12, 24), (15, 16), (21, 32), (27, 16), (33, 32), (36, 24), (44, 24)], DARK, 3)


def thermometer(f, x=24):
    f.rect(x - 3, 6, x + 3, 34, PAPER)
    f.box(x - 4, 5, x + 4, 34, DARK, 2)
    f.rect(x - 2, 18, x + 2, 36, RED)
    f.disc(x, 38, 6, RED)


def temperature_rise(f):
    thermometer(f, 16)
    f.poly([(30, 38), (30, 20), (25, 20), (35, 8), (45, 20), (40, 20), (40, 38)], ORANGE)


def heat_run(f):
    thermometer(f, 14)
    clock_face(f, 32, 28, 13)


def staircase(f):
    f.line([(6, 40), (6, 32), (16, 32), (16, 24), (26, 24), (26, 16), (36, 16), (36, 8), (44, 8)],
           BLUE, 4)


def three_bars(f):
    for x, h in ((12, 28), (24, 18), (36, 28)):
        f.rect(x - 4, 40 - h, x + 4, 40, BLUE)


def short_circuit(f):
    f.text("Z", 16, 24, DARK, 20)
    f.line([(28, 12), (40, 12), (40, 36), (28, 36)], RED, 4)


def connection(code):
    """The symbol of a winding connection (code of the device definition)."""
    def delta(f):
        f.line([(24, 8), (41, 38), (7, 38), (24, 8)], DARK, 4)

    def star(f, neutral):
        f.line([(24, 26), (24, 6)], DARK, 4)
        f.line([(24, 26), (7, 40)], DARK, 4)
        f.line([(24, 26), (41, 40)], DARK, 4)
        if neutral:
            f.disc(24, 26, 5, RED)

    def zigzag(f, neutral):
        f.line([(24, 24), (24, 12), (32, 6)], DARK, 4)
        f.line([(24, 24), (12, 32), (12, 42)], DARK, 4)
        f.line([(24, 24), (36, 32), (44, 28)], DARK, 4)
        if neutral:
            f.disc(24, 24, 5, RED)

    def single(f):
        f.line([(24, 6), (24, 14)], DARK, 3)
        for y in (18, 26, 34):
            f.ring(24, y, 4, DARK, 3, 270, 90)
        f.line([(24, 38), (24, 42)], DARK, 3)

    def ct_pt(f):
        f.ring(18, 24, 10, DARK, 3)
        f.ring(30, 24, 10, DARK, 3)

    def arbitrary(f):
        for angle in (90, 200, 330):
            a = math.radians(angle)
            f.line([(24, 24), (24 + 16 * math.cos(a), 24 - 16 * math.sin(a))], DARK, 4)
        f.ring(24, 24, 19, BLUE, 2, 100, 190)

    def none(f):
        f.rect(12, 21, 36, 27, DARK)

    return {
        0: none, 1: delta, 2: lambda f: star(f, False), 3: lambda f: star(f, True),
        4: lambda f: zigzag(f, False), 5: lambda f: zigzag(f, True), 6: single, 7: ct_pt,
        8: arbitrary,
    }[code]


def winding_state(tap, on_load):
    """A coil with no tap (None), a tap worked by hand ("M") or by the instrument ("A")."""
    def draw(f):
        for x in (12, 22, 32):
            f.ring(x, 17, 5, COPPER, 3, 0, 180)
        f.line([(4, 17), (7, 17)], COPPER, 3)
        f.line([(37, 17), (40, 17)], COPPER, 3)
        if tap:
            f.poly([(27, 30), (36, 24), (30, 22)], BLUE)
            f.line([(44, 32), (30, 25)], BLUE, 2)
            f.text(tap, 56, 17, DARK, 14)
        if on_load:
            f.poly([(56, 26), (51, 33), (55, 33), (52, 40), (60, 31), (56, 31), (59, 26)], ORANGE)
    return draw


def warning(f):
    f.poly([(24, 4), (45, 42), (3, 42)], YELLOW)
    f.line([(24, 4), (45, 42), (3, 42), (24, 4)], DARK, 2)
    f.text("!", 24, 28, BLACK, 18)


def question(f):
    f.disc(24, 24, 20, BLUE)
    f.text("?", 24, 24, WHITE, 24)


def error(f):
    f.disc(24, 24, 20, RED)
    f.line([(16, 16), (32, 32)], WHITE, 5)
    f.line([(32, 16), (16, 32)], WHITE, 5)


def opposed_arrows(f):
    f.poly([(4, 16), (16, 6), (16, 12), (40, 12), (40, 20), (16, 20), (16, 26)], BLUE)
    f.poly([(44, 32), (32, 22), (32, 28), (8, 28), (8, 36), (32, 36), (32, 42)], BLUE)


def core(f, lit=None):
    f.box(6, 8, 42, 40, GREY, 6)
    f.rect(21, 8, 27, 40, GREY)
    for x, on in ((9, lit == 0), (24, lit == 1), (39, lit == 2)):
        for y in (16, 22, 28):
            f.rect(x - 5, y, x + 5, y + 3, RED if on else COPPER)


def sine(f, phase, color=BLUE):
    points = [(6 + i * 1.2, 24 - 12 * math.sin(i * 0.2 + phase)) for i in range(31)]
    f.line(points, color, 3)


def demag(kind, step):
    """A running demagnetisation: the core with the supplied leg lit, or the current wave."""
    def draw(f):
        if kind == "phase":
            core(f, lit=step)
        else:
            sine(f, step * math.pi)
    return draw


def demag_done(f):
    core(f)
    check(f)


def demag_aborted(kind, step):
    def draw(f):
        if kind == "phase":
            core(f, lit=step)
        else:
            sine(f, step * math.pi, GREY)
        f.line([(10, 10), (38, 38)], RED, 5)
        f.line([(38, 10), (10, 38)], RED, 5)
    return draw


def tap_changer(hand, position=0):
    """A tap changer drive: a dial with a knob; worked by hand (a handle at `position`) or by
    the instrument (a plug)."""
    def draw(f):
        f.disc(24, 26, 16, LIGHT)
        f.ring(24, 26, 16, DARK, 3)
        a = math.radians(90 - position * 120)
        f.line([(24, 26), (24 + 13 * math.cos(a), 26 - 13 * math.sin(a))], BLUE if hand else DARK, 5)
        f.disc(24, 26, 4, DARK)
        if hand:
            f.text("M", 40, 8, DARK, 10)
        else:
            f.rect(4, 4, 14, 12, DARK)
            f.line([(14, 8), (20, 8), (20, 14)], DARK, 2)
    return draw


def lamp(on):
    def draw(f):
        f.disc(24, 20, 13, YELLOW if on else LIGHT)
        f.ring(24, 20, 13, DARK, 2)
        f.rect(18, 33, 30, 42, GREY)
        if on:
            for angle in (0, 45, 135, 180):
                a = math.radians(angle)
                f.line([(24 + 16 * math.cos(a), 20 - 16 * math.sin(a)),
                        (24 + 21 * math.cos(a), 20 - 21 * math.sin(a))], ORANGE, 2)
    return draw


def current_arrow(f):
    f.poly([(19, 40), (19, 20), (11, 20), (24, 6), (37, 20), (29, 20), (29, 40)], RED)
    f.text("I", 24, 30, WHITE, 10)


def logo(f):
    """The report head's logo: a transformer symbol and a bar, black on white paper."""
    f.ring(20, 21, 13, BLACK, 4)
    f.ring(36, 21, 13, BLACK, 4)
    f.rect(56, 12, 184, 18, BLACK)
    f.rect(56, 24, 150, 30, BLACK)


def stopwatch(f):
    clock_face(f, 24, 26, 15)
    f.rect(21, 4, 27, 9, DARK)


def safe(f):
    f.poly([(24, 4), (42, 10), (40, 30), (24, 44), (8, 30), (6, 10)], GREEN)
    f.line([(14, 24), (21, 31), (34, 16)], WHITE, 5)


def star_winding(option):
    """A star winding with the current source (circle with arrow) and the voltmeter (V) wired
    as the automated-mode option says: 0 across one phase, 1 line to line, 2 all phases."""
    def draw(f):
        centre = (65, 50)
        ends = [(65, 14), (30, 76), (100, 76)]
        for end in ends:
            f.line([centre, end], COPPER, 4)
        f.ring(18, 20, 9, RED, 3)
        f.text("I", 18, 20, RED, 10)
        f.ring(112, 20, 9, BLUE, 3)
        f.text("V", 112, 20, BLUE, 10)
        f.line([(27, 20), (65, 14)], RED, 2)
        targets = {0: [centre], 1: [ends[1]], 2: [ends[1], ends[2]]}[option]
        for target in targets:
            f.line([(103, 20), target], BLUE, 2)
    return draw


def marker(f):
    f.disc(13.5, 13, 12, RED)
    f.text("?", 13.5, 13, WHITE, 14)


def neutral(kind):
    return {"tick": check, "cross": cross,
            "question": lambda f: f.text("?", 24, 24, ORANGE, 30)}[kind]


def vgd_clock(hour):
    def draw(f):
        if hour is None:
            clock_face(f, 24, 24, 21)
            f.text("x°", 24, 30, RED, 8)
        else:
            clock_face(f, 24, 24, 21, hour)
    return draw


def pointer(f):
    f.poly([(6, 6), (40, 20), (26, 24), (40, 40), (34, 44), (22, 28), (12, 38)], BLUE)


def probe_arrow(f):
    f.poly([(4, 16), (56, 16), (56, 6), (76, 20), (56, 34), (56, 24), (4, 24)], RED)


def transformer_tank(f):
    """The probe dialog's transformer, cut open: the oil under the cover, the core with a winding
    on each limb, and the radiator beside the tank, joined at its top and its bottom. The dialog's
    probe spots lie on these parts (the template places them by this drawing)."""
    oil = (222, 196, 120)
    core = (96, 96, 108)
    for x in (44, 74, 104):
        f.rect(x - 6, 20, x + 6, 60, (140, 100, 60))
        for y in (26, 34, 42, 50):
            f.rect(x - 9, y, x + 9, y + 4, COPPER)
    f.rect(24, 60, 124, 170, oil)
    f.rect(34, 96, 114, 106, core)
    f.rect(34, 156, 114, 164, core)
    for x in (44, 74, 104):
        f.rect(x - 4, 106, x + 4, 156, core)
        f.rect(x - 10, 114, x + 10, 150, COPPER)
        for y in (120, 128, 136, 144):
            f.rect(x - 10, y, x + 10, y + 1, (150, 76, 30))
    f.box(24, 60, 124, 170, DARK, 3)
    for y in (86, 150):
        f.rect(124, y, 136, y + 6, DARK)
    f.rect(136, 78, 154, 162, LIGHT)
    for y in range(90, 156, 8):
        f.rect(138, y, 152, y + 2, GREY)
    f.box(136, 78, 154, 162, DARK, 2)


def sequence_diagram(f):
    """Heat run: temperature over time, step 1 heating until stable, step 2, shutdown."""
    f.line([(40, 10), (40, 210), (480, 210)], DARK, 3)
    points = [(40 + i * 6, 200 - 150 * (1 - math.exp(-i / 12))) for i in range(45)]
    f.line(points, RED, 3)
    f.line([(310, 55), (390, 40)], RED, 3)
    f.line([(390, 40), (470, 120)], BLUE, 3)
    for x, _ in points[::5]:
        f.disc(x, 200 - 150 * (1 - math.exp(-(x - 40) / 72)), 4, DARK)
    for x in (310, 390):
        f.line([(x, 20), (x, 210)], GREY, 1)


def resistance_decay(three_phase):
    """Resistance over time after the shutdown, with the reconnection and recorded points."""
    def draw(f):
        f.line([(30, 10), (30, 230), (450, 230)], DARK, 3)
        start = 90
        if three_phase:
            for i, color in enumerate((RED, GREEN, BLUE)):
                f.rect(40 + i * 16, 60, 52 + i * 16, 228, color)
            start = 100
        f.line([(start, 20), (start, 230)], GREY, 1)
        points = [(start + i * 12, 40 + 160 * (1 - math.exp(-i / 8))) for i in range(29)]
        f.line(points, RED, 3)
        for x, y in points[::3]:
            f.disc(x, y, 5, DARK)
    return draw


def short_circuit_mode(jumpers):
    def draw(f):
        f.rect(70, 40, 140, 110, GREY)
        f.box(70, 40, 140, 110, DARK, 2)
        for x in (80, 105, 130):
            f.rect(x - 4, 14, x + 4, 40, LIGHT)
            f.rect(x - 2, 110, x + 2, 124, LIGHT)
        f.rect(4, 4, 50, 40, NAVY)
        for x in (80, 105, 130):
            f.line([(50, 22), (x, 14)], RED, 2)
        if jumpers:
            f.line([(80, 124), (130, 124)], DARK, 4)
        else:
            f.line([(105, 124), (180, 124), (180, 30), (50, 30)], BLUE, 2)
    return draw


def stable(f):
    check(f)


def unstable(f):
    cross(f, GREY)


def injection(leg):
    def draw(f):
        f.box(8, 8, 182, 52, GREY, 8)
        for i, x in enumerate((20, 95, 170)):
            f.rect(x - 8, 8, x + 8, 52, RED if i == leg else GREY)
    return draw


def arbitrary_symbol(f):
    connection(8)(f)


def delta_legend(f):
    f.line([(30, 6), (54, 34), (6, 34), (30, 6)], DARK, 3)
    f.rect(64, 18, 112, 22, RED)


def voltage_picker(f):
    f.text("V", 20, 24, NAVY, 22)
    f.poly([(34, 18), (46, 18), (40, 28)], DARK)


def zoom(f):
    f.ring(20, 20, 12, DARK, 4)
    f.line([(29, 29), (42, 42)], DARK, 6)


def symbol(letter, color):
    return lambda f: f.text(letter, 24, 24, color, 20)


def direction(up):
    return arrow("up" if up else "down", GREEN)


def keyboard(kind):
    if kind == "tab":
        return lambda f: (f.poly([(6, 19), (30, 19), (30, 12), (40, 24), (30, 36), (30, 29),
                                  (6, 29)], DARK), f.rect(40, 10, 44, 38, DARK))
    if kind == "enter":
        return lambda f: (f.line([(38, 8), (38, 28), (14, 28)], DARK, 5),
                          f.poly([(16, 18), (4, 28), (16, 38)], DARK))
    if kind == "shift":
        return lambda f: f.line([(19, 40), (19, 24), (9, 24), (24, 8), (39, 24), (29, 24),
                                 (29, 40), (19, 40)], DARK, 3)
    return arrow(kind, DARK)


def app(draw, active):
    """An application button's picture; the active one is set on a bright ground."""
    def frame(f):
        if active:
            f.rect(1, 1, 47, 47, (255, 240, 170))
        draw(f)
    return frame


# --- The table: id, frame width, height, frames, key colour, drawing (of the first frame).

BUTTON = (48, 48, 2)
SMALL_BUTTON = (32, 32, 2)
APP_BUTTON = (48, 36, 2)
KEY = (32, 32, 1)

BITMAPS = []


def add(id_, size, draw, key=BACKGROUND, design=(48, 48)):
    BITMAPS.append((id_, size[0], size[1], size[2], key, draw, design))


# By application id: its picture and the id of its inactive button bitmap (the active one is
# the next id).
APPS = [(resistor, 2001), (temperature_rise, 2013), (heat_run, 2009), (magnet, 2007),
        (clock_face, 2011), (transformer, 2005), (three_bars, 2015), (staircase, 2003),
        (short_circuit, 2017)]
for draw, inactive in APPS:
    add(inactive, APP_BUTTON, app(draw, False))
    add(inactive + 1, APP_BUTTON, app(draw, True))

for code in range(9):
    add(2100 + code, BUTTON, connection(code))
for clock in range(13):
    text = "Auto" if clock == 12 else str(clock)
    add(2121 + clock, BUTTON, lambda f, t=text: f.text(t, 24, 24, NAVY, 12 if len(t) > 2 else 22))
    add(2134 + clock, (96, 48, 2), lambda f, t=text + ".x°": f.text(t, 48, 24, NAVY, 14),
        design=(96, 48))

add(2201, BUTTON, play)
add(2202, BUTTON, stop)
add(2203, BUTTON, lambda f: (f.box(12, 6, 36, 42, DARK, 3), arrow("right", RED)(f)))
add(2204, BUTTON, gear)
add(2205, BUTTON, check)
add(2206, BUTTON, cross)
add(2207, BUTTON, arrow("up"))
add(2208, BUTTON, arrow("down"))
add(2209, BUTTON, boxes(True))
add(2210, KEY, keyboard("left"))
add(2211, KEY, keyboard("right"))
add(2212, KEY, keyboard("up"))
add(2213, KEY, keyboard("down"))
add(2214, KEY, keyboard("tab"))
add(2215, KEY, keyboard("enter"))
add(2216, KEY, keyboard("shift"))
add(2217, BUTTON, transformer)
add(2218, (32, 18, 1), definition_mark, design=(32, 18))
add(2219, BUTTON, folder)
add(2220, BUTTON, plus)
add(2221, BUTTON, minus)
add(2222, BUTTON, apply_arrow)
add(2223, BUTTON, reset)
add(2228, BUTTON, new_page)
add(2229, BUTTON, new_from_actual)
add(2230, BUTTON, load)
add(2231, BUTTON, save)
add(2232, BUTTON, export)
add(2233, BUTTON, printer)
add(2235, BUTTON, graph)
add(2236, BUTTON, list_rows)
add(2237, BUTTON, record)
add(2238, (68, 34, 1), winding_state(None, False), design=(68, 34))
add(2239, (16, 48, 1), lambda f: thermometer(f, 8), design=(16, 48))
add(2241, (40, 34, 2), None, key=WHITE, design=(40, 34))
add(2242, (40, 28, 2), arrow("up"))
add(2243, (40, 28, 2), arrow("down"))
add(2244, BUTTON, start_timer)
add(2248, BUTTON, firmware)
add(2249, BUTTON, calendar)
add(2250, (49, 49, 1), warning)
add(2251, (49, 49, 1), question)
add(2252, (49, 49, 1), error)
add(2253, (49, 49, 1), info)
add(2254, BUTTON, arrow("left"))
add(2255, BUTTON, arrow("right"))
add(2256, (40, 40, 1), opposed_arrows)
add(2257, (96, 96, 1), demag("phase", 0))
add(2258, (96, 96, 1), demag("phase", 1))
add(2259, (96, 96, 1), demag("cycle", 0))
add(2260, (96, 96, 1), demag("cycle", 1))
add(2261, (96, 96, 1), demag_done)
add(2262, (96, 96, 1), demag_aborted("phase", 0))
add(2263, (96, 96, 1), demag_aborted("phase", 1))
add(2264, (96, 96, 1), demag_aborted("cycle", 0))
add(2265, (96, 96, 1), demag_aborted("cycle", 1))
add(2266, (96, 96, 1), tap_changer(False))
add(2267, (30, 30, 1), current_arrow)
add(2268, (96, 96, 1), tap_changer(True, 0))
add(2269, (96, 96, 1), tap_changer(True, 1))
add(2270, (96, 96, 1), tap_changer(True, 2))
add(2271, (96, 96, 1), lamp(True))
add(2272, (96, 96, 1), lamp(False))
add(2273, (68, 34, 1), winding_state("M", False), design=(68, 34))
add(2274, (68, 34, 1), winding_state("A", False), design=(68, 34))
add(2276, BUTTON, pencil)
add(2277, BUTTON, trash)
add(2278, (192, 43, 1), logo, key=WHITE, design=(192, 43))
add(2279, BUTTON, calculator)
add(2280, BUTTON, house)
add(2281, (68, 34, 1), winding_state("M", True), design=(68, 34))
add(2282, (68, 34, 1), winding_state("A", True), design=(68, 34))
add(2284, (40, 38, 1), stopwatch)
add(2285, (40, 38, 1), safe)
add(2287, BUTTON, boxes(False))
add(2288, (130, 90, 1), star_winding(0), design=(130, 90))
add(2289, (130, 90, 1), star_winding(1), design=(130, 90))
add(2290, BUTTON, globe)
add(2291, BUTTON, refresh)
add(2292, (27, 26, 1), marker, design=(27, 26))
add(2293, (32, 32, 1), neutral("tick"))
add(2294, (32, 32, 1), neutral("cross"))
add(2295, (32, 32, 1), neutral("question"))
for number, code in enumerate((1, 3, 2, 5, 4)):  # 2296 D, 2297 YN, 2298 Y, 2299 ZN, 2300 Z
    add(2296 + number, (44, 44, 1), connection(code))
for hour in range(12):
    add(2312 - hour, (96, 96, 1), vgd_clock(hour))
add(2313, (40, 40, 1), pointer)
add(2314, (96, 96, 1), vgd_clock(None))
add(2315, BUTTON, update)
add(2316, (160, 180, 1), transformer_tank, design=(160, 180))
add(2317, (498, 242, 1), sequence_diagram, design=(498, 242))
add(2318, (459, 260, 1), resistance_decay(False), design=(459, 260))
add(2319, (20, 20, 1), stable)
add(2320, (80, 40, 1), probe_arrow, design=(80, 40))
add(2321, (190, 60, 1), injection(1), design=(190, 60))
add(2322, (190, 60, 1), injection(0), design=(190, 60))
add(2323, (190, 60, 1), injection(2), design=(190, 60))
add(2324, BUTTON, arrow("right", GREEN))
add(2325, (459, 260, 1), resistance_decay(True), design=(459, 260))
add(2326, BUTTON, curve)
add(2327, BUTTON, minimize)
add(2328, BUTTON, lambda f: f.text("x°", 24, 24, NAVY, 18))
add(2329, BUTTON, resume)
add(2330, BUTTON, continue_)
add(2331, (48, 48, 1), arbitrary_symbol)
add(2332, (120, 40, 1), delta_legend, design=(120, 40))
add(2333, (50, 38, 1), voltage_picker, design=(50, 38))
add(2334, (20, 20, 1), unstable)
add(2335, BUTTON, info)
add(2336, (130, 90, 1), star_winding(2), design=(130, 90))
add(2337, BUTTON, next_)
add(2351, SMALL_BUTTON, arrow("up"))
add(2352, SMALL_BUTTON, arrow("down"))
add(2353, (32, 32, 1), direction(True))
add(2354, (40, 32, 1), symbol("I", RED))
add(2355, (40, 32, 1), symbol("U", BLUE))
add(2356, (40, 32, 1), symbol("I", BLUE))
add(2357, (40, 32, 1), symbol("R", DARK))
add(2358, (32, 32, 1), direction(False))
add(2359, SMALL_BUTTON, zoom)
add(2360, SMALL_BUTTON, arrow("left"))
add(2361, SMALL_BUTTON, arrow("right"))
add(2362, BUTTON, broom)
add(2363, (203, 131, 1), short_circuit_mode(True), design=(203, 131))
add(2364, (203, 131, 1), short_circuit_mode(False), design=(203, 131))


def tick_box(f, ticked):
    f.rect(8, 5, 32, 29, PAPER)
    f.box(8, 5, 32, 29, DARK, 2)
    if ticked:
        f.line([(12, 17), (18, 23), (28, 10)], GREEN, 4)


def greyed(color, key):
    if color == key:
        return color
    luminance = 0.3 * color[0] + 0.59 * color[1] + 0.11 * color[2]
    grey = int(150 + luminance * 0.3)
    return (grey, grey, grey)


def render(id_, width, height, frames, key, draw, design):
    canvas = Canvas(width * frames, height, key)
    if id_ == 2241:
        # The sensor list's image list: a ticked box and an empty one.
        tick_box(Frame(canvas, 0, width, design), True)
        tick_box(Frame(canvas, width, width, design), False)
        return canvas
    draw(Frame(canvas, 0, width, design))
    for frame in range(1, frames):
        for y in range(height):
            for x in range(width):
                if (x, y) != (0, height - 1):
                    canvas.rows[y][frame * width + x] = greyed(canvas.rows[y][x], key)
    return canvas


def main():
    os.makedirs(OUT, exist_ok=True)
    ids = [b[0] for b in BITMAPS]
    assert len(ids) == len(set(ids)), "an id is drawn twice"
    for name in os.listdir(OUT):
        if name.endswith(".png"):
            os.remove(os.path.join(OUT, name))
    lines = []
    for id_, width, height, frames, key, draw, design in sorted(BITMAPS, key=lambda b: b[0]):
        canvas = render(id_, width, height, frames, key, draw, design)
        with open(os.path.join(OUT, f"{id_}.png"), "wb") as out:
            out.write(canvas.png())
        key_name = "White" if key == WHITE else "StaticBackground"
        lines.append(f"    {{{id_}, {frames}, Key::{key_name}}},  // {width * frames} x {height}")
    with open(os.path.join(OUT, "BitmapTable.inc"), "w") as out:
        out.write("// Written by scripts/make_bitmaps.py: id, frames, key colour. Do not edit.\n")
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
