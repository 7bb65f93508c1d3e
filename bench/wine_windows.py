"""The launcher's windows under Wine and an X server, found and keyed with xdotool: shared by the
benchmarks that drive it."""

import subprocess
import time


def find_window(name):
    """The id of a visible window whose caption is name, or None (the launcher's zero-size
    application window is not visible)."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def wait_window(name, timeout=120, poll=0.1, process=None):
    """Waits for the window, looking every poll seconds; fails when process (if given) ends
    first or the timeout passes."""
    end = time.time() + timeout
    while time.time() < end:
        wid = find_window(name)
        if wid:
            return wid
        if process is not None and process.poll() is not None:
            raise RuntimeError("the launcher ended before its window %r showed" % name)
        time.sleep(poll)
    raise RuntimeError("no window %r" % name)


def press(wid, key):
    """The key to the window, once it has the focus."""
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], stderr=subprocess.DEVNULL)
    subprocess.run(["xdotool", "windowfocus", "--sync", wid], stderr=subprocess.DEVNULL)
    subprocess.run(["xdotool", "key", key])
