#!/usr/bin/env python3
"""Writes the pattern window's furniture pictures into resources/design and the resource source
palette.txt naming them:
  - the tool buttons, 24 x 24, one per tool and picture set (normal 20600, highlighted 20610,
    the alternative set 50 higher), each with a line picture of what the tool makes or does,
    and the dimmed digitizer button 22201;
  - the snap buttons 400-410 (highlighted 420-430), 24 x 24, with a line picture of what a
    click is moved onto;
  - the zoom control 4500 (4501 while the zoom mode is on; 4502 and 4503 in the alternative
    set), 57 x 40: zoom out, zoom mode and zoom in;
  - the grading-mode marks 4504 and 4505, the read-out bar's label 5001, the right-end button's
    two states 5004 and 5003, the real-size button 5005, the ruler corner 5006 and the
    saved-state mark 6025.
The picture numbers follow shell/windows/furniture.h and design/commands/palette.h. Run it
again after changing the tools."""
import os
import struct
import zlib

COUNTS = [3, 1, 1, 2, 3, 1, 4, 3, 1, 3, 3, 3, 2, 3, 2, 1, 1]
FONT = {
    '0': ["111", "101", "101", "101", "111"], '1': ["010", "110", "010", "010", "111"],
    '2': ["111", "001", "111", "100", "111"], '3': ["111", "001", "111", "001", "111"],
    '4': ["101", "101", "111", "001", "001"], '5': ["111", "100", "111", "001", "111"],
    '6': ["111", "100", "111", "101", "111"], '7': ["111", "001", "010", "010", "010"],
    '8': ["111", "101", "111", "101", "111"], '9': ["111", "101", "111", "001", "111"],
    'Z': ["111", "001", "010", "100", "111"], 'G': ["111", "100", "101", "101", "111"],
    'S': ["111", "100", "111", "001", "111"], '+': ["000", "010", "111", "010", "000"],
    '-': ["000", "000", "111", "000", "000"], ':': ["000", "010", "000", "010", "000"],
    'X': ["101", "101", "010", "101", "101"], 'Y': ["101", "101", "010", "010", "010"],
    'A': ["010", "101", "111", "101", "101"], 'B': ["110", "101", "110", "101", "110"],
}
SETS = [  # (background, frame, ink)
    ((0xF3, 0xF3, 0xF3), (0xA0, 0xA0, 0xA0), (0x20, 0x20, 0x20)),
    ((0x40, 0x40, 0x40), (0x20, 0x20, 0x20), (0xFF, 0xFF, 0xFF)),
    ((0xFF, 0xFF, 0xFF), (0x70, 0x90, 0xC0), (0x10, 0x30, 0x90)),
    ((0x10, 0x30, 0x90), (0x08, 0x18, 0x50), (0xFF, 0xFF, 0xFF)),
]
SNAP = ((0xE8, 0xF0, 0xE8), (0x80, 0xA0, 0x80), (0x10, 0x50, 0x10))
SNAP_ON = ((0x10, 0x60, 0x10), (0x08, 0x30, 0x08), (0xFF, 0xFF, 0xFF))
DIMMED = ((0xF3, 0xF3, 0xF3), (0xC8, 0xC8, 0xC8), (0xB0, 0xB0, 0xB0))
FURNITURE = ((0xF3, 0xF3, 0xF3), (0x61, 0x61, 0x61), (0x30, 0x30, 0x30))


