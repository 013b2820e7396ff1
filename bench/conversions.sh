#!/usr/bin/env bash
# The conversions beside the plain strip: times `vornstrip --utf8`, `--ansi`, `--ansi=cp437` and
# `--html` on the bulletin-board corpus against the plain strip of the same file, and against the
# tools a user has for the nearest job, aha and ansifilter turning the ANSI file of the same
# bulletin into HTML.
# Prints the medians, the ratio to the plain strip, MB/s of input and peak RSS, then the targets.
# Run from bench/run.sh, or alone:
#   bench/conversions.sh [BUILD_DIR]   SIZE (default 268435456) and RUNS (default 5) as in run.sh
set -euo pipefail

build=${1:-build}
vornstrip=$(realpath "$build/vornstrip")
make_corpus=$(realpath "$build/bench/vornstrip_corpus")
size=${SIZE:-268435456}
runs=${RUNS:-5}
for tool in setsid /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "conversions.sh: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d /dev/shm/vornstrip-conversions.XXXXXX)
trap 'rm -rf "$work"' EXIT
export IN="$work/in" OUT="$work/out" ANSI="$work/in.ans" VORNSTRIP=$vornstrip

names=(plain utf8 ansi ansi-cp437 html)
declare -A command=(
  [plain]='setsid -w "$VORNSTRIP" "$IN" "$OUT" NORAM 2>/dev/null'
  [utf8]='setsid -w "$VORNSTRIP" --utf8 "$IN" "$OUT" NORAM 2>/dev/null'
  [ansi]='setsid -w "$VORNSTRIP" --ansi "$IN" "$OUT" NORAM 2>/dev/null'
  [ansi-cp437]='setsid -w "$VORNSTRIP" --ansi=cp437 "$IN" "$OUT" NORAM 2>/dev/null'
  [html]='setsid -w "$VORNSTRIP" --html "$IN" "$OUT" NORAM 2>/dev/null'
  [aha]='aha -f "$ANSI" > "$OUT"'
  [ansifilter]='ansifilter --html --max-size=4G -i "$ANSI" -o "$OUT"'
)
tools=()
for tool in aha ansifilter; do
  if command -v "$tool" >/dev/null; then tools+=("$tool"); else echo "($tool is not installed: left out)"; fi
done

run_once() {
  rm -f "$OUT"
  local start end
  start=$(date +%s%N)
  /usr/bin/time -v -o "$work/time" sh -c "$1" </dev/null
  end=$(date +%s%N)
  echo "$((end - start)) $(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

"$make_corpus" corpus "$size" "$IN"
sh -c "${command[ansi]}" && mv "$OUT" "$ANSI"
declare -A times=() rss=()
for round in $(seq 1 "$runs"); do
  for name in "${names[@]}" "${tools[@]}"; do
    # The other tools are many times slower and not what is measured: one run each.
    case $name in aha | ansifilter) [ "$round" -eq 1 ] || continue ;; esac
    read -r ns kib < <(run_once "${command[$name]}")
    times[$name]+="$ns "
    [ "${rss[$name]:-0}" -ge "$kib" ] || rss[$name]=$kib
  done
done
rm -f "$OUT"

echo
echo "conversions of the corpus ($size bytes; the ANSI file aha and ansifilter read: $(stat -c %s "$ANSI") bytes)"
printf '%-12s %10s %9s %9s %14s\n' contender time/ms 'x plain' MB/s 'peak RSS/KiB'
declare -A median_ns=()
for name in "${names[@]}" "${tools[@]}"; do
  median_ns[$name]=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | median)
done
for name in "${names[@]}" "${tools[@]}"; do
  awk -v n="$name" -v t="${median_ns[$name]}" -v p="${median_ns[plain]}" -v s="$size" -v r="${rss[$name]}" \
    'BEGIN { printf "%-12s %10.1f %9.2f %9.0f %14d\n", n, t / 1e6, t / p, s / (t / 1e9) / 1e6, r }'
done
echo
awk -v t="${median_ns[utf8]}" -v p="${median_ns[plain]}" -v r="${rss[utf8]}" 'BEGIN {
  printf "target: --utf8 at most 1.5 x the plain strip: %.2f x, %s\n", t / p, (t <= 1.5 * p ? "met" : "MISSED")
  printf "target: --utf8 peak RSS at most 4096 KiB: %d KiB, %s\n", r, (r <= 4096 ? "met" : "MISSED") }'
for name in ansi ansi-cp437 html; do
  awk -v n="$name" -v t="${median_ns[$name]}" -v p="${median_ns[plain]}" -v r="${rss[$name]}" 'BEGIN {
    printf "target: --%s at most 3 x the plain strip: %.2f x, %s\n", n, t / p, (t <= 3 * p ? "met" : "MISSED")
    printf "target: --%s peak RSS at most 4096 KiB: %d KiB, %s\n", n, r, (r <= 4096 ? "met" : "MISSED") }' |
    sed 's/--ansi-cp437/--ansi=cp437/'
done
