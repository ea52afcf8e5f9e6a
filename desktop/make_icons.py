#!/usr/bin/python3
"""Draws the editor's application icon at every size the desktop uses.

Standard library only. The picture: a panel framing a small map of square
cells (grass, sand, water) with a wall along cell edges, a dotted patrol route
and a red marker standing on one cell. Small sizes get fewer cells and no
route, so that the marker and the grid stay legible. Deterministic: the same
script always writes the same files.

    python3 desktop/make_icons.py            # writes desktop/icons/mission-editor-N.png
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "icons")
SIZES = [16, 24, 32, 48, 64, 128, 256]
SUPERSAMPLE = 4  # samples per pixel along each axis

# Colours (r, g, b), in the editor's own hues.
FRAME = (40, 44, 54)
FRAME_HI = (92, 98, 112)
GRID = (30, 34, 28)
GRASS = (104, 160, 60)
GRASS_DARK = (82, 136, 46)
SAND = (228, 206, 142)
WATER = (70, 128, 200)
WALL = (150, 150, 144)
WALL_DARK = (84, 84, 80)
ROUTE = (250, 236, 80)
PIN = (222, 44, 36)
PIN_DARK = (150, 20, 20)
PIN_EYE = (255, 250, 240)
SHADOW = (0, 0, 0)


# ---- Shapes in unit coordinates (0..1 across the icon) ----

def in_round_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (x - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (y - q[1])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def in_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def near_segment(x, y, a, b, half):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= half * half


class Design:
    """The icon at one level of detail; colour(x, y) gives (r, g, b, a) or None."""

    def __init__(self, size):
        self.cells = 3 if size <= 24 else 4
        self.route = size >= 48
        self.wall = size >= 32
        margin = 0.06 if size >= 32 else 0.02
        self.outer = (margin, margin, 1 - margin, 1 - margin)
        border = 0.07 if size >= 32 else 0.09
        self.map = (margin + border, margin + border, 1 - margin - border, 1 - margin - border)
        n = self.cells
        self.cell = (self.map[2] - self.map[0]) / n
        # Terrain of the cells, row by row: a shore of sand and water along
        # the bottom right, grass elsewhere.
        if n == 3:
            self.terrain = [
                [GRASS, GRASS_DARK, GRASS],
                [GRASS_DARK, GRASS, SAND],
                [GRASS, SAND, WATER],
            ]
        else:
            self.terrain = [
                [GRASS, GRASS_DARK, GRASS, GRASS],
                [GRASS_DARK, GRASS, GRASS, SAND],
                [GRASS, GRASS, SAND, WATER],
                [GRASS_DARK, SAND, WATER, WATER],
            ]
        self.grid_half = max(0.5 / size, 0.008)
        # The marker stands on cell (1, 1) of the top left: its point at the
        # cell's centre, its head above.
        cx, cy = self.cell_centre(1, 1)
        scale = 1.0 if n == 4 else 1.25
        self.pin_head = (cx, cy - 0.20 * scale, 0.13 * scale)
        self.pin_tip = (cx, cy + 0.02 * scale)
        self.pin_eye = 0.055 * scale
        self.pin_scale = scale

    def cell_centre(self, column, row):
        return (self.map[0] + (column + 0.5) * self.cell, self.map[1] + (row + 0.5) * self.cell)

    def pin(self, x, y):
        hx, hy, r = self.pin_head
        tx, ty = self.pin_tip
        # The head's tangent points toward the tip make the teardrop.
        left = (hx - r * 0.80, hy + r * 0.60)
        right = (hx + r * 0.80, hy + r * 0.60)
        if in_circle(x, y, hx, hy, r) or in_triangle(x, y, left, right, (tx, ty)):
            if in_circle(x, y, hx, hy, self.pin_eye):
                return PIN_EYE
            # A darker right side gives the head some roundness.
            if x > hx + r * 0.35 and not in_circle(x, y, hx - r * 0.15, hy - r * 0.1, r):
                return PIN_DARK
            return PIN
        return None

    def colour(self, x, y):
        # The marker, with its outline, over everything.
        hx, hy, r = self.pin_head
        c = self.pin(x, y)
        if c is not None:
            return c + (255,)
        outline = 0.022 * self.pin_scale
        for ox, oy in ((outline, 0), (-outline, 0), (0, outline), (0, -outline),
                       (outline * 0.7, outline * 0.7), (-outline * 0.7, outline * 0.7),
                       (outline * 0.7, -outline * 0.7), (-outline * 0.7, -outline * 0.7)):
            if self.pin(x + ox, y + oy) is not None:
                return (40, 8, 8, 255)
        x0, y0, x1, y1 = self.outer
        if not in_round_rect(x, y, x0, y0, x1, y1, 0.12):
            return None
        mx0, my0, mx1, my1 = self.map
        if not (mx0 <= x <= mx1 and my0 <= y <= my1):
            # The frame: a lighter rim at the top left.
            if in_round_rect(x, y, x0 + 0.02, y0 + 0.02, x1, y1, 0.11) and not in_round_rect(
                    x, y, x0, y0, x1 - 0.02, y1 - 0.02, 0.11):
                return FRAME + (255,)
            if not in_round_rect(x, y, x0 + 0.02, y0 + 0.02, x1, y1, 0.11):
                return FRAME_HI + (255,)
            return FRAME + (255,)
        # The marker's shadow on the ground.
        tx, ty = self.pin_tip
        shadow = in_ellipse(x, y, tx + 0.02, ty, 0.07 * self.pin_scale, 0.025 * self.pin_scale)
        n = self.cells
        column = min(int((x - mx0) / self.cell), n - 1)
        row = min(int((y - my0) / self.cell), n - 1)
        # The wall: along the bottom edge of row 0 from column 2 on, and down
        # the right edge of column 2.
        if self.wall:
            half = 0.026
            wy = my0 + self.cell
            wx = mx0 + 3 * self.cell
            if near_segment(x, y, (mx0 + 2 * self.cell, wy), (wx, wy), half) or near_segment(
                    x, y, (wx, wy), (wx, my0 + 2 * self.cell), half):
                edge = near_segment(x, y, (mx0 + 2 * self.cell, wy), (wx, wy), half * 0.45) or near_segment(
                    x, y, (wx, wy), (wx, my0 + 2 * self.cell), half * 0.45)
                return (WALL if edge else WALL_DARK) + (255,)
        # The grid lines between cells.
        fx = (x - mx0) / self.cell
        fy = (y - my0) / self.cell
        gx = abs(fx - round(fx)) * self.cell
        gy = abs(fy - round(fy)) * self.cell
        if gx <= self.grid_half or gy <= self.grid_half:
            return GRID + (255,)
        # The patrol route: dots on a loop through four cell centres.
        if self.route:
            loop = [self.cell_centre(0, 2), self.cell_centre(0, 3), self.cell_centre(2, 3), self.cell_centre(2, 2)]
            for i in range(4):
                a, b = loop[i], loop[(i + 1) % 4]
                if near_segment(x, y, a, b, 0.018):
                    # dashes every third of a cell
                    along = abs(x - a[0]) + abs(y - a[1])
                    if (along / (self.cell / 3)) % 1.0 < 0.55:
                        return ROUTE + (255,)
            for p in loop:
                if in_circle(x, y, p[0], p[1], 0.03):
                    return ROUTE + (255,)
        base = self.terrain[row][column]
        if shadow:
            return tuple(int(v * 0.6) for v in base) + (255,)
        return base + (255,)


def render(size):
    design = Design(size)
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0
            for sy in range(n):
                for sx in range(n):
                    c = design.colour((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    if c is not None:
                        r += c[0] * c[3]
                        g += c[1] * c[3]
                        b += c[2] * c[3]
                        a += c[3]
            if a == 0:
                row += bytes(4)
            else:
                row += bytes((round(r / a), round(g / a), round(b / a), round(a / (n * n))))
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in SIZES:
        path = os.path.join(OUT, "mission-editor-%d.png" % size)
        write_png(path, size, render(size))
        print(path)


if __name__ == "__main__":
    main()
