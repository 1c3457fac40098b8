#!/usr/bin/env bash
# Builds everything and runs every test. Pass ctest arguments through, e.g. `-L fx`.
set -euo pipefail
source "$(dirname "$0")/env.sh"

phase "linux install" bash "$root/scripts/install-deps.sh"
configure_and_build linux
# The programs that open windows run all their tests in one process; a test that failed there
# runs once more alone (cmake/gtest-batch.py). Those second runs are named after CTest's summary,
# with the failure they had in the whole run, even when they pass alone.
rm -f "$build_dir"/tests/*.reruns
status=0
phase "linux test" /usr/bin/python3 "$root/tests/ui/display-pool.py" "$jobs" ctest --test-dir "$build_dir" -j "$jobs" --timeout "$test_timeout" --output-on-failure "$@" || status=$?
print_reruns "$build_dir/tests"
exit "$status"
