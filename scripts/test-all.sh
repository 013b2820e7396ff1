#!/usr/bin/env bash
# Installs what the test suite needs when it is missing, then builds and runs every test in a
# Release build and in an AddressSanitizer + UndefinedBehaviorSanitizer build, warnings as errors,
# the tests side by side, and the file layer's tests (its reader and writer threads) under
# ThreadSanitizer. Each full run also builds the Debian package and checks what it holds. Then the
# same for the Windows build, cross-built with MinGW-w64 (first, as the Linux tests run its
# program under Wine as well) and tested under Wine.
# Each stage prints one line (what it builds or runs, its time, passed or failed) and keeps its
# full output in its build directory (stage-*.log); a failing stage's last lines are shown.
#   JOBS  parallel compile and test jobs (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh build-essential cmake pkg-config googletest libgtest-dev libvterm-dev \
  libfuse3-dev fuse3 g++-mingw-w64-x86-64-posix wine wine64 lintian \
  ansifilter aha ansilove python3-html5lib tidy chromium strace

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# stage DIR NAME WHAT COMMAND...: runs the command with its output in DIR/stage-NAME.log.
stage() {
  local dir=$1 name=$2 what=$3
  shift 3
  mkdir -p "$dir"
  local log=$dir/stage-$name.log
  local start=$SECONDS status=0
  printf '%-58s ' "$what" # the stage's name shows while it runs
  "$@" </dev/null >"$log" 2>&1 || status=$?
  local took=$((SECONDS - start))
  local time
  time=$(printf '%d:%02d' $((took / 60)) $((took % 60)))
  if [ $status -eq 0 ]; then
    echo "$time  passed"
  else
    echo "$time  FAILED (exit status $status)"
    echo "--- the last 40 lines of $log:"
    tail -n 40 "$log"
    echo "--- the whole log: $log"
    exit $status
  fi
}

build_suite() {
  local dir=$1
  shift
  stage "$dir" configure "configure $dir" cmake -S . -B "$dir" -DVORNSTRIP_TESTS=ON -DVORNSTRIP_WERROR=ON "$@"
  stage "$dir" build "build $dir" cmake --build "$dir" -j "$jobs"
}

test_suite() {
  stage "$1" test "test $1${2:+ ($2)}" ctest --test-dir "$1" -j "$jobs" --output-on-failure
}

run_suite() {
  local dir=$1 what=$2
  shift 2
  build_suite "$dir" "$@"
  test_suite "$dir" "$what"
}

# The Windows program and its Wine prefix first: the Linux tests run it under Wine in a
# pseudo-terminal too, to read back what Wine's console shows there.
build_suite build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
under_wine=(-DVORNSTRIP_WINDOWS_PROGRAM="$PWD/build-win/vornstrip.exe"
  -DVORNSTRIP_WINE_PREFIX="$PWD/build-win/wine-prefix")

run_suite build-release "Release" -DCMAKE_BUILD_TYPE=Release "${under_wine[@]}"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan "ASan + UBSan" \
  -DCMAKE_BUILD_TYPE=Debug -DVORNSTRIP_SANITIZE=ON "${under_wine[@]}"
TSAN_OPTIONS=halt_on_error=1 run_suite build-tsan "TSan" -DCMAKE_BUILD_TYPE=Debug -DVORNSTRIP_TSAN=ON
test_suite build-win "under Wine"
echo "All tests passed in the Release, the sanitizer and the Windows builds."
echo "The build directories take:"
du -sh build-win build-release build-asan build-tsan
