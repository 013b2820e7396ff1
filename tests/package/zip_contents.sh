#!/usr/bin/env bash
# Builds the Windows zip of a configured cross build tree into a scratch directory and checks that
# it holds exactly vornstrip.exe, the README and the licence, in one folder named after the
# version, and that the program in it is a Windows executable.
#   zip_contents.sh CPACK BUILD_DIR
set -euo pipefail
cpack=$1
build=$2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vornstrip-zip-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

"$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log"
  exit 1
}
zip=$scratch/vornstrip-1.00~beta-win64.zip
[ -f "$zip" ] || { echo "cpack made no vornstrip-1.00~beta-win64.zip"; ls -l "$scratch"; exit 1; }

listing=$(cd "$scratch" && cmake -E tar tf "$zip" | sort)
echo "$listing"
expected=$(printf '%s\n' vornstrip-1.00~beta-win64/LICENSE vornstrip-1.00~beta-win64/README.md \
  vornstrip-1.00~beta-win64/vornstrip.exe)
[ "$listing" = "$expected" ] || { echo "the zip should hold exactly:"; echo "$expected"; exit 1; }

(cd "$scratch" && cmake -E tar xf "$zip")
head -c 2 "$scratch/vornstrip-1.00~beta-win64/vornstrip.exe" | grep -q '^MZ' ||
  { echo "vornstrip.exe in the zip is not a Windows executable"; exit 1; }
