#!/usr/bin/env python3
"""Runs bench_calc and prints each of the core's timings as a ratio of the
C library's timing of the same work, measured in the same run."""
import json
import subprocess
import sys

PAIRS = [  # ours, theirs, the most the ratio may be
    ("NumberFromText", "Strtold", 0.5),
    ("FormatResultText", "Snprintf", 0.3),
    ("CalculatePrices", "CalculateWithLibc", 0.4),
]

binary = sys.argv[1] if len(sys.argv) > 1 else "build/bench/bench_calc"
output = subprocess.run(
    [binary, "--benchmark_format=json", "--benchmark_repetitions=5",
     "--benchmark_report_aggregates_only=true"],
    check=True, capture_output=True, text=True).stdout
medians = {b["run_name"]: b["cpu_time"] for b in json.loads(output)["benchmarks"]
           if b.get("aggregate_name") == "median"}
worst = 0.0
for ours, theirs, limit in PAIRS:
    ratio = medians[ours] / medians[theirs]
    verdict = "ok" if ratio <= limit else "TOO SLOW"
    print(f"{ours:18} {medians[ours]:9.1f} ns  {theirs:18} {medians[theirs]:9.1f} ns"
          f"  ratio {ratio:.3f} (at most {limit})  {verdict}")
    worst = max(worst, ratio / limit)
sys.exit(0 if worst <= 1 else 1)
