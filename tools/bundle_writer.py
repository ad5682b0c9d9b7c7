#!/usr/bin/env python3
"""Writes an asset bundle: a zip archive holding a "library.json" asset manifest and
the files it lists. Standard library only; run with --help for the command line.

Each FILE argument is ARCHIVE_PATH=SOURCE_FILE: the file SOURCE_FILE is stored in the
archive under ARCHIVE_PATH (split at the first "=", so the archive path cannot hold
one; the source path may hold anything, drive letters and ":" included). Every file
is listed in the manifest with "id" and "path" ARCHIVE_PATH and a "type" taken from
its extension, unless --type, --id or --unlisted say otherwise.
"""

import argparse
import json
import os
import sys
import urllib.parse
import zipfile

MANIFEST_NAME = "library.json"
ANIMATE_LIBRARY = "swf.exporters.animate.AnimateLibrary"
TYPES = ("BINARY", "FONT", "IMAGE", "MUSIC", "SOUND", "TEXT", "TEMPLATE")
TYPE_BY_EXTENSION = {
    ".json": "TEXT", ".txt": "TEXT", ".dat": "TEXT", ".xml": "TEXT", ".csv": "TEXT",
    ".png": "IMAGE", ".jpg": "IMAGE", ".jpeg": "IMAGE", ".gif": "IMAGE",
    ".ogg": "SOUND", ".wav": "SOUND", ".mp3": "MUSIC",
    ".ttf": "FONT", ".otf": "FONT",
}
# A fixed time stamp keeps the archive identical from one build to the next.
ENTRY_TIME = (1980, 1, 1, 0, 0, 0)


class Serializer:
    """The text form of "assets": texts percent-encoded with their length, a text
    written before referred to by its index; integers and flags as their markers."""

    def __init__(self):
        self.texts = {}
        self.out = []

    def text(self, value):
        if value in self.texts:
            self.out.append(f"R{self.texts[value]}")
            return
        self.texts[value] = len(self.texts)
        encoded = urllib.parse.quote(value, safe="")
        self.out.append(f"y{len(encoded)}:{encoded}")

    def value(self, value):
        # bool before int: True is an int to Python.
        if isinstance(value, bool):
            self.out.append("t" if value else "f")
        elif isinstance(value, int):
            self.out.append("z" if value == 0 else f"i{value}")
        else:
            self.text(value)

    def assets(self, entries):
        self.out.append("a")
        for entry in entries:
            self.out.append("o")
            for key, value in entry.items():
                self.text(key)
                self.value(value)
            self.out.append("g")
        self.out.append("h")
        return "".join(self.out)


def split_pair(text, what):
    name, sep, value = text.partition("=")
    if not sep or not name:
        raise SystemExit(f"bundle_writer: {what} must be ARCHIVE_PATH=VALUE, got {text!r}")
    return name, value


def build_parser():
    parser = argparse.ArgumentParser(
        prog="bundle_writer.py",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        description="Write an asset bundle: a zip archive with a \"library.json\" asset manifest "
                    "and the files it lists.",
        epilog="""FILE is ARCHIVE_PATH=SOURCE_FILE: SOURCE_FILE is stored under ARCHIVE_PATH
(split at the first "="). Each file is listed in the manifest as
{"id": ARCHIVE_PATH, "path": ARCHIVE_PATH, "type": T} with T from its extension
(.json .txt .dat .xml .csv TEXT; .png .jpg .jpeg .gif IMAGE; .ogg .wav SOUND;
.mp3 MUSIC; .ttf .otf FONT; anything else BINARY).

Examples:
  bundle_writer.py lib/vesk.zip --animate vesk.json \\
      vesk.json=out/vesk.json bitmaps/0.png=out/0.png
  bundle_writer.py out.zip --stored --type blob.bin=TEXT --id blob.bin=data/blob \\
      blob.bin=/tmp/blob.bin
  bundle_writer.py raw.zip --no-manifest a.txt=a.txt
""")
    parser.add_argument("output", metavar="OUT.zip", help="the archive to write (replaced if it exists)")
    parser.add_argument("files", metavar="FILE", nargs="+", help="ARCHIVE_PATH=SOURCE_FILE")
    parser.add_argument("--library-type", metavar="T",
                        help='the manifest\'s "libraryType" (dotted class name)')
    parser.add_argument("--library-arg", "--library-args", dest="library_arg", metavar="A", action="append", default=None,
                        help='append A to the manifest\'s "libraryArgs" (repeatable)')
    parser.add_argument("--animate", metavar="DESCRIPTION_ID",
                        help=f'shorthand for --library-type {ANIMATE_LIBRARY} --library-arg DESCRIPTION_ID')
    parser.add_argument("--name", help='the manifest\'s "name"')
    parser.add_argument("--type", metavar="ARCHIVE_PATH=TYPE", action="append", default=[],
                        help="the asset type of one file: " + ", ".join(TYPES))
    parser.add_argument("--id", metavar="ARCHIVE_PATH=ID", action="append", default=[],
                        help="the asset id of one file (default: its archive path)")
    parser.add_argument("--unlisted", metavar="ARCHIVE_PATH", action="append", default=[],
                        help="store the file but leave it out of the manifest's assets")
    parser.add_argument("--text-assets", action="store_true",
                        help='write "assets" in the serialisation text form (with "version": 2) '
                             "instead of a JSON array")
    parser.add_argument("--no-manifest", action="store_true",
                        help='write no "library.json"; the archive holds only the files')
    parser.add_argument("--stored", action="store_true",
                        help="store the entries uncompressed (default: Deflate)")
    return parser


