"""Checks that the pictures play their roles, read back from the BMP bytes.

These are the properties the program depends on, independent of how the
pictures are drawn: sizes and format, a flash that is black wherever it adds
nothing, a translucency map with exactly two levels, and a wing picture that
is black wherever the wing is see-through.
"""

import struct

SIZES = {"back.bmp": 256, "flash.bmp": 128, "reflect.bmp": 128, "wing.bmp": 256, "twing.bmp": 256}


def read_bmp(data):
    """(width, height, rows of (r, g, b) top row first) of a 24-bit bottom-up BMP."""
    magic, file_size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
    info = struct.unpack_from("<IiiHHIIiiII", data, 14)
    header_size, width, height, planes, bits, compression, _, _, _, colours, _ = info
    problems = []
    if magic != b"BM" or file_size != len(data):
        problems.append("not a whole BMP file")
    if header_size != 40 or offset != 54 or planes != 1 or bits != 24 or compression != 0 or colours != 0:
        problems.append("not an uncompressed 24-bit BMP with a 40-byte header and no colour table")
    if height <= 0:
        problems.append("not bottom-up")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        start = offset + y * stride
        rows.append([(data[start + 3 * x + 2], data[start + 3 * x + 1], data[start + 3 * x])
                     for x in range(width)])
    return width, height, rows, problems


def check_images(files):
    """A list of problems with the pictures in `files` ({name: bytes}); empty if none."""
    problems = []
    pictures = {}
    for name, size in SIZES.items():
        width, height, rows, found = read_bmp(files["images/" + name])
        problems += ["%s: %s" % (name, p) for p in found]
        if (width, height) != (size, size):
            problems.append("%s: %d x %d, not %d x %d" % (name, width, height, size, size))
        pictures[name] = rows

    flash = pictures["flash.bmp"]
    if flash[64][64] != (255, 255, 255):
        problems.append("flash.bmp: the centre is not white")
    for y, row in enumerate(flash):
        for x, pixel in enumerate(row):
            dx, dy = x + 0.5 - 64, y + 0.5 - 64
            if dx * dx + dy * dy >= 64 * 64 and pixel != (0, 0, 0):
                problems.append("flash.bmp: not black outside the glow at %d, %d" % (x, y))
                break
            if pixel[1] > pixel[0] or pixel[2] > pixel[1]:
                problems.append("flash.bmp: not a red glow at %d, %d" % (x, y))
                break

    levels = set(p for row in pictures["twing.bmp"] for p in row)
    if levels != {(0xB3, 0xB3, 0xB3), (0x02, 0x02, 0x02)}:
        problems.append("twing.bmp: levels other than 0xB3 inside and 0x02 outside")
    for alpha_row, colour_row in zip(pictures["twing.bmp"], pictures["wing.bmp"]):
        for alpha, colour in zip(alpha_row, colour_row):
            if alpha[0] == 0x02 and colour != (0, 0, 0):
                problems.append("wing.bmp: colour outside the wing outline")
                break
    return problems
