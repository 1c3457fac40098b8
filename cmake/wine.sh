#!/usr/bin/env bash
# Starts wine64 with ARGS, as every script of the cross-build starts wine.
# Usage: wine.sh ARGS...; the environment (WINEPREFIX and the like) is the caller's.
#
# Debian's wine has no preloader to keep the low addresses free for Windows: its loader sits
# at 0x7d000000 and the kernel puts the C heap up to 1 GB above it at random. Now and then
# (about one start in 600) that heap covers 0x7ffe0000, where wine must map the page every
# Windows process shares; the new process dies before its main ("failed to map the shared
# user data: c0000018"), and the program that started it sees CreateProcess fail with no
# output at all. Without address randomisation the heap starts right after the loader, far
# below that page; every process wine starts inherits the setting. Where setarch is missing
# or may not change the personality (a container that forbids it), wine starts as it is.
# No debugger, whatever else the caller turned off: a program that crashes ends there with its
# exception as its exit code, where wine's debugger would attach to it and could keep it, and
# the test run, waiting for good.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winedbg.exe=d"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
    exec setarch "$(uname -m)" -R "$wine" "$@"
fi
exec "$wine" "$@"
