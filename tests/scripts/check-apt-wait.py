#!/usr/bin/python3
"""Checks scripts/apt-wait.sh against stand-ins for apt-get, sleep and date, on a clock of its
own, so no case waits for real.

apt-get's error texts, as apt 2.6 prints them: apt_get runs apt-get again only when another
process holds a lock; apt's refusals (a caller without the rights to take the lock) and every
other failure end at once, with apt's message. Every case ends within TSR_APT_WAIT, apt-get's
own wait for dpkg's lock included, whose stand-in spends all the seconds it was allowed.

apt-get speaks English and asks nothing whatever the caller's locale, as root and through sudo,
whose stand-in passes on what sudo's env_reset does: the caller's locale, and not DEBIAN_FRONTEND.
Through a sudo that may run apt-get alone, which refuses env, apt-get runs all the same, in the
caller's language and with nothing to ask on; a lock held when it failed tells a lock it did not
get from a refusal there.

The kernel's list of locks (TSR_PROC_LOCKS for /proc/locks): only a lock that keeps apt's
fcntl lock out counts as held, and a lock that names no process is not said to be process -1's.

Usage: check-apt-wait.py APT_WAIT_SH
"""
import os
import subprocess
import sys
import tempfile

HALF_HOUR = 1800

# (apt-get's standard error, whether apt_get runs apt-get again)
APT_ERRORS = [
    ("E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)\n"
     "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?\n",
     True),
    ("E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)\n"
     "N: Be aware that removing the lock file is not a solution and may break your system.\n"
     "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?\n",
     True),
    # The holder ended before apt looked up its name.
    ("E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242\n", True),
    # Held through an open file description, which names no process.
    ("E: Could not get lock /var/lib/dpkg/lock-frontend - open (11: Resource temporarily unavailable)\n"
     "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?\n",
     True),
    ("E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?\n",
     True),
    ("E: Could not get lock /var/lib/dpkg/lock. It is held by process 4242 (dpkg)\n"
     "E: Unable to lock the administration directory (/var/lib/dpkg/), is another process using it?\n", True),
    ("E: Unable to lock the administration directory (/var/lib/dpkg/), is another process using it?\n", True),
    ("E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)\n"
     "E: Unable to lock directory /var/lib/apt/lists/\n", True),
    ("E: Could not get lock /var/cache/apt/archives/lock. It is held by process 4242 (apt-get)\n"
     "E: Unable to lock directory /var/cache/apt/archives/\n", True),
    # A caller that may not take the locks at all.
    ("E: Could not open lock file /var/lib/dpkg/lock-frontend - open (13: Permission denied)\n"
     "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), are you root?\n", False),
    ("E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), are you root?\n", False),
    ("E: Could not open lock file /var/lib/dpkg/lock - open (13: Permission denied)\n"
     "E: Unable to lock the administration directory (/var/lib/dpkg/), are you root?\n", False),
    ("E: Unable to lock the administration directory (/var/lib/dpkg/), are you root?\n", False),
    ("E: Could not open lock file /var/lib/apt/lists/lock - open (13: Permission denied)\n"
     "E: Unable to lock directory /var/lib/apt/lists/\n", False),
    ("E: Could not open lock file /var/cache/apt/archives/lock - open (13: Permission denied)\n"
     "E: Unable to lock directory /var/cache/apt/archives/\n", False),
    # apt's second line alone says nothing of who has the lock.
    ("E: Unable to lock directory /var/cache/apt/archives/\n", False),
    ("E: Unable to lock directory /var/lib/apt/lists/\n", False),
    ("E: Unable to lock the download directory\n", False),
    # Failures that have nothing to do with a lock.
    ("E: Unable to locate package tessara-nonexistent\n", False),
    ("E: Could not open file /var/lib/apt/lists/deb.debian.org_debian_dists_bookworm_InRelease"
     " - open (2: No such file or directory)\n", False),
    ("", False),
]

# (the command that stands before apt-get, what that is): apt_get gives apt-get the C locale,
# whose words for a lock it looks for, and no questions, under any caller's locale.
APT_ENVIRONMENTS = [("", "as root"), ("sudo", "through sudo")]
CALLER_LOCALE = {"LANG": "de_DE.UTF-8", "LANGUAGE": "de:en", "LC_ALL": "de_DE.UTF-8", "LC_MESSAGES": "de_DE.UTF-8"}
APT_ENVIRONMENT = "LC_ALL=C DEBIAN_FRONTEND=noninteractive stdin=/dev/null"

