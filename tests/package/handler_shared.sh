#!/bin/bash
# Checks that every value the signal and console control handlers share is declared one way,
# HANDLER_SHARED, and is named with its file in the list of src/platform/handler_shared.h, the one
# place a reader learns what the handlers may touch; and that no value is declared the old way
# (volatile, sig_atomic_t), outside that list.
# Usage: handler_shared.sh SOURCE_DIR (the top of the repository).
set -euo pipefail
src="${1:?usage: handler_shared.sh SOURCE_DIR}/src"
list="$src/platform/handler_shared.h"
faults=0
declared=0
while IFS= read -r hit; do
  file="${hit%%:*}"
  echo "handler_shared: ${file#"$src"/}: ${hit#*:*:} is no HANDLER_SHARED value" >&2
  faults=$((faults + 1))
done < <(grep -rnwE 'volatile|sig_atomic_t' "$src" || true)
while IFS= read -r file; do
  [ "$file" = "$list" ] && continue
  from="${file#"$src"/}"
  if ! grep -qF "$from" "$list"; then
    echo "handler_shared: $from shares values with the handlers but is not in the list" >&2
    faults=$((faults + 1))
  fi
  while IFS= read -r name; do
    declared=$((declared + 1))
    if ! grep -qw -- "$name" "$list"; then
      echo "handler_shared: $from: $name is not in the list of src/platform/handler_shared.h" >&2
      faults=$((faults + 1))
    fi
  done < <(grep -oE 'HANDLER_SHARED<[^>]*>[[:space:]]+[A-Za-z_][A-Za-z0-9_]*' "$file" |
    sed -E 's/.*[[:space:]]//')
done < <(grep -rlF 'HANDLER_SHARED<' "$src" | sort)
if [ "$declared" -eq 0 ]; then
  echo "handler_shared: no HANDLER_SHARED value found under $src" >&2
  exit 1
fi
[ "$faults" -eq 0 ] || exit 1
echo "handler_shared: every value the handlers share is HANDLER_SHARED and in the list"
