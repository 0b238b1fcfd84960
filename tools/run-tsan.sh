#!/bin/bash
# Builds the discovery and connection tests with ThreadSanitizer
# (build-tsan/) and runs them: the serial scan, the UDP threads and the IP
# search, and Connect, Refresh and closing the window while those threads
# run; and the wiring store's page cipher used from two threads. Only these
# test programs are built.
#
# Qt comes from the distribution and is not instrumented; tools/tsan-qt.supp
# says why Qt-internal reports are silenced and how our code stays checked.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
build=build-tsan
tests=(protocol_tst_discovery_net app_tst_mainform_net wiring_tst_pagecipher_threads)

. tools/build-trees.sh
configure_tsan
cmake --build "$build" -j"$jobs" --target "${tests[@]}"

# die_after_fork=0: the tests start the emulator (QProcess forks from a
# program that already runs threads); the child only calls exec.
export TSAN_OPTIONS="suppressions=$PWD/tools/tsan-qt.supp die_after_fork=0 halt_on_error=0 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
# The main window's test runs on Qt's own event dispatcher: under load GLib's
# dispatcher, which is not instrumented either, hands memory between its
# threads in ways the runtime reports as races inside GLib. The discovery test
# keeps GLib's, whose wake-ups the runtime does see, so that the hand-over of
# its worker threads' results stays checked.
(cd "$build" && ctest -R '^(protocol_tst_discovery_net|wiring_tst_pagecipher_threads)$' --output-on-failure)
(cd "$build" && QT_NO_GLIB=1 ctest -R '^app_tst_mainform_net$' --output-on-failure)
