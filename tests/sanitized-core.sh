#!/usr/bin/env bash
# Builds the calculation core with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the libFuzzer target, in its own tree.
#   sanitized-core.sh build SOURCE_DIR BUILD_DIR
#   sanitized-core.sh unit BUILD_DIR          runs the core's unit tests
#   sanitized-core.sh fuzz BUILD_DIR SECONDS  runs the fuzzer for a bounded time
set -euo pipefail
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
case "$1" in
  build)
    cmake -S "$2" -B "$3" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
      -DPRICECALC_CORE_ONLY=ON -DPRICECALC_SANITIZE=ON -DPRICECALC_FUZZ=ON -DPRICECALC_BENCHMARKS=OFF >/dev/null
    cmake --build "$3" -j"$(nproc)" --target calc_tests fuzz_calc
    ;;
  unit)
    "$2/tests/calc_tests" --gtest_brief=1
    ;;
  fuzz)
    here=$(cd "$(dirname "$0")/.." && pwd)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$here"/fuzz/corpus/* "$work"/
    "$2/fuzz/fuzz_calc" -max_total_time="$3" -max_len=4096 -print_final_stats=1 -artifact_prefix="$2/" "$work"
    ;;
esac
