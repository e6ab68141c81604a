#!/usr/bin/env bash
# Kills a lap settings writer at random moments, many times, on a large session file; after each
# kill the next read must find exactly the old or the new bytes and nothing left beside the file.
# Arguments: trials per file shape (100) and megabytes of sample lines (200). The tests are taken
# from $KORVANE_BUILD_DIR (build-test), which scripts/test.sh builds.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${KORVANE_BUILD_DIR:-$root/build-test}"
export KORVANE_KILL_TRIALS="${1:-100}" KORVANE_KILL_MB="${2:-200}"
export QTEST_FUNCTION_TIMEOUT=86400000 # milliseconds: Qt Test stops a test function after 300 s
exec "$build/bin/settings_tst_ProfileFileSafety" killedWritesLeaveOldOrNewBytes
