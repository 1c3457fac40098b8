#!/usr/bin/env bash
# Cross-builds everything for Windows x86-64 with MinGW-w64 in build-win/ and runs every
# test under wine. Pass ctest arguments through, e.g. `-L fx`.
set -euo pipefail
source "$(dirname "$0")/env.sh"
# The Linux build's pictures, which the Windows build's type specimen is checked against.
linux_snapshots=$build_dir/snapshots
build_dir=${TSR_WIN_BUILD_DIR:-$root/build-win}

phase "windows install" bash "$root/scripts/install-deps.sh" windows
phase "windows libraries" bash "$root/scripts/build-mingw-deps.sh"
configure_and_build windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64.cmake" \
    -DTSR_MINGW_PREFIX="$TSR_MINGW_PREFIX" -DTSR_LINUX_SNAPSHOT_DIR="$linux_snapshots"

# Every run starts from a new wine prefix, so no test sees what an earlier run left; the
# standalone program's tests (its start and quit, its window against its picture at 96 and at 120
# dots per inch) keep prefixes of their own beside it, made anew too. The servers of all of them
# end with the script, whether the tests passed or not, and one left by an earlier run ends before
# its prefix goes.
wine_prefix="$build_dir/wine-prefix"
prefixes=("$wine_prefix" "$wine_prefix-standalone" "$wine_prefix-window" "$wine_prefix-window-120")
trap 'end_wine "${prefixes[@]}"' EXIT
end_wine "${prefixes[@]}"
rm -rf "${prefixes[@]}"
phase "windows wine prefix" bash "$root/cmake/wine-run.sh" "$wine_prefix"

# Each test program runs all its tests in one wine process; a test that failed there runs
# once more alone (cmake/gtest-batch.py). Those second runs are named here, even when they pass.
rm -f "$build_dir"/tests/*.reruns
status=0
phase "windows test" ctest --test-dir "$build_dir" -j "$jobs" --timeout "$test_timeout" --output-on-failure "$@" || status=$?
print_reruns "$build_dir/tests"
exit "$status"
