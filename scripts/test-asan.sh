#!/usr/bin/env bash
# Builds the user-interface tests with AddressSanitizer and LeakSanitizer and runs them: the
# editor opens and closes again and again on a live processor, and nothing it built may be used
# after it went or be left behind.
set -euo pipefail
source "$(dirname "$0")/env.sh"

phase "asan install" bash "$root/scripts/install-deps.sh"
asan_dir=${TSR_ASAN_BUILD_DIR:-$root/build-asan}
phase "asan configure" cmake -S "$root" -B "$asan_dir" "${cmake_options[@]}" -DTSR_ASAN=ON \
    -DTSR_BUILD_BENCHMARKS=OFF
phase "asan build" cmake --build "$asan_dir" -j "$jobs" --target tsr_ui_look_tests tsr_ui_editor_tests tsr_ui_seq_tests \
    tsr_ui_overlays_tests tsr_ui_updatefeed_tests
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
# Each program runs all its tests in one process, and a leak fails that run when the process
# ends; a test that failed there runs once more alone (cmake/gtest-batch.py), named here.
rm -f "$asan_dir"/tests/*.reruns
status=0
phase "asan test" /usr/bin/python3 "$root/tests/ui/display-pool.py" "$jobs" ctest --test-dir "$asan_dir" -j "$jobs" --timeout "$test_timeout" --output-on-failure -L '^ui$' -E '^ui_snapshot' "$@" || status=$?
print_reruns "$asan_dir/tests"
exit "$status"
