#!/usr/bin/python3
"""Checks cmake/wine-gtest.py with WineRunnerProbe.cpp, whose outcomes are known: each test
reports its own outcome by name from the one run of the whole program, a test that failed
there runs once more alone and is named in the rerun log, without a report every test
runs alone, and a test of a program run in shards reads its result from their reports.

Usage: check-wine-runner.py RUNNER PREFIX PROGRAM WORK_FOLDER
"""

import os
import shutil
import subprocess
import sys

# Test name -> (exit code is zero, text its output must hold, rerun log line or None).
EXPECTED = {
    "WineRunnerProbe.Passes": (True, "[       OK ] WineRunnerProbe.Passes", None),
    "WineRunnerProbe.Skips": (True, "[  SKIPPED ] WineRunnerProbe.Skips", None),
    "WineRunnerProbe.AlwaysFails": (False, "fails on purpose",
                                    "WineRunnerProbe.AlwaysFails failed in the run of every test"),
    "WineRunnerProbe.FailsOnlyOnItsFirstRun": (True, "first run",
                                               "WineRunnerProbe.FailsOnlyOnItsFirstRun failed in the "
                                               "run of every test in tsr_wine_runner_probe.exe; alone "
                                               "it passed"),
    "WineRunnerProbeDeathTest.SeesItsChildDie": (True, "[       OK ] WineRunnerProbeDeathTest.SeesItsChildDie",
                                                 None),
}


def check(runner, prefix, program, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    report = os.path.join(work, "probe.xml")
    reruns = os.path.join(work, "probe.reruns")
    env = dict(os.environ, TSR_PROBE_MARKER="Z:" + os.path.join(work, "marker"))

    def run(*args):
        result = subprocess.run([sys.executable, runner, prefix, report, program, *args], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return result.returncode, result.stdout

    problems = []
    code, out = run("--gtest_list_tests")
    for name in EXPECTED:
        suite, test = name.split(".")
        if suite + "." not in out or "  " + test not in out:
            problems.append(f"the list lacks {name}:\n{out}")

    code, out = run()
    if code != 0 or not os.path.exists(report):
        problems.append(f"the run of every test gave exit code {code} and no report:\n{out}")

    for name, (passes, text, _) in EXPECTED.items():
        code, out = run(f"--gtest_filter={name}", "--gtest_also_run_disabled_tests")
        if (code == 0) != passes or text not in out:
            problems.append(f"{name}: exit code {code}, expected {'zero' if passes else 'non-zero'} "
                            f"and the text {text!r}:\n{out}")

    log = open(reruns).read() if os.path.exists(reruns) else ""
    expected_lines = [line for (_, _, line) in EXPECTED.values() if line]
    for line in expected_lines:
        if line not in log:
            problems.append(f"the rerun log lacks {line!r}:\n{log}")
    if len(log.splitlines()) != len(expected_lines):
        problems.append(f"the rerun log holds {len(log.splitlines())} lines, not "
                        f"{len(expected_lines)}:\n{log}")

    # Without a report (a program that ended early) the test runs alone and still passes.
    os.remove(report)
    code, out = run("--gtest_filter=WineRunnerProbe.Passes")
    if code != 0 or "runs alone" not in out:
        problems.append(f"without a report, Passes gave exit code {code}:\n{out}")

    # A program that is not there fails its run instead of passing for it.
    result = subprocess.run([sys.executable, runner, prefix, report, program + ".missing.exe"], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode == 0:
        problems.append(f"the run of a missing program passed:\n{result.stdout}")

    # In two shards each report holds only its own tests, and a test finds its result in
    # whichever of them ran it, without a second run.
    shards = [os.path.join(work, f"shard.{number}.xml") for number in (1, 2)]
    for index, shard in enumerate(shards):
        shard_env = dict(env, GTEST_TOTAL_SHARDS="2", GTEST_SHARD_INDEX=str(index))
        subprocess.run([sys.executable, runner, prefix, shard, program], env=shard_env,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    for name in ("WineRunnerProbe.Passes", "WineRunnerProbe.Skips"):
        result = subprocess.run([sys.executable, runner, prefix, os.pathsep.join(shards), program,
                                 f"--gtest_filter={name}"], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0 or "in the run of every test" not in result.stdout:
            problems.append(f"{name} from two shards' reports: exit code {result.returncode}:\n"
                            f"{result.stdout}")
    return problems


def main(argv):
    runner, prefix, program, work = argv[1:5]
    # Wine itself may fail to start a process now and then, which is what the runner is
    # for; one more attempt tells that apart from a runner that is wrong every time.
    for attempt in (1, 2):
        problems = check(runner, prefix, program, work)
        if not problems:
            print(f"The wine runner reports every probe test as expected (attempt {attempt}).")
            return 0
        print(f"Attempt {attempt}:\n" + "\n".join(problems))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
