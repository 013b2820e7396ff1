#!/usr/bin/env bash
# The speed comparison: generates the corpus and the two worst cases in /dev/shm, runs vornstrip
# beside the write floor (vornstrip_write_floor: the output's size written from one hot buffer,
# as the stripper's writer writes it, and nothing else), the handed floor (the same writes made
# by a second thread from a ring filled on the first, as the stripper hands its output over, with
# no work on the bytes), cat (it copies inside the kernel with
# copy_file_range), dd with 128 KiB blocks (the plain read/write copy), the perl one-liner and
# the shell pipeline that do the same job, checks that every output is byte-identical, and prints
# one table per input: median time, ratio to cat, MB/s and peak RSS, and how busy the machine was
# meanwhile (its load average, the cores kept busy by work other than the runs, and the spread of
# cat's times). Then it times a 1.5 KB bulletin, the everyday case, whole process, with no
# terminal (beside cp) and on a pseudo-terminal (beside cat to it), and prints each target met or
# missed, and whether the machine was quiet enough for the figures to be the honest case.
#
# usage: bench/run.sh [BUILD_DIR]     (a Release build configured with -DVORNSTRIP_BENCH=ON)
# environment: SIZE   input size in bytes (default 268435456, 256 MiB)
#              RUNS   runs of the floors, cat, dd and vornstrip on each input, interleaved
#                     (default 7); perl
#                     and the pipeline run at most 3 times
#              INPUTS which inputs (default "corpus all01 all03"; empty for none)
#              CONSOLE none (default: no controlling terminal, as under cron) or pty (vornstrip
#                      draws its screen on a pseudo-terminal made by script(1))
#              SMALL_SIZE, SMALL_RUNS  the small bulletin's size (default 1536) and how many
#                      times each contender runs on it (default 400; 0 leaves the case out)
#              MANY, MANY_RUNS  how many small bulletins one -t call strips beside as many
#                      separate calls (default 1000; 0 leaves the case out), and how many times
#                      each way runs (default 5)
#              FILES, FILES_RUNS  how many small bulletins in one folder one -q -t call strips
#                      beside cp -t of the same files into a directory (default 10000; 0 leaves
#                      the case out), and how many times each runs (default 5)
#              TREE, TREE_RUNS  how many small bulletins, a hundred to a folder, one -r call
#                      strips beside cp -r of the same tree (default 10000; 0 leaves the case
#                      out), and how many times each runs (default 5)
#              IN_PLACE, IN_PLACE_RUNS  how many small bulletins `vornstrip -q -i` strips in place
#                      beside `sed -i -e ''` on another copy, one process each (default 10000; 0
#                      leaves the case out), and how many times each runs (default 5)
set -euo pipefail

build=${1:-build}
vornstrip=$(realpath "$build/vornstrip")
make_corpus=$(realpath "$build/bench/vornstrip_corpus")
size=${SIZE:-268435456}
runs=${RUNS:-7}
inputs=${INPUTS-corpus all01 all03}
console=${CONSOLE:-none}
small_size=${SMALL_SIZE:-1536}
small_runs=${SMALL_RUNS:-400}
many=${MANY:-1000}
many_runs=${MANY_RUNS:-5}
files=${FILES:-10000}
files_runs=${FILES_RUNS:-5}
tree=${TREE:-10000}
tree_runs=${TREE_RUNS:-5}
in_place=${IN_PLACE:-10000}
in_place_runs=${IN_PLACE_RUNS:-5}
start_bench=$(realpath "$build/bench/vornstrip_start_bench")
write_floor=$(realpath "$build/bench/vornstrip_write_floor")
core_latency=$(realpath "$build/bench/vornstrip_core_latency")

for tool in perl tr unix2dos setsid dd sed split /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed" >&2; exit 1; }
done
[ -x "$vornstrip" ] && [ -x "$make_corpus" ] && [ -x "$start_bench" ] && [ -x "$write_floor" ] &&
  [ -x "$core_latency" ] || {
  echo "run.sh: build first: cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DVORNSTRIP_BENCH=ON && cmake --build $build" >&2
  exit 1
}

