#!/bin/bash
# Starts the utility beside the mixer emulator, on your display, so you can
# see it find the mixer, connect, list presets, back up, restore and update
# the firmware without a mixer. Each runs in a private network namespace of
# its own, joined by a veth pair (10.77.0.1 the utility, 10.77.0.2 the
# emulator): the discovery broadcast never leaves this pair, and nothing
# touches the host network. Closing the utility's window ends the trial.
#
#   tools/try-with-emulator.sh [EMULATOR OPTIONS...]
#
# Emulator options are passed on (see tests/emulator/mixer-emulator --help),
# e.g. --delay-ms 50 for a slower mixer or --not-ready to see a refusal. The
# utility runs from a scratch folder with small made-up firmware files in its
# lib/ folder; the folder and the emulator's log (emulator-log.jsonl) are
# kept and named at the end. Needs unprivileged user namespaces (Debian 12
# has them) or root, and a built tree (./run.sh builds it; TOVARK_BUILD
# names another build folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TOVARK_BUILD:-$root/build}
utility=$build/app/Tovark_Utility

if [ -z "${TOVARK_IN_NETNS:-}" ]; then
    if [ ! -x "$utility" ]; then
        echo "try-with-emulator: $utility is not built yet (run ./run.sh once)" >&2
        exit 1
    fi
    exec "$root/tests/netns-run.sh" "$0" "$@"
fi

# Inside the private namespace from here on.
work=$(mktemp -d "${TMPDIR:-/tmp}/tovark-trial.XXXXXX")
mkdir -p "$work/lib"
cp "$utility" "$work/"
# Four small firmware images (MCU, KEY, DSP1, DSP2) of a few blocks each.
for id in PM4471203300 PK4471203301 PD4471203302 PE4471203303; do
    head -c 5000 /dev/urandom >"$work/lib/$id"
done

"$root/tests/support/netns-veth.sh" peer "$root/tests/emulator/mixer-emulator" \
    --seed trial --log "$work/emulator-log.jsonl" "$@" &
emulator=$!
trap 'kill "$emulator" 2>/dev/null || true; wait "$emulator" 2>/dev/null || true; echo "try-with-emulator: files in $work"' EXIT
"$root/tests/support/netns-veth.sh" link "$emulator"

"$work/Tovark_Utility"
