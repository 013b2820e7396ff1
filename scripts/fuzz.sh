#!/usr/bin/env bash
# Builds every libFuzzer target in fuzz/ with clang and runs each for a while from its seed corpus,
# on a scratch copy so the repository is never written. Exits non-zero when a target crashes.
#   FUZZ_SECONDS  time per target (default 60)
#   FUZZ_BUILD    build directory (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh build-essential cmake clang libclang-rt-14-dev

seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD:-build-fuzz}
jobs=$(nproc 2>/dev/null || echo 2)

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORNSTRIP_FUZZ=ON -DVORNSTRIP_TESTS=OFF
cmake --build "$build" -j "$jobs"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vornstrip-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Undefined behaviour is a crash too, not a line in the log.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:abort_on_error=1:print_stacktrace=1}

failed=()
ran=0
for source in fuzz/*_fuzz.cpp; do
  [ -e "$source" ] || continue
  name=$(basename "$source" .cpp)
  corpus="$scratch/$name/corpus"
  artifacts="$scratch/$name/artifacts"
  mkdir -p "$corpus" "$artifacts"
  if [ -d "fuzz/corpus/$name" ]; then cp -R "fuzz/corpus/$name/." "$corpus/"; fi
  echo "== $name: ${seconds} s from $(find "$corpus" -type f | wc -l) seeds"
  ran=$((ran + 1))
  if ! "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$scratch/$name/log" 2>&1; then
    failed+=("$name")
    tail -n 60 "$scratch/$name/log"
    for artifact in "$artifacts"/*; do
      [ -e "$artifact" ] || continue
      echo "-- $(basename "$artifact") (hex):"
      od -A d -t x1 "$artifact" | head -n 40
    done
  else
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$scratch/$name/log" || true
  fi
done

if [ "$ran" -eq 0 ]; then
  echo "No fuzz targets found in fuzz/." >&2
  exit 1
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
echo "All $ran fuzz targets ran ${seconds} s each without a failure."
