#!/usr/bin/env bash
# Installs those of the Debian packages named as arguments that are missing, through apt-get as
# root or through sudo otherwise. Before it installs, it says which are missing and, for each of
# the large ones (Wine, MinGW-w64, Chromium), what it takes to download and to install.
set -euo pipefail
missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -gt 0 ] || exit 0
echo "Missing, to be installed: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq

# The download counts the packages it pulls in too; the installed size is the package's own.
for package in "${missing[@]}"; do
  case $package in
  wine | wine64 | g++-mingw-w64* | chromium) ;;
  *) continue ;;
  esac
  download=$(apt-get install --print-uris -qq "$package" 2>/dev/null |
    awk '$3 ~ /^[0-9]+$/ { sum += $3 } END { if (sum) printf "%.0f MB", sum / 1e6 }') || download=
  installed=$(apt-cache show --no-all-versions "$package" 2>/dev/null |
    awk '/^Installed-Size:/ { printf "%.0f MB", $2 / 1024; exit }') || installed=
  echo "  $package: download ${download:-unknown} with what it needs, installed ${installed:-unknown} itself"
done

# All of it together, with what it pulls in, as apt counts it (it answers its own question no).
"${sudo_cmd[@]}" apt-get install --assume-no -o DPkg::Lock::Timeout=600 "${missing[@]}" 2>/dev/null |
  grep -E '^(Need to get|After this operation)' | sed 's/^/  /' || true

# Another install may hold the package lock for a while: wait for it rather than fail.
"${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${missing[@]}"
