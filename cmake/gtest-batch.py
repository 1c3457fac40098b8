#!/usr/bin/python3
"""Runs every test of a GoogleTest program in one process and lets CTest still see each test
by name: CTest's emulator for the test programs of the Windows cross-build under wine, of the
AddressSanitizer build and of the Linux build's programs that open windows
(tests/CMakeLists.txt, tsr_add_batched_tests).

Under wine, starting a process is the slow step, and on a loaded machine the fragile one: now
and then a program dies before it prints anything. Elsewhere every process connects to its
display and builds the editor's fonts and look anew (and under AddressSanitizer maps its
shadow memory), which took far longer than most of the editor's tests themselves.

  gtest-batch.py [OPTIONS] REPORT PROGRAM
      runs every test of PROGRAM once and keeps GoogleTest's XML report in REPORT. Every test
      of the program requires this run as its fixture, so it passes whenever it could run.
  gtest-batch.py [OPTIONS] REPORT PROGRAM --gtest_list_tests
      lists the tests for CTest's discovery, asked a second time when the program fails to start.
  gtest-batch.py [OPTIONS] REPORT PROGRAM --gtest_filter=SUITE.NAME [ARGS...]
      one test as CTest runs it, when cmake/gtest-result.sh did not find it passed or skipped
      in the list of outcomes beside REPORT: its result comes from REPORT. A test that failed
      there, or that REPORT lacks (the program ended early, or its run was left out), runs
      once more alone, and that run decides. Every such second run is named in REPORT's rerun log
      (REPORT with .reruns in place of .xml), which the test scripts print.

OPTIONS:
  --wine PREFIX   run the program under wine, in the prefix cmake/wine-run.sh keeps there.
  --display       run the program with an X display (tests/ui/with-display.py): the one CTest
                  handed the test, else DISPLAY, else a private Xvfb.
  --strict-exit   the run of every test fails when the program ends with a code other than
                  GoogleTest's own (0, or 1 for a failed test) after writing its report: the
                  code LeakSanitizer ends a process with when memory leaked, or a crash on the
                  way out. Without it (under wine) such an ending passes, since every test's
                  result is in the report.

A long program runs in shards side by side (GoogleTest's GTEST_TOTAL_SHARDS and
GTEST_SHARD_INDEX, set by CTest on each shard's run), each keeping a report of its own. A test
then reads its result from the reports of all shards: REPORT names them all, separated by
os.pathsep (":"), and the rerun log is the first one's.
"""

import os
import sys

# subprocess and the XML parser are imported where they are needed: the listing of the tests
# needs no XML, and the run of every test no second parse.

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, "wine-run.sh")
WITH_DISPLAY = os.path.join(HERE, "..", "tests", "ui", "with-display.py")


class Launcher:
    """How the program is started: under wine in a prefix, with a display, or as it is."""

    def __init__(self, wine_prefix=None, display=False, strict_exit=False):
        self.wine_prefix = wine_prefix
        self.display = display
        self.strict_exit = strict_exit

    def run(self, program, args, capture=False):
        import subprocess

        if self.wine_prefix is not None:
            command = ["bash", WINE_RUN, self.wine_prefix, program, *args]
        elif self.display:
            command = ["/usr/bin/python3", WITH_DISPLAY, program, *args]
        else:
            command = [program, *args]
        return subprocess.run(command, stdout=subprocess.PIPE if capture else None, text=True)

    def path(self, path):
        # Wine shows the Linux root as drive Z:.
        return "Z:" + os.path.abspath(path) if self.wine_prefix is not None else os.path.abspath(path)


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
    import xml.etree.ElementTree as ElementTree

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


def results_path(report):
    return os.path.splitext(report)[0] + ".results"


def case_result(case):
    """[outcome, milliseconds, skip message] of a test case in a report."""
    milliseconds = round(float(case.get("time", "0")) * 1000)
    if case.get("status") != "run" or case_failures(case):
        return ["failed", milliseconds, ""]
    skipped = case.find("skipped")
    if skipped is not None or case.get("result") == "skipped":
        return ["skipped", milliseconds, (skipped.get("message", "") if skipped is not None else "").strip()]
    return ["passed", milliseconds, ""]


