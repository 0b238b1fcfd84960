#!/bin/bash
# Runs a command in a private network namespace whose only interface is
# loopback, with the default route on loopback so that broadcasts to
# 255.255.255.255 stay on this machine. Tests that bind the mixer's ports or
# start discovery run through this.
set -euo pipefail
if [ -z "${TOVARK_IN_NETNS:-}" ]; then
    if [ "$(id -u)" = 0 ]; then
        exec unshare -n env TOVARK_IN_NETNS=1 "$0" "$@"
    else
        exec unshare -rn env TOVARK_IN_NETNS=1 "$0" "$@"
    fi
fi
ip link set lo up
ip route add default dev lo src 127.0.0.1 2>/dev/null || true
exec "$@"
