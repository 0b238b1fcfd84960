#!/bin/bash
# Starts one of the two programs beside the mixer emulator, on your display,
# so you can try it without a mixer. Each runs in a private network namespace
# of its own, joined by a veth pair (10.77.0.1 the program, 10.77.0.2 the
# emulator): the discovery broadcast never leaves this pair, and nothing
# touches the host network.
#
#   tools/try-with-emulator.sh [utility|conversion] [EMULATOR OPTIONS...]
#
# utility (the default): Tovark_Utility finds the mixer, connects, lists
#   presets, backs up, restores and updates the firmware. It runs from a
#   scratch folder with small made-up firmware files in its lib/ folder.
#   Closing its window ends the trial.
# conversion: TovarkPresetConversion twice, the way presets move to a new
#   firmware. First beside a mixer with old firmware (version byte 0x24):
#   export its presets to an ".oldPts" file. Closing the main window (not
#   only the dialog) starts the second step: the same mixer (same seed) after
#   its firmware update (0x42), to restore that file. Closing the main window
#   again ends the trial.
#
# Emulator options are passed on (see tests/emulator/mixer-emulator --help),
# e.g. --delay-ms 50 for a slower mixer or --not-ready to see a refusal; a
# --firmware-version given here replaces the conversion steps' own. The
# program runs in the scratch folder, so its file dialogs open there and
# nothing it writes lands in the source tree. The scratch folder and the
# emulator's logs (emulator-log*.jsonl) are kept and named at the end. Needs
# unprivileged user namespaces (Debian 12 has them) or root, and a built tree
# (./run.sh or ./run-conversion.sh builds it; TOVARK_BUILD names another build
# folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TOVARK_BUILD:-$root/build}

program=utility
case "${1:-}" in
utility | conversion)
    program=$1
    shift
    ;;
esac
if [ "$program" = utility ]; then
    exe=$build/app/Tovark_Utility
    builder=./run.sh
else
    exe=$build/conversion/TovarkPresetConversion
    builder=./run-conversion.sh
fi

if [ -z "${TOVARK_IN_NETNS:-}" ]; then
    if [ ! -x "$exe" ]; then
        echo "try-with-emulator: $exe is not built yet (run $builder once)" >&2
        exit 1
    fi
    exec "$root/tests/netns-run.sh" "$0" "$program" "$@"
fi

# Inside the private namespace from here on.
work=$(cd "$(mktemp -d "${TMPDIR:-/tmp}/tovark-trial.XXXXXX")" && pwd)
mkdir -p "$work/lib"
# A copy, so that its lib/ folder (beside it) is the scratch folder's.
cp "$exe" "$work/"
program_copy=$work/$(basename "$exe")
# The file dialogs start in the working folder, and what the program writes
# without a folder of its own goes there too: keep it all in the scratch.
cd "$work"
if [ "$program" = utility ]; then
    # Four small firmware images (MCU, KEY, DSP1, DSP2) of a few blocks each.
    for id in PM4471203300 PK4471203301 PD4471203302 PE4471203303; do
        head -c 5000 /dev/urandom >"$work/lib/$id"
    done
fi

emulator=
stop_emulator() {
    [ -n "$emulator" ] || return 0
    kill "$emulator" 2>/dev/null || true
    wait "$emulator" 2>/dev/null || true
    emulator=
    # The pair goes with the emulator's namespace; the next one takes its names.
    for _ in $(seq 1 100); do
        ip link show vthost >/dev/null 2>&1 || return 0
        sleep 0.1
    done
}
trap 'stop_emulator; echo "try-with-emulator: files in $work"' EXIT

# start_emulator LOG [OPTIONS...]
start_emulator() {
    local log=$1
    shift
    "$root/tests/support/netns-veth.sh" peer "$root/tests/emulator/mixer-emulator" \
        --seed trial --log "$log" "$@" &
    emulator=$!
    "$root/tests/support/netns-veth.sh" link "$emulator"
}

if [ "$program" = utility ]; then
    start_emulator "$work/emulator-log.jsonl" "$@"
    "$program_copy" || true
    exit 0
fi

echo "try-with-emulator: step 1 of 2, a mixer with old firmware: connect, open" \
    "\"Preset Conversion\" and press \"Export All Old Presets\". Close the main" \
    "window when the file is written." >&2
start_emulator "$work/emulator-log-old.jsonl" --firmware-version 0x24 "$@"
# However the program ends (it ends its own process at shutdown), the next
# step follows.
"$program_copy" || true
stop_emulator
echo "try-with-emulator: step 2 of 2, the same mixer with new firmware: connect," \
    "open \"Preset Conversion\" and press \"Restore All New Presets\" with that file." >&2
start_emulator "$work/emulator-log-new.jsonl" --firmware-version 0x42 "$@"
"$program_copy" || true
