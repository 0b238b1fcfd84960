#!/bin/bash
# Builds the libFuzzer targets with clang in the sanitizer tree (address and
# undefined-behaviour sanitizers, build-asan/, as test.sh configures it) and
# runs each for a while, starting from seeds made from the mixer emulator's
# own frames. The corpus each run grows is kept in build-asan/fuzz-corpus/
# and used again by the next run.
#
#   tools/run-fuzz.sh             about ten seconds per target (./test.sh)
#   tools/run-fuzz.sh 1800        half an hour per target
#   tools/run-fuzz.sh 60 fuzz_session   one target only
#
# A crash or a broken property stops with a non-zero status; the input that
# caused it is in build-asan/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_session fuzz_probe_reply fuzz_preset_file fuzz_backup_file fuzz_verini fuzz_hexstr
        fuzz_wiring_texts fuzz_wiring_db)
fi
if ! command -v clang++ >/dev/null; then
    echo "clang++ is not installed: fuzz targets skipped"
    exit 0
fi
jobs="${JOBS:-$(nproc)}"
build=build-asan

. tools/build-trees.sh
configure_asan
if ! grep -q '^TOVARK_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "CXX names another compiler than clang++: fuzz targets skipped"
    exit 0
fi
cmake --build "$build" -j"$jobs" --target fuzzers

rm -rf "$build/fuzz-seeds"
python3 fuzz/make-seeds.py "$build/fuzz-seeds"
mkdir -p "$build/fuzz-artifacts"
export QT_QPA_PLATFORM=offscreen
# A small quarantine of freed memory: the default one (256 MB) and the
# allocator's caches around it take a target that frees much, like
# fuzz_wiring_texts, past libFuzzer's memory limit in a run of hours, while
# a use after free is still caught on the input that does it.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:quarantine_size_mb=16}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

summary=()
for t in "${targets[@]}"; do
    corpus="$build/fuzz-corpus/$t"
    mkdir -p "$corpus"
    maxlen=4096
    case "$t" in
        fuzz_session | fuzz_backup_file) maxlen=140000 ;;
    esac
    log="$build/fuzz-artifacts/$t.log"
    echo "== $t: ${seconds}s"
    if ! "$build/fuzz/$t" -max_total_time="$seconds" -max_len="$maxlen" -timeout=20 \
        -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$t-" \
        "$corpus" "$build/fuzz-seeds/$t" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "$t FAILED; the input is in $build/fuzz-artifacts/"
        exit 1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    files=$(find "$corpus" -type f | wc -l)
    summary+=("$(printf '%-18s %10s runs  %5s edges  %6s features  %5s corpus files' "$t" "$runs" "$cov" "$ft" "$files")")
done
echo "== fuzzing summary"
printf '%s\n' "${summary[@]}"
