"""Writers for the two image file formats the program carries: BMP and ICO."""

import struct


def _info_header(width, height, bits, image_size):
    """A 40-byte BITMAPINFOHEADER, uncompressed, no colour table."""
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 0, 0, 0, 0)


def bmp_24(pixels):
    """A bottom-up 24-bit BMP file from rows of (r, g, b), top row first."""
    height = len(pixels)
    width = len(pixels[0])
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        body += line
    header_size = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(body), 0, 0, header_size)
    return file_header + _info_header(width, height, 24, len(body)) + bytes(body)


def _icon_image(pixels):
    """One icon image: a 32-bit BGRA bitmap of twice the height, then its AND mask."""
    size = len(pixels)
    colour = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            colour += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:                       # a set bit marks a transparent pixel
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return _info_header(size, 2 * size, 32, len(colour) + len(mask)) + bytes(colour) + bytes(mask)


def ico(images):
    """An .ico file from square images given as rows of (r, g, b, a), top row first."""
    blobs = [_icon_image(p) for p in images]
    out = struct.pack("<HHH", 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for pixels, blob in zip(images, blobs):
        size = len(pixels)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)
