#!/usr/bin/env bash
# Every test: the Linux build, the ThreadSanitizer layers, the user interface under
# AddressSanitizer, and the Windows build under wine. At the end it lists the time of each
# phase (install, the Windows libraries, each configure, build and test run).
#
# The Windows libraries build alongside the Linux build: most of their time is configure
# scripts and downloads, one process at a time, which leaves cores free. The other builds
# (pluginval's two, Windows, ThreadSanitizer, AddressSanitizer) then run one after another
# alongside the tests, in the scheduler's idle class: the tests wait on processes, displays and
# wine's server, and the builds take the cores they leave, never a core a test wants. The tests
# of each configuration wait only for their own build.
set -euo pipefail
here="$(dirname "$0")"
source "$here/env.sh"

TSR_PHASE_LOG=$(mktemp "${TMPDIR:-/tmp}/tessara-phases.XXXXXX")
export TSR_PHASE_LOG
libraries_log="$TSR_PHASE_LOG.libraries"
started=$(date +%s)
libraries=""
lane=""
lane_dir=$(mktemp -d "${TMPDIR:-/tmp}/tessara-builds.XXXXXX")
# A full disk shows only as tests that cannot write their files, so the space left is said at the
# start when it is short, and at the end of a run that failed.
needed_gb=10
free_gb() { df -Pk "$1" | awk 'NR == 2 { printf "%d", $4 / 1048576 }'; }
say_free_space() {
    echo "Free disk space: $(free_gb "$root") GB where the build folders are, $(free_gb "${TMPDIR:-/tmp}") GB in the temporary folder."
}
finish() {
    local status=$?
    [ "$status" -eq 0 ] || say_free_space
    # A run that stops early stops the builds alongside too (each runs in a session of its own).
    [ -z "$libraries" ] || kill -- "-$libraries" 2>/dev/null || true
    [ -z "$lane" ] || kill -- "-$lane" 2>/dev/null || true
    print_phases "$TSR_PHASE_LOG"
    elapsed=$(($(date +%s) - started))
    printf '  %-44s %4d:%02d\n' "whole run" $((elapsed / 60)) $((elapsed % 60))
    rm -rf "$TSR_PHASE_LOG" "$libraries_log" "$lane_dir"
    exit "$status"
}
trap finish EXIT
if [ "$(free_gb "$root")" -lt "$needed_gb" ] || [ "$(free_gb "${TMPDIR:-/tmp}")" -lt 1 ]; then
    echo "Warning: a whole run needs about $needed_gb GB for its build folders and the compiler cache."
    say_free_space
fi

phase "install" bash "$here/install-deps.sh" windows
setsid bash -c 'source "$1/env.sh" && phase "windows libraries (alongside)" bash "$1/build-mingw-deps.sh"' \
    _ "$here" >"$libraries_log" 2>&1 &
libraries=$!

TSR_STEPS=build bash "$here/test.sh"

# The builds alongside, in the order their tests run.
idle=(nice -n 19)
chrt --idle 0 true 2>/dev/null && idle=(chrt --idle 0 "${idle[@]}")
setsid "${idle[@]}" bash "$here/build-alongside.sh" "$lane_dir" "pluginval-linux test-pluginval.sh" \
    "windows test-windows.sh" "tsan test-tsan.sh" "asan test-asan.sh" \
    "pluginval-windows test-pluginval.sh windows" &
lane=$!

# await NAME: waits for the build NAME alongside and prints its output; a build that failed, or a
# lane that ended without it, ends the run.
await() {
    local name=$1 start status
    start=$(date +%s)
    while [ ! -e "$lane_dir/$name.status" ] && kill -0 "$lane" 2>/dev/null; do
        sleep 1
    done
    printf '%s\t%s\t0\n' "waiting for the $name build" $(($(date +%s) - start)) >>"$TSR_PHASE_LOG"
    cat "$lane_dir/$name.log" 2>/dev/null || true
    status=$(cat "$lane_dir/$name.status" 2>/dev/null || echo 1)
    if [ "$status" -ne 0 ]; then
        echo "The $name build failed (exit $status)." >&2
        exit "$status"
    fi
}

TSR_STEPS=test bash "$here/test.sh"
await pluginval-linux
TSR_STEPS=test bash "$here/test-pluginval.sh"

status=0
wait "$libraries" || status=$?
libraries=""
cat "$libraries_log"
[ "$status" -eq 0 ] || exit "$status"
await windows
TSR_STEPS=test bash "$here/test-windows.sh"
await tsan
TSR_STEPS=test bash "$here/test-tsan.sh"
await asan
TSR_STEPS=test bash "$here/test-asan.sh"
await pluginval-windows
TSR_STEPS=test bash "$here/test-pluginval.sh" windows
