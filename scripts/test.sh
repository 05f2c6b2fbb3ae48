#!/usr/bin/env bash
# Sets everything up, builds pricecalc with warnings as errors and runs the
# whole test suite, as many tests at once as the machine has cores (at most
# 16; PRICECALC_TEST_JOBS sets another number).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PRICECALC_BUILD_DIR:-$top/build}
jobs=${PRICECALC_TEST_JOBS:-$(nproc)}
[ "$jobs" -le 16 ] || jobs=16
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" -DPRICECALC_WERROR=ON
cd "$build"
ctest --output-on-failure -j"$jobs" --timeout 1200 --schedule-random
grep -h '^fuzz coverage:' Testing/Temporary/LastTest.log || true
