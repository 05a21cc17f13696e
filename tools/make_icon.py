#!/usr/bin/env python3
"""Draws the program's icon and writes it as cli/tabwerk-convert.ico.

A worksheet seen from the front: a white sheet with a green title row, a
pale time column and grey cell lines, and a blue line of readings across
it. Each size (16, 32 and 48 pixels) is drawn for itself, 32-bit with an
alpha channel, and stored as a bitmap with its AND mask, which every
version of Windows reads.
"""
import pathlib
import struct

ICON = pathlib.Path(__file__).resolve().parent.parent / "cli" / "tabwerk-convert.ico"
SIZES = (16, 32, 48)

CLEAR = (0, 0, 0, 0)
BORDER = (64, 64, 64, 255)
SHEET = (255, 255, 255, 255)
TITLE_ROW = (33, 115, 70, 255)
TIME_COLUMN = (214, 236, 222, 255)
CELL_LINE = (200, 200, 200, 255)
READINGS = (31, 78, 180, 255)

# The line of readings, in fractions of the sheet's inner width and height
# (0, 0 its upper left corner below the title row).
READING_POINTS = ((0.0, 0.85), (0.3, 0.45), (0.55, 0.65), (0.8, 0.2), (1.0, 0.3))


def draw(size):
    """The icon of `size` pixels as rows of RGBA tuples, top row first."""
    pixels = [[CLEAR] * size for _ in range(size)]
    left, top, right, bottom = 1, 1, size - 2, size - 2
    title_bottom = top + max(2, size // 5)
    time_right = left + max(2, size // 4)
    cell = max(3, size // 6)
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if x in (left, right) or y in (top, bottom):
                colour = BORDER
            elif y <= title_bottom:
                colour = TITLE_ROW
            elif x <= time_right:
                colour = TIME_COLUMN
            elif (y - title_bottom) % cell == 0 or (x - time_right) % cell == 0:
                colour = CELL_LINE
            else:
                colour = SHEET
            pixels[y][x] = colour

    # The readings: straight pieces between the points, one pixel or more
    # thick, inside the sheet right of the time column.
    inner_left, inner_right = time_right + 1, right - 2
    inner_top, inner_bottom = title_bottom + 2, bottom - 2
    thickness = max(1, size // 16)
    points = [(inner_left + fx * (inner_right - inner_left),
               inner_top + fy * (inner_bottom - inner_top)) for fx, fy in READING_POINTS]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 4) + 1
        for step in range(steps + 1):
            x = x0 + (x1 - x0) * step / steps
            y = y0 + (y1 - y0) * step / steps
            for dy in range(thickness):
                pixels[round(y) + dy][round(x)] = READINGS
    return pixels


def bitmap(pixels):
    """An icon image: the bitmap header, the BGRA rows bottom up, the mask."""
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for r, g, b, a in row)
    # The AND mask: one bit a pixel, set where the pixel is transparent, each
    # row padded to 32 bits.
    mask_row_bytes = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_row_bytes)
        for x, (_, _, _, alpha) in enumerate(row):
            if alpha == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colours + bytes(mask)


def icon_file(sizes):
    images = [bitmap(draw(size)) for size in sizes]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, image in zip(sizes, images):
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(images)


def main():
    ICON.write_bytes(icon_file(SIZES))


if __name__ == "__main__":
    main()
