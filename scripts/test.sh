#!/usr/bin/env bash
# Builds everything and runs every test. Pass ctest arguments through, e.g. `-L fx`.
set -euo pipefail
source "$(dirname "$0")/env.sh"

phase "linux install" bash "$root/scripts/install-deps.sh"
configure_and_build linux
phase "linux test" /usr/bin/python3 "$root/tests/ui/display-pool.py" "$jobs" ctest --test-dir "$build_dir" -j "$jobs" --timeout "$test_timeout" --output-on-failure "$@"
