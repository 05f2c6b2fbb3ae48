#!/usr/bin/env python3
"""Starts pricecalc, the floor program (the least a Qt Widgets program does to
show a window with Chinese text) and Debian's galculator in turn on one Xvfb
with openbox and a tray host, several rounds of each, and prints pricecalc's
start to its mapped main window as a ratio to both, with the memory each holds
once settled; then counts how often the idle pricecalc wakes up.

    /usr/bin/python3 bench/startup.py build/qt/pricecalc [runs] [--floor PATH] [--instructions] [--bare]

The moment of mapping comes from the X server's own events, not from polling
with a client program, and the CPU time each program spent up to it is read
beside the wall-clock time: on a busy machine it is the steadier figure,
and with --instructions callgrind counts the instructions to the map, which
do not depend on the load at all.
"""
import argparse
import glob
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display as xdisplay, error as xerror

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop import Desktop  # noqa: E402


class MapWatcher:
    """Follows the top-level windows that appear on the X server and tells
    when one of a given process becomes viewable. Override-redirect windows
    (Qt's tray icon, which the tray host maps, and popups) do not count as
    the main window."""

    def __init__(self, name):
        self.display = xdisplay.Display(name)
        # Windows of a program that ended may be gone before we look at them.
        self.display.set_error_handler(lambda *error: None)
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.pid_atom = self.display.intern_atom("_NET_WM_PID")
        self.windows = []
        self.display.sync()

    def _track(self, window):
        try:
            window.change_attributes(event_mask=X.StructureNotifyMask | X.PropertyChangeMask)
            self.windows.append(window)
        except xerror.XError:
            pass

    def _is_main_window_of(self, window, pid):
        try:
            attributes = window.get_attributes()
            if attributes.override_redirect or attributes.map_state != X.IsViewable:
                return False
            owner = window.get_full_property(self.pid_atom, X.AnyPropertyType)
            return owner is not None and len(owner.value) > 0 and owner.value[0] == pid
        except xerror.XError:  # destroyed meanwhile
            return False

    def wait_mapped(self, pid, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            changed = False
            while self.display.pending_events():
                event = self.display.next_event()
                changed = True
                if event.type == X.CreateNotify and event.parent.id == self.root.id:
                    self._track(event.window)
                elif event.type == X.DestroyNotify:
                    self.windows = [w for w in self.windows if w.id != event.window.id]
            if changed and any(self._is_main_window_of(w, pid) for w in self.windows):
                return time.monotonic()
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError("no window of process %d was mapped" % pid)
            select.select([self.display], [], [], min(remaining, 0.1))


def cpu_ns(pid):
    """CPU time of all the process's threads so far, in nanoseconds."""
    total = 0
    for path in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended meanwhile
    return total


def memory_kib(pid):
    """Anonymous memory (the program's own heap and stacks) and resident set."""
    fields = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 3 and parts[2] == "kB":
                fields[parts[0].rstrip(":")] = int(parts[1])
    return fields.get("Anonymous", 0), fields.get("Rss", 0)


def wait_settled(pid, quiet_ns=2_000_000, window=0.25, timeout=10):
    """Waits until the process spends less than quiet_ns of CPU in a window:
    start-up, the tray host's embedding and the first paints are over."""
    deadline = time.monotonic() + timeout
    before = cpu_ns(pid)
    while time.monotonic() < deadline:
        time.sleep(window)
        now = cpu_ns(pid)
        if now - before < quiet_ns:
            return True
        before = now
    return False


def voluntary_switches(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0


def one_start(desktop, watcher, command):
    started = time.monotonic()
    process = subprocess.Popen(command, env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = watcher.wait_mapped(process.pid)
    cpu = cpu_ns(process.pid)
    wait_settled(process.pid)
    anonymous, rss = memory_kib(process.pid)
    return process, {"start": mapped - started, "cpu": cpu / 1e9, "anon": anonymous, "rss": rss}


def instructions_to_map(desktop, watcher, command, scratch):
    """Instructions the program runs up to its first xcb_map_window, counted
    by callgrind: unlike times, the same on a busy machine as on a quiet one.
    None for a program that maps its windows another way (GTK's)."""
    out = os.path.join(scratch, "callgrind.%s" % os.path.basename(command[0]))
    process = subprocess.Popen(["valgrind", "--tool=callgrind", "--dump-before=xcb_map_window",
                                "--callgrind-out-file=" + out] + command,
                               env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    watcher.wait_mapped(process.pid, timeout=180)
    stop(process, timeout=60)
    first_dump = out + ".1"
    if not os.path.exists(first_dump):
        return None
    with open(first_dump) as f:
        for line in f:
            if line.startswith("summary:"):
                return int(line.split()[1])
    return None


def stop(process, timeout=10):
    process.terminate()
    process.wait(timeout)


def main():
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        # A session bus of the run's own, as a desktop has: without one each
        # program would spend its start launching one.
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv)
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default="build/qt/pricecalc")
    parser.add_argument("runs", nargs="?", type=int, default=7)
    parser.add_argument("--floor", help="the floor program (default: bench/startup_floor of the build)")
    parser.add_argument("--no-idle", action="store_true", help="skip the ten-second idle count")
    parser.add_argument("--bare", action="store_true",
                        help="a bare X server: no window manager and no tray host")
    parser.add_argument("--instructions", action="store_true",
                        help="also count the instructions to the map under callgrind (valgrind)")
    args = parser.parse_args()
    runs = args.runs
    program = os.path.abspath(args.program)
    floor = os.path.abspath(args.floor or os.path.join(os.path.dirname(os.path.dirname(program)),
                                                       "bench", "startup_floor"))
    programs = [("pricecalc", [program]), ("floor", [floor]), ("galculator", ["galculator"])]
    results = {name: [] for name, _ in programs}
    load_before = os.getloadavg()

    with Desktop(tempfile.mkdtemp(prefix="pricecalc-startup-"), tray=not args.bare,
                 window_manager=not args.bare) as desktop:
        desktop.env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)  # as a user starts it
        watcher = MapWatcher(desktop.env["DISPLAY"])
        # One round untimed: the page cache and the font caches are warm for all alike.
        for _, command in programs:
            stop(one_start(desktop, watcher, command)[0])
        for round_number in range(runs):
            # Each round in another order, so that none always follows the same one.
            shift = round_number % len(programs)
            for name, command in programs[shift:] + programs[:shift]:
                process, measured = one_start(desktop, watcher, command)
                results[name].append(measured)
                stop(process)

        instructions = {}
        if args.instructions:
            for name, command in programs:
                instructions[name] = instructions_to_map(desktop, watcher, command, desktop.artifacts)

        wakeups = None
        if not args.no_idle:
            process, _ = one_start(desktop, watcher, [program])
            before = voluntary_switches(process.pid)
            time.sleep(10)  # the span counted, not a wait
            wakeups = voluntary_switches(process.pid) - before
            stop(process)

    load_after = os.getloadavg()
    median = lambda name, key: statistics.median(r[key] for r in results[name])
    spread = lambda name, key: (min(r[key] for r in results[name]), max(r[key] for r in results[name]))

    print("%d rounds on %d CPUs; load average %.2f before, %.2f after"
          % (runs, os.cpu_count(), load_before[0], load_after[0]))
    print("%-11s %22s %22s %12s %10s" % ("program", "start to map (ms)", "CPU to map (ms)", "anon (MiB)", "RSS (MiB)"))
    for name, _ in programs:
        low, high = spread(name, "start")
        cpu_low, cpu_high = spread(name, "cpu")
        print("%-11s %6.0f  (%4.0f to %4.0f) %6.0f  (%4.0f to %4.0f) %12.1f %10.1f"
              % (name, median(name, "start") * 1000, low * 1000, high * 1000,
                 median(name, "cpu") * 1000, cpu_low * 1000, cpu_high * 1000,
                 median(name, "anon") / 1024, median(name, "rss") / 1024))
    for reference in ("floor", "galculator"):
        print("pricecalc / %-10s start %.2f, CPU %.2f, anon %.2f, RSS %.2f"
              % (reference, median("pricecalc", "start") / median(reference, "start"),
                 median("pricecalc", "cpu") / median(reference, "cpu"),
                 median("pricecalc", "anon") / median(reference, "anon"),
                 median("pricecalc", "rss") / median(reference, "rss")))
    if instructions:
        print("instructions to map: " + ", ".join(
            "%s %s" % (name, "%.1f M" % (count / 1e6) if count else "n/a") for name, count in instructions.items()))
        if instructions.get("pricecalc") and instructions.get("floor"):
            print("pricecalc / floor      instructions %.2f" % (instructions["pricecalc"] / instructions["floor"]))
    print("goal: start within 1.15 of the floor, and ahead of galculator")
    if wakeups is not None:
        print("idle wake-ups: %d in 10 s (the 2000 ms animation timer accounts for 5)" % wakeups)


if __name__ == "__main__":
    main()
