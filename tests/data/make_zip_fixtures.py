#!/usr/bin/env python3
"""Writes the zip archives the bundle reader is tested against.

Usage: make_zip_fixtures.py OUT_DIR

The archives come from real writers (Info-ZIP `zip` and Python's zipfile), in every
layout they produce: stored, deflated, streamed with data descriptors, and the same
streamed archives rewritten without the descriptor signature. A few are then patched
by hand to hold one fault each. OUT_DIR/src holds the files that went in, so a test
can compare each archive's entries with them.
"""

import io
import os
import random
import struct
import subprocess
import sys
import warnings
import zipfile

# The entries every "same bundle" archive holds, in this order.
FILES = ["a.txt", "sub/b.txt", "empty.txt", "bin.dat"]


def write_sources(src):
    rng = random.Random(7)
    contents = {
        "a.txt": b"hello world\n",
        "sub/b.txt": "".join(f"{n}\n" for n in range(1, 2001)).encode(),
        "empty.txt": b"",
        # Incompressible, so Deflate falls back to stored blocks inside the stream.
        "bin.dat": bytes(rng.randrange(256) for _ in range(3000)),
    }
    for name, data in contents.items():
        path = os.path.join(src, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


class Pipe(io.RawIOBase):
    """A write-only stream that cannot seek, so zipfile writes data descriptors."""

    def __init__(self):
        self.buffer = bytearray()

    def writable(self):
        return True

    def seekable(self):
        return False

    def write(self, b):
        self.buffer += b
        return len(b)


def info_zip(src, out, *options, stream=False):
    if stream:
        # Writing to a pipe makes zip put the sizes in data descriptors.
        data = subprocess.run(["zip", "-q", *options, "-", *FILES], cwd=src, check=True,
                              stdout=subprocess.PIPE).stdout
        with open(out, "wb") as f:
            f.write(data)
    else:
        if os.path.exists(out):
            os.remove(out)
        subprocess.run(["zip", "-q", *options, os.path.abspath(out), *FILES], cwd=src, check=True)


def python_zip(src, out, method, stream=False):
    target = Pipe() if stream else open(out, "wb")
    with zipfile.ZipFile(target, "w", compression=method) as z:
        for name in FILES:
            z.write(os.path.join(src, name), name)
    if stream:
        with open(out, "wb") as f:
            f.write(bytes(target.buffer))
    else:
        target.close()


def drop_descriptor_signatures(path, out):
    """Rewrites an archive with data descriptors so they lack their signature,
    fixing the central directory's offsets to match."""
    with open(path, "rb") as f:
        data = f.read()
    with zipfile.ZipFile(path) as z:
        infos = z.infolist()
    rebuilt = bytearray()
    new_offsets = []
    for info in infos:
        start = info.header_offset
        name_len, extra_len = struct.unpack_from("<HH", data, start + 26)
        data_end = start + 30 + name_len + extra_len + info.compress_size
        new_offsets.append(len(rebuilt))
        rebuilt += data[start:data_end]
        if info.flag_bits & 0x08:
            if data[data_end:data_end + 4] == b"PK\x07\x08":
                rebuilt += data[data_end + 4:data_end + 16]
            else:
                rebuilt += data[data_end:data_end + 12]
    eocd = data.rindex(b"PK\x05\x06")
    cd_size, cd_offset = struct.unpack_from("<II", data, eocd + 12)
    central = bytearray(data[cd_offset:cd_offset + cd_size])
    pos = 0
    for offset in new_offsets:
        assert central[pos:pos + 4] == b"PK\x01\x02"
        struct.pack_into("<I", central, pos + 42, offset)
        n, e, c = struct.unpack_from("<HHH", central, pos + 28)
        pos += 46 + n + e + c
    new_cd_offset = len(rebuilt)
    rebuilt += central
    end = bytearray(data[eocd:])
    struct.pack_into("<I", end, 16, new_cd_offset)
    rebuilt += end
    with open(out, "wb") as f:
        f.write(rebuilt)


def write_layout(path):
    """Writes PATH.layout: one line per entry, "entry HEADER DATA SIZE FLAGS METHOD"
    (offsets of its local header and data, compressed size, flags and method), then
    "central OFFSET", so a test knows where each truncation lands."""
    with open(path, "rb") as f:
        data = f.read()
    lines = []
    with zipfile.ZipFile(path) as z:
        for info in z.infolist():
            start = info.header_offset
            flags, method = struct.unpack_from("<HH", data, start + 6)
            name_len, extra_len = struct.unpack_from("<HH", data, start + 26)
            lines.append(f"entry {start} {start + 30 + name_len + extra_len} {info.compress_size} {flags} {method}")
    eocd = data.rindex(b"PK\x05\x06")
    lines.append(f"central {struct.unpack_from('<I', data, eocd + 16)[0]}")
    with open(path + ".layout", "w") as f:
        f.write("\n".join(lines) + "\n")


def one_entry(out, name, data, extra=b"", method=zipfile.ZIP_STORED):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with zipfile.ZipFile(out, "w", compression=method) as z:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = method
            info.extra = extra
            z.writestr(info, data)


def patch_u16(path, offset, value):
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(struct.pack("<H", value))


def main():
    out = sys.argv[1]
    src = os.path.join(out, "src")
    os.makedirs(src, exist_ok=True)
    write_sources(src)
    path = lambda name: os.path.join(out, name)

    # The same four files in every layout the real writers make.
    info_zip(src, path("infozip-stored.zip"), "-0")
    info_zip(src, path("infozip-deflated.zip"), "-9")
    info_zip(src, path("infozip-stream-deflated.zip"), "-9", stream=True)
    info_zip(src, path("infozip-stream-stored.zip"), "-0", stream=True)
    python_zip(src, path("python-stored.zip"), zipfile.ZIP_STORED)
    python_zip(src, path("python-deflated.zip"), zipfile.ZIP_DEFLATED)
    python_zip(src, path("python-stream-deflated.zip"), zipfile.ZIP_DEFLATED, stream=True)
    drop_descriptor_signatures(path("python-stream-deflated.zip"), path("python-stream-deflated-nosig.zip"))
    drop_descriptor_signatures(path("infozip-stream-deflated.zip"), path("infozip-stream-deflated-nosig.zip"))
    drop_descriptor_signatures(path("infozip-stream-stored.zip"), path("infozip-stream-stored-nosig.zip"))
    # Stored entries streamed by zipfile carry size 0 in the header: the header is
    # the only place a stored entry's length can come from, so this cannot be read.
    python_zip(src, path("python-stream-stored.zip"), zipfile.ZIP_STORED, stream=True)
    for name in os.listdir(out):
        if name.endswith(".zip"):
            write_layout(path(name))

    # Two entries of one name; zipfile warns about it and writes both.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with zipfile.ZipFile(path("duplicate.zip"), "w", compression=zipfile.ZIP_DEFLATED) as z:
            z.writestr("a.txt", b"first")
            z.writestr("b.txt", b"between")
            z.writestr("a.txt", b"second")

    with zipfile.ZipFile(path("empty.zip"), "w"):
        pass

    # zipfile sets flag bit 11 for a name outside ASCII.
    one_entry(path("utf8-name.zip"), "donn\u00e9es/\u00e9t\u00e9.txt", b"utf8")
    # Extra fields of any tag, including an empty record, are fine as long as they fill the field.
    one_entry(path("extra-good.zip"), "x.txt", b"x", extra=b"\x99\x99\x00\x00\x01\x02\x02\x00xy")
    one_entry(path("extra-short.zip"), "x.txt", b"x", extra=b"\x01\x00\x05")
    one_entry(path("extra-overlong.zip"), "x.txt", b"x", extra=b"\x01\x00\x05\x00ab")

    one_entry(path("bzip2.zip"), "x.txt", b"compressed with bzip2" * 4, method=zipfile.ZIP_BZIP2)
    one_entry(path("flag-encrypted.zip"), "x.txt", b"x")
    patch_u16(path("flag-encrypted.zip"), 6, 0x0001)
    one_entry(path("flag-bit13.zip"), "x.txt", b"x")
    patch_u16(path("flag-bit13.zip"), 6, 0x2000)
    one_entry(path("flag-allowed.zip"), "x.txt", b"x")
    patch_u16(path("flag-allowed.zip"), 6, 0x0806)
    # A megabyte of zeros after a small text, in each layout that gives its size a
    # different way: in the local header, only in the descriptor, and a header that
    # understates it.
    bomb = [("pad.txt", b"pad" * 300), ("zeros.bin", bytes(1 << 20))]
    for name, target in (("bomb.zip", path("bomb.zip")), ("bomb-stream.zip", None)):
        stream = Pipe() if target is None else open(target, "wb")
        with zipfile.ZipFile(stream, "w", compression=zipfile.ZIP_DEFLATED) as z:
            for entry, data in bomb:
                with z.open(entry, "w") as f:
                    f.write(data)
        if target is None:
            with open(path(name), "wb") as f:
                f.write(bytes(stream.buffer))
        else:
            stream.close()
    with open(path("bomb.zip"), "rb") as f:
        data = bytearray(f.read())
    second = data.index(b"PK\x03\x04", 4)
    struct.pack_into("<I", data, second + 22, 10)
    with open(path("bomb-understated.zip"), "wb") as f:
        f.write(data)

    # A Deflate block of the reserved type 3.
    one_entry(path("corrupt-deflate.zip"), "x.txt", b"\x07\x00")
    patch_u16(path("corrupt-deflate.zip"), 8, 8)


if __name__ == "__main__":
    main()
