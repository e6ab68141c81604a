#!/usr/bin/env bash
# Loading a session and cutting its laps, side by side with pandas.read_csv on the same file:
# a generated 200 MB session recorded at 1,000 samples per second with both lap settings stored,
# and a realistic 10-minute session at 10 samples per second. Prints both times and the ratio.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVANE_BENCH_BUILD_DIR:-$root/build-bench}"
KORVANE_WITH_BENCH_TOOLS=1 "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_BENCH=ON \
    -DKORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_Session korvane_generate_session >/dev/null

data="$build/bench-data"
mkdir -p "$data"
big="$data/session_1000hz_200mb.CDR"
small="$data/session_10min.CDR"
[ -f "$big" ] || "$build/bin/korvane_generate_session" --seed 7 --rate 1000 --megabytes 200 --lap-times -o "$big" 2>/dev/null
[ -f "$small" ] || "$build/bin/korvane_generate_session" --seed 8 --rate 10 --seconds 600 --lap-times -o "$small" 2>/dev/null

for file in "$big" "$small"; do
    echo "== $(basename "$file"): $(du -h "$file" | cut -f1), $(($(wc -l < "$file"))) lines"
    json="$(mktemp)"
    KORVANE_SESSION_FILE="$file" "$build/bin/bench_Session" --benchmark_format=json --benchmark_out="$json" \
        --benchmark_out_format=json >/dev/null
    korvane_ms=$(python3 -c "import json,sys; b=json.load(open('$json'))['benchmarks'][0]; print('%.1f' % b['real_time'])")
    python3 -c "import json; b=json.load(open('$json'))['benchmarks'][0]; print('Korvane  LoadSource+BuildLaps: %.1f ms, %d laps, peak RSS %.0f MB (%.2f x file)' % (b['real_time'], b['laps'], b['peak_rss_MB'], b['peak_rss_x_file']))"
    rm -f "$json"
    pandas_ms=$(/usr/bin/python3 - "$file" <<'PY'
import sys, time
import warnings
import pandas
warnings.simplefilter('ignore')
path = sys.argv[1]
best = None
for _ in range(3):
    start = time.perf_counter()
    # The profile line and the header line stand before the channel names; the lap settings
    # lines at the end are no table rows.
    pandas.read_csv(path, sep=' ', skiprows=2, on_bad_lines='skip')
    elapsed = (time.perf_counter() - start) * 1000
    best = elapsed if best is None else min(best, elapsed)
print('%.1f' % best)
PY
)
    echo "pandas   read_csv(sep=' '):    $pandas_ms ms (best of 3)"
    python3 -c "print('ratio    pandas / Korvane:     %.1f x' % ($pandas_ms / $korvane_ms))"
done
