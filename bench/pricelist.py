#!/usr/bin/env python3
"""Side by side in one run: pricecalc-sheet and pandas on the same
1,000,000-row CSV (an item number, a name, then A to L), and on 1,000 rows,
with wall times, their ratio and peak resident memory; then pricecalc-sheet's
work on one thread against CalculatePrices alone over the same rows (the
bench_pricelist Google Benchmark).

    /usr/bin/python3 bench/pricelist.py build/sheet/pricecalc-sheet build/bench/bench_pricelist

(Debian's python3, which has python3-pandas.)
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import time

PANDAS = r"""
import sys
import pandas as pd
frame = pd.read_csv(sys.argv[1])
a, b, c, d, e, f, g, h, i, j, k, l = (frame[x].astype("float64") for x in "ABCDEFGHIJKL")
b, c, f, k, l, j = b / 100, c / 100, f / 100, k / 100, l / 100, j / 1000
n = (1 - b / (1 + c)) * a * d * e * (f + 1) + g
frame["FOB价格"] = n / (d * e * h)
frame["CFR价格"] = (1 + l) * (n / h + i) / (d * e)
frame["CFI价格"] = frame["CFR价格"] / (1 - (1 + k) * j)
frame.to_csv(sys.argv[2], index=False, float_format="%.8f")
"""


def write_rows(path, count):
    random.seed(1)
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write("货号,品名,A,B,C,D,E,F,G,H,I,J,K,L\r\n")
        lines = []
        for n in range(count):
            lines.append(f"P{n:07d},产品{n},{random.uniform(1, 1000):.2f},13,13,{random.randint(1, 100)},"
                         f"{random.randint(1, 500)},{random.randint(1, 30)},{random.randint(100, 5000)},7.1,"
                         f"{random.randint(100, 3000)},{random.randint(1, 9)},10,{random.randint(0, 5)}\r\n")
            if len(lines) == 100000:
                out.write("".join(lines))
                lines = []
        out.write("".join(lines))


def measure(command):
    """Wall seconds and peak resident memory (MB) of one run. GNU time reports
    the memory: a child forked from this script would count this script's
    pages until it execs."""
    with tempfile.NamedTemporaryFile("r") as report:
        start = time.monotonic()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *command],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        wall = time.monotonic() - start
        if done.returncode != 0:
            sys.exit(f"{command[0]} failed: {done.stderr}")
        return wall, int(report.read().split()[-1]) / 1024


def best_of(runs, command):
    results = [measure(command) for _ in range(runs)]
    return min(r[0] for r in results), max(r[1] for r in results)


def main():
    sheet = sys.argv[1] if len(sys.argv) > 1 else "build/sheet/pricecalc-sheet"
    bench = sys.argv[2] if len(sys.argv) > 2 else "build/bench/bench_pricelist"
    with tempfile.TemporaryDirectory(prefix="pricelist-bench-") as folder:
        print(f"{'rows':>9}  {'pandas s':>9} {'MB':>6}  {'pricecalc-sheet s':>17} {'MB':>6}  {'ratio':>6}")
        for count, runs in ((1000, 3), (1000000, 3)):
            source = os.path.join(folder, f"rows-{count}.csv")
            write_rows(source, count)
            pandas_wall, pandas_rss = best_of(runs, [sys.executable, "-c", PANDAS, source,
                                                     os.path.join(folder, "pandas.csv")])
            sheet_wall, sheet_rss = best_of(runs, [sheet, source, "-o", os.path.join(folder, "sheet.csv")])
            print(f"{count:>9}  {pandas_wall:>9.2f} {pandas_rss:>6.0f}  {sheet_wall:>17.2f} {sheet_rss:>6.0f}"
                  f"  {sheet_wall / pandas_wall:>6.3f}")
        print(f"cores: {os.cpu_count()}, load average before the last run: {os.getloadavg()[0]:.1f}")

    output = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=7",
                             "--benchmark_enable_random_interleaving=true"],
                            check=True, capture_output=True, text=True).stdout
    fastest = {}
    for run in json.loads(output)["benchmarks"]:
        if run.get("run_type") == "iteration":
            name = run["run_name"].split("/")[0]
            fastest[name] = min(fastest.get(name, float("inf")), run["cpu_time"])
    alone, sheet_one = fastest["CalculatePricesAlone"], fastest["PriceSheetOneThread"]
    print(f"one thread, 20,000 rows: CalculatePrices alone {alone:.1f} ms, the whole sheet {sheet_one:.1f} ms,"
          f" ratio {sheet_one / alone:.2f}")


if __name__ == "__main__":
    main()
