#!/usr/bin/env bash
# Installs what is missing, builds and starts Korvane with the bundled sample sessions.
# The build copies the samples into build/sessions, so the lap settings that Korvane writes
# into them never touch the copies in the repository.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
export KORVANE_BUILD_DIR="${KORVANE_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" -DKORVANE_BUILD_TESTS=OFF

# The build gives bin/ its default settings and sessions/ its copy of the samples.
bin="$KORVANE_BUILD_DIR/bin"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display is available, so Korvane cannot open its window here."
    echo "Start it under a virtual X server instead:  xvfb-run -a $bin/korvane"
    exit 1
fi
exec "$bin/korvane"
