#!/usr/bin/env python3
"""Writes a small movie folder the player can run from: lib/loading.zip,
lib/vesk.zip, manifest/default.json, data/vesk.dat, data/fin.png and
data/audio/*.ogg. Bundles go through tools/bundle_writer.py (Python's zipfile),
sounds through oggenc. Tests shape it with the options below; each --break option
leaves out or spoils one part, for the bad-input cases.

  make_movie_tree.py OUT_DIR [options]

The loading bundle's root timeline holds the loading clip at child 0; the loading
clip holds a spinning clip at child 0 from frame 1, the start-button picture (a green
200 x 100 box) at child 1 from frame 5, and a red box at child 2 from frame 8.
The movie's frame k shows a backdrop whose colour depends on k and a dark square
that moves 20 pixels right each frame, so every frame's picture is its own.
"""

import argparse
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave
import zlib

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS)
import bundle_writer  # noqa: E402

LOADING_BREAKS = ("no-root", "no-clip", "clip-not-clip", "no-inner", "no-frame5", "no-frame8")
MOVIE_BREAKS = ("no-root", "no-bundle", "unreadable")
FIN_BREAKS = ("unlisted", "no-file")


def png(width, height, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = bytes(rgba) * width
    rows = b"".join(b"\0" + row for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def rect(colour, x, y, w, h):
    """A filled rectangle in pixels, as a shape command list (twips)."""
    x, y, w, h = (v * 20 for v in (x, y, w, h))
    return [1, colour, 1, 8, x, y, 7, x + w, y, 7, x + w, y + h, 7, x, y + h, 7, x, y, 5]


def place(id, symbol, depth, **props):
    return dict(type=0, id=id, symbol=symbol, depth=depth, **props)


def matrix(tx, ty):
    return [1, 0, 0, 1, tx * 20, ty * 20]


def loading_description(frames, brk, width, height):
    spinner_frames = [{"objects": [place(1, 2, 1, matrix=matrix(360 + 20 * k, 260))]} for k in range(4)]
    clip_frames = [{} for _ in range(frames)]
    if brk != "no-inner":
        clip_frames[0] = {"objects": [place(1, 3, 1)]}
    if frames >= 5 and brk != "no-frame5":
        clip_frames[4] = {"objects": [place(2, 4, 2, name="startPicture")]}
    if frames >= 8 and brk not in ("no-frame8", "no-frame5"):
        clip_frames[7] = {"objects": [place(3, 5, 3)]}
    root_objects = {"no-clip": [], "clip-not-clip": [place(1, 1, 1)]}.get(brk, [place(1, 6, 1)])
    return {
        "version": "1.0",
        "frameRate": 10,
        "root": 99 if brk == "no-root" else 6,
        "symbols": [
            {"type": 4, "id": 1, "commands": rect(0xDDDDDD, 0, 0, 40, 40)},
            {"type": 4, "id": 2, "commands": rect(0x2040C0, 0, 0, 40, 40)},
            {"type": 5, "id": 3, "className": "Spinner", "frames": spinner_frames},
            {"type": 4, "id": 4, "commands": rect(0x20A040, 0, 0, 200, 100)},
            {"type": 4, "id": 5, "commands": rect(0xC02020, 600, 20, 100, 60)},
            {"type": 5, "id": 6, "className": "LoadingClip", "frames": clip_frames},
            {"type": 5, "id": 7, "className": "LoadingRoot", "frames": [{"objects": root_objects}]},
        ],
    }


def movie_description(frames, rate, labels, width, height):
    frame_records = []
    for k in range(frames):
        shade = (37 * k) % 200 + 40
        backdrop = {"type": 4, "id": 100 + k, "commands": rect((shade << 16) | (0xC0 << 8) | (255 - shade), 0, 0,
                                                               width, height)}
        record = {"objects": [place(100 + k, 100 + k, 1), place(1, 1, 2, matrix=matrix(20 + 20 * k, 200))]}
        if k > 0:
            record["objects"].insert(0, dict(type=2, id=99 + k))
        if (k + 1) in labels:
            record["label"] = labels[k + 1]
        frame_records.append((record, backdrop))
    symbols = [{"type": 4, "id": 1, "commands": rect(0x202020, 0, 0, 60, 60)}]
    symbols += [backdrop for _, backdrop in frame_records]
    symbols.append({"type": 5, "id": 2, "className": "Movie", "frames": [record for record, _ in frame_records]})
    return {"version": "1.0", "frameRate": rate, "root": len(symbols) - 1, "symbols": symbols}


def write_bundle(out, description, name):
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, f"{name}.json")
        with open(path, "w") as f:
            json.dump(description, f)
        bundle_writer.main([out, "--animate", f"{name}.json", f"{name}.json={path}"])


def write_ogg(out, frequency, seconds, rate=22050):
    with tempfile.TemporaryDirectory() as work:
        wav = os.path.join(work, "s.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(rate)
            count = int(seconds * rate)
            w.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * frequency * i / rate)))
                                   for i in range(count)))
        subprocess.run(["oggenc", "-Q", "-q", "4", "--serial", "7", "-o", out, wav], check=True)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", metavar="OUT_DIR")
    parser.add_argument("--frames", type=int, default=20, help="the movie's frames")
    parser.add_argument("--rate", type=float, default=10, help="the movie's frame rate")
    parser.add_argument("--label", action="append", default=[], metavar="FRAME=TEXT",
                        help="a label on a 1-based movie frame (repeatable)")
    parser.add_argument("--loading-frames", type=int, default=12)
    parser.add_argument("--width", type=int, default=800)
    parser.add_argument("--height", type=int, default=600)
    parser.add_argument("--clip-data", help="data/vesk.dat's text (default: the design size, music \"bgm\" "
                        "from frame index 0 and effects 0 and 1 at frame indexes 3 and 5)")
    parser.add_argument("--break-loading", choices=LOADING_BREAKS)
    parser.add_argument("--break-movie", choices=MOVIE_BREAKS)
    parser.add_argument("--break-fin", choices=FIN_BREAKS)
    args = parser.parse_args(argv)

    labels = {}
    for item in args.label:
        frame, _, text = item.partition("=")
        labels[int(frame)] = text

    out = args.out
    for folder in ("lib", "manifest", "data/audio"):
        os.makedirs(os.path.join(out, folder), exist_ok=True)

    write_bundle(os.path.join(out, "lib/loading.zip"),
                 loading_description(args.loading_frames, args.break_loading, args.width, args.height), "loading")
    if args.break_movie == "unreadable":
        os.makedirs(os.path.join(out, "lib/vesk.zip"))
    elif args.break_movie != "no-bundle":
        description = movie_description(args.frames, args.rate, labels, args.width, args.height)
        if args.break_movie == "no-root":
            description["root"] = 0
        write_bundle(os.path.join(out, "lib/vesk.zip"), description, "vesk")

    clip_data = args.clip_data
    if clip_data is None:
        clip_data = json.dumps({"width": args.width, "height": args.height}) + "\n" + '{"0":"bgm"}' + "\n3,5\n"
    with open(os.path.join(out, "data/vesk.dat"), "w") as f:
        f.write(clip_data)
    if args.break_fin != "no-file":
        with open(os.path.join(out, "data/fin.png"), "wb") as f:
            f.write(png(200, 100, [240, 160, 32, 255]))
    write_ogg(os.path.join(out, "data/audio/bgm.ogg"), 440, 2.0)
    write_ogg(os.path.join(out, "data/audio/vesk[0].ogg"), 1000, 0.3)
    write_ogg(os.path.join(out, "data/audio/vesk[1].ogg"), 1600, 0.3)

    assets = [{"id": "data/vesk.dat", "path": "data/vesk.dat", "type": "TEXT", "preload": True}]
    if args.break_fin != "unlisted":
        assets.append({"id": "data/fin.png", "path": "data/fin.png", "type": "IMAGE", "preload": True})
    for name in ("bgm", "vesk[0]", "vesk[1]"):
        path = f"data/audio/{name}.ogg"
        assets.append({"id": path, "path": path, "type": "SOUND", "preload": True})
    with open(os.path.join(out, "manifest/default.json"), "w") as f:
        json.dump({"name": "default", "rootPath": "../", "version": 3, "assets": assets}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
