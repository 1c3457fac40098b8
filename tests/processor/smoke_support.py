"""What the standalone program's smoke tests share: waiting for a condition, and a virtual X
display of the test's own."""
import os
import subprocess
import time


def wait_until(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.2)
    return False


def start_virtual_display(env, processes):
    """Starts Xvfb on a free display number, sets env["DISPLAY"] and appends the server to
    processes; returns False when no display could be started."""
    # A display number of our own, away from the low numbers other servers reuse.
    for number in range(300 + os.getpid() % 200, 700):
        if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        env["DISPLAY"] = f":{number}"
        xvfb = subprocess.Popen(["Xvfb", env["DISPLAY"], "-nolisten", "tcp", "-screen", "0", "1920x1080x24"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(xvfb)

        def display_answers():
            return subprocess.run(["xdpyinfo"], env=env, capture_output=True, timeout=10).returncode == 0
        if wait_until(lambda: xvfb.poll() is not None or display_answers(), 20) and xvfb.poll() is None:
            return True
    return False


def stop_all(processes):
    for p in reversed(processes):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()


def files_written_into(folder, own=()):
    """What the program left in its working folder besides the test's own files."""
    return sorted(set(os.listdir(folder)) - set(own))
