#!/bin/bash
# Installs the Debian 12 packages the build and the tests need, when missing.
# fonts-liberation carries the face the controls draw their text in (Liberation
# Sans, see controls/ControlFont.cpp); the tests measure captions in it.
set -euo pipefail
PACKAGES=(build-essential cmake pkg-config qt6-base-dev qt6-serialport-dev libgl-dev
          libmbedtls-dev libsqlite3-dev sqlite3 openssl libbenchmark-dev python3 iproute2 util-linux
          clang libclang-rt-dev lld fonts-liberation fonts-dejavu-core)
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
