#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test headless.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
export KORVANE_BUILD_DIR="${KORVANE_BUILD_DIR:-$root/build-test}"
"$root/scripts/build.sh" -DKORVANE_WERROR=ON -DKORVANE_BUILD_TESTS=ON
cd "$KORVANE_BUILD_DIR"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "$(nproc)"
