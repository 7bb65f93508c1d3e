#!/usr/bin/env python3
"""End-to-end test of the Windows launcher under Wine, in the X server that xvfb-run provides,
driven with xdotool.

Packs the staged demo folder with the cross-built quarnel.exe under a fixed time zone, embeds it
into the bare stub with `quarnel embed` (a PE resource), and runs the launcher in a Wine prefix
of its own (so that nothing else running under Wine is touched): Enter at the prompt extracts
the demo and a file "café.txt" (names, bytes, dates, read-only bit), the confirmation box "Setup" appears, Enter in it
starts the demo setup.exe, which leaves its marker, and the launcher ends with exit code 0; Tab
or an arrow key then Enter, "n", and Escape followed by Alt+F4 write nothing; the stub without an archive and a
launcher with a corrupted entry show the default error report (caption "pre-Setup") and stay
in the Failed state until the window is closed. Message box texts are read from Wine's msgbox
trace. Screenshots of the prompt, the confirmation and the error report land in --shots.

The demo launcher of the build (--launcher, its archive linked in as an RC resource) is run once
through the same yes road, so is one of the demo with incompressible files beside it (packed
without -m: LZH and RLE entries), and so is a launcher branded with an icon and version strings and
signed with osslsigncode and a throw-away certificate (the signature verified, the archive read
with --module, the signature dropped with a note when that launcher is embedded into again).

usage: xvfb-run -a wine_e2e.py --quarnel Q.exe --stub STUB.exe --launcher PRE_SETUP.exe
                               --stage DIR --work DIR --shots DIR
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import time
import zlib

from e2e_common import (FIXED_TZ, check, compare_with_stage, corrupt_first_checksum,
                        fresh_folder, run_cases, wait_for_file, write_icon)

MARKER = "setup-started.txt"
CAFE = "caf\u00e9.txt"


class Wine:
    def __init__(self, prefix):
        # No Mono or Gecko in the new prefix: their installers would ask in a dialog.
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", TZ=FIXED_TZ,
                        WINEDLLOVERRIDES="mscoree,mshtml=")

    def run(self, args, cwd):
        subprocess.run(["wine"] + args, cwd=cwd, env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)

    def output(self, args, cwd):
        """(exit code, standard output, standard error) of a console program."""
        p = subprocess.run(["wine"] + args, cwd=cwd, env=self.env, capture_output=True,
                           timeout=300)
        return (p.returncode, p.stdout.decode("utf-8", "replace"),
                p.stderr.decode("utf-8", "replace"))

    def start(self, exe, cwd, trace):
        env = dict(self.env, WINEDEBUG="-all,trace+msgbox")
        return subprocess.Popen(["wine", exe], cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                                stderr=open(trace, "wb"))

    def wait_all(self):
        """Waits for every process of this prefix (the stand-in setup.exe among them)."""
        try:
            subprocess.run(["wineserver", "-w"], env=self.env, timeout=60)
        except subprocess.TimeoutExpired:
            subprocess.run(["wineserver", "-k"], env=self.env)


def windows():
    """(id, name, width) of every named X window."""
    out = subprocess.run(["xdotool", "search", "--name", "."], capture_output=True,
                         text=True).stdout.split()
    found = []
    for wid in out:
        name = subprocess.run(["xdotool", "getwindowname", wid], capture_output=True,
                              text=True).stdout.rstrip("\n")
        geometry = subprocess.run(["xdotool", "getwindowgeometry", wid], capture_output=True,
                                  text=True).stdout
        width = 0
        for line in geometry.splitlines():
            if "Geometry:" in line:
                width = int(line.split()[-1].split("x")[0])
        found.append((wid, name, width))
    return found


def wait_window(name, timeout=60):
    """A visible window whose caption is exactly name (the zero-size application window that
    carries the title "pre-Setup" does not count)."""
    end = time.time() + timeout
    while time.time() < end:
        for wid, n, width in windows():
            if n == name and width > 10:
                return wid
        time.sleep(0.5)
    raise AssertionError("no window %r; windows: %s" % (name, windows()))


def key(wid, *keys):
    """Keys to the window; the X focus is moved to it first only when it lacks it."""
    focused = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True,
                             text=True).stdout.strip()
    if focused != wid:
        subprocess.run(["xdotool", "windowfocus", wid], stderr=subprocess.DEVNULL)
        time.sleep(0.3)
    subprocess.run(["xdotool", "key"] + list(keys))
    time.sleep(0.2)


def screenshot(path):
    subprocess.run(["import", "-window", "root", path], check=False)


def window_box(wid):
    """(left, top, width, height) of an X window on the screen."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True,
                         text=True).stdout
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def long_dark_rows(shot, box, min_run):
    """Per row of the box in the screenshot, the runs (x, length) of at least min_run darker
    pixels than the window's face: the bottom edges of push buttons (their shadow)."""
    left, top, width, height = box
    raw = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (width, height, left, top),
                          "+repage", "-depth", "8", "rgb:-"], capture_output=True,
                         check=True).stdout
    check(len(raw) == width * height * 3, "the window lies outside the screenshot")
    rows = []
    for y in range(height):
        runs, start = [], None
        for x in range(width + 1):
            i = (y * width + x) * 3
            dark = x < width and max(raw[i], raw[i + 1], raw[i + 2]) < 176
            if dark and start is None:
                start = x
            elif not dark and start is not None:
                if x - start >= min_run:
                    runs.append((start, x - start))
                start = None
        rows.append(runs)
    return rows


