#!/usr/bin/env bash
# Validates the VST3 bundle with pluginval at strictness 10, its editor tests included, as a host
# vendor would before shipping it. pluginval is built from the shared tools folder beside the
# clone (../shared/tools/pluginval, or TSR_PLUGINVAL_SOURCE) through the compiler cache: into
# build-pluginval for the Linux bundle of build/, or, with `windows`, cross-built with the MinGW
# toolchain into build-pluginval-win and run under wine (its X11 driver on the display or a
# private Xvfb, no audio driver) on the Windows bundle of build-win/. Each run takes a new random
# seed (TSR_PLUGINVAL_SEED repeats one) and prints it with its time; TSR_PLUGINVAL_RUNS runs it
# that many times in a row. A failure prints pluginval's failing lines and fails the script; the
# whole log stays in the pluginval build folder's logs/.
set -euo pipefail
source "$(dirname "$0")/env.sh"

# The editor's tick checks for updates: point the feed at a closed loopback port, so the check
# ends at once and nothing leaves the machine.
export TESSARA_UPDATE_URL=http://127.0.0.1:9/latest.json

source_dir=${TSR_PLUGINVAL_SOURCE:-$root/../shared/tools/pluginval}
runs=${TSR_PLUGINVAL_RUNS:-1}
if [ "${1:-}" = windows ]; then
    pluginval_build=${TSR_PLUGINVAL_BUILD_DIR:-$root/build-pluginval-win}
    bundle="${TSR_WIN_BUILD_DIR:-$root/build-win}/ovrix Tessara.vst3"
    cross=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64.cmake")
    program=pluginval.exe
    name="pluginval windows"
else
    pluginval_build=${TSR_PLUGINVAL_BUILD_DIR:-$root/build-pluginval}
    bundle="$build_dir/ovrix Tessara.vst3"
    cross=()
    program=pluginval
    name="pluginval linux"
fi
logs="$pluginval_build/logs"

if [ ! -f "$source_dir/CMakeLists.txt" ]; then
    echo "pluginval: no sources in $source_dir (set TSR_PLUGINVAL_SOURCE)" >&2
    exit 1
fi
if [ ! -d "$bundle" ]; then
    echo "pluginval: no plug-in bundle at $bundle; build it first (scripts/test.sh)" >&2
    exit 1
fi

# pluginval and its copy of JUCE compile at -O1, as the sanitizer builds do: the code it runs
# hot is the plug-in's, which keeps its own optimisation, and -O3 would take much longer to build.
phase "$name configure" cmake -S "$source_dir" -B "$pluginval_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "${cross[@]}" -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
phase "$name build" cmake --build "$pluginval_build" -j "$jobs" --target pluginval
pluginval=("$pluginval_build/pluginval/pluginval_artefacts/Release/$program")
target="$bundle"

if [ "${1:-}" = windows ]; then
    # The editor tests open windows, which wine's "null" driver cannot: this prefix of its own
    # uses the X11 driver, and no audio driver.
    prefix="$pluginval_build/wine-prefix"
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
