#!/usr/bin/env python3
"""Writes the tool palette's button pictures into resources/design: one 24 x 24 PNG per tool
and picture set (normal, highlighted, alternative normal, alternative highlighted) with the
tool's number drawn in a small pixel font, and the resource source palette.txt naming them.
The picture numbers follow design/commands/palette.h. Run it again after changing the tools."""
import os
import struct
import zlib

SIZE = 24
COUNTS = [3, 1, 1, 2, 3, 1, 4, 3, 1, 3, 3, 3, 2, 3, 2, 1, 1]
FONT = {
    '0': ["111", "101", "101", "101", "111"], '1': ["010", "110", "010", "010", "111"],
    '2': ["111", "001", "111", "100", "111"], '3': ["111", "001", "111", "001", "111"],
    '4': ["101", "101", "111", "001", "001"], '5': ["111", "100", "111", "001", "111"],
    '6': ["111", "100", "111", "101", "111"], '7': ["111", "001", "010", "010", "010"],
    '8': ["111", "101", "111", "101", "111"], '9': ["111", "101", "111", "001", "111"],
    'Z': ["111", "001", "010", "100", "111"],
}
SETS = [  # (background, frame, ink)
    ((0xF3, 0xF3, 0xF3), (0xA0, 0xA0, 0xA0), (0x20, 0x20, 0x20)),
    ((0x40, 0x40, 0x40), (0x20, 0x20, 0x20), (0xFF, 0xFF, 0xFF)),
    ((0xFF, 0xFF, 0xFF), (0x70, 0x90, 0xC0), (0x10, 0x30, 0x90)),
    ((0x10, 0x30, 0x90), (0x08, 0x18, 0x50), (0xFF, 0xFF, 0xFF)),
]


def png(pixels):
    raw = b''.join(b'\x00' + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def picture(text, colours):
    back, frame, ink = colours
    px = [[back] * SIZE for _ in range(SIZE)]
    for i in range(SIZE):
        px[0][i] = px[SIZE - 1][i] = px[i][0] = px[i][SIZE - 1] = frame
    scale = 2 if len(text) <= 2 else 1
    width = len(text) * 4 * scale - scale
    x0, y0 = (SIZE - width) // 2, (SIZE - 5 * scale) // 2
    for n, ch in enumerate(text):
        for r, bits in enumerate(FONT[ch]):
            for c, bit in enumerate(bits):
                if bit == '1':
                    for dy in range(scale):
                        for dx in range(scale):
                            px[y0 + r * scale + dy][x0 + (n * 4 + c) * scale + dx] = ink
    return png(px)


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
    lines = ["# Tool palette buttons, written by scripts/make_palette_pictures.py: normal 20600,",
             "# highlighted 20610, the alternative set 50 higher; the special button 4500 to 4503.", ""]
    entries = []
    for s, base in enumerate([20600, 20610, 20650, 20660]):
        for t in tools():
            entries.append((picture_number(t, base), str(t), SETS[s]))
    for s in range(4):
        entries.append((4500 + s, 'Z', SETS[[0, 1, 2, 3][s]]))
    for number, text, colours in sorted(entries):
        name = 'tool%d.png' % number
        with open(os.path.join(here, name), 'wb') as f:
            f.write(picture(text, colours))
        lines.append("'PICT' %d { png \"%s\" }" % (number, name))
    with open(os.path.join(here, 'palette.txt'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
