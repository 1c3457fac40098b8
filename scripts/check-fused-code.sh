#!/usr/bin/env bash
# Checks that compiling the sound-making layers (effects, voice, engine) in batches leaves the
# code of every function that holds a fused multiply-add as it is when each source compiles
# alone. In a batch the optimiser may inline a neighbouring source's function into a loop
# compiled with FMA and contract its arithmetic, which would change the layer's bits; a
# function without fused multiply-adds rounds every operation the same wherever it is inlined.
# Run it after adding a source to those layers or changing their batches.
# Usage: check-fused-code.sh [windows]; the builds go to build-fused-check*/.
set -euo pipefail
source "$(dirname "$0")/env.sh"

options=("${cmake_options[@]}")
objdump=objdump
suffix=""
if [ "${1:-}" = windows ]; then
    bash "$root/scripts/build-mingw-deps.sh"
    options+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64.cmake" -DTSR_MINGW_PREFIX="$TSR_MINGW_PREFIX")
    objdump=x86_64-w64-mingw32-objdump
    suffix="-windows"
fi
libraries=(engine/libtsr_dsp.a engine/libtsr_voice.a engine/libtsr_engine.a)
for batches in OFF ON; do
    dir="$root/build-fused-check$suffix-$batches"
    cmake -S "$root" -B "$dir" "${options[@]}" -DTSR_UNITY_BUILD=$batches \
        -DTSR_BUILD_TESTS=OFF -DTSR_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build "$dir" -j "$jobs" --target tsr_dsp tsr_voice tsr_engine
done
status=0
for library in "${libraries[@]}"; do
    echo "$library:"
    /usr/bin/python3 "$root/scripts/fused-functions.py" "$objdump" \
        "$root/build-fused-check$suffix-OFF/$library" "$root/build-fused-check$suffix-ON/$library" || status=1
done
exit "$status"
