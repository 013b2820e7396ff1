#!/usr/bin/env bash
# Makes docs/screen.svg, the README's picture of the screen: runs build/vornstrip on the sample
# bulletin in an 80x25 pseudo-terminal and draws what the terminal emulator of the end-to-end
# tests shows at the end. Re-run it after a change to the screen. Optional argument: the picture's
# path (default docs/screen.svg).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
picture=${1:-docs/screen.svg}
case $picture in /*) ;; *) picture=$root/$picture ;; esac

# The tool sits beside the tests and reads the screen with their libvterm reader.
bash scripts/install-packages.sh build-essential cmake pkg-config googletest libgtest-dev libvterm-dev
cmake -S . -B build -DVORNSTRIP_TESTS=ON >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target vornstrip vornstrip_screen_picture

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vornstrip-picture-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp examples/bulletin.txt "$scratch/BULLETIN.TXT"
(cd "$scratch" && VORNSTRIP_UNDER_TEST="$root/build/vornstrip" \
  "$root/build/tests/vornstrip_screen_picture" "$picture" BULLETIN.TXT BULLETIN.OUT)
echo "Wrote $picture"
