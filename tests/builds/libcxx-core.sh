#!/usr/bin/env bash
# Builds the calculation core with clang and libc++ in its own tree.
#   libcxx-core.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="-stdlib=libc++ -Werror" \
  -DPRICECALC_CORE_ONLY=ON -DPRICECALC_BENCHMARKS=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$2" -j2 --target calc
