#!/bin/bash
# Installs what is missing, builds, and runs every test: once in a plain build,
# once under AddressSanitizer and UndefinedBehaviorSanitizer; then a short
# run of the fuzz targets (built in the sanitizer tree) and the threaded tests
# under ThreadSanitizer. The trees are those of tools/build-trees.sh; build/
# is the one run.sh builds the programs in.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
. tools/build-trees.sh
jobs="${JOBS:-$(nproc)}"
export JOBS="$jobs"

echo "== build (build/)"
configure_release
cmake --build build -j"$jobs"
echo "== tests"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== build with address and undefined-behaviour sanitizers (build-asan/)"
configure_asan
cmake --build build-asan -j"$jobs"
echo "== tests under sanitizers"
(cd build-asan && ctest --output-on-failure -j"$jobs")

echo "== fuzz targets (build-asan/fuzz/): a short run of each"
tools/run-fuzz.sh 10

echo "== ThreadSanitizer build of the discovery and connection tests (build-tsan/)"
tools/run-tsan.sh
