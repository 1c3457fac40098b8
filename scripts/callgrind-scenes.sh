#!/usr/bin/env bash
# Counts the instructions of the engine's scene benchmarks under callgrind: a fixed number of
# blocks (TSR_SCENE_BLOCKS, 200 by default) of each scene at 256 frames, the warm-up left out.
# Unlike the timings, the count does not move with the machine's load, so it serves as the
# regression figure. Needs the Linux build (scripts/test.sh) and valgrind.
set -euo pipefail
source "$(dirname "$0")/env.sh"

bash "$root/scripts/install-deps.sh"
blocks=${TSR_SCENE_BLOCKS:-200}
bench="$build_dir/bench/tsr_bench"
[ -x "$bench" ] || { echo "build $bench first (scripts/test.sh)" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for scene in Dense Light Mixed; do
    TSR_SCENE_BLOCKS=$blocks valgrind --tool=callgrind --callgrind-out-file="$out/$scene" \
        --toggle-collect='*SceneRig::timedBlock*' \
        "$bench" --benchmark_filter="BM_${scene}Scene/256/" > /dev/null 2> "$out/$scene.log" || true
    total=$(sed -n 's/^summary: //p' "$out/$scene")
    # A run that stopped early (valgrind met an instruction it cannot decode and the program died)
    # has no count, or a count of 0 when it died before its first timed block: say so.
    if [ -z "$total" ] || [ "$total" -eq 0 ] || grep -q 'unhandled instruction' "$out/$scene.log"; then
        echo "BM_${scene}Scene/256: the run under callgrind stopped early; its log:" >&2
        grep -E 'unhandled instruction|Illegal|terminating|Error' "$out/$scene.log" | head -5 >&2 || true
        echo "valgrind does not decode every AVX instruction a compiler may emit: with" \
            "TSR_VECTOR_FORM=wide (AVX2 without FMA) or plain the benchmark runs another form." >&2
        exit 1
    fi
    echo "BM_${scene}Scene/256: $total instructions in $blocks blocks, $((total / blocks)) per block"
done