work=$(mktemp -d /dev/shm/vornstrip-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
export IN="$work/in" OUT="$work/out"

# Each contender reads $IN and writes $OUT, but the floors, which write $OUT_SIZE bytes of their
# own. The stripper runs with NORAM, so a TEMP in the environment does not stage its output.
names=(floor handed cat dd vornstrip perl pipeline)
declare -A command=(
  [floor]='"$WRITE_FLOOR" "$OUT_SIZE" "$OUT"'
  [handed]='"$WRITE_FLOOR" --handed "$OUT_SIZE" "$OUT"'
  [cat]='cat "$IN" > "$OUT"'
  [dd]='dd if="$IN" of="$OUT" bs=128K status=none'
  [vornstrip]='setsid -w "$VORNSTRIP" "$IN" "$OUT" NORAM 2>/dev/null'
  [perl]="perl -0777 -pe 's/\\x03(.|\\z)//gs; tr/\\x00-\\x09\\x0b-\\x0f//d; s/\\n/\\r\\n/g' \"\$IN\" > \"\$OUT\""
  [pipeline]="perl -0777 -pe 's/\\x03(.|\\z)//gs' \"\$IN\" | tr -d '\\000-\\011\\013-\\017' | unix2dos > \"\$OUT\""
)
if [ "$console" = pty ]; then
  command[vornstrip]='script -qec "\"$VORNSTRIP\" \"$IN\" \"$OUT\" NORAM" /dev/null >/dev/null'
fi
export VORNSTRIP=$vornstrip WRITE_FLOOR=$write_floor

now_ns() { date +%s%N; }

# Runs one command line under /usr/bin/time -v; prints "nanoseconds peak_rss_kib cpu_ms", the
# last the user and system time of the command and its children.
run_once() {
  rm -f "$OUT"
  local start end
  start=$(now_ns)
  /usr/bin/time -v -o "$work/time" sh -c "$1" </dev/null
  end=$(now_ns)
  echo "$((end - start)) $(awk -F': ' '/Maximum resident set size/ { kib = $2 }
    /(User|System) time \(seconds\)/ { ms += 1000 * $2 } END { printf "%d %d", kib, ms }' "$work/time")"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The median of a file of times in nanoseconds, in milliseconds to a tenth.
median_ms() { median <"$1" | awk '{ printf "%.1f", $1 / 1e6 }'; }

# The spread of a list of times: (third quartile - first quartile) / median, in per cent.
spread() {
  sort -n | awk '{ v[NR] = $1 } END {
    printf "%.1f", 100 * (v[int((3 * NR + 3) / 4)] - v[int((NR + 3) / 4)]) / v[int((NR + 1) / 2)] }'
}

# The load averages over 1, 5 and 15 minutes.
load() { cut -d' ' -f1-3 /proc/loadavg; }

# The processor time the whole machine has spent busy so far, in clock ticks (/proc/stat).
busy_ticks() { awk '$1 == "cpu" { print $2 + $3 + $4 + $7 + $8 + $9; exit }' /proc/stat; }
ticks_per_s=$(getconf CLK_TCK)

cpu_field() { lscpu | sed -n "s/^$1: *//p" | head -1; }
echo "Machine: $(nproc) cores, $(cpu_field 'Model name') (family $(cpu_field 'CPU family'), model $(cpu_field Model)), Linux $(uname -r)"
# The stripper's threads hand buffers to one another: cores on different dies make each handover
# dearer, and a virtual machine may not say that its cores are so spread.
echo "Cores: $("$core_latency")"
# What starting /usr/bin/time and a shell costs, taken off every time below.
overhead=$(for _ in $(seq 1 15); do run_once 'exec true'; done | awk '{print $1}' | median)
if [ -n "$inputs" ]; then
  echo "Inputs of $size bytes on tmpfs; times are medians of $runs runs ($((runs < 3 ? runs : 3)) for perl and the"
  echo "pipeline), less $(awk -v o="$overhead" 'BEGIN { printf "%.1f", o / 1e6 }') ms for starting /usr/bin/time and sh."
  echo "cat copies inside the kernel (copy_file_range): no byte passes through a user buffer."
fi

for input in $inputs; do
  "$make_corpus" "$input" "$size" "$IN"
  # The perl one-liner's output, made once off the clock, is what every other output must be.
  rm -f "$OUT"
  sh -c "${command[perl]}"
  mv "$OUT" "$work/expected"
  export OUT_SIZE=$(stat -c %s "$work/expected")
  load_before=$(load)
  declare -A times=() rss=()
  own_ms=0
  for round in $(seq 1 "$runs"); do
    # The first round also compares every output; the machine's other work is taken from the
    # rounds after it, as the processor time the machine spent less what the runs spent.
    if [ "$round" = 2 ]; then
      ticks_start=$(busy_ticks)
      wall_start=$(now_ns)
    fi
    for name in "${names[@]}"; do
      # perl and the pipeline are tens of times slower and not what is measured: three runs.
      case $name in perl | pipeline) [ "$round" -le 3 ] || continue ;; esac
      read -r ns kib cpu_ms < <(run_once "${command[$name]}")
      [ "$round" = 1 ] || own_ms=$((own_ms + cpu_ms))
      times[$name]+="$((ns > overhead ? ns - overhead : 0)) "
      [ "${rss[$name]:-0}" -ge "$kib" ] || rss[$name]=$kib
      if [ "$round" = 1 ]; then
        # cat's and dd's output is the input itself; the floors' are of the right size only.
        case $name in cat | dd) expected=$IN ;; *) expected=$work/expected ;; esac
        if [ "$name" = floor ] || [ "$name" = handed ]; then
          [ "$(stat -c %s "$OUT")" = "$OUT_SIZE" ] || { echo "run.sh: the floor wrote the wrong size" >&2; exit 1; }
        else
          cmp -s "$expected" "$OUT" || { echo "run.sh: $name output differs on $input" >&2; exit 1; }
        fi
      fi
    done
  done
  rm -f "$OUT"
  load_after=$(load)
  other_cores=unknown
  if [ "$runs" -ge 2 ]; then
    other_cores=$(awk -v t="$(($(busy_ticks) - ticks_start))" -v hz="$ticks_per_s" -v own="$own_ms" \
      -v wall="$(($(now_ns) - wall_start))" 'BEGIN { o = (1000 * t / hz - own) / (wall / 1e6)
        printf "%.2f", o < 0 ? 0 : o }')
  fi
  cat_spread=$(tr ' ' '\n' <<<"${times[cat]}" | grep . | spread)

  echo
  echo "$input ($OUT_SIZE bytes out; all outputs byte-identical)"
  printf '%-10s %10s %9s %9s %14s\n' contender time/ms 'x cat' MB/s 'peak RSS/KiB'
  declare -A median_ns=()
  for name in "${names[@]}"; do
    median_ns[$name]=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | median)
  done
  for name in "${names[@]}"; do
    awk -v n="$name" -v t="${median_ns[$name]}" -v c="${median_ns[cat]}" -v s="$size" -v r="${rss[$name]}" \
      'BEGIN { printf "%-10s %10.1f %9.2f %9.0f %14d\n", n, t / 1e6, t / c, s / (t / 1e9) / 1e6, r }'
  done
  echo "load average $load_before before, $load_after after (the runs' own included); other work:" \
    "$other_cores cores busy beside the runs; cat's spread (q3 - q1) / median: $cat_spread %"
  echo "$input ${median_ns[vornstrip]} ${median_ns[cat]} ${median_ns[perl]} ${rss[vornstrip]} ${median_ns[floor]}" \
    "$other_cores $cat_spread ${median_ns[handed]}" >>"$work/summary"
