#!/usr/bin/env python3
"""Measures the CPU the real Vesk takes while its movie stands still, against the
same process while the movie plays, on a private Xvfb server with Mesa's llvmpipe.

  measure_idle.py VESK_BINARY [--seconds S] [--keep DIR]

It writes a small movie folder with the tests' writer (tests/data/make_movie_tree.py:
a loading screen, a movie of 400 frames whose frame 3 is labelled "stop" and frame 4
"play", every frame's picture its own), starts Vesk
in it and reads the process's CPU ticks from /proc/<pid>/stat:
  - once the movie has loaded and the loading screen waits (S / 2 seconds);
  - after a click with real X input (xdotool), standing on its "stop" frame (S
    seconds); after a second click, playing (S / 2 seconds).
Each figure is the share of one core (user + system time over wall time).
Standard library only, plus Xvfb and xdotool.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

MOVIE_TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "make_movie_tree.py")

TICKS = os.sysconf("SC_CLK_TCK")


def write_movie_folder(root):
    """The tests' movie folder: every frame's picture its own, "stop" on 3, "play" on 4."""
    subprocess.run([sys.executable, MOVIE_TREE, root, "--frames", "400", "--label", "3=stop", "--label", "4=play"],
                   check=True)


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime (fields 14 and 15)


def share_of_a_core(pid, seconds):
    start_ticks, start = cpu_ticks(pid), time.monotonic()
    time.sleep(seconds)
    ticks, wall = cpu_ticks(pid) - start_ticks, time.monotonic() - start
    return ticks / TICKS / wall


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise RuntimeError("timed out waiting for " + what)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("vesk")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--keep", metavar="DIR", help="write the movie folder here and keep it")
    args = parser.parse_args(argv)
    vesk = os.path.abspath(args.vesk)

    with tempfile.TemporaryDirectory() as work:
        movie = args.keep or os.path.join(work, "movie")
        write_movie_folder(movie)

        display_read, display_write = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(display_write), "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp"], pass_fds=[display_write], stderr=subprocess.DEVNULL)
        os.close(display_write)
        player = None
        try:
            display = ":" + os.read(display_read, 64).decode().strip()
            environment = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", GALLIUM_DRIVER="llvmpipe")
            log_path = os.path.join(work, "vesk.log")
            log = open(log_path, "w")
            player = subprocess.Popen([vesk], cwd=movie, env=environment, stdout=log, stderr=subprocess.STDOUT)

            def logged(text):
                with open(log_path) as f:
                    return text in f.read()

            def click():
                window = subprocess.run(["xdotool", "search", "--sync", "--pid", str(player.pid)], env=environment,
                                        capture_output=True, text=True, timeout=30).stdout.split()[0]
                subprocess.run(["xdotool", "mousemove", "--window", window, "400", "300", "click", "1"],
                               env=environment, check=True, timeout=30)

            # The preload hands the stage to the scene, which loads the movie behind its
            # loading screen.
            wait_for(lambda: logged("[SecneLoading_ok]"), 60, "the movie to load")
            figures = []
            time.sleep(1)  # the loading screen's closing runs to its end
            figures.append(("loaded, waiting for the click", share_of_a_core(player.pid, args.seconds / 2)))
            click()
            wait_for(lambda: logged("[stageClick]LOADING_OK"), 30, "the click to start the movie")
            time.sleep(1)  # frame 3, "stop", is reached within 0.1 s
            figures.append(("standing on \"stop\"", share_of_a_core(player.pid, args.seconds)))
            click()
            wait_for(lambda: logged("[stageClick]STOP"), 30, "the click to play on")
            figures.append(("playing (a frame drawn each)", share_of_a_core(player.pid, args.seconds / 2)))
            if player.poll() is not None:
                raise RuntimeError("Vesk ended early; its log:\n" + open(log_path).read())
            for name, share in figures:
                print(f"{name + ':':40} {share * 100:6.2f}% of a core")
        finally:
            if player and player.poll() is None:
                player.terminate()
                player.wait(10)
            server.terminate()
            server.wait(10)
    return 0


if __name__ == "__main__":
    sys.exit(main())
