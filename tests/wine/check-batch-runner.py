#!/usr/bin/python3
"""Checks cmake/gtest-batch.py and its quick path cmake/gtest-result.sh with
BatchRunnerProbe.cpp, whose outcomes are known: each test reports its own outcome by name
from the one run of the whole program, a test that failed there runs once more alone and is
named in the rerun log, without a report every test runs alone, a test of a program run in
shards reads its result from their reports, and with --strict-exit a program that ends badly
after its report fails the run.

Usage: check-batch-runner.py RUNNER PROGRAM WORK_FOLDER [RUNNER OPTIONS...]
(--wine PREFIX runs the probe under wine, as the Windows build's tests run.)
"""

import os
import shutil
import subprocess
import sys


def expected(program):
    """Test name -> (exit code is zero, text its output must hold, rerun log line or None)."""
    name = os.path.basename(program)
    return {
        "BatchRunnerProbe.Passes": (True, "[       OK ] BatchRunnerProbe.Passes", None),
        "BatchRunnerProbe.Skips": (True, "[  SKIPPED ] BatchRunnerProbe.Skips", None),
        "BatchRunnerProbe.AlwaysFails": (False, "fails on purpose",
                                         "BatchRunnerProbe.AlwaysFails failed in the run of every test"),
        "BatchRunnerProbe.FailsOnlyOnItsFirstRun": (True, "first run",
                                                    "BatchRunnerProbe.FailsOnlyOnItsFirstRun failed in the "
                                                    f"run of every test in {name}; alone it passed"),
        "BatchRunnerProbeDeathTest.SeesItsChildDie": (True,
                                                      "[       OK ] BatchRunnerProbeDeathTest.SeesItsChildDie",
                                                      None),
    }


def check(runner, options, program, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    report = os.path.join(work, "probe.xml")
    reruns = os.path.join(work, "probe.reruns")
    # Under wine the Linux root is drive Z:.
    root = "Z:" if "--wine" in options else ""
    env = dict(os.environ, TSR_PROBE_MARKER=root + os.path.join(work, "marker"))
    env.pop("TSR_PROBE_EXIT_AT_END", None)

    # CTest starts a single test through the runner's quick path in bash, which hands all but
    # a passed or skipped test on to the runner; the whole run and the listing go to the runner.
    quick = os.path.join(os.path.dirname(runner), "gtest-result.sh")

    def run(*args, report=report, env=env, program=program):
        one = any(arg.startswith("--gtest_filter=") for arg in args)
        front = ["/bin/bash", quick] if one else [sys.executable, runner]
        result = subprocess.run([*front, *options, report, program, *args], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return result.returncode, result.stdout

    problems = []
    outcomes = expected(program)
    code, out = run("--gtest_list_tests")
    for name in outcomes:
        suite, test = name.split(".")
        if suite + "." not in out or "  " + test not in out:
            problems.append(f"the list lacks {name}:\n{out}")

    code, out = run()
    if code != 0 or not os.path.exists(report):
        problems.append(f"the run of every test gave exit code {code} and no report:\n{out}")

    for name, (passes, text, _) in outcomes.items():
        code, out = run(f"--gtest_filter={name}", "--gtest_also_run_disabled_tests")
        if (code == 0) != passes or text not in out:
            problems.append(f"{name}: exit code {code}, expected {'zero' if passes else 'non-zero'} "
                            f"and the text {text!r}:\n{out}")

    log = open(reruns).read() if os.path.exists(reruns) else ""
    expected_lines = [line for (_, _, line) in outcomes.values() if line]
    for line in expected_lines:
        if line not in log:
            problems.append(f"the rerun log lacks {line!r}:\n{log}")
    if len(log.splitlines()) != len(expected_lines):
        problems.append(f"the rerun log holds {len(log.splitlines())} lines, not "
                        f"{len(expected_lines)}:\n{log}")

    # Without a report (a program that ended early) the test runs alone and still passes.
    os.remove(report)
    code, out = run("--gtest_filter=BatchRunnerProbe.Passes")
    if code != 0 or "runs alone" not in out:
        problems.append(f"without a report, Passes gave exit code {code}:\n{out}")

    # Outcomes older than the program (a build after the run) are not trusted: the test runs
    # alone. A copy of the probe stands in for the program, so the build's own is left alone.
    copy = os.path.join(work, "copy-" + os.path.basename(program))
    shutil.copy2(program, copy)
    copy_report = os.path.join(work, "copy.xml")
    run(report=copy_report, program=copy)
    later = os.path.getmtime(copy_report) + 60
    os.utime(copy, (later, later))
    code, out = run("--gtest_filter=BatchRunnerProbe.Passes", report=copy_report, program=copy)
    if code != 0 or "runs alone" not in out:
        problems.append(f"with outcomes older than the program, Passes gave exit code {code}:\n{out}")

    # A program that is not there fails its run instead of passing for it.
    code, out = run(program=program + ".missing.exe")
    if code == 0:
        problems.append(f"the run of a missing program passed:\n{out}")

    # A program that ends with a code of its own after a whole report (LeakSanitizer's, when
    # memory leaked) fails the run with --strict-exit, and passes without it; its tests' results
    # still come from the report.
    late = dict(env, TSR_PROBE_EXIT_AT_END="1")
    late_report = os.path.join(work, "late.xml")
    code, out = run(report=late_report, env=late)
    if (code != 0) != ("--strict-exit" in options) or not os.path.exists(late_report):
        problems.append(f"a program that ended with 23 after its report gave exit code {code}:\n{out}")
    code, out = run("--gtest_filter=BatchRunnerProbe.Passes", report=late_report)
    if code != 0 or "in the run of every test" not in out:
        problems.append(f"Passes from the report of a program that ended late: exit code {code}:\n{out}")

    # In two shards each report holds only its own tests, and a test finds its result in
    # whichever of them ran it, without a second run.
    shards = [os.path.join(work, f"shard.{number}.xml") for number in (1, 2)]
    for index, shard in enumerate(shards):
        shard_env = dict(env, GTEST_TOTAL_SHARDS="2", GTEST_SHARD_INDEX=str(index))
        run(report=shard, env=shard_env)
    for name in ("BatchRunnerProbe.Passes", "BatchRunnerProbe.Skips"):
        code, out = run(f"--gtest_filter={name}", report=os.pathsep.join(shards))
        if code != 0 or "in the run of every test" not in out:
            problems.append(f"{name} from two shards' reports: exit code {code}:\n{out}")
    return problems


def main(argv):
    runner, program, work, options = argv[1], argv[2], argv[3], argv[4:]
    # Wine itself may fail to start a process now and then, which is what the runner is
    # for; one more attempt tells that apart from a runner that is wrong every time.
    for attempt in (1, 2):
        problems = check(runner, options, program, work)
        if not problems:
            print(f"The runner reports every probe test as expected (attempt {attempt}).")
            return 0
        print(f"Attempt {attempt}:\n" + "\n".join(problems))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
