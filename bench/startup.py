#!/usr/bin/env python3
"""Starts pricecalc and Debian's galculator in turn on the same Xvfb (with
openbox and a tray host), several times each, and prints the ratios of their
cold start to the mapped main window and of their peak resident memory; then
counts how often the idle pricecalc wakes up.

    /usr/bin/python3 bench/startup.py build/ui/pricecalc [runs]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop import Desktop  # noqa: E402


def mapped_window(desktop, pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=desktop.env,
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def status(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def one_start(desktop, command):
    started = time.monotonic()
    process = subprocess.Popen(command, env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while mapped_window(desktop, process.pid) is None:
        time.sleep(0.005)
    elapsed = time.monotonic() - started
    time.sleep(1.5)  # let it settle: the peak includes what start-up left behind
    peak_kib = status(process.pid, "VmHWM")
    return process, elapsed, peak_kib


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/ui/pricecalc")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    results = {"pricecalc": [], "galculator": []}
    with Desktop(tempfile.mkdtemp(prefix="pricecalc-startup-"), tray=True) as desktop:
        desktop.env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)  # as a user starts it
        for _ in range(runs):
            for name, command in (("pricecalc", [program]), ("galculator", ["galculator"])):
                process, elapsed, peak = one_start(desktop, command)
                results[name].append((elapsed, peak))
                process.terminate()
                process.wait(10)

        # Idle: voluntary context switches of the running program over ten seconds.
        process, _, _ = one_start(desktop, [program])
        before = status(process.pid, "voluntary_ctxt_switches")
        time.sleep(10)
        wakeups = status(process.pid, "voluntary_ctxt_switches") - before
        process.terminate()
        process.wait(10)

    median = lambda name, i: statistics.median(r[i] for r in results[name])
    start_ratio = median("pricecalc", 0) / median("galculator", 0)
    memory_ratio = median("pricecalc", 1) / median("galculator", 1)
    print("start to mapped window: pricecalc %.0f ms, galculator %.0f ms, ratio %.2f (goal <= 0.35)"
          % (median("pricecalc", 0) * 1000, median("galculator", 0) * 1000, start_ratio))
    print("peak resident memory:   pricecalc %.1f MiB, galculator %.1f MiB, ratio %.2f (goal <= 0.5)"
          % (median("pricecalc", 1) / 1024, median("galculator", 1) / 1024, memory_ratio))
    print("idle wake-ups: %d in 10 s (the 2000 ms animation timer accounts for 5)" % wakeups)


if __name__ == "__main__":
    main()
