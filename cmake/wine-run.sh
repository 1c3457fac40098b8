#!/usr/bin/env bash
# Runs a Windows program of the cross-build under wine: CTest's emulator.
# Usage: wine-run.sh PREFIX PROGRAM [ARGS...]; without a program it only makes the prefix.
#
# PREFIX is a wine prefix of the build's own (made on first use), so the tests never see
# the user's ~/.wine. Wine's graphics driver is set to "null": windows and messages work,
# nothing needs a display. Wine's own diagnostics are off; the program's exit code passes
# through unchanged.
set -euo pipefail

export WINEPREFIX=$(realpath -m "$1")
shift
export WINEARCH=win64
export WINEDEBUG=-all
# No prompts to install wine's .NET and HTML engines. No menu builder: for every link a
# program saves, wine starts it on its own to copy the link into the Linux desktop's menus,
# and while it reads the link nobody may delete it, so a test that removes or replaces links
# at once would find one held now and then (ERROR_SHARING_VIOLATION).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

wine=("$(command -v wine64 || echo /usr/lib/wine/wine64)")
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# Debian's wine has no preloader to keep the low addresses free for Windows: its loader sits
# at 0x7d000000 and the kernel puts the C heap up to 1 GB above it at random. Now and then
# (about one start in 600) that heap covers 0x7ffe0000, where wine must map the page every
# Windows process shares; the new process dies before its main ("failed to map the shared
# user data: c0000018"), and the program that started it sees CreateProcess fail with no
# output at all. Without address randomisation the heap starts right after the loader, far
# below that page; every process wine starts inherits the setting.
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
    wine=(setarch "$(uname -m)" -R "${wine[@]}")
fi

if [ ! -f "$WINEPREFIX/.tessara-ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.tessara-ready" ]; then
            rm -rf "$WINEPREFIX"
            {
                "${wine[@]}" wineboot --init \
                    && "${wine[@]}" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
                    && "$wineserver" --wait
            } </dev/null >"$WINEPREFIX.log" 2>&1 || {
                echo "wine could not make the prefix $WINEPREFIX; see $WINEPREFIX.log" >&2
                exit 1
            }
            touch "$WINEPREFIX/.tessara-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
fi

[ $# -gt 0 ] || exit 0

set +e
if [ -t 1 ]; then
    exec "${wine[@]}" "$@"
fi

# The first program of a wine session starts the session's own processes (services.exe,
# explorer.exe), which inherit its output and keep it open until the session ends. Through
# a pipe, CTest would wait for the end of every other test before it saw this one finish;
# through a file only the file stays open. The C runtime writes text-mode line endings
# (CR LF); CTest reads the test list and the logs line by line and would keep the CR.
output=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -f "$output"' EXIT
"${wine[@]}" "$@" >"$output" 2>&1
code=$?
tr -d '\r' <"$output"
exit "$code"
