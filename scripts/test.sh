#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors (benchmarks compiled, not run) and runs
# every test headless; then builds and runs the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer. KORVANE_SKIP_SANITIZE=1 skips the second run (for quick local runs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen

started=$SECONDS
timings=""
minutes() { printf '%dm %02ds' $(($1 / 60)) $(($1 % 60)); }
# Prints how long the builds and the whole command took, however the command ends.
trap 'echo "== Time: ${timings}whole command $(minutes $((SECONDS - started)))"' EXIT

run_suite() {
    local build="$1" name="$2"
    shift 2
    local begin=$SECONDS
    KORVANE_BUILD_DIR="$build" "$root/scripts/build.sh" -DKORVANE_WERROR=ON -DKORVANE_BUILD_TESTS=ON "$@"
    timings+="$name build $(minutes $((SECONDS - begin))), "
    (cd "$build" && ctest --output-on-failure -j "$(nproc)")
}

run_suite "${KORVANE_BUILD_DIR:-$root/build-test}" plain -DKORVANE_BUILD_BENCH=ON -DKORVANE_SANITIZE=OFF
if [ "${KORVANE_SKIP_SANITIZE:-0}" != 1 ]; then
    echo "== The suite again under AddressSanitizer and UndefinedBehaviorSanitizer"
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
    run_suite "$root/build-test-sanitize" sanitizer -DKORVANE_BUILD_BENCH=OFF -DKORVANE_SANITIZE=ON
fi
