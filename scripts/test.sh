#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors (benchmarks compiled, not run) and runs
# every test headless; then builds and runs the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer. KORVANE_SKIP_SANITIZE=1 skips the second run (for quick local runs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen

run_suite() {
    local build="$1"
    shift
    KORVANE_BUILD_DIR="$build" "$root/scripts/build.sh" -DKORVANE_WERROR=ON -DKORVANE_BUILD_TESTS=ON "$@"
    (cd "$build" && ctest --output-on-failure -j "$(nproc)")
}

run_suite "${KORVANE_BUILD_DIR:-$root/build-test}" -DKORVANE_BUILD_BENCH=ON -DKORVANE_SANITIZE=OFF
if [ "${KORVANE_SKIP_SANITIZE:-0}" != 1 ]; then
    echo "== The suite again under AddressSanitizer and UndefinedBehaviorSanitizer"
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
    run_suite "$root/build-test-sanitize" -DKORVANE_BUILD_BENCH=OFF -DKORVANE_SANITIZE=ON
fi