# (the kernel's list of locks, or None for no list at all; who holds the lock file, or None when
# it is free). {id} is the lock file's device and inode as the kernel writes them, {pid} a process
# whose name is known (this one).
PROC_LOCKS = [
    ("1: POSIX  ADVISORY  WRITE {pid} {id} 0 EOF\n", "process {pid} (python3)"),
    ("1: POSIX  ADVISORY  READ  {pid} {id} 0 EOF\n", "process {pid} (python3)"),
    ("1: POSIX  ADVISORY  WRITE {pid} {id} 0 EOF\n1: -> POSIX  ADVISORY  WRITE 1 {id} 0 EOF\n",
     "process {pid} (python3)"),
    ("1: POSIX  ADVISORY  WRITE 1 00:01:5 0 EOF\n12: POSIX  ADVISORY  WRITE {pid} {id} 0 EOF\n",
     "process {pid} (python3)"),
    # A process that waits for the lock holds nothing.
    ("1: -> POSIX  ADVISORY  WRITE {pid} {id} 0 EOF\n", None),
    # An open file description's lock keeps apt out like a process's; the kernel lists it as -1's.
    ("1: OFDLCK ADVISORY  WRITE -1 {id} 0 EOF\n", "an open file description"),
    # flock(2) locks and fcntl locks do not meet: apt takes the lock all the same.
    ("1: FLOCK  ADVISORY  WRITE {pid} {id} 0 EOF\n", None),
    ("1: POSIX  ADVISORY  WRITE {pid} {other_inode} 0 EOF\n", None),
    ("1: POSIX  ADVISORY  WRITE {pid} {other_device} 0 EOF\n", None),
    ("", None),
    (None, None),
]

# The stand-ins read their files with the shell's own read: the cases start thousands of them.
DATE = """#!/bin/sh
[ "$1" = +%s ] || { echo "date stand-in: only +%s" >&2; exit 2; }
read -r now <"$STAND_IN/clock"
echo "$now"
"""
# Another apt that took a lock while apt-get ran is done with it once apt_get has paused.
SLEEP = """#!/bin/sh
read -r now <"$STAND_IN/clock"
echo $((now + $1)) >"$STAND_IN/clock"
[ ! -f "$STAND_IN/taken-locks" ] || : >"$STAND_IN/proc-locks"
"""
# Fails as the case says as many times as it says, each time after spending on the clock all the
# time it may wait for dpkg's lock, and where the case says so while another apt takes a lock;
# then succeeds.
APT_GET = """#!/bin/sh
echo "$*" >>"$STAND_IN/calls"
echo "LC_ALL=${LC_ALL-} DEBIAN_FRONTEND=${DEBIAN_FRONTEND-} stdin=$(readlink /proc/$$/fd/0)" >>"$STAND_IN/environment"
timeout=0
for arg; do
    case $arg in DPkg::Lock::Timeout=*) timeout=${arg#*=} ;; esac
done
read -r failures <"$STAND_IN/failures"
[ "$failures" -gt 0 ] || exit 0
echo $((failures - 1)) >"$STAND_IN/failures"
read -r now <"$STAND_IN/clock"
echo $((now + timeout)) >"$STAND_IN/clock"
while IFS= read -r line || [ -n "$line" ]; do echo "$line"; done <"$STAND_IN/errors" >&2
[ ! -f "$STAND_IN/taken-locks" ] || cp "$STAND_IN/taken-locks" "$STAND_IN/proc-locks"
exit 100
"""
# sudo's env_reset keeps the caller's locale and drops the rest; the stand-ins' PATH stands in
# for secure_path. This one may run any command, as `sudo -l COMMAND` says.
SUDO_ENVIRONMENT = """exec env -i PATH="$PATH" STAND_IN="$STAND_IN" ${LANG+"LANG=$LANG"} ${LANGUAGE+"LANGUAGE=$LANGUAGE"} \\
    ${LC_ALL+"LC_ALL=$LC_ALL"} ${LC_MESSAGES+"LC_MESSAGES=$LC_MESSAGES"} "$@"
"""
SUDO = """#!/bin/sh
[ "$1" != -l ] || { echo "/usr/bin/$2"; exit 0; }
""" + SUDO_ENVIRONMENT
# A sudo that may run apt-get alone, as sudoers can allow: it refuses env, and a variable set on
# its command line, as it refuses any other command.
SUDO_APT_GET_ONLY = """#!/bin/sh
if [ "$1" = -l ]; then
    [ "$2" = apt-get ] || exit 1
    echo /usr/bin/apt-get
    exit 0
fi
if [ "$1" != apt-get ]; then
    echo "Sorry, user tessara is not allowed to execute '$*' as root on build." >&2
    exit 1
fi
""" + SUDO_ENVIRONMENT


