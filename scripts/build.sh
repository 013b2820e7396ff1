#!/usr/bin/env bash
# Installs a compiler and CMake when they are missing, then builds the program alone (no tests)
# in a Release build in build/.
#   JOBS  parallel compile jobs (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh build-essential cmake

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVORNSTRIP_TESTS=OFF
cmake --build build -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}"
