#!/usr/bin/python3
"""Runs a GoogleTest program of the Windows cross-build under wine: CTest's emulator for the
test programs (tests/CMakeLists.txt, tsr_add_wine_tests).

Starting a wine process is the slow step, and on a loaded machine the fragile one: now and
then a program dies before it prints anything. So every test of a program runs in one wine
process, and CTest still sees each test by name:

  wine-gtest.py PREFIX REPORT PROGRAM
      runs every test of PROGRAM once and keeps GoogleTest's XML report in REPORT. Every test
      of the program requires this run as its fixture, so it passes whenever it could run.
  wine-gtest.py PREFIX REPORT PROGRAM --gtest_list_tests
      lists the tests for CTest's discovery, asked a second time when wine fails to start.
  wine-gtest.py PREFIX REPORT PROGRAM --gtest_filter=SUITE.NAME [ARGS...]
      one test as CTest runs it: its result comes from REPORT. A test that failed there, or
      that REPORT lacks (the program ended early, or its run was left out), runs once more
      alone, and that run decides. Every such second run is named in REPORT's rerun log
      (REPORT with .reruns in place of .xml), which scripts/test-windows.sh prints.

PREFIX is the wine prefix that cmake/wine-run.sh runs the programs in.

A long program runs in shards side by side (GoogleTest's GTEST_TOTAL_SHARDS and
GTEST_SHARD_INDEX, set by CTest on each shard's run), each keeping a report of its own. A test
then reads its result from the reports of all shards: REPORT names them all, separated by
os.pathsep (":"), and the rerun log is the first one's.
"""

import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

WINE_RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine-run.sh")


def wine(prefix, program, args, capture=False):
    return subprocess.run(["bash", WINE_RUN, prefix, program, *args],
                          stdout=subprocess.PIPE if capture else None, text=True)


def windows_path(path):
    # Wine shows the Linux root as drive Z:.
    return "Z:" + os.path.abspath(path)


def rerun_log(report):
    return os.path.splitext(report.split(os.pathsep)[0])[0] + ".reruns"


def note_rerun(report, line):
    # One short write in append mode: tests that run at the same time never mix their lines.
    with open(rerun_log(report), "a") as log:
        log.write(line + "\n")


def remove(path):
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


def read_report(report, program):
    """The test cases of REPORT (of every shard's report it names) by full name, or None when
    there is no report of PROGRAM's current build (an earlier build's report, or a cut one,
    says nothing of this one)."""
    cases = None
    for path in report.split(os.pathsep):
        try:
            if os.path.getmtime(path) < os.path.getmtime(program):
                continue
            root = ElementTree.parse(path).getroot()
        except (OSError, ElementTree.ParseError):
            continue
        cases = cases or {}
        cases.update({case.get("classname") + "." + case.get("name"): case for case in root.iter("testcase")})
    return cases


def run_all(prefix, report, program):
    remove(report)
    remove(rerun_log(report))
    if not os.path.isfile(program):
        # Nothing can run, and nothing may pass for having run.
        print(f"{program} does not exist: build it first.")
        return 1
    code = wine(prefix, program, ["--gtest_output=xml:" + windows_path(report)]).returncode
    name = os.path.basename(program)
    if read_report(report, program) is None:
        note_rerun(report, f"{name} ended (exit code {code}) before it wrote its report: "
                           "each of its tests runs alone")
        print(f"{name} ended (exit code {code}) before it wrote its report; "
              "each of its tests will run alone.")
    return 0


def list_tests(prefix, program, args):
    for attempt in (1, 2):
        result = wine(prefix, program, args, capture=True)
        if result.returncode == 0 and result.stdout.strip():
            sys.stdout.write(result.stdout)
            return 0
        print(f"Listing the tests of {os.path.basename(program)} failed "
              f"(exit code {result.returncode}, attempt {attempt})", file=sys.stderr)
    sys.stdout.write(result.stdout)
    return result.returncode or 1


def case_failures(case):
    return [(failure.text or failure.get("message") or "").strip()
            for failure in case.iter("failure")]


def run_one(prefix, report, program, test, args):
    cases = read_report(report, program)
    case = cases.get(test) if cases is not None else None
    source = f"the run of every test in {os.path.basename(program)}"
    if case is not None and case.get("status") == "run":
        milliseconds = round(float(case.get("time", "0")) * 1000)
        failures = case_failures(case)
        if not failures:
            skipped = case.find("skipped")
            print(f"[ RUN      ] {test}")
            if skipped is not None or case.get("result") == "skipped":
                message = skipped.get("message", "") if skipped is not None else ""
                print(message.strip())
                print(f"[  SKIPPED ] {test} ({milliseconds} ms), in {source}")
            else:
                print(f"[       OK ] {test} ({milliseconds} ms), in {source}")
            return 0
        print(f"[ RUN      ] {test}")
        for failure in failures:
            print(failure)
        print(f"[  FAILED  ] {test} ({milliseconds} ms), in {source}")
        why = "failed"
        # The first failure, on one line, tells a wine hiccup from a test that depends on
        # what the tests before it left behind.
        first = " ".join(failures[0].split())
        detail = f" First failure there: {first[:300]}"
    elif cases is None:
        # The program's run left no report; run_all has said so in the rerun log.
        print(f"No report of {source}: {test} runs alone.")
        return wine(prefix, program, args).returncode
    else:
        why = "has no result"
        detail = ""
        print(f"{test} has no result in {source}.")

    print(f"Running {test} once more, alone.", flush=True)
    code = wine(prefix, program, args).returncode
    verdict = "passed" if code == 0 else f"failed again (exit code {code})"
    note_rerun(report, f"{test} {why} in {source}; alone it {verdict}.{detail}")
    return code


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    prefix, report, program, args = argv[1], argv[2], argv[3], argv[4:]
    if not args:
        return run_all(prefix, report, program)
    if "--gtest_list_tests" in args:
        return list_tests(prefix, program, args)
    filters = [arg.split("=", 1)[1] for arg in args if arg.startswith("--gtest_filter=")]
    if len(filters) != 1:
        print(f"wine-gtest.py: expected one --gtest_filter among {args}", file=sys.stderr)
        return 2
    return run_one(prefix, report, program, filters[0], args)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