def write_results(report, cases):
    """The outcome of every test of REPORT, in a file far quicker to read than the report:
    a line "NAME<tab>OUTCOME<tab>MILLISECONDS<tab>SKIP MESSAGE" for each, which
    cmake/gtest-result.sh reads too."""
    with open(results_path(report) + ".part", "w") as out:
        for name, case in cases.items():
            outcome, milliseconds, message = case_result(case)
            out.write(f"{name}\t{outcome}\t{milliseconds}\t{' '.join(message.split())}\n")
    os.replace(results_path(report) + ".part", results_path(report))


def print_result(test, outcome, milliseconds, message, source):
    print(f"[ RUN      ] {test}")
    if outcome == "skipped":
        print(message)
        print(f"[  SKIPPED ] {test} ({milliseconds} ms), in {source}")
    else:
        print(f"[       OK ] {test} ({milliseconds} ms), in {source}")


def run_all(launcher, report, program):
    remove(report)
    remove(results_path(report))
    remove(rerun_log(report))
    if not os.path.isfile(program):
        # Nothing can run, and nothing may pass for having run.
        print(f"{program} does not exist: build it first.")
        return 1
    code = launcher.run(program, ["--gtest_output=xml:" + launcher.path(report)]).returncode
    name = os.path.basename(program)
    cases = read_report(report, program)
    if cases is None:
        note_rerun(report, f"{name} ended (exit code {code}) before it wrote its report: "
                           "each of its tests runs alone")
        print(f"{name} ended (exit code {code}) before it wrote its report; "
              "each of its tests will run alone.")
        return 0
    write_results(report, cases)
    if launcher.strict_exit and code not in (0, 1):
        # The report is whole, so the tests' results stand; what went wrong came after them
        # (LeakSanitizer's list of leaks is in the output above).
        print(f"{name} wrote its report, then ended with exit code {code}.")
        return 1
    return 0


def list_tests(launcher, program, args):
    for attempt in (1, 2):
        result = launcher.run(program, args, capture=True)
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


def run_one(launcher, report, program, test, args):
    source = f"the run of every test in {os.path.basename(program)}"
    cases = read_report(report, program)
    case = cases.get(test) if cases is not None else None
    if case is not None and case.get("status") == "run":
        outcome, milliseconds, message = case_result(case)
        if outcome != "failed":
            print_result(test, outcome, milliseconds, message, source)
            return 0
        failures = case_failures(case)
        print(f"[ RUN      ] {test}")
        for failure in failures:
            print(failure)
        print(f"[  FAILED  ] {test} ({milliseconds} ms), in {source}")
        why = "failed"
        # The first failure, on one line, tells a hiccup of wine or of the machine from a
        # test that depends on what the tests before it left behind.
        first = " ".join(failures[0].split())
        detail = f" First failure there: {first[:300]}"
    elif cases is None:
        # The program's run left no report; run_all has said so in the rerun log.
        print(f"No report of {source}: {test} runs alone.")
        return launcher.run(program, args).returncode
    else:
        why = "has no result"
        detail = ""
        print(f"{test} has no result in {source}.")

    print(f"Running {test} once more, alone.", flush=True)
    code = launcher.run(program, args).returncode
    verdict = "passed" if code == 0 else f"failed again (exit code {code})"
    note_rerun(report, f"{test} {why} in {source}; alone it {verdict}.{detail}")
    return code


def main(argv):
    launcher = Launcher()
    rest = argv[1:]
    while rest and rest[0] in ("--wine", "--display", "--strict-exit"):
        option = rest.pop(0)
        if option == "--wine":
            if not rest:
                break
            launcher.wine_prefix = rest.pop(0)
        elif option == "--display":
            launcher.display = True
        else:
            launcher.strict_exit = True
    if len(rest) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    report, program, args = rest[0], rest[1], rest[2:]
    if not args:
        return run_all(launcher, report, program)
    if "--gtest_list_tests" in args:
        return list_tests(launcher, program, args)
    filters = [arg.split("=", 1)[1] for arg in args if arg.startswith("--gtest_filter=")]
    if len(filters) != 1:
        print(f"gtest-batch.py: expected one --gtest_filter among {args}", file=sys.stderr)
        return 2
    return run_one(launcher, report, program, filters[0], args)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
