#!/usr/bin/env python3
"""Writes the pattern window's furniture pictures into resources/design and the resource source
palette.txt naming them:
  - the tool buttons, 24 x 24, one per tool and picture set (normal 20600, highlighted 20610,
    the alternative set 50 higher) with the tool's number in a small pixel font, and the dimmed
    digitizer button 22201;
  - the snap buttons 400-410 (highlighted 420-430), 24 x 24;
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
            entries.append((picture_number(t, base), labelled(24, 24, str(t), SETS[s])))
    entries.append((22201, labelled(24, 24, '16', DIMMED)))
    for k in range(11):
        entries.append((400 + k, labelled(24, 24, str(k), SNAP)))
        entries.append((420 + k, labelled(24, 24, str(k), SNAP_ON)))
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