done
touch "$work/summary"

# The conversions (--ansi, --html) against the plain strip and against aha and ansifilter.
if [ "${CONVERSIONS:-1}" != 0 ] && [ -n "$inputs" ]; then
  SIZE=$size bash "$(dirname "$0")/conversions.sh" "$build"
fi

# The small bulletin: whole-process wall time, each contender started straight from
# vornstrip_start_bench (no shell, no /usr/bin/time), interleaved, many runs.
if [ "$small_runs" -gt 0 ]; then
  small=$work/bulletin
  "$make_corpus" corpus "$small_size" "$small"
  perl -0777 -pe 's/\x03(.|\z)//gs; tr/\x00-\x09\x0b-\x0f//d; s/\n/\r\n/g' "$small" >"$work/bulletin.expected"
  echo
  echo "small bulletin: $small_size bytes, medians of $small_runs runs"
  echo "with no controlling terminal:"
  "$start_bench" --runs="$small_runs" --remove="$OUT" \
    cp=cp "$small" "$OUT" -- vornstrip="$vornstrip" "$small" "$OUT" NORAM | tee "$work/small-none"
  echo "on a pseudo-terminal (cat writes the bulletin to it; vornstrip draws its screen on it):"
  "$start_bench" --pty --runs="$small_runs" --remove="$OUT" \
    cat=cat "$small" -- vornstrip="$vornstrip" "$small" "$OUT" NORAM | tee "$work/small-pty"
  # vornstrip ran last: its output is still there.
  cmp -s "$work/bulletin.expected" "$OUT" || { echo "run.sh: vornstrip output differs on the bulletin" >&2; exit 1; }
  awk '$1 == "cp" || $1 == "vornstrip" { print "none", $1, $2 }' "$work/small-none" >>"$work/small-summary"
  awk '$1 == "cat" || $1 == "vornstrip" { print "pty", $1, $2 }' "$work/small-pty" >>"$work/small-summary"
