"""Starting and stopping a private Xvfb (shared by with-display.py and display-pool.py)."""
import os
import subprocess


def start_xvfb():
    """Starts an Xvfb on a free display (it picks the number itself, so parallel runs never
    collide). Returns (process, display number) or (None, None) if it did not start."""
    read_end, write_end = os.pipe()
    # No screen saver: a display kept for a whole test run may sit idle for minutes.
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-s", "0",
                               "-screen", "0", "1920x1080x24"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as announced:
        number = announced.readline().strip().decode()
    if not number:
        server.kill()
        server.wait()
        return None, None
    return server, number


def stop_xvfb(server):
    server.terminate()
    try:
        server.wait(timeout=10)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()