def ended(process, timeout=30):
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        raise AssertionError("the launcher did not end")


def boxes(trace):
    """Texts of the message boxes shown, in order, from the msgbox trace."""
    texts = []
    for line in open(trace, "rb").read().decode("utf-8", "replace").splitlines():
        if "MSGBOX_OnInit" in line and 'L"' in line:
            texts.append(line.split('L"', 1)[1].rsplit('"', 1)[0])
    return texts


def main():
    ap = argparse.ArgumentParser()
    for a in ("--quarnel", "--stub", "--launcher", "--stage", "--work", "--shots"):
        ap.add_argument(a, required=True)
    args = ap.parse_args()
    work = fresh_folder(args.work, "wine")
    os.makedirs(args.shots, exist_ok=True)
    # The prefix outlives the run (made once, about 600 MB): only this test uses it.
    wine = Wine(os.path.join(args.work, "wine-prefix"))

    # The launchers of this test: the demo packed under the fixed time zone and embedded into
    # the stub as its PE resource, and the same with a corrupted first entry.
    shutil.copy2(args.quarnel, os.path.join(work, "quarnel.exe"))
    shutil.copy2(args.stub, os.path.join(work, "stub.exe"))
    shutil.copytree(args.stage, os.path.join(work, "stage"), copy_function=shutil.copy2)
    # A name outside ASCII: the Windows quarnel stores it in the ANSI code page (Windows-1252),
    # and the launcher must write it back under the same name.
    with open(os.path.join(work, "stage", CAFE), "wb") as f:
        f.write(b"caf\xc3\xa9\n")
    wine.run(["quarnel.exe", "pack", "-o", "demo.zolt", "-m", "lzh", "-C", "stage", "."], work)
    check(b"caf\xe9.txt" in open(os.path.join(work, "demo.zolt"), "rb").read(),
          "the archive does not hold the name %s in Windows-1252" % CAFE)
    wine.run(["quarnel.exe", "embed", "--stub", "stub.exe", "--archive", "demo.zolt", "-o",
              "pre-setup.exe"], work)
    corrupt_first_checksum(os.path.join(work, "pre-setup.exe"), os.path.join(work, "demo.zolt"),
                           os.path.join(work, "pre-setup-corrupt.exe"))
    shutil.copy2(args.launcher, os.path.join(work, "pre-setup-build.exe"))
    stage = os.path.join(work, "stage")

    def shell(*command):
        return subprocess.run(list(command), cwd=work, capture_output=True).returncode

    def branded_and_signed():
        # A vendor's launcher: icon and version strings given, then signed with a certificate made
        # for this test; osslsigncode must accept the signature, quarnel must still read the
        # archive, and embedding into the signed launcher must drop the signature and say so.
        write_icon(os.path.join(work, "brand.ico"))
        wine.run(["quarnel.exe", "embed", "--stub", "stub.exe", "--archive", "demo.zolt", "-o",
                  "branded.exe", "--icon", "brand.ico", "--version-info", "ProductName=Acme Tools",
                  "--version-info", "FileVersion=3.1.4", "--version-info",
                  "CompanyName=Acme"], work)
        check(shell("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                    "signer.key", "-out", "signer.pem", "-days", "2", "-subj",
                    "/CN=Quarnel test signer") == 0, "openssl made no certificate")
        check(shell("osslsigncode", "sign", "-certs", "signer.pem", "-key", "signer.key", "-n",
                    "Acme Tools", "-in", "branded.exe", "-out", "pre-setup-signed.exe") == 0,
              "osslsigncode sign failed")
        check(shell("osslsigncode", "verify", "-CAfile", "signer.pem", "-in",
                    "pre-setup-signed.exe") == 0, "osslsigncode verify failed")
        for command in ("list", "test"):
            code, out, err = wine.output(["quarnel.exe", command, "--module",
                                          "pre-setup-signed.exe"], work)
            check(code == 0 and "readme.txt" in out, "%s --module: %s %s" % (command, code, err))
        code, out, err = wine.output(["quarnel.exe", "embed", "--stub", "pre-setup-signed.exe",
                                      "--archive", "demo.zolt", "-o", "resigned.exe"], work)
        check(code == 0 and "'pre-setup-signed.exe' was signed" in err, "embed: %s %s" % (code, err))
        check(shell("osslsigncode", "verify", "-CAfile", "signer.pem", "-in", "resigned.exe") != 0,
              "the launcher made from a signed one still claims a signature")
        # Nothing of the signature is left: the same launcher as one made from the unsigned stub.
        with open(os.path.join(work, "resigned.exe"), "rb") as a, \
                open(os.path.join(work, "branded.exe"), "rb") as b:
            check(a.read() == b.read(), "the launcher made from the signed one differs")
        enter_extracts_confirms_and_starts_setup("signed", "pre-setup-signed.exe")

    def start(name, exe_name):
        folder = fresh_folder(work, name)
        shutil.copy2(os.path.join(work, exe_name), os.path.join(folder, "pre-setup.exe"))
        trace = os.path.join(work, name + ".trace")
        return folder, trace, wine.start("pre-setup.exe", folder, trace)

    def enter_extracts_confirms_and_starts_setup(name="enter", exe_name="pre-setup.exe"):
        folder, trace, p = start(name, exe_name)
        prompt = wait_window("pre-SETUP")
        time.sleep(1)
        shot = "" if name == "enter" else name + "-"
        screenshot(os.path.join(args.shots, shot + "prompt.png"))
        key(prompt, "Return")
        box = wait_window("Setup")
        time.sleep(0.5)
        screenshot(os.path.join(args.shots, shot + "confirmation.png"))
        check(boxes(trace) == ["Press 'Enter' to start installation."], "boxes %s" % boxes(trace))
        check(not os.path.exists(os.path.join(folder, MARKER)), "setup.exe started too early")
        key(box, "Return")
        check(ended(p) == 0, "exit code %s" % p.returncode)
        check(wait_for_file(os.path.join(folder, MARKER), 30), "setup.exe left no marker")
        key(wait_window("Fenwold 2.2 Setup"), "Return")  # the stand-in's own box
        wine.wait_all()
        compare_with_stage(stage, folder, extra=("pre-setup.exe", MARKER))
        # From the Windows side: the launcher wrote the file under its Windows name.
        listing = subprocess.run(["wine", "cmd", "/c", "dir", "/b"], cwd=folder, env=wine.env,
                                 capture_output=True, timeout=120).stdout
        check(CAFE in listing.decode("utf-8", "replace") or b"caf\xe9.txt" in listing
              or b"caf\x82.txt" in listing, "Windows sees no %s: %r" % (CAFE, listing))

    def build_launcher_extracts_and_starts_setup():
        # Packed at build time in the build's time zone: names, bytes and the read-only bit.
        folder, trace, p = start("build", "pre-setup-build.exe")
        key(wait_window("pre-SETUP"), "y")
        key(wait_window("Setup"), "Return")
        check(ended(p) == 0, "exit code %s" % p.returncode)
        check(wait_for_file(os.path.join(folder, MARKER), 30), "setup.exe left no marker")
        key(wait_window("Fenwold 2.2 Setup"), "Return")
        wine.wait_all()
        compare_with_stage(args.stage, folder, extra=("pre-setup.exe", MARKER), dates=False)

    def mixed_methods_extract():
        # pack without -m: the demo's files in LZH, a block of random bytes and a zlib stream
        # (which LZH cannot make smaller) in RLE; the launcher expands both kinds byte-exact.
        mixed = os.path.join(work, "stage-mixed")
        shutil.copytree(stage, mixed, copy_function=shutil.copy2)
        noise = random.Random(21).randbytes(300000)
        for name, data in (("noise.bin", noise), ("noise.z", zlib.compress(noise + noise[:9000]))):
            with open(os.path.join(mixed, name), "wb") as f:
                f.write(data)
        wine.run(["quarnel.exe", "pack", "-o", "mixed.zolt", "-C", "stage-mixed", "."], work)
        code, out, err = wine.output(["quarnel.exe", "list", "mixed.zolt"], work)
        methods = {line.split()[-1]: line.split()[0] for line in out.splitlines()[1:-1]}
        check(methods.get("noise.bin") == "rle" and methods.get("noise.z") == "rle"
              and methods.get("setup.exe") == "lzh", "methods %s" % methods)
        wine.run(["quarnel.exe", "embed", "--stub", "stub.exe", "--archive", "mixed.zolt", "-o",
                  "pre-setup-mixed.exe"], work)
        folder, trace, p = start("mixed", "pre-setup-mixed.exe")
        key(wait_window("pre-SETUP"), "y")
        key(wait_window("Setup"), "Return")
        check(ended(p) == 0, "exit code %s" % p.returncode)
        check(wait_for_file(os.path.join(folder, MARKER), 30), "setup.exe left no marker")
        key(wait_window("Fenwold 2.2 Setup"), "Return")
        wine.wait_all()
        compare_with_stage(mixed, folder, extra=("pre-setup.exe", MARKER))

    def nothing_written(name, *keys):
        def case():
            folder, trace, p = start(name, "pre-setup.exe")
            prompt = wait_window("pre-SETUP")
            time.sleep(1)
            for k in keys:
                if k == "pause":
                    time.sleep(1)
                    check(p.poll() is None, "the launcher ended on Escape")
                else:
                    key(prompt, k)
            check(ended(p) == 0, "exit code %s" % p.returncode)
            wine.wait_all()
            check(os.listdir(folder) == ["pre-setup.exe"], "written: %s" % os.listdir(folder))
            check(boxes(trace) == [], "boxes %s" % boxes(trace))
        return case

    def failure(name, exe_name, message):
        def case():
            folder, trace, p = start(name, exe_name)
            prompt = wait_window("pre-SETUP")
            time.sleep(1)
            key(prompt, "Return")
            report = wait_window("pre-Setup")
            time.sleep(0.5)
            screenshot(os.path.join(args.shots, name + "-report.png"))
            check(boxes(trace) == [message], "boxes %s" % boxes(trace))
            key(report, "Return")
            # The Failed state: the window stays, its disabled buttons do nothing.
            time.sleep(1)
            check(p.poll() is None, "the launcher ended after the report")
            key(prompt, "Return")
            key(prompt, "y")
            time.sleep(1)
            check(p.poll() is None and boxes(trace) == [message], "a second run: %s" % boxes(trace))
            key(prompt, "alt+F4")
            check(ended(p) == 0, "exit code %s" % p.returncode)
            wine.wait_all()
            check(not os.path.exists(os.path.join(folder, MARKER)), "setup.exe started")
        return case

    def buttons_whole_at_144_dpi():
        # 144 pixels per inch in this prefix's registry, for this case only: the window, its
        # controls and its font are half as large again, and both buttons (76 and 75 pixels
        # wide at 96 pixels per inch, 114 and 113 here) show their bottom edges inside it.
        desktop = "HKCU\\Control Panel\\Desktop"
        wine.run(["reg", "add", desktop, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144",
                  "/f"], work)
        wine.wait_all()
        try:
            folder, trace, p = start("dpi144", "pre-setup.exe")
            prompt = wait_window("pre-SETUP")
            time.sleep(1)
            shot = os.path.join(args.shots, "dpi144-prompt.png")
            screenshot(shot)
            box = window_box(prompt)
            check(box[2] >= 267 * 3 // 2 - 20, "window not scaled: %s" % (box,))
            rows = long_dark_rows(shot, box, 105)
            edges = [y for y, runs in enumerate(rows)
                     if len(runs) >= 2 and all(length <= 125 for _, length in runs)]
            check(edges, "no row with the bottom edges of both buttons in the window %s" % (box,))
            key(prompt, "n")
            check(ended(p) == 0, "exit code %s" % p.returncode)
            wine.wait_all()
            check(os.listdir(folder) == ["pre-setup.exe"], "written: %s" % os.listdir(folder))
        finally:
            wine.run(["reg", "add", desktop, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "96",
                      "/f"], work)
            wine.wait_all()

    return run_cases([
        ("enter_extracts_confirms_and_starts_setup", enter_extracts_confirms_and_starts_setup),
        ("build_launcher_extracts_and_starts_setup", build_launcher_extracts_and_starts_setup),
        ("mixed_methods_extract", mixed_methods_extract),
        ("branded_and_signed_launcher_runs", branded_and_signed),
        ("n_writes_nothing", nothing_written("no", "n")),
        ("tab_then_enter_acts_as_no", nothing_written("tab", "Tab", "Return")),
        ("arrow_then_enter_acts_as_no", nothing_written("arrow", "Right", "Return")),
        ("escape_does_nothing_alt_f4_closes", nothing_written("escape", "Escape", "pause", "alt+F4")),
        ("missing_resource", failure("missing", "stub.exe", "Ressource MyArchiv nicht gefunden.")),
        ("corrupted_entry", failure("corrupt", "pre-setup-corrupt.exe",
                                    "Bad checksum during expansion -- data may be invalid.")),
        ("buttons_whole_at_144_dpi", buttons_whole_at_144_dpi),
    ])


if __name__ == "__main__":
    sys.exit(main())
