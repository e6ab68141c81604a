#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs one for N seconds (default 300): fuzz_LoadSource (the
# default, session files, seeds in tests/data/fuzz_corpus) or fuzz_Analysis (the analysis, seeds in
# tests/data/fuzz_corpus_analysis). New finds go to build-fuzz/corpus (corpus-analysis).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${2:-fuzz_LoadSource}"
case "$target" in
fuzz_LoadSource) seeds="$root/tests/data/fuzz_corpus" finds=corpus length=4096 ;;
fuzz_Analysis) seeds="$root/tests/data/fuzz_corpus_analysis" finds=corpus-analysis length=16384 ;;
*) echo "unknown target $target: fuzz_LoadSource or fuzz_Analysis" >&2; exit 2 ;;
esac
KORVANE_WITH_BENCH_TOOLS=1 "$root/scripts/install-deps.sh"
cmake -S "$root/fuzz" -B "$root/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$root/build-fuzz" --target "$target"
mkdir -p "$root/build-fuzz/$finds"
cd "$root/build-fuzz"
"./$target" -max_total_time="${1:-300}" -max_len="$length" -timeout=10 "$finds" "$seeds"
