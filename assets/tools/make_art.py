#!/usr/bin/python3
"""Draws every picture, sprite, the font sheet and the palette of the editor.

Run it with /usr/bin/python3 (needs PIL). It writes into assets/ (the folder
above this script) deterministically: the same script always writes the same
files. The PNGs it writes are the source art; a designer may edit them by hand
afterwards, in which case this script should no longer be run over them.

    /usr/bin/python3 assets/tools/make_art.py            # write assets/
    /usr/bin/python3 assets/tools/make_art.py --preview  # also /tmp/art-preview/*.png
"""
import math
import os
import random
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(HERE)
PREVIEW_DIR = "/tmp/art-preview"

# ---------------------------------------------------------------------------
# Palette: 256 colours of 6-bit components (0..63).
# ---------------------------------------------------------------------------

# Entries whose index the program relies on.
FIXED = [
    ("key", 0, (33, 31, 33)),        # transparent in sprites
    ("ink", 2, (6, 6, 6)),           # font ink
    ("dlg", 12, (44, 45, 48)),       # dialog background
    ("dlg_hi", 26, (58, 59, 61)),    # dialog light edge
    ("dlg_lo", 27, (19, 20, 24)),    # dialog dark edge
    ("field", 90, (63, 57, 43)),     # text field background
    ("bg", 100, (45, 39, 50)),       # frame background (off-map cells): light enough for the ink
    ("fieldcur", 190, (12, 30, 37)),  # text field cursor bar
    ("reserved", 255, (63, 0, 63)),  # font sheet separator; never in a picture
]

# Every other named colour, in the order they fill the free indices.
BASE = [
    ("black", (0, 0, 0)),
    # neutral greys, dark to light
    ("g10", (10, 10, 10)), ("g14", (14, 14, 14)), ("g18", (18, 18, 18)),
    ("g22", (22, 22, 22)), ("g26", (26, 26, 26)), ("g30", (30, 30, 30)),
    ("g37", (37, 37, 37)), ("g41", (41, 41, 41)),
    ("g49", (49, 49, 49)), ("g53", (53, 53, 53)), ("g57", (57, 57, 57)),
    ("g61", (61, 61, 61)), ("white", (63, 63, 63)),
    # user interface
    ("panel", (34, 37, 43)), ("panel_hi", (47, 50, 56)), ("panel_lo", (15, 16, 21)),
    ("btn", (43, 45, 50)), ("btn_hi", (57, 58, 61)), ("btn_lo", (21, 22, 27)),
    ("well", (56, 56, 49)), ("well_lo", (41, 41, 35)),
    ("title", (13, 21, 38)), ("title_hi", (24, 34, 52)),
    ("led_off", (9, 20, 10)), ("led", (17, 55, 18)), ("led_hi", (44, 63, 40)),
    ("amber", (63, 45, 8)), ("amber_lo", (44, 26, 4)), ("amber_hi", (63, 60, 36)),
    ("arrow", (16, 40, 52)),
    # sand (pale yellow)
    ("sand0", (61, 56, 40)), ("sand1", (57, 51, 35)), ("sand2", (53, 46, 30)),
    ("sand3", (47, 40, 25)), ("sand4", (40, 33, 20)),
    # desert (ochre-orange)
    ("des0", (62, 47, 26)), ("des1", (58, 42, 21)), ("des2", (53, 37, 17)),
    ("des3", (47, 31, 13)), ("des4", (39, 25, 10)),
    # earth browns
    ("earth0", (44, 32, 20)), ("earth1", (38, 27, 16)), ("earth2", (32, 22, 13)),
    ("earth3", (26, 18, 10)), ("earth4", (20, 13, 7)), ("earth5", (14, 9, 5)),
    # wood
    ("wood0", (52, 36, 20)), ("wood1", (46, 31, 16)), ("wood2", (40, 26, 13)),
    ("wood3", (33, 21, 10)),
    # greens
    ("grass0", (36, 50, 19)), ("grass1", (29, 44, 15)), ("grass2", (23, 38, 12)),
    ("grass3", (18, 31, 9)), ("grass4", (13, 24, 7)), ("grass5", (9, 17, 5)),
    ("leaf_hi", (42, 58, 24)),
    # plains (dry yellow-green)
    ("plain0", (50, 50, 27)), ("plain1", (45, 45, 23)), ("plain2", (39, 40, 19)),
    ("plain3", (33, 34, 16)),
    # swamp (olive) and bog (peat)
    ("swamp0", (30, 35, 18)), ("swamp1", (24, 29, 15)), ("swamp2", (18, 23, 13)),
    ("swamp3", (13, 18, 12)),
    ("bog0", (27, 22, 14)), ("bog1", (21, 17, 11)), ("bog2", (15, 12, 9)),
    ("bog3", (10, 8, 7)),
    # water
    ("water_hi", (42, 54, 62)), ("water0", (27, 43, 58)), ("water1", (19, 35, 53)),
    ("water2", (14, 28, 47)), ("water3", (10, 22, 40)),
    # deep water
    ("deep_hi", (16, 26, 44)), ("deep0", (9, 16, 33)), ("deep1", (6, 12, 27)),
    ("deep2", (4, 8, 20)),
    # asphalt (blue-grey darks)
    ("asph0", (28, 29, 31)), ("asph1", (23, 24, 26)), ("asph2", (19, 20, 22)),
    ("asph3", (15, 16, 18)), ("dasph0", (12, 12, 14)), ("dasph1", (8, 8, 10)),
    # concrete (warm light greys)
    ("conc0", (51, 50, 47)), ("conc1", (46, 45, 42)), ("conc2", (41, 40, 37)),
    ("conc3", (35, 34, 31)),
    # metal (cool greys)
    ("metal0", (45, 49, 54)), ("metal1", (37, 41, 47)), ("metal2", (29, 33, 39)),
    ("metal3", (21, 24, 30)),
    # stones, gravel
    ("stone0", (45, 42, 37)), ("stone1", (37, 34, 30)), ("stone2", (29, 27, 24)),
    # bricks and reds
    ("brick0", (50, 25, 16)), ("brick1", (43, 19, 12)), ("brick2", (35, 14, 9)),
    ("red0", (63, 20, 16)), ("red1", (52, 9, 8)), ("red2", (38, 4, 5)),
    # yellows
    ("yellow", (63, 57, 12)), ("yellow_lo", (52, 43, 6)),
    # people
    ("skin0", (58, 44, 34)), ("skin1", (47, 33, 25)),
    ("camo0", (24, 34, 14)), ("camo1", (16, 24, 10)),
    ("khaki0", (46, 41, 26)), ("khaki1", (36, 32, 19)),
    ("olive0", (32, 35, 20)), ("olive1", (24, 27, 15)), ("olive2", (17, 19, 11)),
    ("navy0", (22, 27, 40)), ("navy1", (15, 19, 30)),
    ("shirt0", (22, 34, 58)), ("shirt1", (14, 23, 44)),
    ("hair", (24, 15, 8)),
    ("blanket0", (20, 36, 55)), ("blanket1", (13, 26, 42)),
    ("screen0", (20, 50, 58)), ("screen1", (10, 30, 42)),
    ("paper0", (56, 44, 50)), ("paper1", (46, 32, 42)),
    ("pink", (60, 40, 44)),
]

TINT_COLOUR = (60, 4, 10)
NEAR = 2


