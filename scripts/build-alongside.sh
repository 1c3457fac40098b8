#!/usr/bin/env bash
# The builds that scripts/test-all.sh runs beside the tests, one after another. Each STEP is
# "NAME SCRIPT [ARGUMENT]": the script runs with TSR_STEPS=build, its output goes to DIR/NAME.log
# and its exit status, when it ends, to DIR/NAME.status. The first build that fails ends the lane.
set -uo pipefail
here="$(dirname "$0")"
dir=$1
shift
export TSR_STEPS=build TSR_PHASE_NOTE=" (alongside)"
for step in "$@"; do
    read -r name script argument <<<"$step"
    status=0
    bash "$here/$script" ${argument:+"$argument"} >"$dir/$name.log" 2>&1 || status=$?
    # Written whole before it appears: the tests' side reads it as soon as it is there.
    echo "$status" >"$dir/$name.status.new"
    mv "$dir/$name.status.new" "$dir/$name.status"
    [ "$status" -eq 0 ] || exit "$status"
done