fi
touch "$work/small-summary"

# Many small bulletins: one call with -t beside a separate call for each, as a shell loop makes
# them, with no controlling terminal; interleaved, the median of each.
if [ "$many" -gt 0 ]; then
  mkdir -p "$work/many" "$work/many-one" "$work/many-each"
  for i in $(seq 1 "$many"); do "$make_corpus" corpus "$small_size" "$work/many/b$i.txt"; done
  export MANY_DIR="$work/many"
  : >"$work/many-one.times"
  : >"$work/many-each.times"
  for _ in $(seq 1 "$many_runs"); do
    for way in one each; do
      rm -f "$work/many-$way"/*
      start=$(now_ns)
      if [ "$way" = one ]; then
        setsid -w "$VORNSTRIP" --no-staging -t "$MANY_DIR-one" "$MANY_DIR"/* 2>/dev/null
      else
        setsid -w bash -c 'for f in "$MANY_DIR"/*; do "$VORNSTRIP" "$f" "$MANY_DIR-each/${f##*/}" NORAM 2>/dev/null; done'
      fi
      echo $(($(now_ns) - start)) >>"$work/many-$way.times"
    done
  done
  diff -rq "$work/many-one" "$work/many-each" >/dev/null || { echo "run.sh: the -t outputs differ" >&2; exit 1; }
  many_one=$(median_ms "$work/many-one.times")
  many_each=$(median_ms "$work/many-each.times")
  echo
  echo "$many bulletins of $small_size bytes, no controlling terminal, medians of $many_runs runs"
  printf '%-24s %10s\n' "contender" "time/ms" "one call with -t" "$many_one" "a call for each file" "$many_each"
  echo "many $many_one $many_each" >>"$work/small-summary"
fi

