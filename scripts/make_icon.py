#!/usr/bin/env python3
"""Draws the program icon (a light padlock on dark blue-grey) and writes res/ferrox.ico."""
import struct
import sys


def draw(size):
    bg = (0x3A, 0x2E, 0x26, 0xFF)      # BGRA: dark blue-grey
    fg = (0xE8, 0xE2, 0xDC, 0xFF)      # light
    accent = (0x40, 0xB0, 0xE8, 0xFF)  # amber keyhole
    px = [[bg] * size for _ in range(size)]
    s = size / 32.0
    def rect(x0, y0, x1, y1, c):
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                px[y][x] = c
    rect(7, 14, 25, 28, fg)        # body
    rect(10, 6, 13, 14, fg)        # shackle, left
    rect(19, 6, 22, 14, fg)        # shackle, right
    rect(10, 5, 22, 8, fg)         # shackle, top
    rect(15, 18, 17, 24, accent)   # keyhole
    return px


def bitmap(size):
    px = draw(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = b''.join(b''.join(bytes(c) for c in px[y]) for y in range(size - 1, -1, -1))
    mask_row = ((size + 31) // 32) * 4
    return header + rows + b'\0' * (mask_row * size)


def main(path):
    sizes = [16, 32, 48]
    images = [bitmap(n) for n in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, img in zip(sizes, images):
        out += struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    out += b''.join(images)
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'res/ferrox.ico')
