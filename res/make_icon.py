#!/usr/bin/env python3
"""Draws the module's icon (a sun behind a cloud over a thermometer scale) and writes it as an
icon group file with 16, 32 and 48 pixel images, 32 bits per pixel. Run: python3 make_icon.py"""
import math
import struct
import sys


def draw(size):
    """Returns rows of (r, g, b, a) tuples, top row first."""
    s = float(size)
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = (x + 0.5) / s, (y + 0.5) / s
            colour = None
            # Rounded square of sky.
            margin, radius = 0.04, 0.18
            qx = min(max(px, margin + radius), 1 - margin - radius)
            qy = min(max(py, margin + radius), 1 - margin - radius)
            if math.hypot(px - qx, py - qy) <= radius:
                t = py
                colour = (int(70 + 60 * t), int(140 + 50 * t), 230, 255)
            # Sun, upper right, with a darker rim.
            d = math.hypot(px - 0.64, py - 0.36)
            if d <= 0.24:
                colour = (255, 200, 40, 255) if d <= 0.21 else (235, 150, 20, 255)
            # Cloud, lower left: three discs over a flat base.
            cloud = (math.hypot(px - 0.32, py - 0.62) <= 0.17 or
                     math.hypot(px - 0.52, py - 0.56) <= 0.19 or
                     math.hypot(px - 0.70, py - 0.66) <= 0.14 or
                     (0.18 <= px <= 0.80 and 0.62 <= py <= 0.80))
            if cloud and py <= 0.80:
                colour = (250, 250, 252, 255)
            # Thermometer scale: a red bar with a bulb, at the left edge.
            if 0.12 <= px <= 0.20 and 0.18 <= py <= 0.74:
                colour = (200, 30, 30, 255)
            if math.hypot(px - 0.16, py - 0.80) <= 0.08:
                colour = (200, 30, 30, 255)
            row.append(colour or (0, 0, 0, 0))
        pixels.append(row)
    return pixels


def bitmap(size):
    rows = draw(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def icon_group(sizes):
    images = [bitmap(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else "VODiduvor.ico"
    with open(target, "wb") as f:
        f.write(icon_group([16, 32, 48]))
