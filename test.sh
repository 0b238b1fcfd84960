#!/bin/bash
# Installs what is missing, builds, and runs every test: once in a plain build,
# once under AddressSanitizer and UndefinedBehaviorSanitizer; then a short
# run of the fuzz targets and the threaded tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
jobs="$(nproc)"

echo "== build (build/)"
# No debug information: it only slows the build down here.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
echo "== tests"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== build with address and undefined-behaviour sanitizers (build-asan/)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1 -g1" -DTOVARK_SANITIZE=ON \
    -DTOVARK_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
echo "== tests under sanitizers"
(cd build-asan && ctest --output-on-failure -j"$jobs")

echo "== fuzz targets (build-fuzz/): a short run of each"
tools/run-fuzz.sh 10

echo "== ThreadSanitizer build of the discovery and connection tests (build-tsan/)"
tools/run-tsan.sh