# Many small bulletins in one folder, one process each way: one -q -t call beside cp -t of the
# same files, into an empty directory, with no controlling terminal, interleaved; the median of
# each.
if [ "$files" -gt 0 ]; then
  "$make_corpus" corpus "$small_size" "$work/files-bulletin"
  perl -0777 -pe 's/\x03(.|\z)//gs; tr/\x00-\x09\x0b-\x0f//d; s/\n/\r\n/g' "$work/files-bulletin" >"$work/files-expected"
  perl -e 'my ($n, $from, $to) = @ARGV; open my $in, "<:raw", $from or die; local $/; my $text = <$in>;
    mkdir $to or die; for my $i (0 .. $n - 1) { open my $out, ">:raw", sprintf("%s/b%05d.txt", $to, $i) or die;
    print $out $text }' "$files" "$work/files-bulletin" "$work/files"
  export FILES_DIR="$work/files"
  : >"$work/files-t.times"
  : >"$work/files-cp.times"
  for _ in $(seq 1 "$files_runs"); do
    for way in t cp; do
      rm -rf "$work/files-$way"
      mkdir "$work/files-$way"
      start=$(now_ns)
      if [ "$way" = t ]; then
        setsid -w "$VORNSTRIP" -q --no-staging -t "$work/files-t" "$FILES_DIR"/*
      else
        setsid -w cp -t "$work/files-cp" "$FILES_DIR"/*
      fi
      echo $(($(now_ns) - start)) >>"$work/files-$way.times"
    done
  done
  [ "$(find "$work/files-t" -type f | wc -l)" -eq "$files" ] &&
    cmp -s "$work/files-expected" "$(find "$work/files-t" -type f | sort | tail -1)" ||
    { echo "run.sh: the -t outputs are not the stripped files" >&2; exit 1; }
  files_t=$(median_ms "$work/files-t.times")
  files_cp=$(median_ms "$work/files-cp.times")
  echo
  echo "$files bulletins of $small_size bytes in one folder, no controlling terminal, medians of $files_runs runs"
  printf '%-24s %10s\n' "contender" "time/ms" "vornstrip -q -t" "$files_t" "cp -t" "$files_cp"
  echo "files $files_t $files_cp $files" >>"$work/small-summary"
  rm -rf "$work/files" "$work/files-t" "$work/files-cp"
fi
touch "$work/small-summary"

# A tree of small bulletins, a hundred to a folder: one -r call beside cp -r of the same tree,
# with no controlling terminal, interleaved; the median of each, and the -r call's peak RSS.
if [ "$tree" -gt 0 ]; then
  "$make_corpus" corpus "$small_size" "$work/tree-bulletin"
  perl -0777 -pe 's/\x03(.|\z)//gs; tr/\x00-\x09\x0b-\x0f//d; s/\n/\r\n/g' "$work/tree-bulletin" >"$work/tree-expected"
  perl -e 'my ($n, $from, $to) = @ARGV; open my $in, "<:raw", $from or die; local $/; my $text = <$in>;
    mkdir $to or die; for my $i (0 .. $n - 1) { my $d = sprintf "%s/f%03d", $to, int($i / 100);
    -d $d or mkdir $d or die; open my $out, ">:raw", sprintf("%s/b%05d.txt", $d, $i) or die; print $out $text }' \
    "$tree" "$work/tree-bulletin" "$work/archive"
  : >"$work/tree-r.times"
  : >"$work/tree-cp.times"
  for _ in $(seq 1 "$tree_runs"); do
    for way in r cp; do
      rm -rf "$work/tree-$way"
      mkdir "$work/tree-$way"
      start=$(now_ns)
      if [ "$way" = r ]; then
        setsid -w "$VORNSTRIP" -q --no-staging -r -t "$work/tree-r" "$work/archive"
      else
        setsid -w cp -r "$work/archive" "$work/tree-cp/"
      fi
      echo $(($(now_ns) - start)) >>"$work/tree-$way.times"
    done
  done
  [ "$(find "$work/tree-r" -type f | wc -l)" -eq "$tree" ] &&
    cmp -s "$work/tree-expected" "$(find "$work/tree-r" -type f | sort | tail -1)" ||
    { echo "run.sh: the -r outputs are not the stripped tree" >&2; exit 1; }
  rm -rf "$work/tree-r" && mkdir "$work/tree-r"
  tree_rss=$(/usr/bin/time -f %M setsid -w "$VORNSTRIP" -q --no-staging -r -t "$work/tree-r" "$work/archive" 2>&1 >/dev/null | tail -1)
  tree_r=$(median_ms "$work/tree-r.times")
  tree_cp=$(median_ms "$work/tree-cp.times")
  echo
  echo "a tree of $tree bulletins of $small_size bytes, no controlling terminal, medians of $tree_runs runs"
  printf '%-24s %10s\n' "contender" "time/ms" "vornstrip -r -t" "$tree_r" "cp -r" "$tree_cp"
  echo "tree $tree_r $tree_cp $tree_rss $tree" >>"$work/small-summary"
  rm -rf "$work/archive" "$work/tree-r" "$work/tree-cp"
fi

# Many small bulletins in place: one `vornstrip -q -i` over fresh copies of them beside one GNU
# `sed -i -e ''` over another copy (it too writes a new file beside each and renames it over the
# file, but flushes nothing), interleaved, with no controlling terminal; the copies are made
# before each timed run. The bulletins are one corpus cut into pieces, so that one process makes
# them all.
if [ "$in_place" -gt 0 ]; then
  mkdir -p "$work/in-place"
  "$make_corpus" corpus $((in_place * small_size)) "$work/in-place.corpus"
  split -b "$small_size" -a 6 -d --additional-suffix=.txt "$work/in-place.corpus" "$work/in-place/b"
  rm -f "$work/in-place.corpus"
  : >"$work/in-place-vornstrip.times"
  : >"$work/in-place-sed.times"
  for _ in $(seq 1 "$in_place_runs"); do
    for way in vornstrip sed; do
      rm -rf "$work/in-place-$way"
      cp -r "$work/in-place" "$work/in-place-$way"
      sync -f "$work/in-place-$way" 2>/dev/null || true
      start=$(now_ns)
      if [ "$way" = vornstrip ]; then
        setsid -w "$VORNSTRIP" -q -i "$work/in-place-$way"/* 2>/dev/null
      else
        setsid -w sed -i -e '' "$work/in-place-$way"/* 2>/dev/null
      fi
      echo $(($(now_ns) - start)) >>"$work/in-place-$way.times"
    done
  done
  # Each file stripped, and no temporary file left.
  pieces=("$work/in-place"/*)
  first=${pieces[0]##*/}
  "$VORNSTRIP" -q "$work/in-place/$first" "$work/in-place.expected" NORAM
  cmp -s "$work/in-place.expected" "$work/in-place-vornstrip/$first" ||
    { echo "run.sh: the in-place output differs" >&2; exit 1; }
  [ -z "$(find "$work/in-place-vornstrip" -name '.vornstrip-*')" ] ||
    { echo "run.sh: an in-place run left a temporary file" >&2; exit 1; }
  in_place_vornstrip=$(median_ms "$work/in-place-vornstrip.times")
  in_place_sed=$(median_ms "$work/in-place-sed.times")
  echo
  echo "$in_place bulletins of $small_size bytes in place on tmpfs, no controlling terminal, medians of $in_place_runs runs"
  printf '%-24s %10s\n' "contender" "time/ms" "vornstrip -q -i" "$in_place_vornstrip" "sed -i -e ''" "$in_place_sed"
  echo "in-place $in_place_vornstrip $in_place_sed" >>"$work/small-summary"
