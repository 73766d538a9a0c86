#!/usr/bin/env python3
"""Draws the interface's sprites (assets/ui/*.png): plain shapes, white where the image's colour
tints them. Run again after changing a shape; the PNGs are committed."""
import math
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "ui"


def write_png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            # Four samples per pixel for soft edges.
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in (0.25, 0.75):
                for sx in (0.25, 0.75):
                    r, g, b, a = pixel(x + sx, h - (y + sy), w, h)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / 4
            rgb = [int(round(c / acc[3] * 255)) if acc[3] > 0 else 0 for c in acc[:3]]
            rows += bytes(rgb + [int(round(a * 255))])
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def rounded_box(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return math.hypot(x - cx, y - cy) <= r


WHITE = (1, 1, 1, 1)
NONE = (0, 0, 0, 0)


def rounded(x, y, w, h):
    return WHITE if rounded_box(x, y, 0, 0, w, h, 28) else NONE


def toggle(on):
    def pixel(x, y, w, h):
        knob_x = w - h / 2 if on else h / 2
        if math.hypot(x - knob_x, y - h / 2) <= h / 2 - 8:
            return WHITE
        if rounded_box(x, y, 0, 0, w, h, h / 2):
            return (0.30, 0.80, 0.35, 1) if on else (0.55, 0.57, 0.62, 1)
        return NONE
    return pixel


def coin(x, y, w, h):
    d = math.hypot(x - w / 2, y - h / 2)
    if d > w / 2 - 2:
        return NONE
    if d > w / 2 - 14 or (w / 2 - 34 < d < w / 2 - 26):
        return (0.85, 0.6, 0.1, 1)
    return (1.0, 0.82, 0.2, 1)


def bars(x, y, w, h):
    for cy in (h * 0.28, h * 0.5, h * 0.72):
        if rounded_box(x, y, w * 0.18, cy - 7, w * 0.82, cy + 7, 7):
            return WHITE
    return NONE


def cross(x, y, w, h):
    u, v = x - w / 2, y - h / 2
    for a, b in ((u + v, u - v), (u - v, u + v)):
        if abs(a) / math.sqrt(2) <= 8 and abs(b) / math.sqrt(2) <= w * 0.32:
            return WHITE
    return NONE


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


# The game's name in round strokes: each letter a list of lines (x0, y0, x1, y1), rings
# (cx, cy, r) and arcs (cx, cy, r, from, to in degrees), on a baseline at 0, x-height 100,
# ascenders 150; then its width.
LETTERS = {
    "K": ([(0, 0, 0, 150), (0, 55, 88, 150), (28, 85, 92, 0)], [], [], 92),
    "i": ([(11, 0, 11, 100)], [], [], 22),
    "c": ([], [], [(46, 50, 46, 50, 310)], 86),
    "k": ([(0, 0, 0, 150), (0, 38, 72, 100), (24, 60, 76, 0)], [], [], 76),
    "b": ([(0, 0, 0, 150)], [(46, 50, 46)], [], 92),
    "a": ([(88, 0, 88, 100)], [(44, 50, 44)], [], 88),
}
STROKE = 12
DOT = ("i", 11, 136, 14)


def word_distance(x, y, text, left, baseline, gap):
    best = 1e9
    for ch in text:
        lines, rings, arcs, width = LETTERS[ch]
        u, v = x - left, y - baseline
        for ax, ay, bx, by in lines:
            best = min(best, segment_distance(u, v, ax, ay, bx, by) - STROKE)
        for cx, cy, r in rings:
            best = min(best, abs(math.hypot(u - cx, v - cy) - r) - STROKE)
        for cx, cy, r, a0, a1 in arcs:
            angle = math.degrees(math.atan2(v - cy, u - cx)) % 360
            if a0 <= angle <= a1:
                best = min(best, abs(math.hypot(u - cx, v - cy) - r) - STROKE)
            for a in (a0, a1):
                ex, ey = cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a))
                best = min(best, math.hypot(u - ex, v - ey) - STROKE)
        if ch == DOT[0]:
            best = min(best, math.hypot(u - DOT[1], v - DOT[2]) - DOT[3])
        left += width + gap
    return best


def word_width(text, gap):
    return sum(LETTERS[ch][3] for ch in text) + gap * (len(text) - 1)


def splash_logo(x, y, w, h):
    """The coin over the game's name: the splash screen's one picture, so both fade together."""
    size = 360
    if y >= h - size:
        return coin(x - (w - size) / 2, y - (h - size), size, size)
    gap = 22
    left = (w - word_width("Kickback", gap)) / 2
    d = word_distance(x, y, "Kickback", left, 40, gap)
    if d <= 0:
        return WHITE
    if d <= 7:
        return (0.55, 0.35, 0.05, 1)  # a dark rim, so the name reads on any backdrop
    return NONE


def disc(x, y, w, h):
    return WHITE if math.hypot(x - w / 2, y - h / 2) <= w / 2 - 1 else NONE


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    write_png(OUT / "rounded.png", 128, 128, rounded)
    write_png(OUT / "toggle_on.png", 192, 96, toggle(True))
    write_png(OUT / "toggle_off.png", 192, 96, toggle(False))
    write_png(OUT / "coin.png", 128, 128, coin)
    write_png(OUT / "menu.png", 128, 128, bars)
    write_png(OUT / "close.png", 96, 96, cross)
    write_png(OUT / "disc.png", 128, 128, disc)
    write_png(OUT / "splash_logo.png", 840, 600, splash_logo)