def png(pixels):
    h, w = len(pixels), len(pixels[0])
    raw = b''.join(b'\x00' + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def canvas(w, h, colours, framed=True):
    back, frame, _ = colours
    px = [[back] * w for _ in range(h)]
    if framed:
        for i in range(w):
            px[0][i] = px[h - 1][i] = frame
        for j in range(h):
            px[j][0] = px[j][w - 1] = frame
    return px


def text(px, s, ink, cx, cy, scale):
    """s centred on (cx, cy), a centre counted as half the box's size (odd leftovers go
    to the right and bottom)."""
    width = len(s) * 4 * scale - scale
    x0, y0 = (2 * cx - width) // 2, (2 * cy - 5 * scale) // 2
    for n, ch in enumerate(s):
        for r, bits in enumerate(FONT[ch]):
            for c, bit in enumerate(bits):
                if bit == '1':
                    for dy in range(scale):
                        for dx in range(scale):
                            px[y0 + r * scale + dy][x0 + (n * 4 + c) * scale + dx] = ink


def labelled(w, h, s, colours, framed=True):
    px = canvas(w, h, colours, framed)
    scale = 2 if len(s) <= 2 and h >= 14 else 1
    text(px, s, colours[2], w // 2, h // 2, scale)
    return px


def zone_edge(at, w):
    """Where a zone edge at `at` of an 80-pixel control lies in one w pixels wide (the
    program's zoomControlZoneEdge)."""
    return (at * w + 40) // 80


def zoom_control(colours, on):
    w, h = 57, 40
    px = canvas(w, h, colours)
    back, frame, ink = colours
    e1, e2 = zone_edge(18, w), zone_edge(62, w)
    for j in range(h):                      # the zones: zoom out, zoom mode, zoom in
        px[j][e1] = px[j][e2] = frame
    if on:
        for j in range(1, h - 1):
            for i in range(e1 + 1, e2):
                px[j][i] = ink
        mode_ink = back
    else:
        mode_ink = ink
    text(px, '-', ink, (e1 + 1) // 2, 20, 2)
    text(px, 'Z', mode_ink, (e1 + e2 + 1) // 2, 20, 2)
    text(px, '+', ink, (e2 + w) // 2, 20, 2)
    return px


# ---- Line pictures of the tools and snap modes, drawn on the 24 x 24 buttons ----

def plot(px, x, y, ink):
    if 0 < x < len(px[0]) - 1 and 0 < y < len(px) - 1:
        px[y][x] = ink


def line(px, x0, y0, x1, y1, ink, dashed=False):
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err, n = dx + dy, 0
    while True:
        if not dashed or n % 4 < 2:
            plot(px, x0, y0, ink)
        n += 1
        if x0 == x1 and y0 == y1:
            return
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def poly(px, pts, ink, closed=True, dashed=False):
    for i in range(len(pts) - (0 if closed else 1)):
        (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
        line(px, x0, y0, x1, y1, ink, dashed)


def rect(px, x0, y0, x1, y1, ink, fill=False):
    if fill:
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                plot(px, x, y, ink)
    else:
        poly(px, [(x0, y0), (x1, y0), (x1, y1), (x0, y1)], ink)


def oval(px, cx, cy, rx, ry, ink, fill=False):
    import math
    for k in range(360):
        a = math.radians(k)
        x, y = cx + rx * math.cos(a), cy + ry * math.sin(a)
        if fill:
            line(px, int(round(cx)), int(round(y)), int(round(x)), int(round(y)), ink)
        else:
            plot(px, int(round(x)), int(round(y)), ink)


def dot(px, x, y, ink):
    rect(px, x - 1, y - 1, x + 1, y + 1, ink, fill=True)


def arrow_pointer(px, ink, x=6, y=4):
    poly(px, [(x, y), (x, y + 13), (x + 3, y + 10), (x + 6, y + 15), (x + 8, y + 14), (x + 5, y + 9),
              (x + 9, y + 9)], ink)


def arrow_head(px, x, y, dx, dy, ink):
    """A small head at (x, y) pointing along (dx, dy), one of the eight directions."""
    for k in (1, 2, 3):
        plot(px, x - dx * k - dy * k, y - dy * k + dx * k, ink)
        plot(px, x - dx * k + dy * k, y - dy * k - dx * k, ink)


def tool_picture(tool, px, ink):
    """The line picture of a tool: what it makes or does."""
    if tool == 0:                          # select
        arrow_pointer(px, ink)
    elif tool == 51:                       # select patterns
        rect(px, 11, 11, 20, 19, ink)
        arrow_pointer(px, ink, 4, 3)
    elif tool == 52:                       # select points
        dot(px, 17, 17, ink)
        arrow_pointer(px, ink, 4, 3)
    elif tool == 1:                        # rectangle pattern
        rect(px, 4, 6, 19, 17, ink)
    elif tool == 2:                        # oval pattern
        oval(px, 11.5, 11.5, 8, 6, ink)
    elif tool == 3:                        # closed outline
        poly(px, [(4, 18), (8, 5), (19, 8), (17, 19)], ink)
        for p in [(4, 18), (8, 5), (19, 8), (17, 19)]:
            dot(px, p[0], p[1], ink)
    elif tool == 301:                      # open outline
        poly(px, [(4, 18), (8, 5), (19, 8), (17, 19)], ink, closed=False)
        for p in [(4, 18), (8, 5), (19, 8), (17, 19)]:
            dot(px, p[0], p[1], ink)
    elif tool == 4:                        # add a point
        line(px, 3, 15, 20, 15, ink)
        dot(px, 11, 15, ink)
        line(px, 11, 4, 11, 10, ink)
        line(px, 8, 7, 14, 7, ink)
    elif tool == 401:                      # points along an edge
        line(px, 3, 14, 20, 14, ink)
        for x in (6, 11, 16):
            dot(px, x, 14, ink)
    elif tool == 402:                      # inner point
        rect(px, 4, 4, 19, 19, ink)
        line(px, 9, 11, 14, 11, ink)
        line(px, 11, 9, 11, 14, ink)
    elif tool == 5:                        # construction line
        line(px, 2, 19, 21, 4, ink, dashed=True)
        dot(px, 7, 15, ink)
        dot(px, 16, 8, ink)
    elif tool == 6:                        # cut along a line
        rect(px, 4, 5, 19, 18, ink)
        line(px, 12, 2, 12, 21, ink, dashed=True)
    elif tool == 601:                      # cut off a part
        poly(px, [(4, 5), (13, 5), (13, 18), (4, 18)], ink)
        poly(px, [(16, 5), (20, 5), (20, 18), (16, 18)], ink, dashed=True)
    elif tool == 602:                      # join patterns
        rect(px, 3, 7, 11, 16, ink)
        rect(px, 12, 7, 20, 16, ink)
        line(px, 11, 4, 11, 19, ink)
    elif tool == 603:                      # join and keep both
        rect(px, 3, 4, 11, 11, ink)
        rect(px, 12, 4, 20, 11, ink)
        rect(px, 3, 14, 20, 19, ink)
    elif tool == 7:                        # measure
        line(px, 3, 12, 20, 12, ink)
        for x in (3, 20):
            line(px, x, 8, x, 16, ink)
        arrow_head(px, 4, 12, -1, 0, ink)
        arrow_head(px, 19, 12, 1, 0, ink)
    elif tool == 701:                      # measure along the outline
        poly(px, [(3, 18), (6, 8), (12, 5), (18, 8), (20, 18)], ink, closed=False)
        dot(px, 3, 18, ink)
        dot(px, 20, 18, ink)
    elif tool == 702:                      # measure point pairs
        dot(px, 5, 6, ink)
        dot(px, 18, 6, ink)
        dot(px, 5, 17, ink)
        dot(px, 18, 17, ink)
        line(px, 5, 6, 18, 6, ink, dashed=True)
        line(px, 5, 17, 18, 17, ink, dashed=True)
    elif tool == 8:                        # text
        line(px, 5, 5, 18, 5, ink)
        line(px, 11, 5, 11, 19, ink)
        line(px, 12, 5, 12, 19, ink)
        line(px, 9, 19, 14, 19, ink)
    elif tool == 9:                        # align points
        line(px, 12, 3, 12, 20, ink, dashed=True)
        for y in (6, 12, 18):
            dot(px, 12, y, ink)
    elif tool == 901:                      # align one way
        line(px, 3, 12, 20, 12, ink, dashed=True)
        for x in (5, 12, 19):
            dot(px, x, 12, ink)
        arrow_head(px, 12, 8, 0, 1, ink)
    elif tool == 902:                      # align to a line
        line(px, 3, 19, 20, 4, ink)
        dot(px, 8, 15, ink)
        dot(px, 15, 9, ink)
    elif tool == 10:                       # rotate about a point
        oval(px, 12, 12, 8, 8, ink)
        dot(px, 12, 12, ink)
        arrow_head(px, 20, 12, 0, 1, ink)
    elif tool == 1001:                     # rotate about the centre
        rect(px, 7, 7, 16, 16, ink)
        plot(px, 11, 11, ink)
        plot(px, 12, 12, ink)
        oval(px, 11.5, 11.5, 9, 9, ink)
    elif tool == 1002:                     # turn by 90 degrees
        line(px, 5, 18, 18, 18, ink)
        line(px, 5, 18, 5, 5, ink)
        arrow_head(px, 5, 5, 0, -1, ink)
        arrow_head(px, 18, 18, 1, 0, ink)
    elif tool == 11:                       # flip
        line(px, 12, 2, 12, 21, ink, dashed=True)
        poly(px, [(9, 6), (4, 17), (9, 17)], ink)
        poly(px, [(14, 6), (19, 17), (14, 17)], ink)
    elif tool == 1101:                     # flip one way
        line(px, 2, 12, 21, 12, ink, dashed=True)
        poly(px, [(6, 9), (17, 4), (17, 9)], ink)
        poly(px, [(6, 14), (17, 19), (17, 14)], ink)
    elif tool == 1102:                     # mirror
        line(px, 3, 20, 20, 3, ink, dashed=True)
        poly(px, [(4, 4), (10, 4), (4, 10)], ink)
        poly(px, [(19, 19), (19, 13), (13, 19)], ink)
    elif tool == 12:                       # unfold
        line(px, 12, 3, 12, 20, ink, dashed=True)
        poly(px, [(12, 5), (5, 8), (5, 18), (12, 18)], ink, closed=False)
        poly(px, [(12, 5), (19, 8), (19, 18), (12, 18)], ink, closed=False)
    elif tool == 1201:                     # cut and keep both parts
        rect(px, 3, 6, 10, 17, ink)
        rect(px, 13, 6, 20, 17, ink)
        line(px, 11, 3, 12, 20, ink, dashed=True)
    elif tool in (13, 1301, 1302):         # copy a curve
        poly(px, [(3, 15), (7, 9), (12, 7), (17, 9), (20, 15)], ink, closed=False)
        poly(px, [(3, 20), (7, 14), (12, 12), (17, 14), (20, 20)], ink, closed=False, dashed=True)
        if tool == 1301:
            arrow_head(px, 4, 19, -1, 1, ink)
        if tool == 1302:
            dot(px, 7, 9, ink)
            dot(px, 17, 9, ink)
    elif tool == 14:                       # pick a chain of edges
        poly(px, [(3, 18), (8, 6), (15, 6), (20, 18)], ink, closed=False)
        for p in [(3, 18), (8, 6), (15, 6), (20, 18)]:
            dot(px, p[0], p[1], ink)
    elif tool == 1401:                     # pick edges
        line(px, 3, 18, 8, 6, ink)
        line(px, 15, 6, 20, 18, ink)
        line(px, 8, 6, 15, 6, ink, dashed=True)
    elif tool == 15:                       # grade point
        dot(px, 12, 12, ink)
        for d in (5, 8):
            rect(px, 12 - d, 12 - d, 12 + d, 12 + d, ink)
    elif tool == 16:                       # digitize
        rect(px, 3, 4, 20, 15, ink)
        line(px, 12, 15, 12, 20, ink)
        oval(px, 12, 20, 2, 1, ink)


def snap_picture(mode, px, ink):
    """The line picture of a snap mode: what a click is moved onto."""
    if mode == 0:                          # vertices
        poly(px, [(4, 19), (12, 5), (20, 19)], ink, closed=False)
        rect(px, 9, 2, 15, 8, ink)
    elif mode == 1:                        # edges
        line(px, 3, 19, 20, 4, ink)
        rect(px, 9, 9, 14, 14, ink)
    elif mode == 2:                        # parallel to the reference line
        line(px, 3, 9, 20, 4, ink)
        line(px, 3, 19, 20, 14, ink, dashed=True)
    elif mode == 3:                        # perpendicular to the reference line
        line(px, 3, 18, 20, 18, ink)
        line(px, 12, 18, 12, 4, ink, dashed=True)
        rect(px, 12, 14, 15, 17, ink)
    elif mode == 4:                        # construction lines
        line(px, 2, 12, 21, 12, ink, dashed=True)
        rect(px, 9, 9, 14, 14, ink)
    elif mode == 5:                        # intersections
        line(px, 3, 3, 20, 20, ink)
        line(px, 3, 20, 20, 3, ink)
        rect(px, 9, 9, 14, 14, ink)
    elif mode == 6:                        # midpoints
        line(px, 3, 16, 20, 16, ink)
        line(px, 3, 12, 3, 20, ink)
        line(px, 20, 12, 20, 20, ink)
        dot(px, 11, 16, ink)
        line(px, 11, 5, 11, 12, ink)
    elif mode == 7:                        # inner points
        rect(px, 4, 4, 19, 19, ink)
        line(px, 9, 11, 14, 11, ink)
        line(px, 11, 9, 11, 14, ink)
    elif mode == 8:                        # divide an edge
        line(px, 3, 12, 20, 12, ink)
        for x in (3, 9, 14, 20):
            line(px, x, 9, x, 15, ink)
    elif mode == 9:                        # horizontal or vertical
        line(px, 4, 19, 19, 19, ink)
        line(px, 4, 19, 4, 4, ink)
        arrow_head(px, 19, 19, 1, 0, ink)
        arrow_head(px, 4, 4, 0, -1, ink)
    elif mode == 10:                       # in angle steps
        line(px, 4, 19, 20, 19, ink)
        line(px, 4, 19, 16, 7, ink)
        line(px, 4, 19, 10, 4, ink, dashed=True)
        oval(px, 4, 19, 9, 9, ink)


def button(draw, key, colours):
    px = canvas(24, 24, colours)
    draw(key, px, colours[2])
    return px


def tools():
    for g, n in enumerate(COUNTS):
        for k in range(n):
            yield g if k == 0 else (50 + k if g == 0 else g * 100 + k)


def picture_number(tool, base):
    if tool in (51, 52):
        return base + tool - 50
    return base + 100 * tool if tool < 17 else base + tool


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'design')
    lines = ["# The pattern window's furniture pictures, written by scripts/make_palette_pictures.py:",
             "# tool buttons (normal 20600, highlighted 20610, the alternative set 50 higher, the",
             "# dimmed digitizer 22201), snap buttons 400-410 and 420-430, the zoom control 4500 to",
             "# 4503, grading marks 4504/4505, the read-out label 5001, the right-end button",
             "# 5003/5004, real size 5005, ruler corner 5006 and the saved-state mark 6025.", ""]
    entries = []
    for s, base in enumerate([20600, 20610, 20650, 20660]):
        for t in tools():
            entries.append((picture_number(t, base), button(tool_picture, t, SETS[s])))
    entries.append((22201, button(tool_picture, 16, DIMMED)))
    for k in range(11):
        entries.append((400 + k, button(snap_picture, k, SNAP)))
        entries.append((420 + k, button(snap_picture, k, SNAP_ON)))
    for s in range(4):
        entries.append((4500 + s, zoom_control(SETS[2 if s >= 2 else 0], s % 2 == 1)))
    entries.append((4504, labelled(57, 14, 'G1', FURNITURE)))
    entries.append((4505, labelled(57, 14, 'G2', FURNITURE)))
    entries.append((5001, labelled(20, 20, 'XY', FURNITURE, framed=False)))
    entries.append((5003, labelled(15, 28, 'B', FURNITURE, framed=False)))
    entries.append((5004, labelled(15, 28, 'A', FURNITURE, framed=False)))
    entries.append((5005, labelled(24, 16, '1:1', FURNITURE)))
    entries.append((5006, labelled(24, 24, '0', FURNITURE)))
    entries.append((6025, labelled(16, 16, 'S', FURNITURE)))
    for number, pixels in sorted(entries, key=lambda e: e[0]):
        name = 'tool%d.png' % number
        with open(os.path.join(here, name), 'wb') as f:
            f.write(png(pixels))
        lines.append("'PICT' %d { png \"%s\" }" % (number, name))
    with open(os.path.join(here, 'palette.txt'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
