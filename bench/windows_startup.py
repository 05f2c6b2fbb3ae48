#!/usr/bin/env python3
"""The Windows edition's size and start under Wine, side by side with the
floor (bench/windows_floor.cpp: one window, one Chinese static text),
launched the same way in the same run:

    /usr/bin/python3 bench/windows_startup.py build/windows [rounds]

Both run in one Wine prefix on one Xvfb with openbox and trayer, with the
prefix's wineserver kept running, so each launch pays for the program and
not for Wine's own start. The moment the window is mapped is when the window
manager lists it (_NET_CLIENT_LIST, watched through the X server's property
events). Each round starts the two in alternating order; the medians are
printed. Then each program runs idle and its wake-ups (context switches of
all its threads) are counted.
"""
import argparse
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, Xatom, display as xdisplay, error as xerror

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "windows"))
from wine_desktop import TITLE, WineDesktop  # noqa: E402

SIZE_GOAL = 1024 * 1024
START_GOAL = 1.15


class ClientListWatcher:
    def __init__(self, name):
        self.display = xdisplay.Display(name)
        self.display.set_error_handler(lambda *error: None)
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.PropertyChangeMask)
        self.client_list = self.display.intern_atom("_NET_CLIENT_LIST")
        self.name_atom = self.display.intern_atom("_NET_WM_NAME")
        self.utf8 = self.display.intern_atom("UTF8_STRING")
        self.display.sync()

    def titled(self):
        value = self.root.get_full_property(self.client_list, Xatom.WINDOW)
        for window_id in (value.value if value else []):
            window = self.display.create_resource_object("window", window_id)
            try:
                name = window.get_full_property(self.name_atom, self.utf8)
            except xerror.XError:  # a window of a program just ended
                continue
            if name and name.value.decode("utf-8", "replace") == TITLE:
                return window_id
        return None

    def wait(self, present, timeout=60):
        """Blocks until a window with the title is (or is no longer) listed;
        the moment it saw the change."""
        deadline = time.monotonic() + timeout
        while True:
            while self.display.pending_events():
                self.display.next_event()
            if (self.titled() is not None) == present:
                return time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError("timed out waiting for the window")
            select.select([self.display], [], [], left)


def process_tree(pid):
    """The process and its descendants: `wine` runs the program in a child."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    parent = int(stat.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except OSError:
                continue
    tree, pending = [], [pid]
    while pending:
        current = pending.pop()
        tree.append(current)
        pending.extend(children.get(current, []))
    return tree


def wakeups(process):
    """Context switches of every thread of the process so far."""
    total = 0
    try:
        for task in os.listdir("/proc/%d/task" % process):
            with open("/proc/%d/task/%s/status" % (process, task)) as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
    except OSError:
        pass  # ended meanwhile
    return total


def imports(path):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True, text=True).stdout
    return sorted({line.split(":", 1)[1].strip() for line in out.splitlines() if "DLL Name:" in line})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("rounds", type=int, nargs="?", default=7)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    options = parser.parse_args()
    build_dir = os.path.abspath(options.build_dir)
    programs = {"pricecalc.exe": os.path.join(build_dir, "bin", "pricecalc.exe"),
                "floor": os.path.join(build_dir, "bin", "startup_floor.exe")}
    # Each ends as a user ends it, its main window closed: a killed program
    # leaves its tray icon behind for the next start to wait on.
    window_classes = {"pricecalc.exe": "TForm1", "floor": "StartupFloor"}
    for path in programs.values():
        if not os.path.exists(path):
            sys.exit("not built: " + path)

    size = os.path.getsize(programs["pricecalc.exe"])
    print("pricecalc.exe: %d bytes (%.2f MB; goal at most 1 MB: %s)" % (size, size / SIZE_GOAL,
                                                                       "met" if size <= SIZE_GOAL else "MISSED"))
    print("  imports: " + ", ".join(imports(programs["pricecalc.exe"])))

    artifacts = tempfile.mkdtemp(prefix="pricecalc-windows-bench-")
    with WineDesktop(artifacts, build_dir, tray=True) as desktop:
        watcher = ClientListWatcher(desktop.env["DISPLAY"])
        server = subprocess.Popen(["wineserver", "-f", "-p"], env=desktop.wine_env)
        desktop.processes.append(server)

        def launch(name):
            started = time.monotonic()
            process = desktop.start(programs[name])
            mapped = watcher.wait(True)
            return process, mapped - started

        def end(name, process):
            desktop.probe("close", window_classes[name])
            try:
                process.wait(20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(10)
            watcher.wait(False)

        for name in programs:  # the first start in the prefix brings up Wine's services
            end(name, launch(name)[0])
        times = {name: [] for name in programs}
        for round_number in range(options.rounds):
            order = list(programs) if round_number % 2 == 0 else list(reversed(programs))
            for name in order:
                process, seconds = launch(name)
                times[name].append(seconds)
                end(name, process)

        medians = {name: statistics.median(values) for name, values in times.items()}
        print("launch to mapped window under Wine, median of %d rounds:" % options.rounds)
        for name, values in times.items():
            print("  %-14s %6.0f ms  (%s)" % (name, medians[name] * 1000, " ".join("%.0f" % (v * 1000) for v in values)))
        ratio = medians["pricecalc.exe"] / medians["floor"]
        print("  ratio %.2f (goal at most %.2f: %s)" % (ratio, START_GOAL, "met" if ratio <= START_GOAL else "MISSED"))

        print("idle wake-ups over %.0f s, after the window has settled:" % options.idle_seconds)
        for name in programs:
            process, _ = launch(name)
            time.sleep(2.0)  # settling after the map; not part of any figure
            tree = process_tree(process.pid)
            before = sum(wakeups(p) for p in tree)
            time.sleep(options.idle_seconds)
            after = sum(wakeups(p) for p in tree)
            print("  %-14s %5.1f per second" % (name, (after - before) / options.idle_seconds))
            end(name, process)
        subprocess.run(["wineserver", "-k"], env=desktop.wine_env)


if __name__ == "__main__":
    main()
