#!/usr/bin/env bash
# Builds the package of a configured build tree into a scratch directory and checks what it holds.
#   deb: the Debian package holds the program, the compressed manual page and changelog, the
#        README, the pages of docs/ beside it and the copyright file, carries the version
#        1.00~beta, and says what it depends on: the shared libraries of a dynamically linked
#        program, nothing for a static one. Where lintian is installed, the package must pass it
#        with no error and no warning.
#   zip: the Windows zip of a cross build holds exactly vornstrip.exe, the README and the
#        licence, in one folder named after the version, and the pages of docs/ in a docs folder
#        below it; the program in it is a Windows executable.
# Each page a package holds is the source tree's own, byte for byte.
#   package_contents.sh deb|zip CPACK BUILD_DIR
set -euo pipefail
kind=$1
cpack=$2
build=$3
case $kind in
deb) generator=DEB ;;
zip) generator=ZIP ;;
*) echo "unknown package kind: $kind (deb or zip)"; exit 2 ;;
esac

source_tree=$(cd "$(dirname "$0")/../.." && pwd)
# The pages of docs/ that go beside the README.
pages=(design.md platforms.md speed.md differences.md)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vornstrip-$kind-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

"$cpack" -G "$generator" --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log"
  exit 1
}

# same_page PAGE COPY: fails when COPY is not the source tree's docs/PAGE.
same_page() {
  cmp -s "$source_tree/docs/$1" "$2" || { echo "the package's $1 is not docs/$1 of the source tree"; exit 1; }
}

check_deb() {
  local packages=("$scratch"/vornstrip_*.deb)
  [ -f "${packages[0]}" ] || { echo "cpack made no vornstrip_*.deb"; ls -l "$scratch"; exit 1; }
  local deb=${packages[0]}

  dpkg-deb -c "$deb" | tee "$scratch/contents"
  local status=0 path page
  for path in ./usr/bin/vornstrip ./usr/share/man/man1/vornstrip.1.gz ./usr/share/doc/vornstrip/README.md \
    ./usr/share/doc/vornstrip/changelog.gz ./usr/share/doc/vornstrip/copyright \
    "${pages[@]/#/./usr/share/doc/vornstrip/}"; do
    grep -q " $path\$" "$scratch/contents" || { echo "missing from the package: $path"; status=1; }
  done
  [ $status -eq 0 ] || exit 1
  for page in "${pages[@]}"; do
    dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/doc/vornstrip/$page" >"$scratch/$page"
    same_page "$page" "$scratch/$page"
  done

  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/vornstrip.1.gz | gzip -t
  # Each file is taken whole before it is read: a reader that stops early (head, grep -q) would
  # end the pipe's writer by SIGPIPE, which pipefail takes for a failure.
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/vornstrip/changelog.gz >"$scratch/changelog.gz"
  gzip -dc "$scratch/changelog.gz" >"$scratch/changelog"
  head -1 "$scratch/changelog" | grep -q '^vornstrip (1\.00~beta) ' ||
    { echo "the changelog does not start with 1.00~beta"; exit 1; }
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/vornstrip/copyright >"$scratch/copyright"
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$scratch/copyright" ||
    { echo "the copyright file is not in Debian's machine-readable format"; exit 1; }
  [ "$(dpkg-deb -f "$deb" Version)" = "1.00~beta" ] || { echo "the package version is not 1.00~beta"; exit 1; }
  local fields
  fields=$(dpkg-deb -f "$deb" Package Maintainer Section Depends)
  echo "$fields"
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/vornstrip >"$scratch/vornstrip"
  local required=(Package Maintainer Section)
  readelf -d "$scratch/vornstrip" >"$scratch/dynamic"
  if grep -q '(NEEDED)' "$scratch/dynamic"; then
    required+=(Depends)
  elif grep -q '^Depends:' <<<"$fields"; then
    echo "the program is linked statically, yet the package depends on something"
    exit 1
  fi
  local field
  for field in "${required[@]}"; do
    grep -q "^$field: ." <<<"$fields" || { echo "the package has no $field field"; exit 1; }
  done

  if command -v lintian >/dev/null; then
    # Errors and warnings fail; lintian's remark on running as root is not about the package.
    local lint_status=0
    lintian --fail-on error,warning "$deb" >"$scratch/lintian" 2>&1 || lint_status=$?
    grep -v 'running with root privileges' "$scratch/lintian" || true
    [ $lint_status -eq 0 ] || { echo "lintian finds fault with the package"; exit 1; }
  else
    echo "lintian is not installed: the package's lint is not checked"
  fi
}

check_zip() {
  local zip=$scratch/vornstrip-1.00~beta-win64.zip
  [ -f "$zip" ] || { echo "cpack made no vornstrip-1.00~beta-win64.zip"; ls -l "$scratch"; exit 1; }

  local listing expected folder=vornstrip-1.00~beta-win64 page
  listing=$(cd "$scratch" && cmake -E tar tf "$zip" | LC_ALL=C sort)
  echo "$listing"
  expected=$(printf '%s\n' "$folder/LICENSE" "$folder/README.md" "$folder/vornstrip.exe" \
    "$folder/docs/" "${pages[@]/#/$folder/docs/}" | LC_ALL=C sort)
  [ "$listing" = "$expected" ] || { echo "the zip should hold exactly:"; echo "$expected"; exit 1; }

  (cd "$scratch" && cmake -E tar xf "$zip")
  head -c 2 "$scratch/$folder/vornstrip.exe" | grep -q '^MZ' ||
    { echo "vornstrip.exe in the zip is not a Windows executable"; exit 1; }
  for page in "${pages[@]}"; do
    same_page "$page" "$scratch/$folder/docs/$page"
  done
}

"check_$kind"
