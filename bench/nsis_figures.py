#!/usr/bin/env python3
"""Our Windows launcher against an NSIS installer of the same payload, under Wine, in the X
server that nsis_figures.sh starts. See bench/README.md.

Rounds run, in turn: our launcher ("y" at the prompt, timed until the confirmation box shows),
the NSIS installer (silent, into a folder given with /D=, timed until it ends) and the empty
NSIS installer (its start-up). Every run writes into a fresh folder and is checked against the
payload's SHA-256 list. The launcher's peak memory is the VmHWM of its Wine process (the
process of the launcher itself: Wine runs it in the process it starts), polled every 20 ms.
"""

import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import threading
import time

from wine_windows import press, wait_window

HERE = os.path.dirname(os.path.abspath(__file__))
CONFIRMATION = "Press 'Enter' to start installation."


def log(*parts):
    print(*parts, flush=True)


class Wine:
    """A prefix of the benchmark's own, with a wineserver kept running for the whole run so that
    no run pays for starting it."""

    def __init__(self, prefix):
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        if not os.path.exists(os.path.join(prefix, "system.reg")):
            log("making the Wine prefix %s" % prefix)
            subprocess.run(["wineboot", "-i"], env=self.env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        self.server = subprocess.Popen(["wineserver", "-f", "-p"], env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        # A first program starts the prefix's services and desktop before anything is timed.
        subprocess.run(["wine", "cmd", "/c", "echo"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)

    def server_pid(self):
        """The wineserver of this prefix: the one started here, or one that was running."""
        if self.server.poll() is None:
            return self.server.pid
        prefix = "WINEPREFIX=%s" % self.env["WINEPREFIX"]
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                if not open("/proc/%s/comm" % pid).read().startswith("wineserver"):
                    continue
                if prefix in open("/proc/%s/environ" % pid, "rb").read().decode(
                        "utf-8", "replace").split("\0"):
                    return int(pid)
            except OSError:
                continue
        return 0

    def server_cpu(self):
        pid = self.server_pid()
        return cpu_seconds(pid) if pid else 0.0

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env)
        try:
            self.server.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.server.kill()

    def wait_all(self):
        """Until every program of the prefix but its services has ended (wineserver -w would
        wait for the persistent server itself)."""
        time.sleep(0.2)

    @staticmethod
    def path(unix):
        return "Z:" + os.path.abspath(unix).replace("/", "\\")


def cpu_seconds(pid):
    """User and system time of a process so far (all its threads)."""
    try:
        fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def boxes(trace):
    texts = []
    for line in open(trace, "rb").read().decode("utf-8", "replace").splitlines():
        if "MSGBOX_OnInit" in line and 'L"' in line:
            texts.append(line.split('L"', 1)[1].rsplit('"', 1)[0])
    return texts


class PeakMemory(threading.Thread):
    """Polls /proc/PID/status of the launcher until it ends; keeps the last VmHWM and the largest
    RssAnon and RssFile seen. The launcher is the process that Wine was started as, or one that
    this process started for it (Wine does so for some images): every process of the prefix
    whose command line names the launcher counts, and the figures are those of the largest."""

    def __init__(self, pid, env, name):
        super().__init__(daemon=True)
        self.pids, self.env, self.launcher = {pid}, env, name.encode()
        self.hwm, self.anon, self.file = 0, 0, 0
        self.window = 0.0  # seconds from the start to the prompt window
        self.cpu = self.server = 0.0  # CPU seconds of the launcher and the wineserver
        self.stop = threading.Event()

    def find(self):
        prefix = ("WINEPREFIX=%s" % self.env["WINEPREFIX"]).encode()
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                if self.launcher in open("/proc/%s/cmdline" % pid, "rb").read() and \
                        prefix in open("/proc/%s/environ" % pid, "rb").read().split(b"\0"):
                    self.pids.add(int(pid))
            except OSError:
                continue

    def cpu_seconds(self):
        return sum(cpu_seconds(pid) for pid in self.pids)

    def run(self):
        polls = 0
        while not self.stop.is_set():
            if polls % 10 == 0:
                self.find()
            polls += 1
            alive = False
            for pid in list(self.pids):
                try:
                    text = open("/proc/%d/status" % pid).read()
                except OSError:
                    continue
                fields = dict(line.split(":", 1) for line in text.splitlines() if ":" in line)
                if "VmHWM" not in fields:  # a zombie
                    continue
                alive = True
                kb = lambda k: int(fields.get(k, "0 kB").split()[0]) * 1024
                self.hwm = max(self.hwm, kb("VmHWM"))
                self.anon = max(self.anon, kb("RssAnon"))
                self.file = max(self.file, kb("RssFile"))
            if not alive and polls > 10:
                return
            time.sleep(0.02)


def read_sums(path):
    sums = {}
    for line in open(path):
        digest, name = line.rstrip("\n").split("  ", 1)
        sums[name] = digest
    return sums


def check_folder(folder, sums, extra=()):
    """Every payload file in folder with its bytes, and nothing else but extra."""
    found = set()
    for root, _, files in os.walk(folder):
        for f in files:
            found.add(os.path.relpath(os.path.join(root, f), folder))
    found -= set(extra)
    missing = sorted(set(sums) - found)
    surplus = sorted(found - set(sums))
    if missing or surplus:
        raise RuntimeError("%s: %d files missing (%s), %d not in the payload (%s)" % (
            folder, len(missing), missing[:3], len(surplus), surplus[:3]))
    for name, digest in sums.items():
        h = hashlib.sha256()
        with open(os.path.join(folder, name), "rb") as f:
            for chunk in iter(lambda: f.read(1 << 20), b""):
                h.update(chunk)
        if h.hexdigest() != digest:
            raise RuntimeError("%s: the bytes of %s differ" % (folder, name))


def fresh(path):
    if os.path.exists(path):
        shutil.rmtree(path)
    os.makedirs(path)
    return path


def run_launcher(wine, exe, folder, sums, timeout):
    """(seconds from "y" to the confirmation box, peak memory) of one run in a fresh folder."""
    fresh(folder)
    os.link(exe, os.path.join(folder, "pre-setup.exe"))
    trace = folder + ".trace"
    env = dict(wine.env, WINEDEBUG="-all,trace+msgbox")
    launched = time.monotonic()
    with open(trace, "wb") as err:
        p = subprocess.Popen(["wine", "pre-setup.exe"], cwd=folder, env=env,
                             stdout=subprocess.DEVNULL, stderr=err)
    memory = PeakMemory(p.pid, wine.env, "pre-setup.exe")
    memory.start()
    try:
        prompt = wait_window("pre-SETUP", timeout, process=p)
        memory.window = time.monotonic() - launched
        time.sleep(1.0)
        subprocess.run(["xdotool", "windowfocus", "--sync", prompt], stderr=subprocess.DEVNULL)
        time.sleep(0.3)
        memory.find()
        cpu_start, server_start = memory.cpu_seconds(), wine.server_cpu()
        start = time.monotonic()
        subprocess.run(["xdotool", "key", "y"])
        end = start + timeout
        while True:
            now = time.monotonic()
            if boxes(trace):
                memory.cpu = memory.cpu_seconds() - cpu_start
                memory.server = wine.server_cpu() - server_start
                break
            if p.poll() is not None or now > end:
                raise RuntimeError("no confirmation box (ended: %s)" % p.poll())
            time.sleep(0.01)
        seconds = now - start
        shown = boxes(trace)
        if shown != [CONFIRMATION]:
            raise RuntimeError("message boxes %s" % shown)
        box = wait_window("Setup", process=p)
        press(box, "Return")
        p.wait(timeout=60)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        memory.stop.set()
        memory.join()
    wine.wait_all()
    check_folder(folder, sums, extra=("pre-setup.exe",))
    shutil.rmtree(folder)
    os.remove(trace)
    return seconds, memory


def run_nsis(wine, exe, folder, sums):
    """(seconds, CPU seconds of the installer and of the wineserver) of one silent install into a
    fresh folder (sums None: an empty installer)."""
    if os.path.exists(folder):
        shutil.rmtree(folder)
    server_start = wine.server_cpu()
    start = time.monotonic()
    p = subprocess.Popen(["wine", exe, "/S", "/D=" + Wine.path(folder)], env=wine.env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    seconds = time.monotonic() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise RuntimeError("%s ended with %d" % (exe, p.returncode))
    cpu = usage.ru_utime + usage.ru_stime
    server = wine.server_cpu() - server_start
    wine.wait_all()
    if sums is not None:
        check_folder(folder, sums)
    if os.path.exists(folder):
        shutil.rmtree(folder)
    return seconds, cpu, server


def make_nsis(work, payload, name, empty):
    script = os.path.join(work, name + ".nsi")
    files = "" if empty else '  File /r "%s/*"\n' % os.path.abspath(payload)
    with open(script, "w") as f:
        f.write('Unicode true\nName "Bench"\nOutFile "%s.exe"\nSetCompressor zlib\n'
                'RequestExecutionLevel user\nInstallDir "$TEMP\\bench"\n'
                'Section\n  SetOutPath "$INSTDIR"\n%sSectionEnd\n' % (name, files))
    subprocess.run(["makensis", "-V1", os.path.basename(script)], cwd=work, check=True)
    return os.path.join(work, name + ".exe")


def payload(work, seed, stored_mb=0, scale=1.0):
    if stored_mb:
        name = "stored-%d-%d" % (stored_mb, seed)
    else:
        name = "payload-%d" % seed + ("-x%g" % scale if scale != 1.0 else "")
    folder = os.path.join(work, name)
    if not os.path.exists(folder):
        args = [sys.executable, os.path.join(HERE, "make_payload.py"), folder, "--seed",
                str(seed), "--scale", str(scale)]
        if stored_mb:
            args += ["--stored-mb", str(stored_mb)]
        subprocess.run(args, check=True)
    return folder, read_sums(folder + ".sha256")


def mib(n):
    return n / (1 << 20)


def launcher_of(quarnel, stub, folder, out, method=None):
    args = [quarnel, "pack", "--launcher", "windows", "--stub", stub, "-o", out, "-C", folder]
    if method:
        args += ["-m", method]
    start = time.monotonic()
    subprocess.run(args + ["."], check=True)
    return time.monotonic() - start


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quarnel", required=True)
    ap.add_argument("--stub", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--seed", type=int, default=21)
    ap.add_argument("--method", default=None)
    ap.add_argument("--scale", type=float, default=1.0)
    ap.add_argument("--stored-mb", type=int, default=0)
    args = ap.parse_args()
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    stub_size = os.path.getsize(args.stub)
    wine = Wine(os.path.join(work, "wine-prefix"))
    try:
        # The launcher's own start: Wine and the stub with a one-file archive.
        tiny = fresh(os.path.join(work, "tiny"))
        with open(os.path.join(tiny, "a.txt"), "w") as f:
            f.write("a\n")
        tiny_exe = os.path.join(work, "tiny.exe")
        launcher_of(args.quarnel, args.stub, tiny, tiny_exe)
        _, base = run_launcher(wine, tiny_exe, os.path.join(work, "run-tiny"),
                               {"a.txt": hashlib.sha256(b"a\n").hexdigest()}, 60)
        log("stub %d bytes; a launcher of one file peaks at %.1f MiB (VmHWM)" %
            (stub_size, mib(base.hwm)))
        if args.stored_mb:
            return stored_run(args, work, wine, base)
        folder, sums = payload(work, args.seed, scale=args.scale)
        total = sum(os.path.getsize(os.path.join(folder, n)) for n in sums)
        ours = os.path.join(work, "ours.exe")
        packed = launcher_of(args.quarnel, args.stub, folder, ours, args.method)
        archive = os.path.getsize(ours) - stub_size
        log("payload: %d files, %.1f MB; our launcher %.1f MB (archive about %.1f MB, packed in "
            "%.1f s)" % (len(sums), total / 1e6, os.path.getsize(ours) / 1e6, archive / 1e6,
                         packed))
        nsis = make_nsis(work, folder, "nsis", False)
        empty = make_nsis(work, folder, "nsis-empty", True)
        log("NSIS installer %.1f MB, empty installer %.1f kB" % (
            os.path.getsize(nsis) / 1e6, os.path.getsize(empty) / 1e3))
        # Once untimed: the first NSIS program of a prefix pays for more than its start-up.
        run_nsis(wine, empty, os.path.join(work, "run-empty"), None)
        figures = {k: [] for k in ("ours", "nsis", "empty", "hwm", "ours_cpu", "nsis_cpu",
                                   "empty_cpu", "ours_server", "nsis_server", "empty_server")}
        for r in range(args.rounds):
            seconds, memory = run_launcher(wine, ours, os.path.join(work, "run-ours"), sums, 1800)
            figures["ours"].append(seconds)
            figures["hwm"].append(memory.hwm)
            figures["ours_cpu"].append(memory.cpu)
            figures["ours_server"].append(memory.server)
            for name, exe, expected in (("nsis", nsis, sums), ("empty", empty, None)):
                t, cpu, server = run_nsis(wine, exe, os.path.join(work, "run-" + name), expected)
                figures[name].append(t)
                figures[name + "_cpu"].append(cpu)
                figures[name + "_server"].append(server)
            log("round %d: ours %.2f s (CPU %.2f s + wineserver %.2f s; prompt after %.1f s; "
                "VmHWM %.1f MiB, RssAnon %.1f MiB, RssFile %.1f MiB), NSIS %.2f s (CPU %.2f s + "
                "%.2f s), empty NSIS %.2f s (CPU %.2f s + %.2f s); load %s" % (
                    r + 1, seconds, memory.cpu, memory.server, memory.window, mib(memory.hwm),
                    mib(memory.anon), mib(memory.file), figures["nsis"][-1],
                    figures["nsis_cpu"][-1], figures["nsis_server"][-1], figures["empty"][-1],
                    figures["empty_cpu"][-1], figures["empty_server"][-1],
                    open("/proc/loadavg").read().split()[0]))
        med = {k: statistics.median(v) for k, v in figures.items()}
        net = med["nsis"] - med["empty"]
        log("")
        log("medians of %d rounds:" % args.rounds)
        log("  ours, \"y\" to the confirmation box: %.2f s" % med["ours"])
        log("  NSIS silent install less start-up:  %.2f s (%.2f - %.2f)" % (
            net, med["nsis"], med["empty"]))
        log("  ratio NSIS/ours:                    %.2f" % (net / med["ours"]))
        ours_cpu = med["ours_cpu"] + med["ours_server"]
        nsis_cpu = (med["nsis_cpu"] + med["nsis_server"]) - (med["empty_cpu"] + med["empty_server"])
        log("  CPU seconds (process + wineserver): ours %.2f (%.2f + %.2f), NSIS less start-up "
            "%.2f (%.2f + %.2f - %.2f - %.2f), ratio %.2f" % (
                ours_cpu, med["ours_cpu"], med["ours_server"], nsis_cpu, med["nsis_cpu"],
                med["nsis_server"], med["empty_cpu"], med["empty_server"], nsis_cpu / ours_cpu))
        log("  our peak memory (VmHWM):            %.1f MiB for an archive of %.1f MiB "
            "(archive + %.1f MiB; a one-file launcher peaks at %.1f MiB)" % (
                mib(med["hwm"]), mib(archive), mib(med["hwm"] - archive), mib(base.hwm)))
        return 0
    finally:
        wine.close()


def stored_run(args, work, wine, base):
    folder, sums = payload(work, args.seed, args.stored_mb)
    exe = os.path.join(work, "stored.exe")
    packed = launcher_of(args.quarnel, args.stub, folder, exe, "none")
    archive = os.path.getsize(exe) - os.path.getsize(args.stub)
    log("stored launcher %.1f MB (archive about %.1f MiB, packed in %.1f s)" % (
        os.path.getsize(exe) / 1e6, mib(archive), packed))
    try:
        seconds, memory = run_launcher(wine, exe, os.path.join(work, "run-stored"), sums, 3600)
    except RuntimeError as e:
        log("stored run FAILED: %s" % e)
        return 1
    finally:
        os.remove(exe)
    log("stored run: prompt after %.1f s; extracted and verified in %.1f s; VmHWM %.1f MiB (archive + %.1f MiB; "
        "RssAnon %.1f MiB, RssFile %.1f MiB; a one-file launcher peaks at %.1f MiB)" % (
            memory.window, seconds, mib(memory.hwm), mib(memory.hwm - archive), mib(memory.anon),
            mib(memory.file), mib(base.hwm)))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (RuntimeError, OSError, subprocess.SubprocessError) as e:
        sys.exit("nsis_figures: %s" % e)
    except KeyboardInterrupt:
        sys.exit("nsis_figures: interrupted")
