#!/usr/bin/env python3
# Draws the inline text-tag pictures (16 x 16, 32-bit TGA with alpha) that
# TextTags.def names. Run by hand after changing a picture; the build only
# reads the TGA files.
import math
import struct

SIZE = 16


def write_tga(name, pixel):
    rows = []
    for y in range(SIZE - 1, -1, -1):  # bottom row first
        for x in range(SIZE):
            r, g, b, a = pixel(x + 0.5, y + 0.5)
            rows.append(struct.pack('BBBB', b, g, r, a))
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, SIZE, SIZE, 32, 8)
    with open(name, 'wb') as out:
        out.write(header + b''.join(rows))


def coverage(distance):
    # One pixel of soft edge.
    return max(0.0, min(1.0, 0.5 - distance))


def gold(x, y):
    d = math.hypot(x - 8, y - 8)
    a = coverage(d - 7)
    ring = d > 5.5
    colour = (200, 140, 20) if ring else (255, 210, 60)
    return colour + (int(255 * a),)


def medal(x, y):
    ribbon = y < 7 and abs(x - 8) < 3.5 - y * 0.2
    d = math.hypot(x - 8, y - 10)
    a = max(coverage(d - 5.5), 1.0 if ribbon else 0.0)
    colour = (40, 90, 220) if ribbon and d > 5.5 else (230, 230, 240)
    return colour + (int(255 * a),)


def heart(x, y):
    u = (x - 8) / 7.0
    v = (8 - y) / 7.0 + 0.1
    f = (u * u + v * v - 0.55) ** 3 - u * u * v ** 3
    a = 1.0 if f < 0 else 0.0
    return (220, 30, 50, int(255 * a))


write_tga('Gold.tga', gold)
write_tga('Medal.tga', medal)
write_tga('Heart.tga', heart)
