#!/usr/bin/env python3
"""System calls of the Windows launcher per entry, counted under Wine.

Builds a payload of many small files in nested folders from a fixed seed (some compressible
text, some random bytes, a few larger files, a read-only one), packs it with LZH, embeds it into
the stub, runs the launcher under Xvfb with Wine's relay trace, answers "yes" with the Enter key
and waits for the confirmation box. Then it counts, per function, the calls that the launcher's
own code made into kernel32/KERNELBASE (a relay line whose return address lies in the program's
image) between the first and the last file created, and prints them per entry.

usage: xvfb-run -a bench/win32_launcher_calls.py --quarnel Q.exe --stub STUB.exe [--files N]
"""

import argparse
import collections
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

from wine_windows import press, wait_window

WORDS = ("setup data library module config readme install shared resource table index "
         "value string window folder entry archive").split()


def make_payload(root, files, seed):
    """files files below root: a few at the top, the rest in folders two and three deep."""
    rng = random.Random(seed)
    os.makedirs(root)
    for i in range(files):
        if i < 5:
            folder = root
        else:
            folder = os.path.join(root, "lib%02d" % (i % 12), "sub%d" % (i % 3))
            if i % 4 == 0:
                folder = os.path.join(folder, "deep")
        os.makedirs(folder, exist_ok=True)
        size = rng.choice((0, 300, 2000, 6000, 12000, 30000)) if i % 50 else 300000
        if i % 3 == 0:
            data = bytes(rng.getrandbits(8) for _ in range(min(size, 4000))) * (size // 4000 + 1)
        else:
            text = " ".join(rng.choice(WORDS) for _ in range(size // 6 + 1))
            data = text.encode()
        path = os.path.join(folder, "f%04d.dat" % i)
        with open(path, "wb") as f:
            f.write(data[:size])
        os.utime(path, (1_600_000_000 + i * 60, 1_600_000_000 + i * 60))
        if i == 7:
            os.chmod(path, 0o444)


CALL = re.compile(r"Call (?:KERNEL32|KERNELBASE)\.(\w+)\(.*\) ret=([0-9a-f]+)")


def count_calls(trace):
    """Calls per function made from the program's image, from the first free-space query to the
    last attribute set: the extraction."""
    calls = []
    with open(trace, "rb") as f:
        for raw in f:
            m = CALL.search(raw.decode("latin-1"))
            if m and 0x400000 <= int(m.group(2), 16) < 0x10000000:
                calls.append(m.group(1))
    first = calls.index("GetDiskFreeSpaceA")
    last = len(calls) - 1 - calls[::-1].index("SetFileAttributesA")
    return collections.Counter(calls[first:last + 1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quarnel", required=True)
    ap.add_argument("--stub", required=True)
    ap.add_argument("--files", type=int, default=300)
    ap.add_argument("--seed", type=int, default=21)
    ap.add_argument("--keep", help="folder to keep the work in")
    args = ap.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix="launcher-calls-")
    if os.path.exists(os.path.join(work, "payload")):
        shutil.rmtree(work)
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ, WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", TZ="UTC")
    make_payload(os.path.join(work, "payload"), args.files, args.seed)
    shutil.copy2(args.quarnel, os.path.join(work, "quarnel.exe"))
    shutil.copy2(args.stub, os.path.join(work, "stub.exe"))
    quiet = dict(cwd=work, env=env, check=True, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL)
    subprocess.run(["wine", "quarnel.exe", "pack", "-q", "-m", "lzh", "-o", "payload.zolt", "-C",
                    "payload", "."], **quiet)
    subprocess.run(["wine", "quarnel.exe", "embed", "--stub", "stub.exe", "--archive",
                    "payload.zolt", "-o", "launcher.exe"], **quiet)
    run = os.path.join(work, "run")
    os.makedirs(run)
    shutil.copy2(os.path.join(work, "launcher.exe"), os.path.join(run, "pre-setup.exe"))
    trace = os.path.join(work, "relay.txt")
    relay = dict(env, WINEDEBUG="-all,+relay")
    with open(trace, "wb") as out:
        p = subprocess.Popen(["wine", "pre-setup.exe"], cwd=run, env=relay,
                             stdout=subprocess.DEVNULL, stderr=out)
        press(wait_window("pre-SETUP", 120), "Return")
        press(wait_window("Setup", 600), "Return")
        p.wait(timeout=120)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    written = sum(len(f) for _, _, f in os.walk(run)) - 1
    counts = count_calls(trace)
    total = sum(counts.values())
    print("entries written: %d" % written)
    for name, n in counts.most_common():
        print("%-26s %7d  %6.2f per entry" % (name, n, n / written))
    print("%-26s %7d  %6.2f per entry" % ("all", total, total / written))
    if not args.keep:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
