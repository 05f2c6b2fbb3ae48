#!/usr/bin/env bash
# Sets everything up, builds pricecalc and starts the calculator.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh"
exec "${PRICECALC_BUILD_DIR:-$top/build}/qt/pricecalc"
