#!/usr/bin/env python3
"""Runs a QtTest suite with its test functions in a shuffled order, so that
a function that leans on what an earlier one left behind shows. The seed is
printed; PRICECALC_SHUFFLE_SEED replays an order."""
import os
import random
import subprocess
import sys


def main():
    binary = sys.argv[1]
    listed = subprocess.run([binary, "-functions"], capture_output=True, text=True, check=True).stdout.split()
    functions = [name[:-2] for name in listed if name.endswith("()")]
    if not functions:
        sys.exit(f"{binary} lists no test functions")
    seed = int(os.environ.get("PRICECALC_SHUFFLE_SEED") or random.SystemRandom().randrange(2**32))
    random.Random(seed).shuffle(functions)
    print(f"shuffle seed {seed}: {' '.join(functions)}", flush=True)
    sys.exit(subprocess.run([binary, *functions]).returncode)


if __name__ == "__main__":
    main()
