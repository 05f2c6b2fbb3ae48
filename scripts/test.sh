#!/usr/bin/env bash
# Sets everything up, builds pricecalc with warnings as errors and runs the
# whole test suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PRICECALC_BUILD_DIR:-$top/build}
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" -DPRICECALC_WERROR=ON
cd "$build"
ctest --output-on-failure -j2 --timeout 1200 --schedule-random
grep -h '^fuzz coverage:' Testing/Temporary/LastTest.log || true
