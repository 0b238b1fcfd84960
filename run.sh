#!/bin/bash
# Installs what is missing, builds, and starts Tovark_Utility (arguments are
# passed through).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target Tovark_Utility
exec build/app/Tovark_Utility "$@"
