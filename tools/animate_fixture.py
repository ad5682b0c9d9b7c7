#!/usr/bin/env python3
"""Writes a small Animate bundle holding every symbol kind, for tests and for trying
vesk-inspect: pictures (one with an alpha picture), a font, a shape, a dynamic and a
static text, a button and two timelines, the root one using masks, updates, removals,
shared placements and labels. Standard library only.

  animate_fixture.py OUT.zip [--stored] [--description-only FILE]

--description-only writes just the library description (JSON) to FILE.
The frames of the root timeline are documented beside ROOT_FRAMES below; tests check
the display list against them.
"""

import argparse
import json
import os
import struct
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bundle_writer  # noqa: E402


def png(width, height, rgba):
    """An 8-bit RGBA PNG of the given pixels (a flat list of bytes)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def square(size):
    """A glyph outline: a filled square of `size` twips."""
    return [1, 0, 1, 8, 0, 0, 7, size, 0, 7, size, -size, 7, 0, -size, 7, 0, 0, 5]


def place(id, symbol, depth, **props):
    return dict(type=0, id=id, symbol=symbol, depth=depth, **props)


def update(id, **props):
    return dict(type=1, id=id, **props)


def remove(id):
    return dict(type=2, id=id)


INNER_FRAMES = [
    {"objects": [place(1, 4, 1, name="box")]},
    {"objects": [update(1, matrix=[1, 0, 0, 1, 200, 0])]},
    {"objects": [update(1, matrix=[1, 0, 0, 1, 400, 0])]},
]

# The root timeline, frame by frame (placement ids p1..p9):
#  1 "start": p1 shape 4 at depth 1 ("box", tx 10); p2 sprite 7 at depth 3 ("inner");
#             p3 bitmap 1 at depth 5 (alpha 0.5); p4 shape 4 at depth 2, a mask up to depth 4
#  2: p1 moves to tx 20
#  3: p5 button 8 at depth 6 ("btn"); p6 dynamic text 5 at depth 7 ("field");
#     p7 static text 6 at depth 8
#  4 "stop": p3 gets a blur and blend mode "screen"
#  5: p2 removed; p9 places sprite 7 at depth 3 again ("again"): it shares p2's object
#  6: p4 removed (no mask any more)
#  7: p1 hidden
#  8: p1 removed
#  9 "loop"
# 10: nothing
ROOT_FRAMES = [
    {"label": "start", "objects": [
        place(1, 4, 1, name="box", matrix=[1, 0, 0, 1, 200, 0]),
        place(2, 7, 3, name="inner"),
        place(3, 1, 5, colorTransform=[20, 20, 20, 10, 0, 0, 0, 0]),
        place(4, 4, 2, clipDepth=4, name="mask"),
    ]},
    {"objects": [update(1, matrix=[1, 0, 0, 1, 400, 0])]},
    {"objects": [place(5, 8, 6, name="btn"), place(6, 5, 7, name="field"), place(7, 6, 8)]},
    {"label": "stop", "objects": [update(3, filters=[[0, 4, 4, 1]], blendMode="screen")]},
    {"objects": [remove(2), place(9, 7, 3, name="again")]},
    {"objects": [remove(4)]},
    {"objects": [update(1, visible=False)]},
    {"objects": [remove(1)]},
    {"label": "loop"},
    {},
]


def state(color):
    return {"frames": [{"objects": [place(1, 4, 1, colorTransform=[0, 0, 0, 20, color, 0, 0, 0])]}]}


DESCRIPTION = {
    "version": "1.0",
    "frameRate": 10,
    "root": 8,
    "symbols": [
        {"type": 0, "id": 1, "className": "Pic", "path": "pic.png", "alpha": "pic_alpha.png"},
        {"type": 0, "id": 2, "path": "plain.png", "smooth": False},
        {"type": 3, "id": 3, "name": "Blocky", "ascent": 16384, "descent": 4096, "leading": 0,
         "codes": [65, 66], "advances": [1024, 1024], "glyphs": [square(10240), square(20480)]},
        {"type": 4, "id": 4, "commands": [1, 16711680, 1, 8, 0, 0, 7, 400, 0, 7, 400, 400, 7, 0, 400, 5,
                                          0, 2, [1, 0, 0, 1, 0, 0], 0, 1, 8, 0, 0, 7, 80, 0, 7, 80, 60, 5]},
        {"type": 2, "id": 5, "rect": [0, 0, 2000, 400], "text": "Hello", "fontHeight": 240, "color": 255,
         "fontName": "_sans", "align": "left", "leftMargin": 40},
        {"type": 6, "id": 6, "matrix": [1, 0, 0, 1, 100, 300],
         "records": [{"fontID": 3, "color": 4278190080, "fontHeight": 400, "offset": [0, 0],
                      "glyphs": [0, 1], "advances": [300, 300]}]},
        {"type": 5, "id": 7, "className": "Inner", "frames": INNER_FRAMES},
        {"type": 1, "id": 8, "className": "Btn", "upState": state(5100), "overState": state(2550),
         "downState": state(0), "hitState": state(0)},
        {"type": 5, "id": 9, "className": "Root", "frames": ROOT_FRAMES},
    ],
}


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("output", nargs="?", metavar="OUT.zip")
    parser.add_argument("--stored", action="store_true", help="store the entries uncompressed")
    parser.add_argument("--description-only", metavar="FILE")
    args = parser.parse_args(argv)
    if args.description_only:
        with open(args.description_only, "w") as f:
            json.dump(DESCRIPTION, f)
        return 0
    if not args.output:
        parser.error("OUT.zip is required")
    with tempfile.TemporaryDirectory() as work:
        files = {
            "vesk.json": json.dumps(DESCRIPTION).encode(),
            # 2x2: red, green, blue, white; the alpha picture's red gives 255, 128, 0, 64.
            "pic.png": png(2, 2, [255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255]),
            "pic_alpha.png": png(2, 2, [255, 0, 0, 255, 128, 0, 0, 255, 0, 0, 0, 255, 64, 0, 0, 255]),
            "plain.png": png(1, 1, [10, 20, 30, 255]),
        }
        arguments = [args.output, "--animate", "vesk.json"]
        if args.stored:
            arguments.append("--stored")
        for name, data in files.items():
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(data)
            arguments.append(f"{name}={path}")
        return bundle_writer.main(arguments)


if __name__ == "__main__":
    sys.exit(main())
