"""Writes the movie's data tree: lib/vesk.zip, lib/loading.zip, manifest/default.json,
data/vesk.dat, data/fin.png and data/audio/*.ogg."""

import json
import os
import sys
import tempfile

from . import artwork, film, loading, sound

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import bundle_writer  # noqa: E402

# Serial numbers of the Ogg streams, one per file, fixed so that rebuilds match.
SERIAL_BASE = 0x7E5C0000


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_bundle(out, description_id, lib, root):
    """An Animate bundle: the description and the pictures its bitmaps use."""
    with tempfile.TemporaryDirectory() as work:
        files = {description_id: json.dumps(lib.description(root), separators=(",", ":")).encode()}
        files.update(lib.pictures)
        arguments = [out, "--animate", description_id, "--name", os.path.splitext(os.path.basename(out))[0]]
        for name, data in files.items():
            source = os.path.join(work, name)
            write(source, data)
            arguments.append(f"{name}={source}")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        bundle_writer.main(arguments)


def manifest(root, entries):
    """manifest/default.json: "assets" in the serialised text form ("version" 2);
    paths start from the tree's root, one folder up from the manifest."""
    listed = []
    for asset_id, kind in entries:
        listed.append({"id": asset_id, "path": asset_id, "type": kind,
                       "size": os.path.getsize(os.path.join(root, asset_id)), "preload": True})
    text = {"name": "default", "rootPath": "../", "version": 2, "assets": bundle_writer.Serializer().assets(listed)}
    return (json.dumps(text, indent=1) + "\n").encode()


def build(root):
    """Writes the whole tree under `root`."""
    lib, movie_root = film.build()
    write_bundle(os.path.join(root, "lib", "vesk.zip"), "vesk.json", lib, movie_root)
    lib, loading_root = loading.build()
    write_bundle(os.path.join(root, "lib", "loading.zip"), "loading.json", lib, loading_root)

    entries = [("data/vesk.dat", "TEXT"), ("data/fin.png", "IMAGE")]
    write(os.path.join(root, "data", "vesk.dat"), film.clip_data().encode())
    write(os.path.join(root, "data", "fin.png"), artwork.fin())

    os.makedirs(os.path.join(root, "data", "audio"), exist_ok=True)
    serial = SERIAL_BASE
    for name, maker in sound.MUSIC.items():
        asset_id = f"data/audio/{name}.ogg"
        sound.encode(maker(), os.path.join(root, asset_id), serial)
        entries.append((asset_id, "MUSIC"))
        serial += 1
    for number, maker in enumerate(sound.EFFECTS):
        asset_id = f"data/audio/vesk[{number}].ogg"
        sound.encode(maker(), os.path.join(root, asset_id), serial)
        entries.append((asset_id, "SOUND"))
        serial += 1
    write(os.path.join(root, "manifest", "default.json"), manifest(root, entries))
