#!/usr/bin/env python3
"""A vendor-like installer payload made from a fixed seed: the same seed gives the same names and
the same bytes on every machine (Python's random.Random is stable across versions for the calls
used here: random(), randrange(), choices(), shuffle(), randbytes()).

The default shape is about 1,500 files and 90-100 MB in nested folders:
- many small text-like files (documentation, HTML, XML, INI, headers), compressible;
- executables and libraries with structure (a header, code-like bytes with a skewed byte
  distribution, string and import tables, padding to 512 bytes);
- already-compressed files (cabinets, zips, images): bytes that look random;
- a few large files (a data pack, a cabinet, a manual).

usage: make_payload.py DIR [--seed N] [--scale X]     (DIR must not exist)
       make_payload.py DIR --stored-mb N [--seed N]   (N MB in a few large files only)
Writes DIR/../<basename DIR>.sha256 as well: "<sha256>  <relative path>" per file, sorted.
"""

import argparse
import hashlib
import os
import random
import sys

WORD_COUNT = 3000
CORPUS_WORDS = 900_000
POOL_BYTES = 4 << 20


def words(rng):
    letters = "etaoinshrdlcumwfgypbvkjxqz"
    weights = [12.7, 9.1, 8.2, 7.5, 7.0, 6.7, 6.3, 6.1, 6.0, 4.3, 4.0, 2.8, 2.8, 2.4, 2.4, 2.2,
               2.0, 2.0, 1.9, 1.5, 1.0, 0.8, 0.2, 0.2, 0.1, 0.1]
    vocab = set()
    while len(vocab) < WORD_COUNT:
        n = 2 + int(rng.random() ** 2 * 10)
        vocab.add("".join(rng.choices(letters, weights, k=n)))
    return sorted(vocab)


def text_corpus(rng, vocab):
    """About 6 MB of sentences with Zipf-distributed words and line breaks near 72 columns."""
    zipf = [1.0 / (i + 1) for i in range(len(vocab))]
    picked = rng.choices(vocab, zipf, k=CORPUS_WORDS)
    out, line = [], 0
    for i, w in enumerate(picked):
        if i % 13 == 0:
            w = w.capitalize()
        out.append(w)
        line += len(w) + 1
        if i % 11 == 10:
            out.append(".")
        if line > 72:
            out.append("\r\n")
            line = 0
        else:
            out.append(" ")
    return "".join(out).encode("ascii")


