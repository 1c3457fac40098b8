#!/usr/bin/env bash
# Validates the VST3 bundle with pluginval at strictness 10, its editor tests included, as a host
# vendor would before shipping it. pluginval is built by the build it validates, from the shared
# tools folder beside the clone (../shared/tools/pluginval, or TSR_PLUGINVAL_SOURCE) against the
# build's own JUCE (tests/pluginval): the program pluginval/pluginval of build/, or, with
# `windows`, pluginval/pluginval.exe of build-win/, run under wine (its X11 driver on the display
# or a private Xvfb, no audio driver) on the Windows bundle. Each run takes a new random seed
# (TSR_PLUGINVAL_SEED repeats one) and prints it with its time; TSR_PLUGINVAL_RUNS runs it that
# many times in a row. A failure prints pluginval's failing lines and fails the script; the whole
# log stays in the folder pluginval/logs of that build.
set -euo pipefail
source "$(dirname "$0")/env.sh"

# The editor's tick checks for updates: point the feed at a closed loopback port, so the check
# ends at once and nothing leaves the machine.
export TESSARA_UPDATE_URL=http://127.0.0.1:9/latest.json

runs=${TSR_PLUGINVAL_RUNS:-1}
if [ "${1:-}" = windows ]; then
    build_dir=${TSR_WIN_BUILD_DIR:-$root/build-win}
    program=pluginval.exe
    name="pluginval windows"
else
    program=pluginval
    name="pluginval linux"
fi
bundle="$build_dir/ovrix Tessara.vst3"
logs="$build_dir/pluginval/logs"

if [ ! -d "$bundle" ]; then
    echo "pluginval: no plug-in bundle at $bundle; build it first (scripts/test.sh)" >&2
    exit 1
fi
# The build makes pluginval where its sources are; a build configured without them has none.
if ! grep -q '^build pluginval/' "$build_dir/build.ninja" 2>/dev/null; then
    echo "pluginval: $build_dir builds no pluginval: its sources were not found at configure time" \
        "(../shared/tools/pluginval beside the clone, or TSR_PLUGINVAL_SOURCE)" >&2
    exit 1
fi
phase "$name build" cmake --build "$build_dir" -j "$jobs" --target tsr_pluginval
pluginval=("$build_dir/pluginval/$program")
target="$bundle"

if [ "${1:-}" = windows ]; then
    # The editor tests open windows, which wine's "null" driver cannot: this prefix of its own
    # uses the X11 driver, and no audio driver.
    prefix="$build_dir/pluginval/wine-prefix"
    trap 'end_wine "$prefix"' EXIT
    phase "$name wine prefix" bash "$root/cmake/wine-run.sh" "$prefix"
    export WINEPREFIX=$(realpath "$prefix") WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wine=(bash "$root/cmake/wine.sh")
    wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
    "${wine[@]}" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1
    "${wine[@]}" reg add 'HKCU\Software\Wine\Drivers' /v Audio /d "" /f >/dev/null 2>&1
    "$wineserver" --wait
    pluginval=("${wine[@]}" "${pluginval[0]}")
    target="Z:${bundle//\//\\}"
fi

# Every run in turn; the first failure ends them. (Called through `phase`, so it returns its
# status instead of relying on set -e.)
validate() {
    mkdir -p "$logs"
    for ((run = 1; run <= runs; run++)); do
        seed=${TSR_PLUGINVAL_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
        log="$logs/run-$run-seed-$seed.log"
        started=$(date +%s%N)
        status=0
        # pluginval takes its options from the environment too (SKIP_GUI_TESTS would drop the
        # editor tests): only the command line counts here.
        env -u STRICTNESS_LEVEL -u RANDOM_SEED -u TIMEOUT_MS -u SKIP_GUI_TESTS -u REPEAT -u RANDOMISE \
            -u SAMPLE_RATES -u BLOCK_SIZES -u VERBOSE -u DATA_FILE -u OUTPUT_DIR -u OUTPUT_FILENAME -u VST3VALIDATOR \
            python3 "$root/tests/ui/with-display.py" "${pluginval[@]}" --strictness-level 10 --random-seed "$seed" \
            --timeout-ms 600000 --validate "$target" >"$log" 2>&1 || status=$?
        [ "$program" = pluginval ] || "$wineserver" -k 2>/dev/null || true
        seconds=$(( ($(date +%s%N) - started) / 1000000 ))
        seconds="$((seconds / 1000)).$(printf %03d $((seconds % 1000)))"
        if [ "$status" -ne 0 ]; then
            echo "pluginval ($program) run $run of $runs, seed $seed: FAILED (exit $status) after ${seconds} s; failing lines:"
            grep -n -E -i -B2 -A3 "FAILED|!!!|failed:|Expected|Actual|Segmentation|Abort|timed out" "$log" | head -n 200 || tail -n 60 "$log"
            echo "whole log: $log"
            return 1
        fi
        echo "pluginval ($program) run $run of $runs, seed $seed: passed in ${seconds} s"
    done
}
phase "$name run" validate
