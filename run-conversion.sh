#!/bin/bash
# Installs what is missing, builds, and starts TovarkPresetConversion, the
# conversion tool (arguments are passed through).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
# The tree test.sh builds and tests (tools/build-trees.sh): switching between
# the two builds only what changed.
. tools/build-trees.sh
configure_release
cmake --build build -j"$(nproc)" --target TovarkPresetConversion
exec build/conversion/TovarkPresetConversion "$@"
