#!/usr/bin/env bash
# Installs what is missing, builds and starts Korvane with the bundled sample sessions.
# The samples are copied into build/sessions on the first run, so the lap settings that
# Korvane writes into them never touch the copies in the repository.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
export KORVANE_BUILD_DIR="${KORVANE_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" -DKORVANE_BUILD_TESTS=OFF

bin="$KORVANE_BUILD_DIR/bin"
sessions="$KORVANE_BUILD_DIR/sessions"
if [ ! -d "$sessions" ]; then
    mkdir -p "$sessions"
    cp "$root"/samples/*.CDR "$sessions"/
fi
if [ ! -f "$bin/AppConfig.cfg" ]; then
    # The default settings, with the source folder pointing at the copied samples (CR LF lines).
    sed "s#^SourcePath=.*#SourcePath=$sessions\r#" "$root/samples/AppConfig.cfg" > "$bin/AppConfig.cfg"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display is available, so Korvane cannot open its window here."
    echo "Start it under a virtual X server instead:  xvfb-run -a $bin/korvane"
    exit 1
fi
exec "$bin/korvane"
