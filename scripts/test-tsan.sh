#!/usr/bin/env bash
# Builds the sample, model, midi, engine and update layers with ThreadSanitizer and runs their
# tests: the worker pool behind every background job (the platform layer's Threading suites);
# the asset pool's loader threads; the lock-free pattern store, sequencer, pad table and
# MIDI mapping that the message and audio threads share; and the update jobs that outlive the
# manager that started them; and the project state that a host saves on its own thread while
# the message thread edits.
set -euo pipefail
source "$(dirname "$0")/env.sh"

phase "tsan install" bash "$root/scripts/install-deps.sh"
tsan_dir=${TSR_TSAN_BUILD_DIR:-$root/build-tsan}
phase "tsan configure" cmake -S "$root" -B "$tsan_dir" "${cmake_options[@]}" -DTSR_TSAN=ON \
    -DTSR_BUILD_BENCHMARKS=OFF
phase "tsan build" cmake --build "$tsan_dir" -j "$jobs" --target tsr_sample_tests tsr_model_tests tsr_midi_tests \
    tsr_engine_tests tsr_update_tests tsr_manifest tsr_processor_tests tsr_platform_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
# Long tests whose process never starts a second thread (checked with strace: no clone of a
# thread, only encoders forked as child processes) have no race for ThreadSanitizer to see, and
# its instrumented loads make them 15 times slower: half of this phase's time. The Linux and
# Windows builds still run them.
one_thread='^(SampleAsset\.LongSamplesKeepOnlyTheFullRate|AssetLoadErrors\.BrokenFilesByteByByteGiveASentenceOrAPlausibleSample'
one_thread+='|AssetLoadErrors\.TwentyMinutesLoadAndOneFrameMoreDoesNot|SampleBanksState\.BrokenXmlNeverLandsInAnUnnamedSlot'
one_thread+='|SequencerCapacity\.FullPatternPlaysWithinTheFixedListsWithoutAllocating)$'
phase "tsan test" ctest --test-dir "$tsan_dir" -j "$jobs" --timeout "$test_timeout" --output-on-failure -L '^(sample|model|midi|engine|update)$' \
    -LE '^ui$' -E "$one_thread" "$@"
phase "tsan test processor" ctest --test-dir "$tsan_dir" -j "$jobs" --timeout "$test_timeout" --output-on-failure -R 'Threading\.' \
    -L '^(platform|processor)$' "$@"
