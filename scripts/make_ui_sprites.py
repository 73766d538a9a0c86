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
