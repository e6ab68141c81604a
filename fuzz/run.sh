#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs the session file fuzzer for N seconds (default 300)
# from the seed corpus in tests/data/fuzz_corpus (new finds go to build-fuzz/corpus).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KORVANE_WITH_BENCH_TOOLS=1 "$root/scripts/install-deps.sh"
cmake -S "$root/fuzz" -B "$root/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$root/build-fuzz"
mkdir -p "$root/build-fuzz/corpus"
cd "$root/build-fuzz"
./fuzz_LoadSource -max_total_time="${1:-300}" -max_len=4096 -timeout=10 corpus "$root/tests/data/fuzz_corpus"
