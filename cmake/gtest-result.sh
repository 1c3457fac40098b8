#!/usr/bin/env bash
# CTest's emulator for the tests of a program that runs all its tests in one process
# (cmake/TsrBatchedTests.cmake): the quick path of cmake/gtest-batch.py, which CTest would
# otherwise start once for every test, at a tenth of a second each.
#
# Usage: the arguments of gtest-batch.py. A test that passed or was skipped in the run of
# every test, by the results list (REPORT with .results in place of .xml) that gtest-batch.py
# wrote beside each shard's report, is reported here; anything else (a failure, a missing or
# older list, the listing of the tests) is gtest-batch.py's to do, with the same arguments.
set -uo pipefail
batch=(/usr/bin/python3 "${0%/*}/gtest-batch.py" "$@")

while [ $# -gt 0 ]; do
    case $1 in
        --wine) shift 2 || exec "${batch[@]}" ;;
        --display | --strict-exit) shift ;;
        *) break ;;
    esac
done
[ $# -ge 3 ] || exec "${batch[@]}"
report=$1
program=$2
shift 2
test=""
for arg in "$@"; do
    case $arg in
        --gtest_filter=*) test=${arg#--gtest_filter=} ;;
        --gtest_also_run_disabled_tests) ;;
        *) exec "${batch[@]}" ;;
    esac
done
[ -n "$test" ] || exec "${batch[@]}"

lists=()
IFS=: read -ra reports <<<"$report"
for shard in "${reports[@]}"; do
    list="${shard%.*}.results"
    # A list counts only beside its report, and both made after the program was built.
    if [ ! -f "$shard" ] || [ ! -f "$list" ] || [ "$shard" -ot "$program" ] || [ "$list" -ot "$program" ]; then
        exec "${batch[@]}"
    fi
    lists+=("$list")
done

line=$(awk -F '\t' -v test="$test" '$1 == test { print; exit }' "${lists[@]}")
IFS=$'\t' read -r _ outcome milliseconds message <<<"$line"
source="the run of every test in ${program##*/}"
case ${outcome:-} in
    passed)
        printf '[ RUN      ] %s\n[       OK ] %s (%s ms), in %s\n' "$test" "$test" "$milliseconds" "$source"
        ;;
    skipped)
        printf '[ RUN      ] %s\n%s\n[  SKIPPED ] %s (%s ms), in %s\n' "$test" "$message" "$test" "$milliseconds" "$source"
        ;;
    *) exec "${batch[@]}" ;;
esac
