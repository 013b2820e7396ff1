#!/usr/bin/env bash
# Makes docs/bulletin-page.png, the picture of the sample bulletin as an HTML page in README.md:
# converts examples/bulletin.txt with build/vornstrip --html and takes headless Chromium's
# screenshot of the page. Optional argument: the picture's path (default docs/bulletin-page.png).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
picture=${1:-docs/bulletin-page.png}
case $picture in /*) ;; *) picture=$root/$picture ;; esac

bash scripts/install-packages.sh build-essential cmake chromium fonts-dejavu-core
[ -x build/vornstrip ] || bash scripts/build.sh

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vornstrip-page-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp examples/bulletin.txt "$scratch/BULLETIN.TXT"
(cd "$scratch" && "$root/build/vornstrip" --html BULLETIN.TXT BULLETIN.HTML NORAM </dev/null >/dev/null 2>&1)
# Reduced motion: the blinking words are caught shown, not half way.
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --force-prefers-reduced-motion \
  --force-device-scale-factor=1 --window-size=700,300 --user-data-dir="$scratch/profile" \
  --screenshot="$picture" "file://$scratch/BULLETIN.HTML" >/dev/null 2>&1
echo "Wrote $picture"
