#!/usr/bin/env bash
# A racer's day in the real window on a 200 MB session (bench_RacerDay): builds the benchmark
# (Release, into build-bench), generates the session once (1,000 samples a second, both lap
# settings stored) and runs it. KORVANE_RUNS sets the number of runs (default 3).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVANE_BENCH_BUILD_DIR:-$root/build-bench}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_BENCH=ON \
    -DKORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_RacerDay korvane_generate_session >/dev/null
data="$build/bench-data"
mkdir -p "$data"
big="$data/session_1000hz_200mb.CDR"
[ -f "$big" ] || "$build/bin/korvane_generate_session" --seed 7 --rate 1000 --megabytes 200 --lap-times -o "$big" 2>/dev/null
KORVANE_SESSION_FILE="$big" "$build/bin/bench_RacerDay"
