#!/usr/bin/env bash
# Every test: the Linux build, the ThreadSanitizer layers, the user interface under
# AddressSanitizer, and the Windows build under wine. At the end it lists the time of each
# phase (install, the Windows libraries, each configure, build and test run).
#
# The Windows libraries build alongside the Linux builds: most of their time is configure
# scripts and downloads, one process at a time, which leaves cores free. pluginval's two builds
# (it is built from source, for Linux and with the MinGW toolchain) need nothing of the
# project's, so they run alongside too, at the lowest priority: they take the cores the project's
# builds and tests leave idle (links, configures, the tails of the test runs, a single test
# program under wine) instead of running on their own between them. The Linux one starts at
# once, the Windows one when the Windows libraries it links are built.
set -euo pipefail
here="$(dirname "$0")"
source "$here/env.sh"

TSR_PHASE_LOG=$(mktemp "${TMPDIR:-/tmp}/tessara-phases.XXXXXX")
export TSR_PHASE_LOG
libraries_log="$TSR_PHASE_LOG.libraries"
started=$(date +%s)
pluginval_log="$TSR_PHASE_LOG.pluginval"
pluginval_windows_log="$TSR_PHASE_LOG.pluginval-windows"
libraries=""
pluginval=""
pluginval_windows=""
finish() {
    local status=$? job
    # A run that stops early stops the builds alongside too (each runs in a session of its own).
    for job in $libraries $pluginval $pluginval_windows; do
        kill -- "-$job" 2>/dev/null || true
    done
    print_phases "$TSR_PHASE_LOG"
    elapsed=$(($(date +%s) - started))
    printf '  %-34s %4d:%02d\n' "whole run" $((elapsed / 60)) $((elapsed % 60))
    rm -f "$TSR_PHASE_LOG" "$libraries_log" "$pluginval_log" "$pluginval_windows_log"
    exit "$status"
}
trap finish EXIT

phase "install" bash "$here/install-deps.sh" windows
setsid bash -c 'source "$1/env.sh" && phase "windows libraries (alongside)" bash "$1/build-mingw-deps.sh"' \
    _ "$here" >"$libraries_log" 2>&1 &
libraries=$!
TSR_PLUGINVAL_BUILD_ONLY=1 setsid nice -n 19 bash "$here/test-pluginval.sh" >"$pluginval_log" 2>&1 &
pluginval=$!

# wait_alongside PID LOG: waits for a build alongside and prints its log; fails when it failed.
wait_alongside() {
    local status=0
    wait "$1" || status=$?
    cat "$2"
    return "$status"
}

bash "$here/test.sh"
wait_alongside "$pluginval" "$pluginval_log"
pluginval=""
bash "$here/test-pluginval.sh"
bash "$here/test-tsan.sh"
bash "$here/test-asan.sh"

wait_alongside "$libraries" "$libraries_log"
libraries=""
# The Windows pluginval links the Windows libraries: it starts once they are there.
TSR_PLUGINVAL_BUILD_ONLY=1 setsid nice -n 19 bash "$here/test-pluginval.sh" windows >"$pluginval_windows_log" 2>&1 &
pluginval_windows=$!
bash "$here/test-windows.sh"
wait_alongside "$pluginval_windows" "$pluginval_windows_log"
pluginval_windows=""
bash "$here/test-pluginval.sh" windows
