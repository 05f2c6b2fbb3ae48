#!/usr/bin/env python3
"""Runs bench_calc and prints each of the core's timings as a ratio of the
C library's timing of the same work, measured in the same run. The runs are
interleaved and each timing is the fastest of its repetitions, which is the
least disturbed by other work on a shared machine."""
import json
import subprocess
import sys

PAIRS = [  # ours, theirs, the most the ratio may be
    ("NumberFromText", "Strtold", 0.5),
    ("FormatResultText", "Snprintf", 0.3),
    ("CalculatePrices", "CalculateWithLibc", 0.35),
]

binary = sys.argv[1] if len(sys.argv) > 1 else "build/bench/bench_calc"
output = subprocess.run(
    [binary, "--benchmark_format=json", "--benchmark_repetitions=15",
     "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=0.05"],
    check=True, capture_output=True, text=True).stdout
fastest = {}
for run in json.loads(output)["benchmarks"]:
    if run.get("run_type") == "iteration":
        name = run["run_name"]
        fastest[name] = min(fastest.get(name, float("inf")), run["cpu_time"])
worst = 0.0
for ours, theirs, limit in PAIRS:
    ratio = fastest[ours] / fastest[theirs]
    verdict = "ok" if ratio <= limit else "TOO SLOW"
    print(f"{ours:18} {fastest[ours]:9.1f} ns  {theirs:18} {fastest[theirs]:9.1f} ns"
          f"  ratio {ratio:.3f} (at most {limit})  {verdict}")
    worst = max(worst, ratio / limit)
sys.exit(0 if worst <= 1 else 1)
