#!/bin/bash
# Checks that every #include "dir/..." in src/ runs down the layers, never up:
# run -> strip -> screen -> console -> filter -> tables -> platform. A file may include its own
# folder's headers and any lower layer's (the filter's converters read the tables).
# Usage: layer_order.sh SOURCE_DIR (the top of the repository).
set -euo pipefail
src="${1:?usage: layer_order.sh SOURCE_DIR}/src"
rank() {
  case "$1" in
    run) echo 7 ;; strip) echo 6 ;; screen) echo 5 ;; console) echo 4 ;;
    filter) echo 3 ;; tables) echo 2 ;; platform) echo 1 ;; *) echo 0 ;;
  esac
}
faults=0
checked=0
while IFS= read -r file; do
  from="${file#"$src"/}"
  from="${from%%/*}"
  from_rank=$(rank "$from")
  if [ "$from_rank" -eq 0 ]; then
    echo "layer_order: $file: src/$from is no known layer" >&2
    faults=$((faults + 1))
    continue
  fi
  while IFS= read -r line; do
    name=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$line")
    checked=$((checked + 1))
    case "$name" in */*) ;; *) continue ;; esac
    to="${name%%/*}"
    [ "$to" = "$from" ] && continue
    to_rank=$(rank "$to")
    if [ "$to_rank" -eq 0 ] || [ "$to_rank" -ge "$from_rank" ]; then
      echo "layer_order: ${file#"$src"/}: #include \"$name\" runs from $from up or across to $to" >&2
      faults=$((faults + 1))
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
if [ "$checked" -eq 0 ]; then
  echo "layer_order: no #include found under $src" >&2
  exit 1
fi
[ "$faults" -eq 0 ] || exit 1
echo "layer_order: every include in $src runs down the layers"
