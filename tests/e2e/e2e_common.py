"""Shared pieces of the launcher's end-to-end tests: the demo archive made afresh with a fixed
time zone, a corrupted copy of it, and the comparison of an extracted folder with the staged
demo files (names, bytes, dates, read-only bit)."""

import os
import shutil
import stat
import struct
import subprocess
import sys
import time
import zlib

# A fixed time zone for the packing and the extraction, given as a rule so that no zone data is
# needed: the stored MS-DOS times are local times and must come back as the same instants.
FIXED_TZ = "CET-1CEST,M3.5.0,M10.5.0/3"

# Names of the demo files that the launcher must write, as the staged folder holds them.
def staged_files(stage):
    names = []
    for root, _, files in os.walk(stage):
        for f in files:
            names.append(os.path.relpath(os.path.join(root, f), stage))
    return sorted(names)


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def compare_with_stage(stage, folder, extra=(), dates=True):
    """The extracted folder holds exactly the staged files (plus extra), with equal bytes,
    the same modification time to the two seconds of the MS-DOS format, and the read-only bit
    where the staged file has no write permission."""
    written = sorted(n for n in staged_files(folder) if n not in extra)
    expected = staged_files(stage)
    check(written == expected, "files written %s, expected %s" % (written, expected))
    for name in expected:
        a, b = os.path.join(stage, name), os.path.join(folder, name)
        with open(a, "rb") as fa, open(b, "rb") as fb:
            check(fa.read() == fb.read(), "bytes of %s differ" % name)
        sa, sb = os.stat(a), os.stat(b)
        readonly_a = not (sa.st_mode & stat.S_IWUSR)
        readonly_b = not (sb.st_mode & stat.S_IWUSR)
        check(readonly_a == readonly_b, "read-only bit of %s: %s" % (name, readonly_b))
        if not dates:
            continue
        # MS-DOS times count in steps of two seconds: the stored time is at most 2 s earlier.
        delta = sa.st_mtime - sb.st_mtime
        check(0 <= delta < 2.001, "date of %s off by %.1f s" % (name, delta))


def _png(size):
    """A size x size RGBA PNG file of a diagonal two-colour pattern."""
    rows = b"".join(b"\0" + b"".join((b"\x20\x60\xc0\xff" if x > y else b"\xf0\xa0\x10\xff")
                                     for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def _dib(size):
    """A size x size 32-bit bitmap image as an icon holds it: BITMAPINFOHEADER (height doubled
    for the AND mask), the pixels bottom-up, then the 1-bit AND mask (all opaque)."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join((b"\xc0\x60\x20\xff" if x > y else b"\x10\xa0\xf0\xff")
                      for y in range(size) for x in range(size))
    mask = b"\0" * (((size + 31) // 32) * 4 * size)
    return header + pixels + mask


def write_icon(path):
    """An .ico file with the usual sizes: 16, 32 and 48 as bitmaps, 256 as a PNG image."""
    images = [(16, _dib(16)), (32, _dib(32)), (48, _dib(48)), (256, _png(256))]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in images:
        data += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    open(path, "wb").write(data + b"".join(image for _, image in images))


def corrupt_first_checksum(launcher, archive, out):
    """A copy of launcher, which carries archive as it stands, whose first entry has a wrong
    checksum: byte 21 + 17 of the archive (the low byte of the first entry header's Checksum
    field) is inverted. quarnel embed refuses a damaged archive, so the launcher is damaged after
    it was made."""
    data = bytearray(open(launcher, "rb").read())
    carried = open(archive, "rb").read()
    at = data.find(carried)
    if at < 0 or data.find(carried, at + 1) >= 0:
        raise SystemExit("%s does not carry %s once, as it stands" % (launcher, archive))
    data[at + 21 + 17] ^= 0xFF
    open(out, "wb").write(bytes(data))
    shutil.copymode(launcher, out)


def wait_for_file(path, seconds):
    end = time.time() + seconds
    while time.time() < end:
        if os.path.exists(path):
            return True
        time.sleep(0.1)
    return os.path.exists(path)


def fresh_folder(base, name):
    path = os.path.join(base, name)
    if os.path.exists(path):
        for root, dirs, files in os.walk(path):
            for n in dirs + files:
                os.chmod(os.path.join(root, n), 0o755)
        shutil.rmtree(path)
    os.makedirs(path)
    return path


def run_cases(cases):
    failed = 0
    for name, case in cases:
        try:
            case()
            print("PASS", name)
        except Exception as e:  # report every case, then fail as a whole
            failed += 1
            print("FAIL", name, "--", e)
        sys.stdout.flush()
    return 1 if failed else 0
