#!/usr/bin/env bash
# Loading a session and cutting its laps, side by side with pandas.read_csv on the same file in the
# same run: a generated 200 MB session recorded at 1,000 samples per second with both lap settings
# stored, and a realistic 10-minute session at 10 samples per second. Every figure is taken with the
# file in the page cache (each is read once before timing), and printed with its conditions:
#   warm process   the load repeated in one process (bench_Session, Google Benchmark): the median
#                  load, with the mean and the slowest (a shared machine stalls a load now and then)
#   fresh process  one load as the first thing a new process does (bench_Session --fresh), 5 runs
# GB/s is 10^9 bytes a second of wall-clock time; peak RSS is the process's peak resident size.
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
    bytes=$(stat -c %s "$file")
    echo "== $(basename "$file"): $bytes bytes, $(($(wc -l < "$file"))) lines"
    json="$(mktemp)"
    KORVANE_SESSION_FILE="$file" "$build/bin/bench_Session" --benchmark_format=json --benchmark_out="$json" \
        --benchmark_out_format=json >/dev/null
    korvane_ms=$(python3 -c "import json; b=json.load(open('$json'))['benchmarks'][0]; print('%.2f' % b['median_ms'])")
    python3 -c "import json; b=json.load(open('$json'))['benchmarks'][0]; print('Korvane, warm process:  LoadSource+BuildLaps median %.1f ms, %.2f GB/s (mean %.1f ms, slowest %.1f ms of %d loads), %d laps, peak RSS %.0f MB (%.3f x file)' % (b['median_ms'], $bytes / b['median_ms'] / 1e6, b['real_time'], b['slowest_ms'], b['iterations'], b['laps'], b['peak_rss_MB'], b['peak_rss_x_file']))"
    rm -f "$json"
    fresh="$(for run in 1 2 3 4 5; do KORVANE_SESSION_FILE="$file" "$build/bin/bench_Session" --fresh; done)"
    python3 - "$fresh" <<'PY'
import re, statistics, sys
runs = [line for line in sys.argv[1].splitlines() if line.startswith('fresh process')]
ms = sorted(float(re.search(r': ([0-9.]+) ms', line).group(1)) for line in runs)
peak = max(float(re.search(r'\(([0-9.]+) x file', line).group(1)) for line in runs)
print('Korvane, fresh process: LoadSource+BuildLaps median %.1f ms (min %.1f, max %.1f of %d runs), peak RSS %.3f x file'
      % (statistics.median(ms), ms[0], ms[-1], len(ms), peak))
PY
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
    echo "pandas.read_csv(sep=' '), same file:     $pandas_ms ms (best of 3)"
    python3 -c "print('ratio pandas / Korvane (warm process, median load):  %.1f x' % ($pandas_ms / $korvane_ms))"
done
