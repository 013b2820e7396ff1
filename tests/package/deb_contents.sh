#!/usr/bin/env bash
# Builds the Debian package of a configured build tree into a scratch directory and checks that
# it holds the program, the compressed manual page and changelog, the README and the copyright
# file, carries the version 1.00~beta, and says what it depends on: the shared libraries of a
# dynamically linked program, nothing for a static one. Where lintian is installed, the package
# must pass it with no error and no warning.
#   deb_contents.sh CPACK BUILD_DIR
set -euo pipefail
cpack=$1
build=$2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vornstrip-deb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log"
  exit 1
}
packages=("$scratch"/vornstrip_*.deb)
[ -f "${packages[0]}" ] || { echo "cpack made no vornstrip_*.deb"; ls -l "$scratch"; exit 1; }
deb=${packages[0]}

dpkg-deb -c "$deb" | tee "$scratch/contents"
status=0
for path in ./usr/bin/vornstrip ./usr/share/man/man1/vornstrip.1.gz ./usr/share/doc/vornstrip/README.md \
  ./usr/share/doc/vornstrip/changelog.gz ./usr/share/doc/vornstrip/copyright; do
  grep -q " $path\$" "$scratch/contents" || { echo "missing from the package: $path"; status=1; }
done
[ $status -eq 0 ] || exit 1

dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/vornstrip.1.gz | gzip -t
# Each file is taken whole before it is read: a reader that stops early (head, grep -q) would end
# the pipe's writer by SIGPIPE, which pipefail takes for a failure.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/vornstrip/changelog.gz >"$scratch/changelog.gz"
gzip -dc "$scratch/changelog.gz" >"$scratch/changelog"
head -1 "$scratch/changelog" | grep -q '^vornstrip (1\.00~beta) ' ||
  { echo "the changelog does not start with 1.00~beta"; exit 1; }
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/vornstrip/copyright >"$scratch/copyright"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$scratch/copyright" ||
  { echo "the copyright file is not in Debian's machine-readable format"; exit 1; }
[ "$(dpkg-deb -f "$deb" Version)" = "1.00~beta" ] || { echo "the package version is not 1.00~beta"; exit 1; }
fields=$(dpkg-deb -f "$deb" Package Maintainer Section Depends)
echo "$fields"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/vornstrip >"$scratch/vornstrip"
required=(Package Maintainer Section)
readelf -d "$scratch/vornstrip" >"$scratch/dynamic"
if grep -q '(NEEDED)' "$scratch/dynamic"; then
  required+=(Depends)
elif grep -q '^Depends:' <<<"$fields"; then
  echo "the program is linked statically, yet the package depends on something"
  exit 1
fi
for field in "${required[@]}"; do
  grep -q "^$field: ." <<<"$fields" || { echo "the package has no $field field"; exit 1; }
done

if command -v lintian >/dev/null; then
  # Errors and warnings fail; lintian's remark on running as root is not about the package.
  lint_status=0
  lintian --fail-on error,warning "$deb" >"$scratch/lintian" 2>&1 || lint_status=$?
  grep -v 'running with root privileges' "$scratch/lintian" || true
  [ $lint_status -eq 0 ] || { echo "lintian finds fault with the package"; exit 1; }
else
  echo "lintian is not installed: the package's lint is not checked"
fi
