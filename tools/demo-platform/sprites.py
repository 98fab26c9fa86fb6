"""The game's sprite sheet: 16 x 16 pixel-art frames side by side, written as an RGBA PNG.

Frames, left to right: the frost spirit (eyes open, eyes closed), the ice crystal, the ember, the heart.
game.js knows this order and size.
"""
import struct
import zlib

SIZE = 16
PALETTE = {
    ".": (0, 0, 0, 0),
    "K": (11, 20, 36, 255),      # outline
    "W": (255, 255, 255, 255),
    "I": (223, 242, 252, 255),   # ice
    "B": (159, 220, 245, 255),
    "M": (79, 163, 217, 255),
    "D": (42, 95, 158, 255),
    "E": (20, 32, 58, 255),      # eyes
    "P": (246, 165, 192, 255),   # blush
    "R": (226, 72, 61, 255),
    "F": (255, 154, 60, 255),
    "Y": (255, 226, 122, 255),
}

SPIRIT = """
......KKKK
....KKBBBBKK
...KBIIIIIBBK
..KBIWWIIIIBBK
..KBIWIIIIIIBK
.KBIIIIIIIIIIBK
.KBIIEEIIIEEIBK
.KBIIEEIIIEEIBK
.KBIPIIIIIIIPBK
.KBIIIIIEEIIIBK
.KMBIIIIIIIIBMK
..KMBBIIIIBBMK
..KDMBBBBBBMDK
...KKDKDDKDKK
....K..KK..K
"""
SPIRIT_BLINK = SPIRIT.replace(".KBIIEEIIIEEIBK", ".KBIIIIIIIIIIBK", 1)  # the upper half of the eyes closed
CRYSTAL = """

....KKKKKKKK
...KWIBBBBIMK
..KWIIBBBBMMDK
.KKKKKKKKKKKKKK
.KWIIIBBBMMMMDK
..KWIIBBBMMMDK
...KWIBBBMMDK
....KWIBBMDK
.....KWBBMK
......KWMK
.......KK
"""
EMBER = """
........K
.......KRK
......KRFK..K
.....KRFFRKKRK
....KRFFYFRRFK
...KRFYYYYFFRK
...KRFYWWYYFRK
..KRFYWWWWYFRK
..KRFYWWWWYFRK
..KRFFYWWYYFRK
..KRRFYYYYFRRK
...KRRFFFFRRK
....KKRRRRKK
......KKKK
"""
HEART = """


...KKK...KKK
..KRRRK.KRRRK
.KRWRRRKRRRRRK
.KRWRRRRRRRRRK
.KRRRRRRRRRRRK
..KRRRRRRRRRK
...KRRRRRRRK
....KRRRRRK
.....KRRRK
......KRK
.......K
"""
FRAMES = (SPIRIT, SPIRIT_BLINK, CRYSTAL, EMBER, HEART)


def frame_rows(art):
    rows = art.split("\n")[1:-1]
    assert len(rows) <= SIZE and all(len(row) <= SIZE for row in rows), "a frame is at most 16 x 16"
    return [row.ljust(SIZE, ".") for row in rows] + ["." * SIZE] * (SIZE - len(rows))


def sprite_sheet_rows():
    frames = [frame_rows(art) for art in FRAMES]
    return ["".join(frame[y] for frame in frames) for y in range(SIZE)]


def png(width, height, rgba_rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    scanlines = b"".join(b"\0" + row for row in rgba_rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(scanlines, 9))
            + chunk(b"IEND", b""))


def sprite_sheet_png():
    rows = sprite_sheet_rows()
    pixels = [b"".join(bytes(PALETTE[c]) for c in row) for row in rows]
    return png(len(rows[0]), len(rows), pixels)
