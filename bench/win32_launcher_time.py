#!/usr/bin/env python3
"""Seconds of the Windows launcher from "yes" to the confirmation box under Wine, for several
stubs in paired, alternating rounds, with the medians.

The payload comes from a fixed seed: --kind files gives many small files in nested folders (as
win32_launcher_calls.py makes them), --kind big one file of --mb megabytes of text-like data
(the decoder's speed). Each round runs every stub once, in turn, in a fresh folder; the time is
taken from the Enter key at the prompt to the appearance of the box "Setup"; the CPU time is the
launcher process's, start to end.

usage: xvfb-run -a bench/win32_launcher_time.py --quarnel Q.exe [--kind files|big] [--rounds N]
                                                 STUB.exe [STUB.exe ...]
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from win32_launcher_calls import WORDS, make_payload  # noqa: E402
from wine_windows import press, wait_window  # noqa: E402


def make_big(root, mb, seed):
    rng = random.Random(seed)
    os.makedirs(root)
    lines = []
    size = 0
    while size < mb << 20:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 14))) + \
            " %d\n" % rng.randint(0, 99999)
        lines.append(line)
        size += len(line)
    with open(os.path.join(root, "data.txt"), "w") as f:
        f.write("".join(lines))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quarnel", required=True)
    ap.add_argument("--kind", choices=("files", "big"), default="files")
    ap.add_argument("--files", type=int, default=1500)
    ap.add_argument("--mb", type=int, default=40)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--seed", type=int, default=21)
    ap.add_argument("stubs", nargs="+")
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="launcher-time-")
    env = dict(os.environ, WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", TZ="UTC")
    payload = os.path.join(work, "payload")
    if args.kind == "files":
        make_payload(payload, args.files, args.seed)
    else:
        make_big(payload, args.mb, args.seed)
    shutil.copy2(args.quarnel, os.path.join(work, "quarnel.exe"))
    quiet = dict(cwd=work, env=env, check=True, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL)
    subprocess.run(["wine", "quarnel.exe", "pack", "-q", "-m", "lzh", "-o", "payload.zolt", "-C",
                    "payload", "."], **quiet)
    launchers = []
    for i, stub in enumerate(args.stubs):
        shutil.copy2(stub, os.path.join(work, "stub%d.exe" % i))
        subprocess.run(["wine", "quarnel.exe", "embed", "--stub", "stub%d.exe" % i, "--archive",
                        "payload.zolt", "-o", "launcher%d.exe" % i], **quiet)
        launchers.append(os.path.join(work, "launcher%d.exe" % i))
    times = [[] for _ in launchers]
    cpu = [[] for _ in launchers]
    for r in range(args.rounds):
        for i, launcher in enumerate(launchers):
            run = os.path.join(work, "run")
            shutil.rmtree(run, ignore_errors=True)
            os.makedirs(run)
            shutil.copy2(launcher, os.path.join(run, "pre-setup.exe"))
            p = subprocess.Popen(["wine", "pre-setup.exe"], cwd=run, env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            prompt = wait_window("pre-SETUP", 120)
            time.sleep(0.5)
            press(prompt, "Return")
            start = time.time() - 0.0
            # Looked for often: the time of the box is the measure.
            box = wait_window("Setup", 600, poll=0.02)
            times[i].append(time.time() - start)
            press(box, "Return")
            # The CPU time of the launcher's process (Wine's start-up included, the same for
            # every stub): on a busy machine it says more than the wall time.
            _, _, usage = os.wait4(p.pid, 0)
            p.returncode = 0
            cpu[i].append(usage.ru_utime + usage.ru_stime)
            subprocess.run(["wineserver", "-w"], env=env, timeout=120)
        print("round %d: %s" % (r + 1, "  ".join("%.2f s (cpu %.2f)" % (t[-1], c[-1])
                                                 for t, c in zip(times, cpu))), flush=True)
    for stub, t, c in zip(args.stubs, times, cpu):
        print("%-32s median %.2f s, cpu %.2f s  (%s)" % (
            stub, statistics.median(t), statistics.median(c), " ".join("%.2f" % x for x in t)))
    shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
