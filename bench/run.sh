#!/usr/bin/env bash
# The speed comparison: generates the corpus and the two worst cases in /dev/shm, runs vornstrip
# beside cat (the floor), the perl one-liner and the shell pipeline that do the same job, checks
# that every output is byte-identical, and prints one table per input: median time, ratio to cat,
# MB/s and peak RSS.
#
# usage: bench/run.sh [BUILD_DIR]     (a Release build configured with -DVORNSTRIP_BENCH=ON)
# environment: SIZE   input size in bytes (default 268435456, 256 MiB)
#              RUNS   runs of cat and vornstrip on each input, interleaved (default 7); perl
#                     and the pipeline run at most 3 times
#              INPUTS which inputs (default "corpus all01 all03")
#              CONSOLE none (default: no controlling terminal, as under cron) or pty (vornstrip
#                      draws its screen on a pseudo-terminal made by script(1))
set -euo pipefail

build=${1:-build}
vornstrip=$(realpath "$build/vornstrip")
make_corpus=$(realpath "$build/bench/vornstrip_corpus")
size=${SIZE:-268435456}
runs=${RUNS:-7}
inputs=${INPUTS:-corpus all01 all03}
console=${CONSOLE:-none}

for tool in perl tr unix2dos setsid /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed" >&2; exit 1; }
done
[ -x "$vornstrip" ] && [ -x "$make_corpus" ] || {
  echo "run.sh: build first: cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DVORNSTRIP_BENCH=ON && cmake --build $build" >&2
  exit 1
}

work=$(mktemp -d /dev/shm/vornstrip-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
export IN="$work/in" OUT="$work/out"

# Each contender reads $IN and writes $OUT. The stripper runs with NORAM, so a TEMP in the
# environment does not stage its output.
names=(cat vornstrip perl pipeline)
declare -A command=(
  [cat]='cat "$IN" > "$OUT"'
  [vornstrip]='setsid -w "$VORNSTRIP" "$IN" "$OUT" NORAM 2>/dev/null'
  [perl]="perl -0777 -pe 's/\\x03(.|\\z)//gs; tr/\\x00-\\x09\\x0b-\\x0f//d; s/\\n/\\r\\n/g' \"\$IN\" > \"\$OUT\""
  [pipeline]="perl -0777 -pe 's/\\x03(.|\\z)//gs' \"\$IN\" | tr -d '\\000-\\011\\013-\\017' | unix2dos > \"\$OUT\""
)
if [ "$console" = pty ]; then
  command[vornstrip]='script -qec "\"$VORNSTRIP\" \"$IN\" \"$OUT\" NORAM" /dev/null >/dev/null'
fi
export VORNSTRIP=$vornstrip

now_ns() { date +%s%N; }

# Runs one command line under /usr/bin/time -v; prints "nanoseconds peak_rss_kib".
run_once() {
  rm -f "$OUT"
  local start end
  start=$(now_ns)
  /usr/bin/time -v -o "$work/time" sh -c "$1" </dev/null
  end=$(now_ns)
  echo "$((end - start)) $(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

cpu_field() { lscpu | sed -n "s/^$1: *//p" | head -1; }
echo "Machine: $(nproc) cores, $(cpu_field 'Model name') (family $(cpu_field 'CPU family'), model $(cpu_field Model)), Linux $(uname -r)"
# What starting /usr/bin/time and a shell costs, taken off every time below.
overhead=$(for _ in $(seq 1 15); do run_once 'exec true'; done | awk '{print $1}' | median)
echo "Inputs of $size bytes on tmpfs; times are medians of $runs runs ($((runs < 3 ? runs : 3)) for perl and the"
echo "pipeline), less $(awk -v o="$overhead" 'BEGIN { printf "%.1f", o / 1e6 }') ms for starting /usr/bin/time and sh"

for input in $inputs; do
  "$make_corpus" "$input" "$size" "$IN"
  # The perl one-liner's output, made once off the clock, is what every other output must be.
  rm -f "$OUT"
  sh -c "${command[perl]}"
  mv "$OUT" "$work/expected"
  declare -A times=() rss=()
  for round in $(seq 1 "$runs"); do
    for name in "${names[@]}"; do
      # perl and the pipeline are tens of times slower and not what is measured: three runs.
      case $name in perl | pipeline) [ "$round" -le 3 ] || continue ;; esac
      read -r ns kib < <(run_once "${command[$name]}")
      times[$name]+="$((ns > overhead ? ns - overhead : 0)) "
      [ "${rss[$name]:-0}" -ge "$kib" ] || rss[$name]=$kib
      if [ "$round" = 1 ]; then
        # cat's output is the input itself.
        [ "$name" = cat ] && expected=$IN || expected=$work/expected
        cmp -s "$expected" "$OUT" || { echo "run.sh: $name output differs on $input" >&2; exit 1; }
      fi
    done
  done
  rm -f "$OUT"

  echo
  echo "$input ($(stat -c %s "$work/expected") bytes out; all outputs byte-identical)"
  printf '%-10s %10s %9s %9s %14s\n' contender time/ms 'x cat' MB/s 'peak RSS/KiB'
  declare -A median_ns=()
  for name in "${names[@]}"; do
    median_ns[$name]=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | median)
  done
  for name in "${names[@]}"; do
    awk -v n="$name" -v t="${median_ns[$name]}" -v c="${median_ns[cat]}" -v s="$size" -v r="${rss[$name]}" \
      'BEGIN { printf "%-10s %10.1f %9.2f %9.0f %14d\n", n, t / 1e6, t / c, s / (t / 1e9) / 1e6, r }'
  done
  echo "$input ${median_ns[vornstrip]} ${median_ns[cat]} ${median_ns[perl]} ${rss[vornstrip]}" >>"$work/summary"
done

# The targets, from the medians above.
echo
awk '
  { v[$1] = $2; c[$1] = $3; p[$1] = $4; r[$1] = $5 }
  function verdict(ok) { return ok ? "met" : "MISSED" }
  END {
    if (!("corpus" in v)) exit
    printf "target: vornstrip at most 1.25 x cat on the corpus: %.2f x, %s\n",
      v["corpus"] / c["corpus"], verdict(v["corpus"] / c["corpus"] <= 1.25)
    printf "target: at least 10 x faster than the perl one-liner on the corpus: %.1f x, %s\n",
      p["corpus"] / v["corpus"], verdict(p["corpus"] / v["corpus"] >= 10)
    peak = 0
    for (i in r) if (r[i] + 0 > peak) peak = r[i] + 0
    printf "target: peak RSS at most 4096 KiB: %d KiB, %s\n", peak, verdict(peak <= 4096)
    for (i in v) if (i != "corpus")
      printf "target: %s costs no more per byte than the corpus: %.2f x its time, %s\n",
        i, v[i] / v["corpus"], verdict(v[i] <= v["corpus"])
  }' "$work/summary"
