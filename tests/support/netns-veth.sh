#!/bin/bash
# Two network namespaces joined by a veth pair, for tests whose peer binds the
# same UDP port as the program (discovery broadcasts). Runs only inside the
# private network namespace of tests/netns-run.sh, never on the host network.
#
#   netns-veth.sh peer CMD [ARGS...]
#       Runs CMD in a network namespace of its own: waits (at most a minute)
#       for the interface vtpeer to arrive there, gives it 10.77.0.2/24 and the
#       default route, then execs CMD, so the process id stays CMD's.
#   netns-veth.sh link PID
#       Waits (at most a minute) for process PID, started by "peer", to have
#       its own network namespace, then creates the pair vthost / vtpeer,
#       moves vtpeer into the namespace of process PID, gives vthost 10.77.0.1/24 and routes everything here,
#       255.255.255.255 included, over it.
#
# Exit status 3: namespaces or veth pairs cannot be made here (no privilege).
set -euo pipefail

HOST_IF=vthost
PEER_IF=vtpeer
HOST_ADDR=10.77.0.1/24
PEER_ADDR=10.77.0.2/24

if [ -z "${TOVARK_IN_NETNS:-}" ]; then
    echo "netns-veth.sh: refusing to run outside a private network namespace" >&2
    exit 2
fi

cmd=${1:-}
shift || true
case "$cmd" in
peer)
    [ $# -ge 1 ] || { echo "usage: $0 peer CMD [ARGS...]" >&2; exit 2; }
    exec unshare -n "$0" peer-inside "$@" || exit 3
    ;;
peer-inside)
    ip link set lo up
    # Up to a minute: the test links the veth in only once it has started us.
    for _ in $(seq 1 1200); do
        if ip link show "$PEER_IF" >/dev/null 2>&1; then
            ip addr add "$PEER_ADDR" dev "$PEER_IF"
            ip link set "$PEER_IF" up
            ip route add default dev "$PEER_IF"
            exec "$@"
        fi
        sleep 0.05
    done
    echo "netns-veth.sh: $PEER_IF never arrived" >&2
    exit 3
    ;;
link)
    [ $# -eq 1 ] || { echo "usage: $0 link PID" >&2; exit 2; }
    # The far end goes into the peer's namespace, so the peer must have left
    # ours first: on a busy machine it may not have yet, and the far end would
    # stay here, out of its reach.
    here=$(readlink /proc/self/ns/net)
    for _ in $(seq 1 600); do
        there=$(readlink "/proc/$1/ns/net" 2>/dev/null) || {
            echo "netns-veth.sh: process $1 is gone" >&2
            exit 1
        }
        [ "$there" = "$here" ] || break
        sleep 0.1
    done
    [ "$there" != "$here" ] || { echo "netns-veth.sh: process $1 never left this namespace" >&2; exit 1; }
    ip link add "$HOST_IF" type veth peer name "$PEER_IF" netns "$1" || exit 3
    ip addr add "$HOST_ADDR" dev "$HOST_IF"
    ip link set "$HOST_IF" up
    ip route replace default dev "$HOST_IF" src "${HOST_ADDR%/*}"
    ;;
*)
    echo "usage: $0 peer CMD [ARGS...] | link PID" >&2
    exit 2
    ;;
esac
