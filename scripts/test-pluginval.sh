#!/usr/bin/env bash
# Validates the Linux VST3 bundle with pluginval at strictness 10, its editor tests included, as
# a host vendor would before shipping it. pluginval is built from the shared tools folder beside
# the clone (../shared/tools/pluginval, or TSR_PLUGINVAL_SOURCE) into build-pluginval, through
# the compiler cache. Each run takes a new random seed (TSR_PLUGINVAL_SEED repeats one) and
# prints it; TSR_PLUGINVAL_RUNS runs it that many times in a row. A failure prints pluginval's
# failing lines and fails the script; the whole log stays in build-pluginval/logs.
set -euo pipefail
source "$(dirname "$0")/env.sh"

source_dir=${TSR_PLUGINVAL_SOURCE:-$root/../shared/tools/pluginval}
pluginval_build=${TSR_PLUGINVAL_BUILD_DIR:-$root/build-pluginval}
bundle="$build_dir/ovrix Tessara.vst3"
runs=${TSR_PLUGINVAL_RUNS:-1}
logs="$pluginval_build/logs"

if [ ! -f "$source_dir/CMakeLists.txt" ]; then
    echo "pluginval: no sources in $source_dir (set TSR_PLUGINVAL_SOURCE)" >&2
    exit 1
fi
if [ ! -d "$bundle" ]; then
    echo "pluginval: no plug-in bundle at $bundle; build it first (scripts/test.sh)" >&2
    exit 1
fi

cmake -S "$source_dir" -B "$pluginval_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$pluginval_build" -j "$jobs" --target pluginval
pluginval="$pluginval_build/pluginval/pluginval_artefacts/Release/pluginval"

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
        python3 "$root/tests/ui/with-display.py" "$pluginval" --strictness-level 10 --random-seed "$seed" \
        --timeout-ms 600000 --validate "$bundle" >"$log" 2>&1 || status=$?
    seconds=$(( ($(date +%s%N) - started) / 1000000 ))
    seconds="$((seconds / 1000)).$(printf %03d $((seconds % 1000)))"
    if [ "$status" -ne 0 ]; then
        echo "pluginval run $run of $runs, seed $seed: FAILED (exit $status) after ${seconds} s; failing lines:"
        grep -n -E -i -B2 -A3 "FAILED|!!!|failed:|Expected|Actual|Segmentation|Abort|timed out" "$log" | head -n 200 || tail -n 60 "$log"
        echo "whole log: $log"
        exit 1
    fi
    echo "pluginval run $run of $runs, seed $seed: passed in ${seconds} s"
done
