#!/bin/bash
# Installs what is missing, builds, and starts TovarkPresetConversion, the
# conversion tool (arguments are passed through).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target TovarkPresetConversion
exec build/conversion/TovarkPresetConversion "$@"