fi
touch "$work/small-summary"

# The targets, from the medians above.
echo
awk '
  FILENAME ~ /small-summary$/ && $1 == "many" { many_one = $2; many_each = $3; next }
  FILENAME ~ /small-summary$/ && $1 == "files" { files_t = $2; files_cp = $3; files_n = $4; next }
  FILENAME ~ /small-summary$/ && $1 == "tree" { tree_r = $2; tree_cp = $3; tree_rss = $4; tree_n = $5; next }
  FILENAME ~ /small-summary$/ && $1 == "in-place" { in_place_v = $2; in_place_sed = $3; next }
  FILENAME ~ /small-summary$/ { small[$1 " " $2] = $3; next }
  { v[$1] = $2; c[$1] = $3; p[$1] = $4; r[$1] = $5; f[$1] = $6; l[$1] = $7; s[$1] = $8; h[$1] = $9 }
  function verdict(ok) { return ok ? "met" : "MISSED" }
  END {
    if ("corpus" in v) {
      printf "target: vornstrip at most 1.10 x the write floor on the corpus: %.2f x, %s\n",
        v["corpus"] / f["corpus"], verdict(v["corpus"] / f["corpus"] <= 1.10)
      printf "(the handed floor, the hand-over to a writer thread alone with no work on the bytes: %.2f x the write floor)\n",
        h["corpus"] / f["corpus"]
      printf "target: vornstrip at most 0.95 x cat on the corpus: %.2f x, %s\n",
        v["corpus"] / c["corpus"], verdict(v["corpus"] / c["corpus"] <= 0.95)
      printf "target: at least 10 x faster than the perl one-liner on the corpus: %.1f x, %s\n",
        p["corpus"] / v["corpus"], verdict(p["corpus"] / v["corpus"] >= 10)
      # Quiet: less than half a core busy with anything but the runs, and cat steady. (The load
      # average counts the runs themselves: the stripper alone keeps it near 1.)
      quiet = l["corpus"] != "unknown" && l["corpus"] < 0.5 && s["corpus"] <= 5.0
      printf "the machine was %s during the corpus: other work %s cores, cat'"'"'s spread %.1f %%%s\n",
        quiet ? "quiet" : "BUSY", l["corpus"], s["corpus"],
        quiet ? "" : " (the aims are for a quiet machine: these figures are not its honest case)"
    }
    for (i in v) if (i != "corpus") {
      printf "target: vornstrip at most 1.10 x cat on %s: %.2f x, %s\n",
        i, v[i] / c[i], verdict(v[i] / c[i] <= 1.10)
      if ("corpus" in v)
        printf "target: %s costs no more per byte than the corpus: %.2f x its time, %s\n",
          i, v[i] / v["corpus"], verdict(v[i] <= v["corpus"])
    }
    peak = 0
    for (i in r) if (r[i] + 0 > peak) peak = r[i] + 0
    if (peak > 0) printf "target: peak RSS at most 4096 KiB: %d KiB, %s\n", peak, verdict(peak <= 4096)
    if ("none cp" in small)
      printf "target: small bulletin, no terminal, at most cp: %.3f ms against %.3f ms, %s\n",
        small["none vornstrip"], small["none cp"], verdict(small["none vornstrip"] <= small["none cp"])
    if ("pty cat" in small)
      printf "target: small bulletin, on a pseudo-terminal, at most cat: %.3f ms against %.3f ms, %s\n",
        small["pty vornstrip"], small["pty cat"], verdict(small["pty vornstrip"] <= small["pty cat"])
    if (many_each > 0)
      printf "target: many bulletins in one -t call at most a third of a call each: %.1f ms against %.1f ms (%.2f x), %s\n",
        many_one, many_each, many_one / many_each, verdict(many_one * 3 <= many_each)
    if (files_cp > 0)
      printf "target: %d bulletins with -q -t at most 1.2 x cp -t: %.1f ms against %.1f ms (%.2f x), %s\n",
        files_n, files_t, files_cp, files_t / files_cp, verdict(files_t <= 1.2 * files_cp)
    if (tree_cp > 0) {
      printf "target: a tree of %d bulletins with -r at most 1.3 x cp -r: %.1f ms against %.1f ms (%.2f x), %s\n",
        tree_n, tree_r, tree_cp, tree_r / tree_cp, verdict(tree_r <= 1.3 * tree_cp)
      printf "target: peak RSS of -r over %d names at most 4096 KiB: %d KiB, %s\n",
        tree_n, tree_rss, verdict(tree_rss <= 4096)
    }
    if (in_place_sed > 0)
      printf "target: many bulletins in place no slower than sed -i on tmpfs: %.1f ms against %.1f ms (%.2f x), %s\n",
        in_place_v, in_place_sed, in_place_v / in_place_sed, verdict(in_place_v <= in_place_sed)
  }' "$work/summary" "$work/small-summary"
