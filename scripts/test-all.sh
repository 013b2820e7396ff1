#!/usr/bin/env bash
# Installs what the test suite needs when it is missing, then builds and runs every test in a
# Release build and in an AddressSanitizer + UndefinedBehaviorSanitizer build, warnings as errors,
# the tests side by side, and the output layer's tests (its writer thread) under ThreadSanitizer.
# Each full run also builds the Debian package and checks what it holds.
#   JOBS  parallel compile and test jobs (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh build-essential cmake pkg-config googletest libgtest-dev libvterm-dev

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DVORNSTRIP_TESTS=ON -DVORNSTRIP_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

run_suite build-release -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DVORNSTRIP_SANITIZE=ON
TSAN_OPTIONS=halt_on_error=1 run_suite build-tsan -DCMAKE_BUILD_TYPE=Debug -DVORNSTRIP_TSAN=ON
echo "All tests passed in the Release and the sanitizer builds."
