#!/usr/bin/env bash
# Runs one of the window benchmarks on a 200 MB session: builds it (Release, into build-bench),
# generates the session once (1,000 samples a second, both lap settings stored) and runs the
# benchmark with KORVANE_SESSION_FILE naming it. Usage: run_on_big_session.sh BENCHMARK
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="$1"
build="${KORVANE_BENCH_BUILD_DIR:-$root/build-bench}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_BENCH=ON \
    -DKORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target "$target" korvane_generate_session >/dev/null
data="$build/bench-data"
mkdir -p "$data"
big="$data/session_1000hz_200mb.CDR"
[ -f "$big" ] || "$build/bin/korvane_generate_session" --seed 7 --rate 1000 --megabytes 200 --lap-times -o "$big" 2>/dev/null
KORVANE_SESSION_FILE="$big" "$build/bin/$target"
