#!/usr/bin/env bash
# Every test: the Linux build, the ThreadSanitizer layers, the user interface under
# AddressSanitizer, and the Windows build under wine. At the end it lists the time of each
# phase (install, the Windows libraries, each configure, build and test run).
#
# The Windows libraries build alongside the Linux builds: most of their time is configure
# scripts and downloads, one process at a time, which leaves cores free.
set -euo pipefail
here="$(dirname "$0")"
source "$here/env.sh"

TSR_PHASE_LOG=$(mktemp "${TMPDIR:-/tmp}/tessara-phases.XXXXXX")
export TSR_PHASE_LOG
libraries_log="$TSR_PHASE_LOG.libraries"
started=$(date +%s)
libraries=""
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
    # A run that stops early stops the library build too (it runs in a session of its own).
    [ -z "$libraries" ] || kill -- "-$libraries" 2>/dev/null || true
    print_phases "$TSR_PHASE_LOG"
    elapsed=$(($(date +%s) - started))
    printf '  %-34s %4d:%02d\n' "whole run" $((elapsed / 60)) $((elapsed % 60))
    rm -f "$TSR_PHASE_LOG" "$libraries_log"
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

bash "$here/test.sh"
bash "$here/test-pluginval.sh"
bash "$here/test-tsan.sh"
bash "$here/test-asan.sh"

status=0
wait "$libraries" || status=$?
libraries=""
cat "$libraries_log"
[ "$status" -eq 0 ] || exit "$status"
bash "$here/test-windows.sh"
bash "$here/test-pluginval.sh" windows