def scaled(c):
    return (c[0] // 3, c[1] // 3, c[2] // 3)


def tint_target(c, percent):
    s = scaled(c)
    keep = 100 - percent
    return ((s[0] * keep + TINT_COLOUR[0] * percent) // 100,
            (s[1] * keep + TINT_COLOUR[1] * percent) // 100,
            (s[2] * keep + TINT_COLOUR[2] * percent) // 100)


def tint_table(colours, percent):
    """The editor's tint table rule: nearest scaled colour by the sum of
    absolute differences, lowest index on a tie."""
    sc = [scaled(c) for c in colours]
    table = []
    for i in range(256):
        t = tint_target(colours[i], percent)
        best, bestd = 0, None
        for j in range(256):
            d = abs(sc[j][0] - t[0]) + abs(sc[j][1] - t[1]) + abs(sc[j][2] - t[2])
            if bestd is None or d < bestd:
                best, bestd = j, d
        table.append(best)
    return table


def build_palette():
    colours = [None] * 256
    names = {}
    for name, index, rgb in FIXED:
        colours[index] = rgb
        names[name] = index
    free = [i for i in range(256) if colours[i] is None]
    if len(BASE) > len(free):
        raise SystemExit("too many base colours")
    for (name, rgb), index in zip(BASE, free):
        if name in names:
            raise SystemExit("duplicate colour name " + name)
        colours[index] = rgb
        names[name] = index
    free = free[len(BASE):]

    # Fill the free entries with tinted versions of the colours that would
    # otherwise tint to themselves, so that the red highlight shows on every
    # material. Breadth first: the art's own colours come first.
    def fill_colours():
        return [c if c is not None else (0, 0, 0) for c in colours]

    queue = [i for i in range(256) if colours[i] is not None and i != names["reserved"]]
    done_pairs = set()
    while free and queue:
        i = queue.pop(0)
        for percent in (6, 12):
            if not free or (i, percent) in done_pairs:
                continue
            done_pairs.add((i, percent))
            current = fill_colours()
            t = tint_target(current[i], percent)
            sc = [scaled(c) for c in current]
            # Close enough already: some other colour, nearer than this one,
            # lies within NEAR scaled steps of the tinted colour.
            di = sum(abs(a - b) for a, b in zip(sc[i], t))
            near = any(
                sum(abs(a - b) for a, b in zip(sc[j], t)) <= min(NEAR, di - 1)
                for j in range(256) if colours[j] is not None and j != i)
            if near:
                continue
            new = tuple(min(63, 3 * v + 1) for v in t)
            if scaled(new) == sc[i]:
                continue
            index = free.pop(0)
            colours[index] = new
            queue.append(index)
    global TINT_FILLED, SPARE
    TINT_FILLED = sum(1 for c in colours if c is not None) - len(FIXED) - len(BASE)
    SPARE = len(free)
    # Whatever is left over repeats the reds, harmlessly.
    k = 0
    while free:
        colours[free.pop(0)] = (63 - k % 8, 12 + k % 5, 12 + k % 7)
        k += 1
    colours = [tuple(c) for c in colours]
    return colours, names


PALETTE, C = build_palette()


def level8(v):
    return (v << 2) | (v >> 4)


def palette_bytes():
    out = []
    for c in PALETTE:
        out.extend(level8(v) for v in c)
    return out


def write_gpl(path):
    lines = ["GIMP Palette", "Name: Mission editor", "Columns: 16", "#"]
    reverse = {i: n for n, i in C.items()}
    for i, c in enumerate(PALETTE):
        r, g, b = (level8(v) for v in c)
        lines.append("%3d %3d %3d\t%s" % (r, g, b, reverse.get(i, "index %d" % i)))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


# ---------------------------------------------------------------------------
# Canvas: a rectangle of palette indices.
# ---------------------------------------------------------------------------

class Canvas:
    def __init__(self, w, h, fill=0):
        self.w, self.h = w, h
        self.px = [fill] * (w * h)

    def get(self, x, y):
        return self.px[y * self.w + x]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def fill(self, x0, y0, x1, y1, c):
        """Fills x0..x1, y0..y1 inclusive."""
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                self.px[y * self.w + x] = c

    def hline(self, x0, x1, y, c):
        self.fill(x0, y, x1, y, c)

    def vline(self, x, y0, y1, c):
        self.fill(x, y0, x, y1, c)

    def frame(self, x0, y0, x1, y1, light, dark):
        """One-pixel frame: light top and left, dark bottom and right."""
        self.hline(x0, x1, y0, light)
        self.vline(x0, y0, y1, light)
        self.hline(x0, x1, y1, dark)
        self.vline(x1, y0, y1, dark)

    def bevel(self, x0, y0, x1, y1, face, light, dark):
        self.fill(x0, y0, x1, y1, face)
        self.frame(x0, y0, x1, y1, light, dark)

    def blit(self, other, x, y, transparent=True):
        for yy in range(other.h):
            for xx in range(other.w):
                c = other.get(xx, yy)
                if transparent and c == 0:
                    continue
                self.put(x + xx, y + yy, c)

    def paint(self, x, y, rows, legend):
        """Draws a hand-drawn map: one string per row, '.' leaves the pixel."""
        for yy, row in enumerate(rows):
            for xx, ch in enumerate(row):
                if ch in (".", " "):
                    continue
                self.put(x + xx, y + yy, C[legend[ch]] if isinstance(legend[ch], str) else legend[ch])

    def image(self):
        im = Image.new("P", (self.w, self.h))
        im.putpalette(palette_bytes())
        im.putdata(self.px)
        return im

    def save(self, name):
        for c in self.px:
            if c == C["reserved"]:
                raise SystemExit(name + ": uses the reserved index 255")
        self.image().save(os.path.join(ASSETS, name + ".png"), optimize=False)


def from_rows(rows, legend):
    h = len(rows)
    w = max(len(r) for r in rows)
    cv = Canvas(w, h, 0)
    cv.paint(0, 0, rows, legend)
    return cv


# ---------------------------------------------------------------------------
# Font: 61 glyphs in the alphabet order, ink colour 2.
# ---------------------------------------------------------------------------

# (character, width, height, rows). Rows shorter than the height are blank.
GLYPHS = [
    (" ", 4, 5, []),
    ("A", 4, 5, [".##.", "#..#", "####", "#..#", "#..#"]),
    ("B", 3, 5, ["##.", "#.#", "##.", "#.#", "##."]),
    ("C", 3, 5, [".##", "#..", "#..", "#..", ".##"]),
    ("D", 3, 5, ["##.", "#.#", "#.#", "#.#", "##."]),
    ("E", 3, 5, ["###", "#..", "##.", "#..", "###"]),
    ("F", 3, 5, ["###", "#..", "##.", "#..", "#.."]),
    ("G", 4, 5, [".###", "#...", "#.##", "#..#", ".##."]),
    ("H", 4, 5, ["#..#", "#..#", "####", "#..#", "#..#"]),
    ("I", 1, 5, ["#", "#", "#", "#", "#"]),
    ("J", 2, 7, [".#", ".#", ".#", ".#", "##"]),
    ("K", 3, 5, ["#.#", "#.#", "##.", "#.#", "#.#"]),
    ("L", 3, 5, ["#..", "#..", "#..", "#..", "###"]),
    ("M", 5, 5, ["#...#", "##.##", "#.#.#", "#...#", "#...#"]),
    ("N", 4, 5, ["#..#", "##.#", "#.##", "#..#", "#..#"]),
    ("O", 4, 5, [".##.", "#..#", "#..#", "#..#", ".##."]),
    ("P", 4, 5, ["###.", "#..#", "###.", "#...", "#..."]),
    ("Q", 4, 5, [".##.", "#..#", "#..#", "#.#.", ".#.#"]),
    ("R", 4, 5, ["###.", "#..#", "###.", "#.#.", "#..#"]),
    ("S", 3, 5, [".##", "#..", ".#.", "..#", "##."]),
    ("T", 3, 5, ["###", ".#.", ".#.", ".#.", ".#."]),
    ("U", 4, 5, ["#..#", "#..#", "#..#", "#..#", ".##."]),
    ("V", 3, 5, ["#.#", "#.#", "#.#", "#.#", ".#."]),
    ("W", 5, 5, ["#...#", "#...#", "#.#.#", "##.##", "#...#"]),
    ("X", 5, 5, ["#...#", ".#.#.", "..#..", ".#.#.", "#...#"]),
    ("Y", 5, 5, ["#...#", ".#.#.", "..#..", "..#..", "..#.."]),
    ("Z", 4, 5, ["####", "...#", ".##.", "#...", "####"]),
    ("0", 4, 5, [".##.", "#..#", "#.##", "##.#", ".##."]),
    ("1", 3, 5, [".#.", "##.", ".#.", ".#.", "###"]),
    ("2", 3, 5, ["##.", "..#", ".#.", "#..", "###"]),
    ("3", 3, 5, ["##.", "..#", ".#.", "..#", "##."]),
    ("4", 4, 5, ["..#.", ".##.", "#.#.", "####", "..#."]),
    ("5", 3, 5, ["###", "#..", "##.", "..#", "##."]),
    ("6", 3, 5, [".##", "#..", "###", "#.#", "###"]),
    ("7", 3, 5, ["###", "..#", ".#.", ".#.", ".#."]),
    ("8", 3, 5, [".#.", "#.#", ".#.", "#.#", ".#."]),
    ("9", 3, 5, ["###", "#.#", "###", "..#", "##."]),
    ("!", 1, 5, ["#", "#", "#", ".", "#"]),
    ('"', 3, 2, ["#.#", "#.#"]),
    ("#", 5, 5, [".#.#.", "#####", ".#.#.", "#####", ".#.#."]),
    ("%", 6, 5, ["##..#.", "##.#..", "..#...", ".#..##", "#...##"]),
    ("/", 4, 5, ["...#", "..#.", "..#.", ".#..", "#..."]),
    ("(", 2, 5, [".#", "#.", "#.", "#.", ".#"]),
    (")", 2, 5, ["#.", ".#", ".#", ".#", "#."]),
    ("=", 3, 5, ["...", "###", "...", "###", "..."]),
    ("+", 3, 5, ["...", ".#.", "###", ".#.", "..."]),
    ("-", 3, 5, ["...", "...", "###", "...", "..."]),
    ("<", 3, 5, ["..#", ".#.", "#..", ".#.", "..#"]),
    (">", 3, 5, ["#..", ".#.", "..#", ".#.", "#.."]),
    (",", 2, 6, ["..", "..", "..", "..", ".#", "#."]),
    (".", 1, 5, [".", ".", ".", ".", "#"]),
    (":", 1, 5, [".", "#", ".", "#", "."]),
    (";", 2, 5, ["..", ".#", "..", ".#", "#."]),
    ("'", 2, 5, [".#", "#."]),
    ("\\", 4, 5, ["#...", ".#..", ".#..", "..#.", "...#"]),
    ("?", 3, 6, ["##.", "..#", ".#.", ".#.", "...", ".#."]),
    ("\u00c4", 4, 5, ["#..#", ".##.", "#..#", "####", "#..#"]),
    ("\u00c5", 4, 5, [".##.", ".##.", "#..#", "####", "#..#"]),
    ("\u00d6", 4, 5, ["#..#", ".##.", "#..#", "#..#", ".##."]),
    ("~", 6, 3, ["......", ".##..#", "#..##."]),
    ("&", 5, 5, [".##..", "#..#.", ".##.#", "#..#.", ".##.#"]),
]

# Widths and heights the program's text layout was designed around.
EXPECTED_METRICS = {
    " ": (4, 5), "A": (4, 5), "B": (3, 5), "C": (3, 5), "D": (3, 5), "E": (3, 5), "F": (3, 5),
    "G": (4, 5), "H": (4, 5), "I": (1, 5), "J": (2, 7), "K": (3, 5), "L": (3, 5), "M": (5, 5),
    "N": (4, 5), "O": (4, 5), "P": (4, 5), "Q": (4, 5), "R": (4, 5), "S": (3, 5), "T": (3, 5),
    "U": (4, 5), "V": (3, 5), "W": (5, 5), "X": (5, 5), "Y": (5, 5), "Z": (4, 5),
    "0": (4, 5), "1": (3, 5), "2": (3, 5), "3": (3, 5), "4": (4, 5), "5": (3, 5), "6": (3, 5),
    "7": (3, 5), "8": (3, 5), "9": (3, 5), "!": (1, 5), '"': (3, 2), "#": (5, 5), "%": (6, 5),
    "/": (4, 5), "(": (2, 5), ")": (2, 5), "=": (3, 5), "+": (3, 5), "-": (3, 5), "<": (3, 5),
    ">": (3, 5), ",": (2, 6), ".": (1, 5), ":": (1, 5), ";": (2, 5), "'": (2, 5), "\\": (4, 5),
    "?": (3, 6), "\u00c4": (4, 5), "\u00c5": (4, 5), "\u00d6": (4, 5), "~": (6, 3), "&": (5, 5),
}

GLYPH = {}


def check_font():
    if len(GLYPHS) != 61:
        raise SystemExit("font: %d glyphs" % len(GLYPHS))
    total = 1 + 2 * len(GLYPHS)
    for ch, w, h, rows in GLYPHS:
        if EXPECTED_METRICS[ch] != (w, h):
            raise SystemExit("font: glyph %r is %dx%d" % (ch, w, h))
        if len(rows) > h or any(len(r) != w for r in rows):
            raise SystemExit("font: glyph %r rows do not match its size" % ch)
        total += 3 + w * h
        GLYPH[ch] = (w, h, rows)
    if total != 1319:
        raise SystemExit("font: %d bytes" % total)


check_font()


def write_font_sheet():
    width = sum(w + 1 for _, w, _, _ in GLYPHS)
    cv = Canvas(width, 7, C["reserved"])
    x = 0
    for ch, w, h, rows in GLYPHS:
        for yy in range(h):
            for xx in range(w):
                ink = yy < len(rows) and rows[yy][xx] == "#"
                cv.put(x + xx, yy, C["ink"] if ink else 0)
        x += w + 1
    cv.image().save(os.path.join(ASSETS, "font.png"), optimize=False)


def text_width(s, spacing=1):
    return sum(GLYPH[ch][0] + spacing for ch in s.upper() if ch in GLYPH)


def draw_text(cv, x, y, s, colour, align=0, spacing=1, shadow=None):
    """Draws s with the font's glyph shapes in any colour; align 0 left,
    1 centred on x, 2 right end at x."""
    s = s.upper()
    w = text_width(s, spacing)
    if align == 1:
        x -= w // 2
    elif align == 2:
        x -= w
    for ch in s:
        if ch not in GLYPH:
            continue
        gw, gh, rows = GLYPH[ch]
        for yy, row in enumerate(rows):
            for xx, p in enumerate(row):
                if p == "#":
                    if shadow is not None:
                        cv.put(x + xx + 1, y + yy + 1, shadow)
                    cv.put(x + xx, y + yy, colour)
        x += gw + spacing
    return w


# ---------------------------------------------------------------------------
# Small interface pieces.
# ---------------------------------------------------------------------------

def arrow(cv, x0, y0, x1, y1, direction, colour):
    """A filled triangle centred in the box x0..x1, y0..y1 pointing
    'up', 'down', 'left' or 'right'."""
    w, h = x1 - x0 + 1, y1 - y0 + 1
    if direction in ("up", "down"):
        size = min((w + 1) // 2, h)
        top = y0 + (h - size) // 2
        cx = x0 + (w - 1) / 2.0
        for k in range(size):
            half = k if direction == "up" else size - 1 - k
            cv.fill(int(math.ceil(cx - half)), top + k, int(math.floor(cx + half)), top + k, colour)
    else:
        size = min((h + 1) // 2, w)
        left = x0 + (w - size) // 2
        cy = y0 + (h - 1) / 2.0
        for k in range(size):
            half = k if direction == "left" else size - 1 - k
            cv.fill(left + k, int(math.ceil(cy - half)), left + k, int(math.floor(cy + half)), colour)


def button(cv, x0, y0, x1, y1, caption=None, text_dy=None):
    cv.bevel(x0, y0, x1, y1, C["btn"], C["btn_hi"], C["btn_lo"])
    if caption:
        h = y1 - y0 + 1
        ty = y0 + (h - 5) // 2 if text_dy is None else y0 + text_dy
        draw_text(cv, (x0 + x1 + 1) // 2, ty, caption, C["ink"], align=1)


def arrow_button(cv, x0, y0, x1, y1, direction):
    cv.bevel(x0, y0, x1, y1, C["btn"], C["btn_hi"], C["btn_lo"])
    arrow(cv, x0 + 1, y0 + 1, x1 - 1, y1 - 1, direction, C["arrow"])


def well(cv, x0, y0, x1, y1, face=None):
    """A sunken box: dark top and left, light bottom and right."""
    cv.fill(x0, y0, x1, y1, C["well"] if face is None else face)
    cv.frame(x0, y0, x1, y1, C["btn_lo"], C["btn_hi"])


def make_cursor():
    return from_rows([
        "KK......",
        "KWKK....",
        "KWWWKK..",
        "KWWWWWK.",
        "KWWKKK..",
        "KWK.....",
        "KK......",
    ], {"K": "black", "W": "white"})


def make_modebtn():
    return from_rows([
        ".KKKKK..",
        "KlLLLhK.",
        "KLLLLhK.",
        "KLLLLLK.",
        "KdLLLLK.",
        "KddLLLK.",
        ".KKKKK..",
    ], {"K": "btn_lo", "L": "led", "l": "led_hi", "h": "led_hi", "d": "grass3"})


def make_tarbtn():
    return from_rows(["hA.", "AAa", ".a."], {"h": "amber_hi", "A": "amber", "a": "amber_lo"})


def make_pnts():
    return from_rows([
        ".RR.......R",
        "RrrR....RrR",
        "RrrRRRRRRrR",
        ".RR.......R",
    ], {"R": "red1", "r": "red0"})


# Where the target numbers fall on a marker, in sprite coordinates. On the map
# the number is drawn at the cell's top-left and the marker at (+2, +2), so
# the number's lower rows cover rows 0..2 over columns 0..6. In the targets
# list a GO row's cell number is drawn at (0, +2) under the marker, which is
# drawn last: rows 2..6 over columns 0..8. The markers leave those places
# transparent and sit around them instead.
MAP_NUMBER_AREA = (0, 0, 6, 2)
GO_LIST_NUMBER_AREA = (0, 2, 8, 6)


def make_targets():
    # TAKE: three gold corner brackets; the number takes the fourth corner,
    # and the object to take shows through the middle.
    take = from_rows([
        ".......YY",
        ".......kY",
        "........Y",
        ".........",
        ".........",
        "Y.......Y",
        "Yk.....kY",
        "YYY...YYY",
    ], {"Y": "yellow", "k": "black"})
    # ELIMINATE: a red reticle, open at the top-left where the number is.
    elim = from_rows([
        ".......R..",
        ".......kR.",
        "........R.",
        "R........R",
        "Rrr....rrR",
        "R........R",
        ".R......R.",
        "..Rk..kR..",
        "...RRRR...",
    ], {"R": "red0", "r": "red2", "k": "black"})
    # GO: a pennant on a wooden post at the right edge, planted in the ground;
    # the number stands beside the post, which is brown so as not to read as
    # one more glyph of it.
    go = from_rows([
        ".......WWP",
        ".......AAP",
        ".........P",
        ".........P",
        ".........P",
        ".........P",
        ".........P",
        "........kP",
        "......kkkk",
    ], {"P": "wood2", "W": "white", "A": "shirt1", "k": "g30"})
    for name, cv, areas in (("point1", take, [MAP_NUMBER_AREA]), ("point2", elim, [MAP_NUMBER_AREA]),
                            ("point3", go, [MAP_NUMBER_AREA, GO_LIST_NUMBER_AREA])):
        for x0, y0, x1, y1 in areas:
            for y in range(y0, y1 + 1):
                for x in range(x0, x1 + 1):
                    if cv.get(x, y) != 0:
                        raise SystemExit("%s covers a target number at (%d, %d)" % (name, x, y))
    return take, elim, go


# ---------------------------------------------------------------------------
# Bottom panel "menu" (320 x 30, drawn at (0, 170)).
# ---------------------------------------------------------------------------

MODE_X = [1, 1, 1, 43, 93]
MODE_Y = [175, 183, 191, 175, 175]
MODE_CAPTIONS = ["GROUND", "WALL", "OBJECT", "ROUTE", "TARGET"]
KIND_Y = [185, 190, 195]
KIND_CAPTIONS = ["ELIMINATE", "TOUCH", "CHECKPOINT"]
MENU_Y = 170

# Where the program draws on this panel: the selected item's name at
# (146, 171), the map width at (181, 177), the height at (159, 186) and the
# object count at (40, 192), all 5 rows high in the font. The name of the
# longest item runs to x 259, so nothing but its strip lies in rows 171..175
# right of x 143.
NAME_X, NAME_Y = 146, 171
WIDTH_X, WIDTH_Y = 181, 177
HEIGHT_X, HEIGHT_Y = 159, 186
COUNT_X, COUNT_Y = 40, 192

# Small capitals, 4 rows high, for captions that sit in rows 5 pixels apart
# (the target kinds) or in the 6-row strip under the list's down arrow.
MINI_GLYPHS = {
    "A": [".#.", "#.#", "###", "#.#"],
    "C": [".##", "#..", "#..", ".##"],
    "E": ["###", "##.", "#..", "###"],
    "F": ["###", "#..", "##.", "#.."],
    "H": ["#.#", "###", "#.#", "#.#"],
    "I": ["#", "#", "#", "#"],
    "K": ["#.#", "##.", "#.#", "#.#"],
    "L": ["#..", "#..", "#..", "###"],
    "M": ["#...#", "##.##", "#.#.#", "#...#"],
    "N": ["#..#", "##.#", "#.##", "#..#"],
    "O": ["###", "#.#", "#.#", "###"],
    "P": ["##.", "#.#", "##.", "#.."],
    "T": ["###", ".#.", ".#.", ".#."],
    "U": ["#.#", "#.#", "#.#", "###"],
    "1": [".#", "##", ".#", ".#"],
    "-": ["..", "..", "##", ".."],
}


def mini_width(s):
    return sum(len(MINI_GLYPHS[ch][0]) + 1 for ch in s) - 1


def draw_mini(cv, x, y, s, colour, align=0):
    w = mini_width(s)
    if align == 1:
        x -= w // 2
    for ch in s:
        rows = MINI_GLYPHS[ch]
        for yy, row in enumerate(rows):
            for xx, p in enumerate(row):
                if p == "#":
                    cv.put(x + xx, y + yy, colour)
        x += len(rows[0]) + 1
    return w


def mode_button(cv, x, y, caption, oy):
    # Hit area x+1..x+39, y..y+7; the indicator lamp sits at (x, y), 8 x 7.
    # The button ends at x+38, so that the object count, drawn from x 40 on,
    # has a well of its own beside OBJECT.
    cv.bevel(x, y - oy, x + 38, y + 7 - oy, C["btn"], C["btn_hi"], C["btn_lo"])
    lamp = from_rows([
        ".KKKKK..",
        "KdddddK.",
        "KdddddK.",
        "KdddddK.",
        "KdddddK.",
        "KdddddK.",
        ".KKKKK..",
    ], {"K": "btn_lo", "d": "led_off"})
    cv.blit(lamp, x, y - oy)
    draw_text(cv, x + 9, y + 1 - oy, caption, C["ink"])


def readout_well(cv, x0, y0, x1, y1, oy):
    """A sunken box whose face is x0..x1, y0..y1 (absolute rows)."""
    cv.fill(x0, y0 - oy, x1, y1 - oy, C["well"])
    cv.hline(x0 - 1, x1 + 1, y0 - 1 - oy, C["btn_lo"])
    cv.vline(x0 - 1, y0 - 1 - oy, y1 + 1 - oy, C["btn_lo"])
    cv.hline(x0, x1 + 1, y1 + 1 - oy, C["btn_hi"])
    cv.vline(x1 + 1, y0 - oy, y1 + 1 - oy, C["btn_hi"])


def make_menu():
    oy = MENU_Y
    cv = Canvas(320, 30, C["panel"])
    # panel rim
    cv.hline(0, 319, 0, C["panel_lo"])
    cv.hline(0, 319, 1, C["panel_hi"])
    cv.vline(0, 1, 29, C["panel_hi"])
    cv.vline(319, 1, 29, C["panel_lo"])
    # The name strip of the selected terrain, wall or object (and of the
    # note after a quick save): rows 171..175 from x 144 to the side panel.
    cv.fill(144, NAME_Y - oy, 285, NAME_Y + 4 - oy, C["well"])
    cv.hline(143, 285, NAME_Y - 1 - oy, C["btn_lo"])
    cv.vline(143, NAME_Y - 1 - oy, NAME_Y + 5 - oy, C["btn_lo"])
    # mode buttons
    for x, y, caption in zip(MODE_X, MODE_Y, MODE_CAPTIONS):
        mode_button(cv, x, y, caption, oy)
    # object count readout at (40, 192), three digits at most, and the limit
    readout_well(cv, COUNT_X, COUNT_Y - 1, COUNT_X + 12, COUNT_Y + 5, oy)
    draw_text(cv, COUNT_X + 16, COUNT_Y - oy, "/199", C["ink"])
    # target kinds under TARGET: hit x 105..143, y kindY..kindY+4; the lamp
    # (3 x 3) at (105, kindY); the captions in the small capitals, one pixel
    # row apart.
    cv.frame(103, 183 - oy, 149, 200 - oy, C["btn_lo"], C["btn_hi"])
    cv.fill(104, 184 - oy, 148, 184 - oy, C["well_lo"])
    for k, (y, caption) in enumerate(zip(KIND_Y, KIND_CAPTIONS)):
        cv.fill(104, y - oy, 148, y + 4 - oy, C["well"] if k % 2 == 0 else C["btn_hi"])
        cv.fill(105, y - oy, 107, y + 2 - oy, C["btn_lo"])
        cv.put(106, y + 1 - oy, C["amber_lo"])
        if 109 + mini_width(caption) > 148:
            raise SystemExit("menu: %s runs past the kind box" % caption)
        draw_mini(cv, 109, y - oy, caption, C["ink"])
    # SIZE box, under the name strip: width readout at (181, 177), height at
    # (159, 186); row arrows x 177..185, y 186..197; column arrows x 190..200,
    # y 183..191.
    bx0, bx1 = 150, 203
    cv.bevel(bx0, 176 - oy, bx1, 199 - oy, C["btn"], C["btn_hi"], C["btn_lo"])
    draw_text(cv, bx0 + 3, 193 - oy, "SIZE", C["ink"])
    draw_text(cv, WIDTH_X - 8, WIDTH_Y - oy, "W", C["ink"])
    readout_well(cv, WIDTH_X - 1, WIDTH_Y, WIDTH_X + 13, WIDTH_Y + 4, oy)
    draw_text(cv, HEIGHT_X - 7, HEIGHT_Y - oy, "H", C["ink"])
    readout_well(cv, HEIGHT_X - 1, HEIGHT_Y - 1, HEIGHT_X + 13, HEIGHT_Y + 5, oy)
    # row arrows x 177..185: up y 186..190, down y 191..197
    cv.bevel(177, 186 - oy, 185, 197 - oy, C["btn"], C["btn_hi"], C["btn_lo"])
    cv.hline(178, 184, 191 - oy, C["btn_lo"])
    for k in range(4):
        cv.hline(181 - k, 181 + k, 187 + k - oy, C["arrow"])
        cv.hline(181 - k, 181 + k, 195 - k - oy, C["arrow"])
    # column arrows y 183..191: left x 190..194, right x 195..200
    cv.bevel(190, 184 - oy, 200, 191 - oy, C["btn"], C["btn_hi"], C["btn_lo"])
    cv.vline(195, 185 - oy, 190 - oy, C["btn_lo"])
    for k in range(3):
        cv.vline(191 + k, 187 - k - oy, 187 + k - oy, C["arrow"])
        cv.vline(199 - k, 187 - k - oy, 187 + k - oy, C["arrow"])
    # dialog buttons: hit y 175..184 and 186..195, below the name strip
    button(cv, 206, 177 - oy, 242, 184 - oy, "SETTINGS")
    button(cv, 245, 177 - oy, 281, 184 - oy, "OPEN")
    button(cv, 206, 186 - oy, 242, 195 - oy, "NEW")
    button(cv, 245, 186 - oy, 281, 195 - oy, "SAVE")
    # the mission check (F2): hit x 75..100, y 186..195, beside the object count
    button(cv, 75, 186 - oy, 100, 195 - oy, "CHECK")
    # the side panel's strip continues below it: the list's down arrow, and
    # the help button (a click on it shows the help, as F1 does)
    cv.vline(285, 8, 29, C["panel_lo"])
    cv.vline(286, 8, 29, C["panel_hi"])
    arrow_button(cv, 295, 183 - oy, 318, 193 - oy, "down")
    cv.bevel(288, 194 - oy, 318, 199 - oy, C["btn"], C["btn_hi"], C["btn_lo"])
    draw_mini(cv, 303, 195 - oy, "F1-HELP", C["ink"], align=1)
    return cv


# ---------------------------------------------------------------------------
# Side panel "menu2" (34 x 172, drawn at (286, 0)).
# ---------------------------------------------------------------------------

def make_menu2():
    ox = 286
    cv = Canvas(34, 172, C["panel"])
    cv.vline(0, 0, 171, C["panel_hi"])
    cv.vline(33, 0, 171, C["panel_lo"])
    cv.hline(0, 33, 0, C["panel_hi"])
    # up arrow: x 295..318, y 7..16
    arrow_button(cv, 295 - ox, 7, 318 - ox, 16, "up")
    # list well around the eight rows (highlight boxes x 290..316, y 19..163)
    x0, x1 = 289 - ox, 317 - ox
    cv.fill(x0, 18, x1, 164, C["well"])
    cv.frame(x0 - 1, 17, x1 + 1, 165, C["btn_lo"], C["btn_hi"])
    # faint row separators between the 18-pixel rows
    for i in range(1, 8):
        y = 18 * i + 19
        for x in range(x0 + 1, x1, 2):
            cv.put(x, y, C["well_lo"])
    return cv


# ---------------------------------------------------------------------------
# Dialogs.
# ---------------------------------------------------------------------------

def dialog_base(w, h):
    cv = Canvas(w, h, C["dlg"])
    cv.frame(0, 0, w - 1, h - 1, C["dlg_hi"], C["dlg_lo"])
    cv.frame(1, 1, w - 2, h - 2, C["dlg_hi"], C["dlg_lo"])
    return cv


def title_bar(cv, x0, x1, y0, text):
    cv.fill(x0, y0, x1, y0 + 8, C["title"])
    cv.hline(x0, x1, y0, C["title_hi"])
    draw_text(cv, (x0 + x1 + 1) // 2, y0 + 2, text, C["white"], align=1)


def make_filemenu():
    cv = dialog_base(88, 101)
    # list box painted x 9..64, y 7..70; picked in x 8..64, y 6..74
    cv.fill(8, 6, 65, 74, C["dlg"])
    cv.frame(8, 6, 65, 74, C["dlg_lo"], C["dlg_hi"])
    # scroll bar: up x 72..78 y 7..12, down x 72..78 y 74..79
    cv.fill(73, 13, 77, 73, C["btn_lo"])
    cv.vline(75, 14, 72, C["panel"])
    arrow_button(cv, 72, 7, 78, 12, "up")
    arrow_button(cv, 72, 74, 78, 79, "down")
    # name box painted x 8..64, y 76..83
    cv.frame(7, 75, 65, 84, C["dlg_lo"], C["dlg_hi"])
    # OK x 7..39, y 87..95; CANCEL x 45..83, y 87..95
    button(cv, 7, 87, 39, 95, "OK")
    button(cv, 45, 87, 83, 95, "CANCEL")
    return cv


def make_setmenu():
    ox, oy = 50, 50
    cv = dialog_base(200, 84)
    title_bar(cv, 2, 197, 2, "SETTINGS")
    draw_text(cv, 10, 70 - oy, "BRIEFING TEXT:", C["ink"])
    # the two lines, tinted by the program: x 59..241, y 78..85 and 88..95
    for y in (78, 88):
        cv.fill(59 - ox, y - oy, 241 - ox, y + 7 - oy, C["well"])
        cv.hline(58 - ox, 242 - ox, y - 1 - oy, C["dlg_lo"])
        cv.vline(58 - ox, y - 1 - oy, y + 8 - oy, C["dlg_lo"])
        cv.hline(58 - ox, 242 - ox, y + 8 - oy, C["dlg_hi"])
        cv.vline(242 - ox, y - 1 - oy, y + 8 - oy, C["dlg_hi"])
    draw_text(cv, 10, 100 - oy, "TIME LIMIT", C["ink"])
    # arrows: left x 71..77, right x 93..101, y 107..115; value at (81, 113).
    # The value runs to x 94 ("400" is 14 wide), so the right arrow is drawn
    # from 96, inside its hit range, and the well reaches under the value.
    arrow_button(cv, 71 - ox, 107 - oy, 76 - ox, 115 - oy, "left")
    arrow_button(cv, 96 - ox, 107 - oy, 101 - ox, 115 - oy, "right")
    well(cv, 78 - ox, 111 - oy, 95 - ox, 119 - oy)
    draw_text(cv, 81 - ox, 122 - oy, "SECS", C["ink"])
    button(cv, 179 - ox, 116 - oy, 241 - ox, 124 - oy, "OK")
    return cv


def make_uusimenu():
    ox, oy = 50, 50
    cv = dialog_base(200, 84)
    title_bar(cv, 2, 197, 2, "NEW MISSION")
    draw_text(cv, 100, 17, "START OVER:", C["ink"], align=1)
    # Erase all x 91..215, y 79..86; Save map y 93..100
    button(cv, 91 - ox, 79 - oy, 215 - ox, 86 - oy, "ERASE ALL")
    draw_text(cv, 100, 88 - oy, "OR", C["dlg_lo"], align=1)
    button(cv, 91 - ox, 93 - oy, 215 - ox, 100 - oy, "SAVE MAP")
    draw_text(cv, 100, 104 - oy, "SAVE MAP KEEPS TERRAIN AND WALLS", C["dlg_lo"], align=1)
    draw_text(cv, 9, 118 - oy, "OK CHANGES NOTHING", C["dlg_lo"])
    button(cv, 179 - ox, 116 - oy, 241 - ox, 124 - oy, "OK")
    return cv


HELP_LINES = [
    ("*", "SELECT THE MODE (GROUND/WALL/OBJECT/ROUTE/TARGET)"),
    ("*", "LEFT BUTTON OF THE MOUSE ADDS AN ITEM"),
    ("*", "RIGHT BUTTON OF THE MOUSE REMOVES AN ITEM"),
    ("*", "DON'T FORGET TO SET AT LEAST ONE TARGET"),
    ("*", "NEW OBJECTS FOLLOW THE SELECTED ROUTE"),
    ("*", "THE LAST THREE WALLS IN THE LIST ARE THICK"),
    (" ", "EARTH AND SAND: USE THEM CAREFULLY"),
    ("*", "LIMITS: 2500 MAP CELLS, 49 ROUTES, 199 OBJECTS,"),
    (" ", "29 TARGETS, 7 OBJECTS IN A CELL, 98 ROUTE POINTS"),
    ("*", "F1 SHOWS THIS HELP, ESC LEAVES THE EDITOR"),
    (" ", "AT ONCE, WITHOUT SAVING"),
]


# Any key closes the help, as it always has; a click turns to the other page.
HELP_FOOTER = "ANY KEY CLOSES, A CLICK SHOWS MORE KEYS"
HELP2_FOOTER = "ANY KEY CLOSES, A CLICK SHOWS MORE KEYS"
HELP3_FOOTER = "ANY KEY CLOSES, A CLICK TURNS THE PAGE"

# The second page: the keys, a key (or two) and what it does; rows with no
# key go on with the row above.
HELP2_ROWS = [
    ("CTRL+Z", "UNDO"),
    ("CTRL+Y", "REDO (CTRL+SHIFT+Z TOO)"),
    ("CTRL+S", "SAVE TO THE CURRENT FILE"),
    ("CTRL+O", "OPEN A MISSION"),
    ("ARROWS", "SCROLL ONE CELL (SHIFT: ONE VIEW)"),
    ("HOME", "GO TO THE TOP LEFT CORNER"),
    ("TAB", "WHOLE MAP: CLICK A CELL TO GO THERE"),
    ("1 TO 5", "CHOOSE THE MODE"),
    ("WHEEL", "SCROLL ROWS (SHIFT: COLUMNS),"),
    ("", "OVER THE LIST: SCROLL THE LIST"),
    ("SHIFT+CLICK", "FILL AN AREA IN GROUND MODE,"),
    ("", "ON A SIZE ARROW: CHANGE IT BY 10"),
    ("F1-HELP", "CLICK IT, OR PRESS F1, FOR THIS HELP"),
    ("RECOVER.MAP", "UNSAVED WORK WHEN THE EDITOR ENDS:"),
    ("", "OPEN IT WITH OPEN"),
]


# The third page: areas and strokes, the keys and gestures of the map.
HELP3_ROWS = [
    ("CTRL+DRAG", "SELECT AN AREA, IN EVERY MODE"),
    ("CTRL+A", "SELECT THE WHOLE MAP"),
    ("CTRL+C", "COPY GROUND, WALLS AND OBJECTS"),
    ("CTRL+X", "CUT: COPY, THEN CLEAR"),
    ("DELETE", "CLEAR TO THE SELECTED GROUND"),
    ("CTRL+V", "PASTE: A CLICK PLACES THE STAMP,"),
    ("", "A RIGHT CLICK OR ESC DROPS IT"),
    ("SHIFT+DRAG", "GROUND: FILL A RECTANGLE;"),
    ("", "WALL: A RUN FROM AN EDGE STRIP,"),
    ("", "AN OUTLINE FROM INSIDE A CELL;"),
    ("", "WITH THE RIGHT BUTTON: CLEAR"),
    ("MIDDLE, P", "PICK WHAT IS UNDER THE POINTER"),
    ("CTRL+SHIFT", "+CLICK: REPLACE A GROUND EVERYWHERE"),
    ("ESC", "CANCEL A DRAG, DROP THE STAMP,"),
    ("", "END THE SELECTION, THEN LEAVE"),
]


def make_keys_page(name, title, rows, footer):
    """A keys' page: the same panel as the first page, the full height of
    the picture, a column of keys and a column of what they do."""
    cv = Canvas(260, 148, 0)
    x0, y0, x1, y1 = 14, 0, 259, 147
    cv.fill(x0, y0, x1, y1, C["dlg"])
    cv.frame(x0, y0, x1, y1, C["dlg_hi"], C["dlg_lo"])
    cv.frame(x0 + 1, y0 + 1, x1 - 1, y1 - 1, C["dlg_hi"], C["dlg_lo"])
    title_bar(cv, x0 + 2, x1 - 2, 2, title)
    key_x = x0 + 8
    text_x = key_x + max(text_width(k) for k, _ in rows) + 8
    y = 15
    for key, text in rows:
        if key:
            if y > 15:
                # A faint rule between entries keeps the two columns paired.
                cv.hline(x0 + 6, x1 - 6, y - 2, C["dlg_hi"])
            draw_text(cv, key_x, y, key, C["title"])
        w = draw_text(cv, text_x, y, text, C["ink"])
        if text_x + w > x1 - 4:
            raise SystemExit("%s: line too long: %s" % (name, text))
        y += 8
    if y > y1 - 12:
        raise SystemExit("%s: %d rows do not fit" % (name, len(rows)))
    draw_text(cv, (x0 + x1) // 2, y1 - 10, footer, C["title"], align=1)
    return cv


def make_helppi3():
    return make_keys_page("helppi3", "MISSION EDITOR - AREAS AND STROKES", HELP3_ROWS, HELP3_FOOTER)


def make_helppi2():
    return make_keys_page("helppi2", "MISSION EDITOR - KEYS", HELP2_ROWS, HELP2_FOOTER)


# The mission check's page, with the gestures that find things.
HELP4_FOOTER = "ANY KEY CLOSES, A CLICK GOES BACK"
HELP4_ROWS = [
    ("F2", "LIST WHAT IS WRONG WITH THE MISSION"),
    ("CHECK", "THE SAME, A CLICK ON THE PANEL"),
    ("", "RED: ERRORS NO GAME MAKES SENSE OF"),
    ("", "AMBER: WARNINGS, HARDLY MEANT"),
    ("", "CLICK ONE: THE MAP SHOWS ITS CELL,"),
    ("", "ITS ROUTE OR TARGET IS SELECTED"),
    ("SAVE", "ASKS FIRST WHEN THERE ARE ERRORS"),
    ("SIZE", "SAYS WHAT A DROPPED ROW OR"),
    ("", "COLUMN LEFT OUTSIDE THE MAP"),
    ("2 CLICKS", "ON A ROUTE, TARGET OR OBJECT ROW:"),
    ("", "THE VIEW GOES TO IT ON THE MAP"),
    ("OPEN", "WHEEL, SCROLL BAR, OR A LETTER"),
    ("", "GOES TO THE NAMES STARTING WITH IT"),
    ("TOOL", "MISSION-TOOL CHECK --STRICT, FIX"),
]


def make_helppi4():
    """The mission check's page, laid out as the keys' page."""
    return make_keys_page("helppi4", "MISSION EDITOR - CHECK AND FIND", HELP4_ROWS, HELP4_FOOTER)


def make_helppi():
    cv = Canvas(260, 148, 0)
    x0, y0, x1, y1 = 14, 0, 259, 121
    cv.fill(x0, y0, x1, y1, C["dlg"])
    cv.frame(x0, y0, x1, y1, C["dlg_hi"], C["dlg_lo"])
    cv.frame(x0 + 1, y0 + 1, x1 - 1, y1 - 1, C["dlg_hi"], C["dlg_lo"])
    title_bar(cv, x0 + 2, x1 - 2, 2, "MISSION EDITOR - HELP")
    y = 16
    first_y = y
    for bullet, line in HELP_LINES:
        if bullet == "*":
            cv.fill(x0 + 6, y + 1, x0 + 8, y + 3, C["title"])
        w = draw_text(cv, x0 + 12, y, line, C["ink"])
        if x0 + 12 + w > x1 - 3:
            raise SystemExit("helppi: line too long: " + line)
        y += 8 if bullet == "*" or True else 7
    draw_text(cv, (x0 + x1) // 2, y1 - 10, HELP_FOOTER, C["title"], align=1)
    # A leader from the first note down to the mode buttons (GROUND at
    # (1..40, 175..198) lies under this picture's bottom edge at (3, 30)).
    ly = first_y + 2
    lc, ls = C["amber"], C["black"]
    cv.hline(4, x0 + 4, ly, lc)
    cv.hline(4, x0 + 4, ly + 1, ls)
    cv.vline(4, ly, 142, lc)
    cv.vline(5, ly + 1, 142, ls)
    for k in range(5):
        cv.hline(4 - k, 4 + k, 147 - k, lc)
    cv.hline(0, 9, 143, ls)
    for k in range(5):
        cv.put(4 - k, 147 - k, lc)
    return cv


# ---------------------------------------------------------------------------
# Terrain tiles, 22 x 17: columns 0..20 tile with period 21 (the map draws a
# tile every 21 pixels), rows 0..16 with period 17; column 21 repeats column 0.
# ---------------------------------------------------------------------------

TW, TH = 21, 17


class Field:
    """A smooth random field on the 21 x 17 torus: sums of waves with whole
    numbers of periods across the tile, so that it tiles exactly."""

    def __init__(self, seed, waves=6, max_freq=3):
        rnd = random.Random(seed)
        self.waves = []
        for _ in range(waves):
            fx = rnd.randint(-max_freq, max_freq)
            fy = rnd.randint(0, max_freq)
            if fx == 0 and fy == 0:
                fy = 1
            amp = 1.0 / math.hypot(fx, fy)
            self.waves.append((fx, fy, amp, rnd.uniform(0, 2 * math.pi)))
        total = sum(w[2] for w in self.waves)
        self.waves = [(fx, fy, a / total, p) for fx, fy, a, p in self.waves]

    def __call__(self, x, y):
        return sum(a * math.cos(2 * math.pi * (fx * x / TW + fy * y / TH) + p)
                   for fx, fy, a, p in self.waves)


def tile_from(fn):
    cv = Canvas(22, 17)
    for y in range(TH):
        for x in range(TW):
            cv.put(x, y, fn(x, y))
        cv.put(21, y, cv.get(0, y))
    return cv


def pick(ramp, v):
    """v in -1..1 mapped onto a ramp of colour names (light first)."""
    n = len(ramp)
    k = int((1 - (v + 1) / 2) * n)
    return C[ramp[max(0, min(n - 1, k))]]


def noise_grid(seed):
    rnd = random.Random(seed)
    return [[rnd.random() for _ in range(TW)] for _ in range(TH)]


def t_sand():
    f = Field(11, 5, 2)
    n = noise_grid(12)

    def px(x, y):
        v = f(x, y) * 0.8
        r = n[y][x]
        if r < 0.06:
            return C["sand3"]
        if r > 0.95:
            return C["sand0"]
        return pick(["sand0", "sand1", "sand1", "sand2"], v)
    return tile_from(px)


def t_desert():
    n = noise_grid(21)
    f = Field(22, 3, 1)

    def px(x, y):
        # wind ripples: bands running across the tile
        phase = 2 * math.pi * (x / TW + 2 * y / TH) + 0.9 * f(x, y)
        s = math.sin(phase)
        if s > 0.75:
            c = "des0"
        elif s > 0.0:
            c = "des1"
        elif s > -0.8:
            c = "des2"
        else:
            c = "des3"
        if n[y][x] < 0.04:
            c = "des4"
        return C[c]
    return tile_from(px)


def t_concrete():
    n = noise_grid(31)
    f = Field(32, 5, 3)

    def px(x, y):
        if y == 16 or x == 20:
            return C["conc3"]
        if y == 0 or x == 0:
            return C["conc0"]
        r = n[y][x]
        if r < 0.07:
            return C["conc3"]
        if r > 0.93:
            return C["conc0"]
        return C["conc1"] if f(x, y) > -0.1 else C["conc2"]
    cv = tile_from(px)
    # a hairline crack
    for x, y in [(5, 5), (6, 6), (7, 6), (8, 7), (9, 7), (10, 8)]:
        cv.put(x, y, C["conc3"])
    return cv


def grass_tile(seed, base, blades, dark, blade_count):
    f = Field(seed, 5, 3)
    rnd = random.Random(seed + 1)
    cv = tile_from(lambda x, y: pick(base, f(x, y)))
    for _ in range(blade_count):
        x, y = rnd.randrange(TW), rnd.randrange(TH)
        colour = C[rnd.choice(blades)]
        cv.put(x, y, colour)
        cv.put(x, (y + 1) % TH, colour)
        cv.put(x, (y + 2) % TH, C[dark])
    for y in range(TH):
        cv.put(21, y, cv.get(0, y))
    return cv


def t_dark_grass():
    return grass_tile(41, ["grass3", "grass4", "grass4", "grass5"], ["grass2", "grass3"], "grass5", 26)


def t_grass():
    return grass_tile(61, ["grass1", "grass2", "grass2", "grass3"], ["grass0", "leaf_hi"], "grass3", 24)


def t_plains():
    return grass_tile(51, ["plain0", "plain1", "plain1", "plain2"], ["plain3", "grass1"], "plain2", 14)


def asphalt_tile(seed, base, specks_light, specks_dark):
    n = noise_grid(seed)
    f = Field(seed + 1, 4, 2)

    def px(x, y):
        r = n[y][x]
        if r < 0.08:
            return C[specks_dark]
        if r > 0.91:
            return C[specks_light]
        return C[base[0]] if f(x, y) > 0 else C[base[1]]
    return tile_from(px)


def t_asphalt():
    return asphalt_tile(71, ["asph1", "asph2"], "asph0", "asph3")


def t_dark_asphalt():
    return asphalt_tile(81, ["dasph0", "dasph1"], "asph3", "black")


def t_gravel():
    # Kind 8 has no name in the vocabulary; drawn as loose gravel.
    rnd = random.Random(91)
    cv = tile_from(lambda x, y: C["earth3"])
    for _ in range(30):
        x, y = rnd.randrange(TW), rnd.randrange(TH)
        c = rnd.choice(["stone0", "stone1", "stone1", "stone2"])
        cv.put(x, y, C[c])
        cv.put((x + 1) % TW, y, C[c])
        cv.put(x, (y + 1) % TH, C["earth4"] if c != "stone0" else C["stone1"])
    for y in range(TH):
        cv.put(21, y, cv.get(0, y))
    return cv


def t_swamp():
    f = Field(101, 6, 2)
    rnd = random.Random(102)

    def px(x, y):
        v = f(x, y)
        if v < -0.35:
            return C["swamp3"]
        if v < -0.2:
            return C["swamp2"]
        return pick(["swamp0", "swamp1", "swamp1"], v)
    cv = tile_from(px)
    for _ in range(8):   # reeds
        x, y = rnd.randrange(TW), rnd.randrange(TH)
        cv.put(x, y, C["plain1"])
        cv.put(x, (y + 1) % TH, C["grass3"])
    for y in range(TH):
        cv.put(21, y, cv.get(0, y))
    return cv


def t_bog():
    f = Field(111, 6, 2)
    n = noise_grid(112)

    def px(x, y):
        v = f(x, y)
        if v < -0.3:
            return C["bog3"] if n[y][x] > 0.15 else C["deep1"]
        if n[y][x] < 0.05:
            return C["bog0"]
        return pick(["bog0", "bog1", "bog1", "bog2"], v)
    return tile_from(px)


def water_tile(seed, base, wave, wave_dark, count):
    f = Field(seed, 5, 2)
    rnd = random.Random(seed + 1)
    cv = tile_from(lambda x, y: pick(base, f(x, y)))
    for _ in range(count):
        x, y = rnd.randrange(TW), rnd.randrange(TH)
        for k in range(3):
            cv.put((x + k) % TW, y, C[wave])
        cv.put((x + 1) % TW, (y + 1) % TH, C[wave_dark])
    for y in range(TH):
        cv.put(21, y, cv.get(0, y))
    return cv


def t_water():
    return water_tile(121, ["water0", "water1", "water1", "water2"], "water_hi", "water3", 7)


def t_deep_water():
    return water_tile(181, ["deep0", "deep1", "deep1", "deep2"], "deep_hi", "deep2", 4)


def t_floor():
    # wooden boards four to five rows high, joints staggered
    bounds = [0, 4, 8, 12, 17]
    joints = [6, 17, 2, 12]
    n = noise_grid(131)

    def px(x, y):
        b = max(k for k in range(4) if bounds[k] <= y)
        if y == bounds[b + 1] - 1:
            return C["wood3"]
        if x == joints[b]:
            return C["wood3"]
        if y == bounds[b]:
            return C["wood0"]
        grain = (x * 3 + b * 5) % 7 == 0 and n[y][x] < 0.6
        return C["wood2"] if grain else C["wood1"]
    return tile_from(px)


def t_sandy_ground():
    f = Field(141, 9, 3)
    n = noise_grid(142)

    def px(x, y):
        v = f(x, y)
        if v > 0.1:
            return C["sand2"] if n[y][x] > 0.1 else C["sand3"]
        if v > -0.05:
            return C["sand4"]
        return C["earth1"] if n[y][x] > 0.2 else C["earth2"]
    return tile_from(px)


def t_grassy_ground():
    f = Field(151, 9, 3)
    n = noise_grid(152)

    def px(x, y):
        v = f(x, y)
        if v > 0.05:
            return C["grass2"] if n[y][x] > 0.25 else C["grass1"]
        if v > -0.08:
            return C["grass3"]
        return C["earth1"] if n[y][x] > 0.25 else C["earth2"]
    return tile_from(px)


def t_street():
    # paving setts: small square stones in staggered rows, narrow joints
    n = noise_grid(161)
    bounds = [0, 3, 6, 9, 12, 14, 17]

    def px(x, y):
        b = max(k for k in range(6) if bounds[k] <= y)
        off = 0 if b % 2 == 0 else 2
        if y == bounds[b + 1] - 1 or (x + off) % 4 == 3:
            return C["asph2"]
        if y == bounds[b] and n[y][x] > 0.3:
            return C["conc3"]
        return C["stone1"] if n[y][x] > 0.35 else C["asph0"]
    return tile_from(px)


def plate(cv, x0, y0, x1, y1):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            # raised diamond tread
            d = ((x - x0) + 2 * (y - y0)) % 6 == 0 and ((x - x0) - (y - y0)) % 3 == 0
            cv.put(x, y, C["metal0"] if d else C["metal1"])
    cv.hline(x0, x1, y0, C["metal0"])
    cv.vline(x0, y0, y1, C["metal0"])
    cv.hline(x0, x1, y1, C["metal3"])
    cv.vline(x1, y0, y1, C["metal3"])


def t_plate_floor():
    cv = Canvas(22, 17)
    plate(cv, 0, 0, 20, 16)
    for x, y in [(2, 2), (18, 2), (2, 14), (18, 14)]:
        cv.put(x, y, C["metal3"])
        cv.put(x - 1, y - 1, C["white"])
    for y in range(TH):
        cv.put(21, y, cv.get(0, y))
    return cv


def t_plate_floor_2x2():
    cv = Canvas(22, 17)
    for x0, x1 in ((0, 9), (10, 20)):
        for y0, y1 in ((0, 7), (8, 16)):
            plate(cv, x0, y0, x1, y1)
            cv.put(x0 + 2, y0 + 2, C["metal3"])
    for y in range(TH):
        cv.put(21, y, cv.get(0, y))
    return cv


TERRAIN = [
    ("SAND", t_sand), ("DESERT", t_desert), ("CONCRETE", t_concrete),
    ("DARK GRASS", t_dark_grass), ("ASPHALT", t_asphalt), ("PLAINS", t_plains),
    ("GRASS", t_grass), ("DARK ASPHALT", t_dark_asphalt), ("(GRAVEL)", t_gravel),
    ("SWAMP", t_swamp), ("BOG", t_bog), ("WATER", t_water), ("FLOOR", t_floor),
    ("SANDY GROUND", t_sandy_ground), ("GRASSY GROUND", t_grassy_ground),
    ("STREET", t_street), ("PLATE FLOOR", t_plate_floor),
    ("2X2 PLATE FLOOR", t_plate_floor_2x2), ("DEEP WATER", t_deep_water),
]


# ---------------------------------------------------------------------------
# Walls: for each kind a horizontal piece (drawn at the bottom edge of a cell,
# at (21i, 17j + 13)) and a vertical piece (drawn at the right edge, at
# (21i + 15, 17j)). Continuous walls repeat every 21 pixels along x and every
# 17 along y, so neighbouring pieces join.
# ---------------------------------------------------------------------------

def along_material(fn, h_size, v_size, periods=(21, 17)):
    """fn(a, c, T) -> colour name or None; a runs along the wall, c across it
    from the lit face (top or left) to the shaded one, T is the thickness."""
    hw, hh = h_size
    vw, vh = v_size
    hcv = Canvas(hw, hh)
    for x in range(hw):
        for y in range(hh):
            name = fn(x % periods[0], y, hh)
            if name:
                hcv.put(x, y, C[name])
    vcv = Canvas(vw, vh)
    for y in range(vh):
        for x in range(vw):
            name = fn(y % periods[1], x, vw)
            if name:
                vcv.put(x, y, C[name])
    return hcv, vcv


def course_wall(a, c, T, joints, stone, mortar, top, shade):
    """Two courses of blocks seen from above: a lit top edge, the two courses
    with their joints (positions along the wall, per course), a shaded edge."""
    if c == 0:
        return top
    if c == T - 1:
        return shade
    course = 0 if c <= (T - 2) // 2 else 1
    if a in joints[course]:
        return mortar
    return stone(a, course) if callable(stone) else stone


MORTAR_JOINTS = ({0, 5, 10, 15}, {3, 8, 13, 18})
BRICK_JOINTS = ({0, 4, 8, 12, 16}, {2, 6, 10, 14, 18})


def w_mortar(a, c, T):
    joints = MORTAR_JOINTS if T == 4 else ({0, 6, 11}, {3, 9, 14})
    return course_wall(a, c, T, joints,
                       lambda a, k: "stone0" if (a // 5 + k) % 2 else "conc1",
                       "sand0", "sand1", "stone2")


def w_stone(a, c, T):
    if c == T - 1:
        return "asph3"
    k = (a * 7 + c * 3) % 11
    if (a + (c // 2) * 2) % 4 == 0:
        return "asph3"
    return ["stone1", "stone2", "stone1", "stone0"][k % 4]


def w_brick(a, c, T):
    joints = BRICK_JOINTS if T == 4 else ({0, 4, 8, 12}, {2, 6, 10, 14})
    return course_wall(a, c, T, joints, "brick1", "sand4", "brick0", "brick2")


def w_concrete(a, c, T):
    if c == 0:
        return "conc0"
    if c == T - 1:
        return "conc3"
    return "conc1" if a % 7 else "conc2"


def w_wallpaper(a, c, T):
    if c == 0:
        return "conc0"
    if c == T - 1:
        return "paper1" if a % 3 else "pink"
    if c == T - 2:
        return "paper0"
    return "conc1"


def w_white_fence(a, c, T):
    post = a % 5 == 2
    if post and c <= 2:
        return "white" if c < 2 else "g37"
    if c == 1:
        return "g61"
    if c == 2:
        return "g37"
    return None


def w_metal_fence(a, c, T):
    post = a % 7 == 3
    if post and c <= 2:
        return "metal2" if c < 2 else "black"
    if c == 1:
        return "metal1" if a % 2 else "metal2"
    if c == 2 and a % 2 == 0:
        return "metal3"
    return None


def w_brown_fence(a, c, T):
    post = a % 6 == 1
    if post and c <= 2:
        return "wood0" if c < 2 else "wood3"
    if c in (1, 2):
        return "wood1" if c == 1 else "wood3"
    return None


def w_net_fence(a, c, T):
    if a % 10 == 4 and c <= 2:
        return "metal2"
    if c <= 2 and (a + c) % 2 == 0:
        return "g53"
    return None


def w_boulder(a, c, T):
    k = a % 7
    r = abs(k - 3)
    top = 0 if r <= 1 else (1 if r <= 2 else 2)
    if c < top:
        return None
    if c == T - 1:
        return "stone2" if r < 3 else None
    if c == top:
        return "stone0"
    return "stone1" if r < 3 else "stone2"


def w_hedge(a, c, T):
    k = (a * 5 + c * 3) % 7
    if c == 0 and a % 3 == 0:
        return None
    if c == T - 1:
        return "grass5" if a % 2 else "grass4"
    return ["grass3", "grass2", "grass3", "leaf_hi" if k == 3 else "grass4"][k % 4]


def w_plate(a, c, T):
    if c == 0:
        return "metal0"
    if c == T - 1:
        return "metal3"
    if a % 7 == 0:
        return "metal3"
    if a % 7 == 3 and c == 1:
        return "g61"
    return "metal1" if (a % 7) % 2 else "metal2"


def w_wood_wall(a, c, T):
    if c == T - 1:
        return "wood3"
    if a % 10 == 0:
        return "earth3"
    return ["wood0", "wood1", "wood2", "wood1", "wood2"][c % 5]


def w_tall_grass(a, c, T):
    k = (a * 3 + c) % 5
    if (a % 3 == 0 and c == 0):
        return "plain0"
    if c == 0:
        return None
    return ["plain1", "plain2", "plain1", "plain3", "plain0"][k]


def w_grass(a, c, T):
    if c == 0 and a % 2:
        return None
    k = (a * 5 + c * 2) % 4
    return ["grass2", "grass1", "grass3", "grass2"][k] if c < T - 1 else "grass4"


def w_sandbags(a, c, T):
    if c == T - 1:
        return "sand4"
    course = 0 if c < (T - 1) // 2 else 1
    k = (a + course * 2) % 4
    first = c == 0 or c == (T - 1) // 2
    if k == 0:
        return "khaki1"
    if k == 2:
        return "sand0" if first else "sand1"
    return "sand2" if not first else "sand1"


def mound(light, mid, dark, speck, low=False):
    """A heaped barrier: a light ridge along its middle, darker flanks."""
    def fn(a, c, T):
        start, t = (1, T - 2) if low else (0, T)
        cc = c - start
        if cc < 0 or cc >= t:
            return None
        if cc == t - 1:
            return dark
        if cc == (t - 1) // 2:
            return light
        if (a * 7 + cc * 3) % 9 == 0:
            return speck
        return mid
    return fn


def thick_wall(top, block, block2, dark):
    """A thick wall of packed blocks, darker joints."""
    def fn(a, c, T):
        joints = ({0, 7, 14}, {3, 10, 17}) if T == 5 else ({0, 6, 12}, {3, 9, 15})
        return course_wall(a, c, T, joints, lambda a, k: block if (a // 7 + k) % 2 else block2,
                           dark, top, dark)
    return fn


def w_invisible(a, c, T):
    if (c == 0 or c == T - 1) and a % 3 == 0:
        return "screen0"
    return None


def point_pieces(h_rows, v_rows, legend, h_size=(22, 4), v_size=(7, 17), h_x=None, v_y=None):
    """A single obstacle centred on the edge, drawn by hand."""
    hcv = Canvas(*h_size)
    w = max(len(r) for r in h_rows)
    hcv.paint((h_size[0] - 1 - w) // 2 if h_x is None else h_x, 0, h_rows, legend)
    vcv = Canvas(*v_size)
    h = len(v_rows)
    vcv.paint(0, (v_size[1] - h) // 2 if v_y is None else v_y, v_rows, legend)
    return hcv, vcv


TREE = {"K": "grass5", "G": "grass2", "g": "grass3", "h": "leaf_hi", "b": "wood3"}


def wall_tree():
    return point_pieces(
        [".KKKKK.", "KhGGGgK", "KGGggKK", ".KKKK.."],
        ["..KKK..", ".KhhGK.", "KhGGGgK", "KhGGGgK", "KGGGggK", ".KggKK.", "..KKK..",
         "...b...", "...b..."],
        TREE, v_y=4)


def wall_pole():
    legend = {"K": "black", "p": "wood0", "P": "wood3", "w": "g22"}
    h = Canvas(22, 4)
    for x in range(22):
        h.put(x, 1, C["g22"])
    h.paint(8, 0, [".ppppp.", "PPpPPPP", ".PPPPP.", "...P..."], legend)
    v = Canvas(6, 17)
    for y in range(17):
        v.put(3, y, C["g22"])
    v.paint(0, 6, ["..p...", ".pPp..", "pPpPPP", ".PPp..", "..P..."], legend)
    return h, v


def wall_sign():
    legend = {"R": "red1", "W": "white", "r": "red0", "P": "g30", "K": "black"}
    return point_pieces(
        [".RRR.", "RWWWR", "RrrrR", ".RRR."],
        [".RRR..", "RWWWR.", "RWWWR.", "RrrrR.", ".RRR..", "..P...", "..P...", "..PK..", "..PK..", "..P..."],
        legend, v_size=(6, 17), v_y=2)


def wall_rock():
    legend = {"L": "stone0", "M": "stone1", "D": "stone2", "K": "asph3"}
    return point_pieces(
        ["...LLLLM...", ".LLLMMMMMM.", "LMMMMMMMDDK", ".DDDDDDDKK."],
        [".LLL...", "LLMMM..", "LMMMMM.", "LMMMMD.", "MMMMMDK", "MMMMDDK", ".MMDDDK",
         "LLMMDK.", "LMMMDDK", "MMMMDDK", ".DDDDK."],
        legend, h_x=5, v_y=3)


def wall_plant():
    legend = {"G": "grass1", "g": "grass3", "h": "leaf_hi", "P": "brick1", "p": "brick2"}
    return point_pieces(
        ["hG.Gh", ".GhG.", "PPPPP", ".ppp."],
        [".h.h..", "hGhGh.", ".GgG..", "hGgGh.", ".ggg..", "PPPPP.", ".PPp..", ".ppp.."],
        legend, v_size=(6, 17), v_y=4)


def wall_palm():
    legend = {"G": "grass3", "g": "grass5", "h": "leaf_hi", "K": "earth5"}
    return point_pieces(
        [".h.G.h.", "hGgKgGh", ".h.G.h.", "......."],
        ["...h...", ".h.G.h.", "..gGg..", "hGgKgGh", "..gGg..", ".h.G.h.", "...h..."],
        legend, v_y=5)


def wall_cactus():
    legend = {"G": "grass1", "g": "grass3", "h": "leaf_hi", "K": "grass5"}
    return point_pieces(
        ["..h.hGh.h.", ".hGGGGGGG.", "..gGgGgGg.", "...K..K..."],
        ["..h....", "..Gh...", "h.Gh...", "G.Gh.h.", "GgGh.G.", ".gGhgG.", "..Gh...",
         "..Gh...", "..Gg...", "..gg..."],
        legend, v_y=3)


WALLS = [
    ("MORTAR WALL", lambda: along_material(w_mortar, (22, 4), (6, 17))),
    ("STONE WALL", lambda: along_material(w_stone, (22, 5), (7, 17))),
    ("BRICK WALL", lambda: along_material(w_brick, (22, 4), (6, 17))),
    ("CONCRETE WALL", lambda: along_material(w_concrete, (22, 4), (6, 17))),
    ("CONC. WALL WITH WALLPAPER", lambda: along_material(w_wallpaper, (22, 4), (6, 17))),
    ("TREE", wall_tree),
    ("WHITE WOOD FENCE", lambda: along_material(w_white_fence, (22, 4), (6, 17))),
    ("METAL FENCE", lambda: along_material(w_metal_fence, (22, 4), (6, 17))),
    ("BROWN WOOD FENCE", lambda: along_material(w_brown_fence, (22, 4), (6, 17))),
    ("NET FENCE", lambda: along_material(w_net_fence, (22, 4), (6, 17))),
    ("BOULDER WALL", lambda: along_material(w_boulder, (22, 5), (7, 17))),
    ("HEDGE", lambda: along_material(w_hedge, (22, 5), (7, 17))),
    ("ELECTRICITY POLE", wall_pole),
    ("TRAFFIC SIGN", wall_sign),
    ("PLATE WALL", lambda: along_material(w_plate, (22, 4), (6, 17))),
    ("ROCK", wall_rock),
    ("WOOD WALL", lambda: along_material(w_wood_wall, (22, 5), (7, 17))),
    ("GRASS (TALL)", lambda: along_material(w_tall_grass, (22, 4), (6, 17))),
    ("SAND BAGS", lambda: along_material(w_sandbags, (22, 5), (7, 17))),
    ("GRASS", lambda: along_material(w_grass, (22, 4), (6, 17))),
    ("PLANT", wall_plant),
    ("PALM/SPRUCE TREE", wall_palm),
    ("CACTUS", wall_cactus),
    ("EARTH BARRIER", lambda: along_material(mound("earth0", "earth1", "earth3", "earth2"), (22, 5), (7, 17))),
    ("SAND BARRIER", lambda: along_material(mound("sand0", "sand2", "sand4", "sand3"), (22, 5), (7, 17))),
    ("LOWER SAND BARRIER", lambda: along_material(mound("sand0", "sand1", "sand3", "sand2", low=True), (22, 5), (7, 17))),
    ("EARTH WALL", lambda: along_material(thick_wall("earth1", "earth2", "earth3", "earth5"), (22, 5), (7, 17))),
    ("INVISIBLE WALL", lambda: along_material(w_invisible, (22, 4), (6, 17))),
    ("SAND WALL", lambda: along_material(thick_wall("sand0", "sand2", "sand3", "sand4"), (22, 5), (7, 17))),
]


# ---------------------------------------------------------------------------
# Objects, e0..e21 in list order: 8 units and 14 items, 6..11 x 7..9.
# ---------------------------------------------------------------------------

MAN = {"K": "black", "S": "skin0", "s": "skin1", "H": "hair", "W": "g18", "w": "g30"}


def man(rows, uniform, dark, extra=None):
    legend = dict(MAN)
    legend.update({"U": uniform, "u": dark})
    if extra:
        legend.update(extra)
    return from_rows(rows, legend)


OBJECTS = [
    ("COMMANDO", lambda: man([
        "..RKR..",
        "..SSS..",
        ".UuUuU.",
        "U.uUu.U",
        "S.UuU.S",
        "..uUu..",
        "..U.U..",
        "..u.u..",
        "..K.K..",
    ], "camo0", "camo1", {"R": "red0"})),
    ("PISTOL MAN", lambda: man([
        "..uu...",
        "..SS...",
        ".UUUUSW",
        ".UUUU..",
        ".SUUu..",
        "..UU...",
        "..U.U..",
        "..U.U..",
        "..K.K..",
    ], "khaki0", "khaki1")),
    ("ASS.RIFLE MAN", lambda: man([
        "..uu.....",
        "..SS...W.",
        ".UUUU.W..",
        ".UUUSW...",
        ".UUWW....",
        "..WU.....",
        ".WU.U....",
        "..U.U....",
        "..K.K....",
    ], "olive0", "olive2")),
    ("MACHINEGUN MAN", lambda: man([
        "..uu.......",
        "..SS.......",
        ".UUUU......",
        ".UUUU......",
        ".SWWWWWWWWW",
        "..WwW..W...",
        "..U.U......",
        "..U.U......",
        "..K.K......",
    ], "navy0", "navy1")),
    ("BOAT", lambda: from_rows([
        "....w......",
        "....wW.....",
        "...KBBK....",
        "...KbbK....",
        "HHHHHHHHHHH",
        ".RRRRRRRRR.",
        "..hhhhhhh..",
        "..........~",
    ], {"w": "g61", "W": "white", "K": "g18", "B": "screen0", "b": "screen1",
        "H": "g57", "R": "red1", "h": "g30", "~": "water_hi"})),
    ("BMP-2", lambda: from_rows([
        "...OOO.....",
        "..OooOKKKKK",
        ".OOOOOOOO..",
        "OoooooooooO",
        "OOOOOOOOOOO",
        "KKKKKKKKKKK",
        "KwKwKwKwKwK",
        ".KKKKKKKKK.",
    ], {"O": "olive0", "o": "olive1", "K": "olive2", "w": "g37"})),
    ("CIVILIAN", lambda: man([
        "..HH...",
        "..SS...",
        ".BBBB..",
        "BBBBBB.",
        "SBBBBS.",
        ".PPPP..",
        ".PP.P..",
        ".PP.P..",
        ".KK.K..",
    ], "shirt0", "shirt1", {"B": "shirt0", "P": "earth2"})),
    ("DOG", lambda: from_rows([
        ".......Bb.",
        ".......BBK",
        "b......BB.",
        ".bBBBBBB..",
        ".BBBBBBB..",
        ".B.b..B.b.",
        ".B.b..B.b.",
    ], {"B": "wood1", "b": "wood3", "K": "black"})),
    ("TABLE", lambda: from_rows([
        "KKKKKKKKKK",
        "KTTTTTTTTK",
        "KttttttttK",
        "KKKKKKKKKK",
        ".K......K.",
        ".K......K.",
        ".K......K.",
    ], {"T": "des0", "t": "des2", "K": "earth5"})),
    ("BARREL", lambda: from_rows([
        ".KKKKK.",
        "KhRRRrK",
        "KkkkkkK",
        "KhRRRrK",
        "KhRRRrK",
        "KkkkkkK",
        "KhRRRrK",
        "KhRRRrK",
        ".KKKKK.",
    ], {"K": "black", "R": "shirt1", "r": "navy1", "h": "blanket0", "k": "g53"})),
    ("AMMOBOX", lambda: from_rows([
        "...KKK...",
        "..K...K..",
        "OOOOOOOOO",
        "OoooooooO",
        "OoYYYYYoO",
        "OoooooooO",
        "KKKKKKKKK",
    ], {"K": "olive2", "O": "olive0", "o": "olive1", "Y": "yellow"})),
    ("CHAIR", lambda: from_rows([
        "KK....",
        "KTK...",
        "KTK...",
        "KTKKKK",
        "KTTTTK",
        "KKKKKK",
        "KK..KK",
        "K....K",
    ], {"T": "des0", "K": "earth5"})),
    ("MINED SIGN", lambda: from_rows([
        "...R...",
        "..RYR..",
        "..YKY..",
        ".RYKYR.",
        ".YYYYY.",
        "RYYKYYR",
        "RRRRRRR",
        "...b...",
        "...b...",
    ], {"R": "red1", "Y": "yellow", "K": "black", "b": "wood2"})),
    ("MINE", lambda: from_rows([
        "...rr...",
        "...KK...",
        ".OOOOOO.",
        "OhOOOOOO",
        "OooooooO",
        ".KKKKKK.",
        "........",
    ], {"r": "red0", "K": "black", "O": "olive1", "o": "olive2", "h": "olive0"})),
    ("1STAID PACKAGE", lambda: from_rows([
        "WWWWWWWW",
        "WWWRRWWW",
        "WWWRRWWW",
        "WRRRRRRW",
        "WWWRRWWW",
        "WWWRRWWW",
        "gggggggg",
    ], {"W": "white", "R": "red1", "g": "g41"})),
    ("BED", lambda: from_rows([
        "kkkkkkkk",
        "kWWWWWWk",
        "kWWWWWWk",
        "kbbbbbbk",
        "kBBBBBBk",
        "kBBBBBBk",
        "kBBBBBBk",
        "kBBBBBBk",
        "kkkkkkkk",
    ], {"k": "earth4", "W": "white", "B": "blanket0", "b": "blanket1"})),
    ("COMPUTER", lambda: from_rows([
        "GGGGGGG..",
        "GBBBBBG..",
        "GBhBBBG..",
        "GBBBBBG..",
        "GGGGGGG..",
        "...gg....",
        "GGGGGGGGG",
        "gkgkgkgkg",
    ], {"G": "g53", "g": "g30", "k": "g14", "B": "screen1", "h": "screen0"})),
    ("CASE", lambda: from_rows([
        "..KKKK..",
        "..K..K..",
        "bbbbbbbb",
        "bBBBBBBb",
        "bBByyBBb",
        "bBBBBBBb",
        "bbbbbbbb",
    ], {"K": "black", "b": "earth3", "B": "earth1", "y": "yellow"})),
    ("CLOSET", lambda: from_rows([
        "bbbbbbb",
        "bBBbBBb",
        "bBBbBBb",
        "bBBbBBb",
        "bBybyBb",
        "bBBbBBb",
        "bBBbBBb",
        "bbbbbbb",
        "k.....k",
    ], {"b": "wood3", "B": "wood1", "y": "yellow", "k": "black"})),
    ("METAL PILLAR", lambda: from_rows([
        "KKKKKK",
        "KWLMDK",
        "KWLMDK",
        "KWLMDK",
        "KWLMDK",
        "KWLMDK",
        "KWLMDK",
        "KWLMDK",
        "KKKKKK",
    ], {"K": "metal3", "W": "white", "L": "metal0", "M": "metal1", "D": "metal2"})),
    ("TRANSMITTER", lambda: from_rows([
        "....r....",
        "....K....",
        "..K.K.K..",
        "...KKK...",
        "....K....",
        "GGGGGGGGG",
        "GrgGkkkgG",
        "GgrGkkkgG",
        "GGGGGGGGG",
    ], {"r": "red0", "K": "g18", "G": "metal1", "g": "led", "k": "metal3"})),
    ("S.A.M.", lambda: from_rows([
        ".........Rr",
        ".......WWW.",
        ".....WWW.Rr",
        "...WWW.WWW.",
        "..OOOWWW...",
        ".OOOOOO....",
        "OOOOOOOOOOO",
        "KKKKKKKKKKK",
        "KwKwKwKwKwK",
    ], {"R": "red0", "r": "red1", "W": "g61", "O": "olive0", "K": "olive2", "w": "g37"})),
]


# ---------------------------------------------------------------------------
# Writing everything, with the size rules the program was built around.
# ---------------------------------------------------------------------------

def check_size(name, cv, w_range, h_range):
    if not (w_range[0] <= cv.w <= w_range[1] and h_range[0] <= cv.h <= h_range[1]):
        raise SystemExit("%s is %dx%d" % (name, cv.w, cv.h))


def build_all():
    """Every resource picture by name."""
    art = {}
    art["menu"] = make_menu()
    art["menu2"] = make_menu2()
    art["uusimenu"] = make_uusimenu()
    art["setmenu"] = make_setmenu()
    art["filemenu"] = make_filemenu()
    art["cursor"] = make_cursor()
    art["pnts"] = make_pnts()
    art["modebtn"] = make_modebtn()
    art["tarbtn"] = make_tarbtn()
    art["point1"], art["point2"], art["point3"] = make_targets()
    for i, (_, fn) in enumerate(TERRAIN):
        art["l%d" % i] = fn()
    for j, (_, fn) in enumerate(WALLS):
        art["s%d0" % j], art["s%d1" % j] = fn()
    for i, (_, fn) in enumerate(OBJECTS):
        art["e%d" % i] = fn()
    art["helppi"] = make_helppi()
    art["helppi2"] = make_helppi2()
    art["helppi3"] = make_helppi3()
    art["helppi4"] = make_helppi4()

    exact = {"menu": (320, 30), "menu2": (34, 172), "uusimenu": (200, 84), "setmenu": (200, 84),
             "filemenu": (88, 101), "cursor": (8, 7), "pnts": (11, 4), "modebtn": (8, 7),
             "tarbtn": (3, 3), "point1": (9, 8), "point2": (10, 9), "point3": (10, 9),
             "helppi": (260, 148), "helppi2": (260, 148), "helppi3": (260, 148), "helppi4": (260, 148)}
    for name, (w, h) in exact.items():
        check_size(name, art[name], (w, w), (h, h))
    for i in range(19):
        check_size("l%d" % i, art["l%d" % i], (22, 22), (17, 17))
    for j in range(29):
        check_size("s%d0" % j, art["s%d0" % j], (12, 22), (4, 5))
        check_size("s%d1" % j, art["s%d1" % j], (6, 7), (12, 17))
    for i in range(22):
        check_size("e%d" % i, art["e%d" % i], (6, 11), (7, 9))
    if len(art) != 115:
        raise SystemExit("%d pictures" % len(art))
    # Opaque pictures must not let the map show through.
    for name in ("menu", "menu2", "uusimenu", "setmenu", "filemenu") + tuple("l%d" % i for i in range(19)):
        if 0 in art[name].px:
            raise SystemExit(name + " uses colour 0")
    return art


def check_tiles_seamless(art):
    for i in range(19):
        cv = art["l%d" % i]
        for y in range(17):
            if cv.get(21, y) != cv.get(0, y):
                raise SystemExit("l%d: column 21 differs from column 0" % i)


def relative_luminance(c):
    def channel(v):
        v = level8(v) / 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    return 0.2126 * channel(c[0]) + 0.7152 * channel(c[1]) + 0.0722 * channel(c[2])


def check_background(art):
    """The frame background carries texts in the ink and stands for 'outside
    the map': it must be light enough to read them on and unlike every tile."""
    bg, ink = PALETTE[C["bg"]], PALETTE[C["ink"]]
    contrast = (relative_luminance(bg) + 0.05) / (relative_luminance(ink) + 0.05)
    if contrast < 4.5:
        raise SystemExit("background: the ink reads at a contrast of only %.1f" % contrast)
    for i in range(19):
        px = art["l%d" % i].px
        mean = [sum(PALETTE[c][k] for c in px) / len(px) for k in range(3)]
        if sum(abs(m - b) for m, b in zip(mean, bg)) < 12:
            raise SystemExit("background: too close to terrain tile l%d" % i)


def tint_report():
    used = set()
    for name in ("menu", "menu2", "setmenu"):
        pass
    a = tint_table(PALETTE, 12)
    b = tint_table(PALETTE, 6)
    self_a = [i for i in range(256) if a[i] == i]
    self_b = [i for i in range(256) if b[i] == i]
    return a, b, self_a, self_b


def write_all():
    art = build_all()
    check_tiles_seamless(art)
    check_background(art)
    for name, cv in art.items():
        cv.save(name)
    write_font_sheet()
    write_gpl(os.path.join(ASSETS, "col.gpl"))
    a, b, self_a, self_b = tint_report()
    used = set()
    for cv in art.values():
        used.update(cv.px)
    used.discard(0)
    bad = [i for i in used if a[i] == i or b[i] == i]
    to_reserved = [i for i in used if a[i] == C["reserved"] or b[i] == C["reserved"] or
                   a[a[i]] == C["reserved"]]
    if to_reserved:
        raise SystemExit("colours tint into the reserved index: %s" % to_reserved)
    print("wrote %d pictures, font.png and col.gpl into %s" % (len(art), ASSETS))
    print("palette: %d fixed, %d named, %d tinted versions, %d spare"
          % (len(FIXED), len(BASE), TINT_FILLED, SPARE))
    print("tint tables: %d colours map to themselves at 12 %%, %d at 6 %%; "
          "%d of the %d colours the art uses are untinted by either: %s"
          % (len(self_a), len(self_b), len(bad), len(used), sorted(bad)))
    return art


# ---------------------------------------------------------------------------
# Preview: a mock editor screen composed the way the program draws it.
# ---------------------------------------------------------------------------

SLOT_X = [4, 7, 0, 0, 7, 0, 11]
SLOT_Y = [3, 0, 9, 0, 9, 3, 3]


def tint_box(frame, x, y, w, h, table):
    if 0 < x < 300 and 0 < y < 170:
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                frame.put(xx, yy, table[frame.get(xx, yy)])


def route_leg(frame, x0, y0, x1, y1, table):
    length = abs(x0 - x1) + abs(y0 - y1)
    tint_box(frame, x0 - 4, y0 - 4, 8, 8, table)
    off = 0
    while off < length:
        py = y0 + int(off * (y1 - y0) / length)
        px = x0 + int(off * (x1 - x0) / length)
        tint_box(frame, px - 2, py - 2, 4, 4, table)
        off += 8


def compose_screen(art, mode, ta, tb):
    frame = Canvas(320, 200, C["bg"])
    frame.blit(art["menu"], 0, 170)
    kind = 1
    frame.blit(art["tarbtn"], 105, KIND_Y[kind])
    frame.blit(art["modebtn"], MODE_X[mode], MODE_Y[mode])
    names = {0: TERRAIN[6][0], 1: WALLS[4][0], 2: OBJECTS[9][0]}
    if mode in names:
        draw_text(frame, 146, 171, names[mode], C["ink"])
    # A small base with a yard: terrain by view cell (columns 0..13, rows 0..9).
    terrain = [[6] * 10 for _ in range(14)]
    for i in range(14):
        for j in range(10):
            if i >= 10:
                terrain[i][j] = 11 if i == 10 else 18
            elif j >= 8:
                terrain[i][j] = 0 if i < 5 else 1
            elif i <= 1:
                terrain[i][j] = 3
    for i in range(3, 8):
        for j in range(2, 6):
            terrain[i][j] = 2 if j < 4 else 12
    for i in range(2, 10):
        terrain[i][6] = 15
    terrain[8][2] = 4; terrain[8][3] = 7; terrain[9][2] = 16; terrain[9][3] = 17
    terrain[2][7] = 13; terrain[3][7] = 14; terrain[4][7] = 5; terrain[5][7] = 9
    terrain[6][7] = 10; terrain[7][7] = 8
    bottom, right = {}, {}
    for i in range(3, 8):
        bottom[(i, 1)] = 3
        bottom[(i, 5)] = 4 if i != 5 else 0
    for j in range(2, 6):
        right[(2, j)] = 1
        right[(7, j)] = 15
    for k, w in enumerate([6, 7, 8, 9, 10, 11, 12, 13, 14]):
        bottom[(k, 9)] = w
    for k, w in enumerate([16, 17, 18, 19, 20, 21, 22, 23]):
        right[(k + 1, 8)] = w
    for k, w in enumerate([24, 25, 26, 27, 28, 29]):
        bottom[(k + 2, 7)] = w
    right[(9, 0)] = 2
    for i in range(14):
        for j in range(10):
            if i == 13:
                continue
            frame.blit(art["l%d" % terrain[i][j]], 21 * i, 17 * j)
            if (i, j) in bottom and bottom[(i, j)]:
                frame.blit(art["s%d0" % (bottom[(i, j)] - 1)], 21 * i, 17 * j + 13)
            if (i, j) in right:
                frame.blit(art["s%d1" % (right[(i, j)] - 1)], 21 * i + 15, 17 * j)
    # objects: (view cell, list index)
    objects = [((4, 3), 0), ((5, 3), 1), ((5, 3), 2), ((6, 4), 3), ((10, 5), 4), ((8, 7), 5),
               ((3, 8), 6), ((3, 8), 7), ((4, 2), 8), ((6, 2), 9), ((6, 2), 13), ((6, 2), 10),
               ((4, 4), 11), ((0, 6), 12), ((1, 6), 13), ((7, 3), 14), ((4, 5), 15), ((5, 5), 16),
               ((6, 5), 17), ((7, 5), 18), ((9, 4), 19), ((9, 5), 20), ((1, 3), 21), ((11, 2), 4)]
    counts = {}
    for cell, _ in objects:
        counts[cell] = counts.get(cell, 0) + 1
    for n, (cell, idx) in enumerate(objects):
        q = counts[cell]
        counts[cell] -= 1
        s = q - 1
        x, y = 21 * cell[0] + SLOT_X[s], 17 * cell[1] + SLOT_Y[s]
        if mode == 3 and idx < 8 and n % 2 == 0:
            tint_box(frame, x + 3, y + 2, 6, 6, ta)
        frame.blit(art["e%d" % idx], x, y)
    targets = [((6, 2), "point2"), ((4, 4), "point1"), ((9, 8), "point3")]
    for t, (cell, marker) in enumerate(targets):
        frame.blit(art[marker], 21 * cell[0] + 2, 17 * cell[1] + 2)
        draw_text(frame, 21 * cell[0], 17 * cell[1], str(t + 1), C["ink"])
    if mode >= 2:
        pts = [(2, 1), (8, 1), (8, 7), (2, 7)]
        for p in range(len(pts)):
            a, b = pts[p], pts[(p + 1) % len(pts)]
            route_leg(frame, a[0] * 21 + 10, a[1] * 17 + 8, b[0] * 21 + 10, b[1] * 17 + 8, ta)
        if mode == 3:
            pts = [(11, 1), (12, 3)]
            for p in range(2):
                a, b = pts[p], pts[(p + 1) % 2]
                route_leg(frame, a[0] * 21 + 10, a[1] * 17 + 8, b[0] * 21 + 10, b[1] * 17 + 8, tb)
    frame.blit(art["menu2"], 286, 0)
    draw_text(frame, 3, 3, "7", C["ink"])
    draw_text(frame, 13, 3, "12", C["ink"])
    draw_text(frame, 40, 192, str(len(objects)), C["ink"])
    draw_text(frame, 159, 186, "50", C["ink"])
    draw_text(frame, WIDTH_X, WIDTH_Y, "50", C["ink"])
    sel = 2
    tint_box(frame, 290, 18 * sel + 19, 27, 19, ta)
    tint_box(frame, 291, 18 * sel + 20, 25, 17, ta)
    for i in range(7, -1, -1):
        if mode == 0:
            frame.blit(art["l%d" % (i + 4)], 293, 18 * i + 20)
        elif mode == 1:
            frame.blit(art["s%d0" % (i + 2)], 293, 18 * i + 32)
            frame.blit(art["s%d1" % (i + 2)], 308, 18 * i + 20)
        elif mode == 2:
            frame.blit(art["e%d" % (i + 7)], 297, 18 * i + 22)
        elif mode == 3:
            if i < 2:
                draw_text(frame, 294, 18 * i + 20, str(i + 1), C["ink"])
                frame.blit(art["pnts"], 292, 18 * i + 26)
                draw_text(frame, 308, 18 * i + 26, str(4 - 2 * i), C["ink"])
            elif i == 2:
                draw_text(frame, 295, 18 * i + 26, "NEW..", C["ink"])
        else:
            if i < 3:
                draw_text(frame, 294, 18 * i + 20, str(i + 1), C["ink"])
                draw_text(frame, 311, 18 * i + 33, "0" if i < 2 else "1", C["ink"])
                if i < 2:
                    frame.blit(art["e%d" % (9 if i == 0 else 16)], 299, 18 * i + 26)
                else:
                    draw_text(frame, 296, 18 * i + 26, "9", C["ink"])
                    draw_text(frame, 308, 18 * i + 26, ",", C["ink"])
                    draw_text(frame, 310, 18 * i + 26, "10", C["ink"])
                frame.blit(art[targets[i][1]], 296, 18 * i + 24)
            elif i == 3:
                draw_text(frame, 295, 18 * i + 26, "NEW..", C["ink"])
    return frame


def save_preview(cv, name, scale=3):
    im = cv.image().resize((cv.w * scale, cv.h * scale), Image.NEAREST)
    im.save(os.path.join(PREVIEW_DIR, name))


def write_previews(art):
    os.makedirs(PREVIEW_DIR, exist_ok=True)
    ta = tint_table(PALETTE, 12)
    tb = tint_table(PALETTE, 6)
    for mode in range(5):
        frame = compose_screen(art, mode, ta, tb)
        frame.blit(art["cursor"], 150, 60)
        save_preview(frame, "screen-mode%d.png" % mode)
    frame = compose_screen(art, 0, ta, tb)
    frame.blit(art["helppi"], 3, 30)
    save_preview(frame, "help.png")
    frame = compose_screen(art, 0, ta, tb)
    frame.blit(art["helppi2"], 3, 30)
    save_preview(frame, "help2.png")
    frame = compose_screen(art, 0, ta, tb)
    frame.blit(art["helppi3"], 3, 30)
    save_preview(frame, "help3.png")
    # dialogs over the editor
    frame = compose_screen(art, 2, ta, tb)
    draw_text(frame, 60, 40, "SAVE MISSION", C["ink"])
    frame.blit(art["filemenu"], 50, 50, transparent=False)
    frame.fill(58, 126, 114, 133, C["dlg"])
    frame.fill(59, 57, 114, 120, C["dlg"])
    for k, n in enumerate(["ALPHA.MAP", "BRIDGE.MAP", "CAMP.MAP", "DESERT1.MAP", "HARBOUR.MAP",
                           "OUTPOST.MAP", "RADAR.MAP", "VILLAGE.MAP", "ZONE99.MAP"]):
        draw_text(frame, 59, 58 + 7 * k, n, C["ink"])
    draw_text(frame, 59, 127, "RADAR.MAP", C["ink"])
    frame.blit(art["setmenu"], 50, 50)
    save_preview(frame, "filemenu-under-setmenu.png")
    frame = compose_screen(art, 2, ta, tb)
    draw_text(frame, 60, 40, "LOAD MISSION", C["ink"])
    frame.blit(art["filemenu"], 50, 50, transparent=False)
    for k, n in enumerate(["ALPHA.MAP", "BRIDGE.MAP", "CAMP.MAP"]):
        draw_text(frame, 59, 58 + 7 * k, n, C["ink"])
    draw_text(frame, 59, 127, "BRIDGE.MAP", C["ink"])
    save_preview(frame, "filemenu.png")
    frame = compose_screen(art, 2, ta, tb)
    frame.blit(art["setmenu"], 50, 50)
    draw_text(frame, 81, 113, "120", C["ink"])
    tint_box(frame, 59, 78, 183, 8, ta)
    tint_box(frame, 59, 88, 183, 8, ta)
    draw_text(frame, 60, 79, "TAKE THE DOCUMENTS FROM THE CASE IN THE", C["ink"])
    draw_text(frame, 60, 89, "RADAR STATION. DON'T WAKE THE DOG!", C["ink"])
    save_preview(frame, "setmenu.png")
    frame = compose_screen(art, 2, ta, tb)
    frame.blit(art["uusimenu"], 50, 50)
    save_preview(frame, "uusimenu.png")
    frame = compose_screen(art, 2, ta, tb)
    frame.fill(50, 55, 269, 89, C["dlg"])
    frame.hline(50, 269, 55, C["dlg_hi"])
    frame.hline(50, 269, 89, C["dlg_lo"])
    frame.vline(50, 55, 89, C["dlg_hi"])
    frame.vline(269, 55, 89, C["dlg_lo"])
    draw_text(frame, 160, 70, "YOU MUST DEFINE AT LEAST ONE ROUTE!", C["ink"], align=1)
    save_preview(frame, "message.png")
    # sheets: tiles in 3 x 2 repeats (seams), walls, objects, font
    sheet = Canvas(5 * 70 + 4, 4 * 48 + 4, C["bg"])
    for i in range(19):
        ox, oy = 4 + (i % 5) * 70, 4 + (i // 5) * 48
        for rx in range(3):
            for ry in range(2):
                sheet.blit(art["l%d" % i], ox + 21 * rx, oy + 17 * ry)
        draw_text(sheet, ox, oy + 36, TERRAIN[i][0][:15], C["white"])
    save_preview(sheet, "tiles.png", 3)
    sheet = Canvas(10 * 76 + 4, 3 * 50 + 4, C["dlg"])
    for j in range(29):
        x, y = 4 + (j % 10) * 76, 4 + (j // 10) * 50
        for k in range(2):
            for r in range(2):
                sheet.blit(art["l6" if j % 2 else "l2"], x + 21 * k, y + 17 * r)
        # a corner: two bottom edges and two right edges, as the map draws them
        sheet.blit(art["s%d0" % j], x, y + 13)
        sheet.blit(art["s%d1" % j], x + 15, y)
        sheet.blit(art["l6" if j % 2 else "l2"], x + 21, y)
        sheet.blit(art["s%d0" % j], x + 21, y + 13)
        sheet.blit(art["l6" if j % 2 else "l2"], x, y + 17)
        sheet.blit(art["s%d1" % j], x + 15, y + 17)
        # as the list shows it
        sheet.fill(x + 46, y + 2, x + 72, y + 20, C["well"])
        sheet.blit(art["s%d0" % j], x + 49, y + 15)
        sheet.blit(art["s%d1" % j], x + 64, y + 3)
        draw_text(sheet, x, y + 38, "%d %s" % (j + 1, WALLS[j][0][:14]), C["ink"])
    save_preview(sheet, "walls.png", 2)
    sheet = Canvas(11 * 24 + 8, 2 * 34 + 4, C["dlg"])
    for i in range(22):
        x, y = 4 + (i % 11) * 24, 4 + (i // 11) * 34
        sheet.blit(art["l%d" % (i % 3 * 6)], x, y)
        sheet.blit(art["e%d" % i], x + 4, y + 3)
        draw_text(sheet, x + 4, y + 20, str(i), C["ink"])
    save_preview(sheet, "objects.png", 5)
    sheet = Canvas(320, 40, C["dlg"])
    draw_text(sheet, 2, 2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", C["ink"])
    draw_text(sheet, 2, 12, "!\"#%/()=+-<>,.:;'\\? \u00c4\u00c5\u00d6 ~ &", C["ink"])
    draw_text(sheet, 2, 22, "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG.", C["ink"])
    small = Canvas(120, 20, C["dlg"])
    for k, nm in enumerate(["cursor", "modebtn", "tarbtn", "pnts", "point1", "point2", "point3"]):
        small.blit(art[nm], 2 + k * 16, 4)
    sheet.blit(small, 200, 12)
    save_preview(sheet, "font-and-marks.png", 4)
    pal = Canvas(16 * 8, 16 * 8, 0)
    for i in range(256):
        pal.fill((i % 16) * 8, (i // 16) * 8, (i % 16) * 8 + 7, (i // 16) * 8 + 7, i)
    save_preview(pal, "palette.png", 3)
    print("previews in " + PREVIEW_DIR)


if __name__ == "__main__":
    art = write_all()
    if "--preview" in sys.argv:
        write_previews(art)
