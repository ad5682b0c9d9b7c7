#!/usr/bin/env python3
"""Measures the CPU the real Vesk takes while its movie stands still, against the
same process while the movie plays, on a private Xvfb server with Mesa's llvmpipe.

  measure_idle.py VESK_BINARY [--seconds S] [--keep DIR]

It writes a small movie folder (a loading screen, a movie whose frame 3 is labelled
"stop" and frame 4 "play", followed by 400 frames of a moving square), starts Vesk
in it and reads the process's CPU ticks from /proc/<pid>/stat:
  - once preloading is over and the window stands still, for S seconds (default 10);
  - when the program builds its scene: once the movie has loaded (S / 2 seconds);
    after a click with real X input (xdotool), standing on its "stop" frame (S
    seconds); after a second click, playing (S / 2 seconds).
Each figure is the share of one core (user + system time over wall time).
Standard library only, plus Xvfb and xdotool.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import animate_fixture  # noqa: E402
import bundle_writer  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def square(colour, size_px):
    """Shape commands: a filled square of the given colour, size in pixels."""
    s = size_px * 20  # twips
    return [1, colour, 1, 8, 0, 0, 7, s, 0, 7, s, s, 7, 0, s, 5]


def matrix(x, y):
    return [1, 0, 0, 1, x * 20, y * 20]


def movie_description():
    place, update = animate_fixture.place, animate_fixture.update
    frames = [
        {"objects": [place(1, 1, 1, matrix=matrix(100, 100))]},
        {"objects": [update(1, matrix=matrix(110, 100))]},
        {"label": "stop", "objects": [update(1, matrix=matrix(120, 100))]},
        {"label": "play", "objects": [update(1, matrix=matrix(130, 100))]},
    ]
    for k in range(400):
        frames.append({"objects": [update(1, matrix=matrix(130 + (k % 200) * 2, 100 + (k % 50)))]})
    return {
        "version": "1.0", "frameRate": 30, "root": 2,
        "symbols": [
            {"type": 4, "id": 1, "commands": square(0x3366CC, 100)},
            {"type": 5, "id": 2, "className": "Movie", "frames": frames},
        ],
    }


def loading_description():
    place = animate_fixture.place
    return {
        "version": "1.0", "frameRate": 30, "root": 5,
        "symbols": [
            {"type": 4, "id": 1, "commands": square(0x999999, 40)},
            {"type": 0, "id": 2, "path": "button.png"},
            {"type": 5, "id": 3, "frames": [{"objects": [place(1, 1, 1)]}]},
            # The loading clip: its inner clip, the start-button picture and a shape,
            # children 0, 1 and 2 on each of its 10 frames.
            {"type": 5, "id": 4, "frames": [
                {"objects": [place(1, 3, 1), place(2, 2, 2, matrix=matrix(0, 60)), place(3, 1, 3)]}] +
                [{} for _ in range(9)]},
            {"type": 5, "id": 5, "className": "Loading", "frames": [{"objects": [place(1, 4, 1)]}]},
        ],
    }


def write_bundle(out, description, pictures, work):
    files = {"description.json": json.dumps(description).encode()}
    files.update(pictures)
    arguments = [out, "--animate", "description.json"]
    for name, data in files.items():
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(data)
        arguments.append(f"{name}={path}")
    if bundle_writer.main(arguments) != 0:
        raise RuntimeError("could not write " + out)


def write_movie_folder(root, work):
    for sub in ("lib", "manifest", "data"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    grey = animate_fixture.png(8, 8, [200, 60, 60, 255] * 64)
    write_bundle(os.path.join(root, "lib", "vesk.zip"), movie_description(), {}, work)
    write_bundle(os.path.join(root, "lib", "loading.zip"), loading_description(), {"button.png": grey}, work)
    with open(os.path.join(root, "data", "vesk.dat"), "w") as f:
        f.write('{"width":800,"height":600}\n{"0":"none"}\n')
    with open(os.path.join(root, "data", "fin.png"), "wb") as f:
        f.write(animate_fixture.png(8, 8, [0, 0, 0, 255] * 64))
    manifest = {
        "name": "default", "rootPath": "../", "version": 3,
        "assets": [
            {"id": "data/vesk.dat", "path": "data/vesk.dat", "type": "TEXT",
             "size": os.path.getsize(os.path.join(root, "data", "vesk.dat")), "preload": True},
            {"id": "data/fin.png", "path": "data/fin.png", "type": "IMAGE",
             "size": os.path.getsize(os.path.join(root, "data", "fin.png")), "preload": True},
        ],
    }
    with open(os.path.join(root, "manifest", "default.json"), "w") as f:
        json.dump(manifest, f)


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
        write_movie_folder(movie, work)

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

            wait_for(lambda: logged("[ApplicationMain.start]"), 60, "the preload to finish")
            time.sleep(1)
            figures = [("preloaded, the window standing still", share_of_a_core(player.pid, args.seconds))]
            try:
                wait_for(lambda: logged("[SecneLoading_ok]"), 10, "the movie to load")
            except RuntimeError:
                print("The program does not build its scene on the stage: the movie phases are left out.")
            else:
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
