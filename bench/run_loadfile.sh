#!/usr/bin/env bash
# Builds the LoadFile benchmark (Release, into build-bench) and runs it. Arguments go to the
# benchmark (for example --benchmark_repetitions=3); KORVANE_BENCH_FILE and KORVANE_BENCH_MB choose
# the file it reads.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVANE_BENCH_BUILD_DIR:-$root/build-bench}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_BENCH=ON \
    -DKORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_LoadFile
"$build/bin/bench_LoadFile" "$@"
