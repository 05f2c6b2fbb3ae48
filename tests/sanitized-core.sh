#!/usr/bin/env bash
# Builds the calculation core with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the libFuzzer target, in its own tree.
#   sanitized-core.sh build SOURCE_DIR BUILD_DIR
#   sanitized-core.sh unit BUILD_DIR          runs the core's unit tests
#   sanitized-core.sh fuzz BUILD_DIR SECONDS [TARGET CORPUS FOLDER [MAX_LEN]]
#                                             runs a fuzzer (fuzz_calc on fuzz/corpus over
#                                             calc/ unless named) for a bounded time and
#                                             prints its coverage, failing when none of
#                                             it lies in the library's own sources
set -euo pipefail
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
case "$1" in
  build)
    cmake -S "$2" -B "$3" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
      -DPRICECALC_CORE_ONLY=ON -DPRICECALC_SANITIZE=ON -DPRICECALC_FUZZ=ON -DPRICECALC_BENCHMARKS=OFF >/dev/null
    cmake --build "$3" -j"$(nproc)" --target calc_tests fuzz_calc fuzz_csv fuzz_xlsx
    ;;
  unit)
    "$2/tests/calc_tests" --gtest_brief=1
    ;;
  fuzz)
    here=$(cd "$(dirname "$0")/.." && pwd)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    target=${4:-fuzz_calc}
    corpus=${5:-corpus}
    folder=${6:-calc}
    max_len=${7:-4096}
    cp "$here"/fuzz/"$corpus"/* "$work"/
    log="$2/$target-run.log"
    "$2/fuzz/$target" -max_total_time="$3" -max_len="$max_len" -print_final_stats=1 -print_coverage=1 \
      -artifact_prefix="$2/" "$work" >"$log" 2>&1 || { cat "$log"; exit 1; }
    grep -v -e '^COVERED_FUNC' -e '^UNCOVERED_FUNC' "$log" | tail -n 20
    points=$(grep -oE 'DONE +cov: [0-9]+' "$log" | grep -oE '[0-9]+$')
    # Edges covered in functions of the library's own sources, which the
    # harness reaches only when the library itself is instrumented.
    core=$(awk -v folder="$folder" '$1 == "COVERED_FUNC:" && $NF ~ ("/" folder "/[^/]*\\.cpp:[0-9]+$") { split($5, edges, "/"); sum += edges[1] }
                END { print sum + 0 }' "$log")
    echo "fuzz coverage: $points points in $3 s, $core edges of them in the library's own sources ($folder/*.cpp)"
    [ "$core" -gt 0 ]
    ;;
esac
