#!/usr/bin/env bash
# Installs the Debian 12 packages that Korvane needs to build, test and run; only what is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config clang-format
    qt6-base-dev qt6-svg-dev libqcustomplot-dev libgl-dev
    xvfb xauth
    libbenchmark-dev
    libxxhash-dev
    desktop-file-utils appstream dpkg-dev lintian
)
if [ "${KORVANE_WITH_BENCH_TOOLS:-0}" = 1 ]; then
    packages+=(python3-pandas clang libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" != 0 ]; then
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
