#!/usr/bin/env python3
"""Build steps for the skin pictures, standard library only.

  pngtool.py rgba IN.png OUT.png
      Writes IN as an 8-bit RGBA PNG (colour type 6). The SVG renderer writes a picture without any
      transparent pixel as RGB; every skin picture is stored as RGBA, so such a picture gets an opaque
      alpha channel. A picture that already is 8-bit RGBA is copied byte for byte.

  pngtool.py keybmp IN.png OUT.bmp R G B
      Writes IN as a 24-bit bottom-up BMP whose transparent parts are pure green (0x00FF00), the colour
      key of the popup window. A pixel with alpha below one half becomes the key; any other pixel is laid
      over the colour R G B (what shows behind the popup there) and is made opaque, so no edge pixel is a
      blend with green. A drawn pixel that would come out as the key colour itself is nudged off it.
"""
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
KEY = (0, 255, 0)


def read_chunks(data):
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("not a PNG file")
    pos = len(PNG_SIGNATURE)
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode(data):
    """Returns (width, height, channels, rows) of an 8-bit non-interlaced RGB or RGBA PNG."""
    header, idat = None, bytearray()
    for kind, body in read_chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("only 8-bit, non-interlaced RGB or RGBA pictures are handled")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(bytes(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                upper_left = previous[i - channels] if i >= channels else 0
                row[i] = (row[i] + paeth(left, up, upper_left)) & 0xFF
        rows.append(row)
        previous = row
    return width, height, channels, rows


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def encode_rgba(width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (PNG_SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def to_rgba(source, target):
    data = open(source, "rb").read()
    header = next(read_chunks(data))[1]
    if struct.unpack(">IIBB", header[:10])[2:] == (8, 6):
        out = data
    else:
        width, height, channels, rows = decode(data)
        out = encode_rgba(width, height, [add_alpha(row) for row in rows])
    open(target, "wb").write(out)


def add_alpha(row):
    out = bytearray(len(row) // 3 * 4)
    out[0::4], out[1::4], out[2::4] = row[0::3], row[1::3], row[2::3]
    out[3::4] = b"\xff" * (len(row) // 3)
    return out


def keyed_pixel(r, g, b, a, back):
    if a < 128:
        return KEY
    # The renderer writes straight (not premultiplied) colour.
    mixed = tuple((c * a + k * (255 - a) + 127) // 255 for c, k in zip((r, g, b), back))
    return (0, 254, 0) if mixed == KEY else mixed


def to_key_bitmap(source, target, back):
    width, height, channels, rows = decode(open(source, "rb").read())
    if channels != 4:
        raise ValueError("the popup picture needs an alpha channel")
    padding = b"\x00" * ((4 - width * 3 % 4) % 4)
    body = bytearray()
    for row in reversed(rows):  # BMP rows run bottom-up
        for x in range(width):
            r, g, b, a = row[4 * x:4 * x + 4]
            red, green, blue = keyed_pixel(r, g, b, a, back)
            body += bytes((blue, green, red))
        body += padding
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(body), 0, 0, 14 + len(info))
    open(target, "wb").write(header + info + body)


def main(argv):
    if len(argv) == 4 and argv[1] == "rgba":
        to_rgba(argv[2], argv[3])
    elif len(argv) == 7 and argv[1] == "keybmp":
        to_key_bitmap(argv[2], argv[3], tuple(int(v) for v in argv[4:7]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