class StandIns:
    def __init__(self, folder):
        self.folder = folder
        self.bin = os.path.join(folder, "bin")
        os.makedirs(self.bin)
        for name, text in (("date", DATE), ("sleep", SLEEP), ("apt-get", APT_GET), ("sudo", SUDO),
                           ("sudo-apt-get-only", SUDO_APT_GET_ONLY)):
            path = os.path.join(self.bin, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.empty_locks = self.path("no-locks")
        self.write("no-locks", "")

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)

    def read(self, name):
        try:
            with open(self.path(name)) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def run(self, script, command, proc_locks, errors="", failures=0, caller=None, taken_locks=None):
        self.write("clock", "1000000\n")
        if taken_locks is None:
            if os.path.exists(self.path("taken-locks")):
                os.remove(self.path("taken-locks"))
        else:
            self.write("taken-locks", taken_locks)
        self.write("errors", errors)
        self.write("failures", f"{failures}\n")
        self.write("calls", "")
        self.write("environment", "")
        env = dict(os.environ, PATH=self.bin + ":" + os.environ["PATH"], STAND_IN=self.folder,
                   TMPDIR=self.folder, TSR_PROC_LOCKS=proc_locks, LOCK_FILE=self.path("lock-frontend"))
        env.pop("TSR_APT_WAIT", None)
        env.pop("DEBIAN_FRONTEND", None)
        env.update(caller or {})
        result = subprocess.run(["/bin/bash", "-c", 'source "$0"; ' + command, script], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        elapsed = int(self.read("clock")) - 1000000
        calls = self.read("calls").splitlines()
        return result, elapsed, calls


def check_apt_errors(stand_ins, script):
    problems = []
    for errors, retry in APT_ERRORS:
        # apt-get fails once; run again, it succeeds.
        result, elapsed, calls = stand_ins.run(script, 'apt_locks=(); apt_get install -y -qq tessara-test',
                                               stand_ins.empty_locks, errors, 1)
        said = f"{errors!r}: {len(calls)} apt-get runs, {elapsed} s, exit code {result.returncode}"
        if retry and (len(calls) != 2 or result.returncode != 0):
            problems.append(f"{said}; expected apt-get run again, with success")
        if not retry and (len(calls) != 1 or result.returncode != 100 or errors not in result.stderr):
            problems.append(f"{said}; expected one apt-get run, its exit code 100 and its message,"
                            f" got {result.stderr!r}")
    # A lock that stays taken: every wait, apt-get's own included, ends within the half hour.
    errors = APT_ERRORS[0][0]
    result, elapsed, calls = stand_ins.run(script, 'apt_locks=(); apt_get install -y tessara-test',
                                           stand_ins.empty_locks, errors, 10000)
    if result.returncode != 100 or elapsed > HALF_HOUR or not calls:
        problems.append(f"lock taken for good: {len(calls)} apt-get runs, {elapsed} s, exit code"
                        f" {result.returncode}; expected exit code 100 within {HALF_HOUR} s")
    return problems


def check_apt_environment(stand_ins, script):
    problems = []
    for before, what in APT_ENVIRONMENTS:
        result, _, calls = stand_ins.run(script, f'apt_locks=(); apt_sudo="{before}"; apt_get update -qq',
                                         stand_ins.empty_locks, caller=CALLER_LOCALE)
        environment = stand_ins.read("environment").splitlines()
        if result.returncode != 0 or environment != [APT_ENVIRONMENT]:
            problems.append(f"apt-get {what}: exit code {result.returncode}, run with {environment!r};"
                            f" expected one run with {APT_ENVIRONMENT!r}")
    return problems


def lock_fields(stand_ins):
    """The fields of PROC_LOCKS for the stand-ins' lock file, made here."""
    lock = stand_ins.path("lock-frontend")
    stand_ins.write("lock-frontend", "")
    info = os.stat(lock)
    device = f"{os.major(info.st_dev):02x}:{os.minor(info.st_dev):02x}"
    other_device = f"{(os.major(info.st_dev) + 1) % 256:02x}:{os.minor(info.st_dev):02x}"
    return {
        "pid": os.getpid(),
        "id": f"{device}:{info.st_ino}",
        "other_inode": f"{device}:{info.st_ino + 1}",
        "other_device": f"{other_device}:{info.st_ino}",
    }


# Through a sudo that may run apt-get alone, apt-get says in the caller's language what it could
# not do: (its standard error, whether another apt took the lock meanwhile, whether apt_get runs
# apt-get again).
APT_GET_ONLY_CASES = [
    ("E: Konnte Sperre /var/lib/dpkg/lock-frontend nicht bekommen. Sie wird von Prozess 4242 (apt-get) gehalten.\n",
     True, True),
    ("E: Sperrdatei /var/lib/dpkg/lock-frontend konnte nicht ge\u00f6ffnet werden. - open (13: Keine Berechtigung)\n"
     "E: Sperren der Dpkg-Oberfl\u00e4che (/var/lib/dpkg/lock-frontend) nicht m\u00f6glich, sind Sie root?\n",
     False, False),
]
APT_GET_ONLY_ENVIRONMENT = "LC_ALL=de_DE.UTF-8 DEBIAN_FRONTEND= stdin=/dev/null"


def check_apt_get_only_sudo(stand_ins, script):
    fields = lock_fields(stand_ins)
    taken = "1: POSIX  ADVISORY  WRITE {pid} {id} 0 EOF\n".format(**fields)
    problems = []
    for errors, lock_taken, retry in APT_GET_ONLY_CASES:
        stand_ins.write("proc-locks", "")
        result, _, calls = stand_ins.run(
            script, 'apt_locks=("$LOCK_FILE"); apt_sudo=sudo-apt-get-only; apt_get install -y tessara-test',
            stand_ins.path("proc-locks"), errors, 1, caller=CALLER_LOCALE, taken_locks=taken if lock_taken else None)
        environment = stand_ins.read("environment").splitlines()
        said = (f"{errors!r}: {len(calls)} apt-get runs with {environment!r}, exit code {result.returncode},"
                f" said {result.stderr!r}")
        if any(line != APT_GET_ONLY_ENVIRONMENT for line in environment):
            problems.append(f"{said}; expected every run with {APT_GET_ONLY_ENVIRONMENT!r}")
        if retry and (len(calls) != 2 or result.returncode != 0):
            problems.append(f"{said}; expected apt-get run again, with success")
        if not retry and (len(calls) != 1 or result.returncode != 100 or errors not in result.stderr):
            problems.append(f"{said}; expected one apt-get run, its exit code 100 and its message")
    return problems


def check_proc_locks(stand_ins, script):
    fields = lock_fields(stand_ins)
    problems = []
    for text, holder in PROC_LOCKS:
        table = stand_ins.path("proc-locks")
        if text is None:
            table = stand_ins.path("no-such-file")
        else:
            stand_ins.write("proc-locks", text.format(**fields))
        result, elapsed, _ = stand_ins.run(
            script, 'apt_locks=("$LOCK_FILE"); apt_wait_for_locks $(($(date +%s) + 10))', table)
        said = f"{text!r}: exit code {result.returncode}, {elapsed} s, said {result.stdout!r} {result.stderr!r}"
        if holder is None:
            if result.returncode != 0 or elapsed != 0 or result.stderr:
                problems.append(f"{said}; expected the lock free at once")
        else:
            expected = f"still held by {holder.format(**fields)}"
            if result.returncode != 1 or elapsed != 10 or expected not in result.stderr \
                    or "process -1" in result.stdout + result.stderr:
                problems.append(f"{said}; expected a wait of 10 s, then '{expected}'")
    return problems


def main():
    script = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        stand_ins = StandIns(folder)
        problems = (check_apt_errors(stand_ins, script) + check_apt_environment(stand_ins, script) +
                    check_apt_get_only_sudo(stand_ins, script) + check_proc_locks(stand_ins, script))
    for problem in problems:
        print(problem)
    print("apt-wait.sh:", "FAILED" if problems else "all cases as expected")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