def code_pool(rng):
    """Code-like bytes: a skewed distribution over 256 values (a few opcodes and small operands
    are common), with runs of zeros and repeated short sequences, as in compiled code."""
    weights = [1.0 / (1 + (b * 37 % 256) ** 0.9) for b in range(256)]
    weights[0] = 2.0
    weights[0xFF] = 0.4
    weights[0x8B] = 0.5
    weights[0xE8] = 0.3
    base = bytes(rng.choices(range(256), weights, k=POOL_BYTES // 2))
    out = bytearray()
    while len(out) < POOL_BYTES:
        r = rng.random()
        if r < 0.3:
            start = rng.randrange(len(base) - 256)
            out += base[start:start + rng.randrange(16, 256)]
        elif r < 0.75 and len(out) > 4096:
            back = rng.randrange(16, 4000)
            length = rng.randrange(4, 40)
            start = len(out) - back
            out += out[start:start + length]
        elif r < 0.9:
            out += bytes(rng.randrange(1, 64))
        else:
            out += rng.randbytes(rng.randrange(2, 12))
    return bytes(out[:POOL_BYTES])


class Maker:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.vocab = words(self.rng)
        self.corpus = text_corpus(self.rng, self.vocab)
        self.pool = code_pool(self.rng)

    def slice_of(self, source, size):
        """size bytes of source from a random place, wrapping around."""
        start = self.rng.randrange(len(source))
        out = bytearray()
        while len(out) < size:
            out += source[start:start + size - len(out)]
            start = 0
        return bytes(out)

    def text(self, size, kind):
        rng = self.rng
        body = self.slice_of(self.corpus, size)
        if kind == "html":
            head = b"<!DOCTYPE html>\r\n<html><head><title>%s</title></head><body>\r\n<p>" % \
                rng.choice(self.vocab).encode()
            tail = b"</p>\r\n</body></html>\r\n"
            body = body.replace(b". ", b".</p>\r\n<p>")
            return (head + body)[:max(size - len(tail), 0)] + tail
        if kind == "xml":
            items = []
            total = 0
            while total < size:
                w = rng.choice(self.vocab)
                item = b'  <item name="%s" id="%d" enabled="%s">%s</item>\r\n' % (
                    w.encode(), rng.randrange(100000), rng.choice((b"true", b"false")),
                    self.slice_of(self.corpus, rng.randrange(10, 80)).replace(b"\r\n", b" "))
                items.append(item)
                total += len(item)
            return (b'<?xml version="1.0" encoding="utf-8"?>\r\n<config>\r\n' +
                    b"".join(items))[:size]
        if kind == "ini":
            lines = []
            total = 0
            while total < size:
                if rng.random() < 0.1:
                    line = b"[%s]\r\n" % rng.choice(self.vocab).capitalize().encode()
                else:
                    line = b"%s=%s\r\n" % (rng.choice(self.vocab).encode(),
                                           rng.choice((str(rng.randrange(1 << 16)),
                                                       rng.choice(self.vocab))).encode())
                lines.append(line)
                total += len(line)
            return b"".join(lines)[:size]
        if kind == "h":
            lines = []
            total = 0
            while total < size:
                w = rng.choice(self.vocab).upper()
                r = rng.random()
                if r < 0.5:
                    line = b"#define %s_%s 0x%08X\r\n" % (w.encode(),
                                                        rng.choice(self.vocab).upper().encode(),
                                                        rng.randrange(1 << 32))
                elif r < 0.8:
                    line = b"HRESULT WINAPI %s%s(HANDLE h, DWORD flags, LPVOID reserved);\r\n" % (
                        rng.choice(self.vocab).capitalize().encode(),
                        rng.choice(self.vocab).capitalize().encode())
                else:
                    line = b"/* " + self.slice_of(self.corpus, 60).replace(b"\r\n", b" ") + \
                        b" */\r\n"
                lines.append(line)
                total += len(line)
            return b"".join(lines)[:size]
        return body

    def binary(self, size):
        """An executable-like file: header, code, a string table, an import table, zero padding
        to 512-byte sections."""
        rng = self.rng
        out = bytearray(b"MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00")
        out += bytes(0x3C - len(out)) + b"\x80\x00\x00\x00"
        out += b"This program cannot be run in DOS mode.\r\r\n$" + bytes(0x80 - 0x40 - 43)
        out += b"PE\x00\x00" + rng.randbytes(20) + bytes(224)
        out += bytes(-len(out) % 512)
        code = size * 7 // 10
        while len(out) < code:
            out += self.slice_of(self.pool, min(rng.randrange(512, 8192), code - len(out)))
        out += bytes(-len(out) % 512)
        while len(out) < size * 9 // 10:
            s = rng.choice(self.vocab).capitalize() + rng.choice(self.vocab).capitalize()
            if rng.random() < 0.5:
                out += s.encode("utf-16-le") + b"\x00\x00"
            else:
                out += s.encode() + b"\x00"
        while len(out) < size:
            out += rng.randbytes(2) + b"\x00\x00" + (rng.choice(self.vocab).capitalize() +
                                                    rng.choice(("A", "W", "Ex"))).encode() + b"\x00"
        return bytes(out[:size])

    def compressed(self, size, kind):
        heads = {"cab": b"MSCF\x00\x00\x00\x00", "zip": b"PK\x03\x04\x14\x00\x00\x00",
                 "png": b"\x89PNG\r\n\x1a\n", "jpg": b"\xff\xd8\xff\xe0\x00\x10JFIF\x00",
                 "7z": b"7z\xbc\xaf\x27\x1c\x00\x04"}
        head = heads[kind]
        return head + self.rng.randbytes(max(size - len(head), 0))


def log_uniform(rng, low, high):
    return int(round(low * (high / low) ** rng.random()))


def folder_tree(maker):
    """About 120 folders, up to five levels deep, with vendor-like names."""
    rng = maker.rng
    tops = ["bin", "lib", "docs", "data", "redist", "resources", "plugins", "locale", "help",
            "samples", "include", "tools"]
    folders = [""] + tops
    while len(folders) < 120:
        parent = rng.choice(folders[1:])
        if parent.count("/") >= 4:
            continue
        name = rng.choice(maker.vocab)
        if rng.random() < 0.3:
            name = name.capitalize() + " " + rng.choice(maker.vocab)
        path = parent + "/" + name
        if path not in folders:
            folders.append(path)
    return folders


def plan(maker, scale):
    """(relative path, kind) pairs with sizes: the payload's shape."""
    rng = maker.rng
    folders = folder_tree(maker)
    files = []

    def place(prefer, ext, kind, size):
        candidates = [f for f in folders if f.split("/")[0] in prefer] or folders[1:]
        folder = rng.choice(candidates)
        name = "%s_%s.%s" % (rng.choice(maker.vocab), rng.choice(maker.vocab), ext)
        files.append((folder + "/" + name if folder else name, kind, size))

    text_kinds = [("txt", "txt"), ("html", "html"), ("htm", "html"), ("xml", "xml"),
                  ("ini", "ini"), ("h", "h"), ("inf", "ini"), ("manifest", "xml")]
    for _ in range(1150):
        ext, kind = rng.choice(text_kinds)
        place(("docs", "help", "locale", "include", "samples", "resources"), ext, kind,
              int(log_uniform(rng, 150, 120_000) * scale))
    for _ in range(260):
        ext = rng.choice(("dll", "dll", "dll", "exe", "sys", "ocx"))
        place(("bin", "lib", "redist", "plugins", "tools"), ext, "bin",
              int(log_uniform(rng, 8_000, 600_000) * scale))
    for _ in range(85):
        ext = rng.choice(("cab", "zip", "png", "jpg", "7z"))
        place(("data", "redist", "resources", "samples"), ext, ext,
              int(log_uniform(rng, 4_000, 1_200_000) * scale))
    # A few large files at known places.
    files.append(("data/main.pak", "bin", int(10_000_000 * scale)))
    files.append(("redist/runtime.cab", "cab", int(6_000_000 * scale)))
    files.append(("docs/manual.txt", "txt", int(5_000_000 * scale)))
    files.append(("bin/engine.dll", "bin", int(6_000_000 * scale)))
    files.append(("readme.txt", "txt", 3_000))
    # Names are unique paths (case-insensitive, as on Windows).
    seen, unique = set(), []
    for path, kind, size in files:
        if path.lower() in seen:
            continue
        seen.add(path.lower())
        unique.append((path, kind, size))
    return unique


def content(maker, kind, size):
    if kind == "bin":
        return maker.binary(size)
    if kind in ("cab", "zip", "png", "jpg", "7z"):
        return maker.compressed(size, kind)
    return maker.text(size, kind)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("dir")
    ap.add_argument("--seed", type=int, default=21)
    ap.add_argument("--scale", type=float, default=1.0)
    ap.add_argument("--stored-mb", type=int, default=0)
    args = ap.parse_args()
    if os.path.exists(args.dir):
        sys.exit("make_payload.py: '%s' exists" % args.dir)
    tmp = args.dir + ".part"
    if os.path.exists(tmp):
        import shutil
        shutil.rmtree(tmp)
    sums = []
    if args.stored_mb:
        # Large already-compressed files only: a payload that is stored as it is.
        rng = random.Random(args.seed)
        left, n = args.stored_mb << 20, 0
        while left > 0:
            size = min(left, 100 << 20)
            path = "data/disk%02d.cab" % n
            os.makedirs(os.path.join(tmp, "data"), exist_ok=True)
            h = hashlib.sha256()
            with open(os.path.join(tmp, path), "wb") as f:
                done = 0
                while done < size:
                    chunk = rng.randbytes(min(4 << 20, size - done))
                    f.write(chunk)
                    h.update(chunk)
                    done += len(chunk)
            sums.append((path, h.hexdigest()))
            left -= size
            n += 1
    else:
        maker = Maker(args.seed)
        for path, kind, size in plan(maker, args.scale):
            data = content(maker, kind, size)
            full = os.path.join(tmp, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
            sums.append((path, hashlib.sha256(data).hexdigest()))
    # Fixed dates, so that the stored MS-DOS times are the same on every run.
    for root, dirs, names in os.walk(tmp):
        for n in names:
            os.utime(os.path.join(root, n), (1_700_000_000, 1_700_000_000))
    sums.sort()
    with open(args.dir.rstrip("/") + ".sha256", "w") as f:
        for path, digest in sums:
            f.write("%s  %s\n" % (digest, path))
    os.rename(tmp, args.dir)
    total = sum(os.path.getsize(os.path.join(args.dir, p)) for p, _ in sums)
    print("payload %s: %d files, %.1f MB" % (args.dir, len(sums), total / 1e6))


if __name__ == "__main__":
    main()
