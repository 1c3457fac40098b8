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
        "$bench" --benchmark_filter="BM_${scene}Scene/256/" > /dev/null 2> "$out/$scene.log"
    total=$(sed -n 's/^summary: //p' "$out/$scene")
    echo "BM_${scene}Scene/256: $total instructions in $blocks blocks, $((total / blocks)) per block"
done