def main(argv=None):
    # Options may come between and after the files.
    args = build_parser().parse_intermixed_args(argv)

    files = []
    archive_paths = set()
    for file_arg in args.files:
        archive_path, source = split_pair(file_arg, "FILE")
        if not source:
            raise SystemExit(f"bundle_writer: FILE {file_arg!r} names no source file")
        if archive_path in archive_paths:
            raise SystemExit(f"bundle_writer: {archive_path!r} is given twice")
        if archive_path == MANIFEST_NAME and not args.no_manifest:
            raise SystemExit(f"bundle_writer: {MANIFEST_NAME!r} is written by the tool; "
                             "use --no-manifest to store your own")
        if not os.path.isfile(source):
            raise SystemExit(f"bundle_writer: cannot read {source!r}")
        archive_paths.add(archive_path)
        files.append((archive_path, source))

    def per_file(options, what):
        values = {}
        for option in options:
            archive_path, value = split_pair(option, what)
            if archive_path not in archive_paths:
                raise SystemExit(f"bundle_writer: {what} names {archive_path!r}, which is not a FILE")
            values[archive_path] = value
        return values

    types = per_file(args.type, "--type")
    for archive_path, word in types.items():
        if word not in TYPES:
            raise SystemExit(f"bundle_writer: unknown type {word!r} for {archive_path!r}; "
                             "one of " + ", ".join(TYPES))
    ids = per_file(args.id, "--id")
    for archive_path in args.unlisted:
        if archive_path not in archive_paths:
            raise SystemExit(f"bundle_writer: --unlisted names {archive_path!r}, which is not a FILE")

    library_type = args.library_type
    library_args = args.library_arg
    if args.animate is not None:
        if library_type not in (None, ANIMATE_LIBRARY):
            raise SystemExit("bundle_writer: --animate and --library-type disagree")
        library_type = ANIMATE_LIBRARY
        library_args = [args.animate] + (library_args or [])

    manifest = None
    if not args.no_manifest:
        entries = []
        for archive_path, _ in files:
            if archive_path in args.unlisted:
                continue
            extension = os.path.splitext(archive_path)[1].lower()
            entries.append({
                "id": ids.get(archive_path, archive_path),
                "path": archive_path,
                "type": types.get(archive_path, TYPE_BY_EXTENSION.get(extension, "BINARY")),
            })
        manifest = {}
        if args.name is not None:
            manifest["name"] = args.name
        if library_type is not None:
            manifest["libraryType"] = library_type
        if library_args is not None:
            manifest["libraryArgs"] = library_args
        if args.text_assets:
            # "version" 2 or below tells the reader "assets" is the text form.
            manifest["version"] = 2
            manifest["assets"] = Serializer().assets(entries)
        else:
            manifest["assets"] = entries
    elif args.library_type or args.library_arg or args.animate or args.name or args.text_assets:
        raise SystemExit("bundle_writer: manifest options given with --no-manifest")

    method = zipfile.ZIP_STORED if args.stored else zipfile.ZIP_DEFLATED
    temporary = args.output + ".tmp"
    # Written beside the output and moved over it at the end, so a failed write
    # never leaves a half archive under either name.
    try:
        with zipfile.ZipFile(temporary, "w", compression=method, compresslevel=None if args.stored else 9) as z:
            def add(name, data):
                info = zipfile.ZipInfo(name, date_time=ENTRY_TIME)
                info.compress_type = method
                info.external_attr = 0o644 << 16
                z.writestr(info, data)

            if manifest is not None:
                add(MANIFEST_NAME, json.dumps(manifest, indent=1, ensure_ascii=False) + "\n")
            for archive_path, source in files:
                with open(source, "rb") as f:
                    add(archive_path, f.read())
        os.replace(temporary, args.output)
    except BaseException:
        try:
            os.remove(temporary)
        except FileNotFoundError:
            pass  # failed before the file was made
        raise
    return 0


if __name__ == "__main__":
    sys.exit(main())
