#!/usr/bin/env python3
"""Whole-process figures of the player on a private Xvfb server, from a Release
build (BUILD_DIR holds Vesk, bench/bench_bare_window and bench/libvesk_swap_times.so):

  measure_player.py BUILD_DIR [--runs N]

- start-up: from exec to the first frame presented after the loading screen starts,
  against the bare SDL2 + OpenGL 3.3 program from exec to its first presented frame,
  in the same run (medians of N runs each, and their ratio);
- playing the sample movie: the intervals between presented frames (p50, p99, max
  against the 33.3 ms budget of 30 frames a second) and the process's CPU use;
- idle CPU while the movie waits on its "stop" frame;
- resident memory while playing, against the decoded size of the movie's pictures
  (RGBA, 4 bytes a pixel) and sounds (16-bit samples).

Frames are timed by a preloaded shim around SDL_GL_SwapWindow. Sound goes to OpenAL
Soft's null device, which mixes in real time and plays to no one.
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

TICKS = os.sysconf("SC_CLK_TCK")


class Xvfb:
    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                         "-nolisten", "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise SystemExit("Xvfb did not start")
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait()


def environment(display, swaps, shim):
    env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", GALLIUM_DRIVER="llvmpipe",
               VESK_SWAP_TIMES=swaps, LD_PRELOAD=shim, ALSOFT_DRIVERS="null")
    env.pop("WAYLAND_DISPLAY", None)
    return env


def swap_times(path):
    try:
        with open(path) as f:
            return [int(line) for line in f if line.strip()]
    except FileNotFoundError:
        return []


class Player:
    """The player in a movie folder, its debug lines timed as they arrive."""

    def __init__(self, build, folder, env):
        self.lines = []
        self.started = time.monotonic_ns()
        self.process = subprocess.Popen([os.path.join(build, "Vesk")], cwd=folder, env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.process.stdout:
            self.lines.append((time.monotonic_ns(), raw.decode(errors="replace").rstrip("\n")))

    def wait_for(self, message, bound=60):
        deadline = time.monotonic() + bound
        while time.monotonic() < deadline:
            for stamp, line in list(self.lines):
                if line.endswith(": " + message):
                    return stamp
            time.sleep(0.005)
        raise SystemExit(f"the player never wrote {message!r}")

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS

    def resident_kib(self, field="VmRSS"):
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0

    def end(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=30)


def click(display):
    env = dict(os.environ, DISPLAY=display)
    window = subprocess.run(["xdotool", "search", "--name", "^Vesk$"], env=env, capture_output=True,
                            text=True).stdout.split()[0]
    click.count = getattr(click, "count", 0) + 1
    subprocess.run(["xdotool", "mousemove", "--sync", "--window", window, str(400 + click.count), "300", "click",
                    "1"], env=env, check=True)


def png_pixels(data):
    width, height = struct.unpack(">II", data[16:24])
    return width * height


def decoded_sizes(folder):
    pictures = 0
    for bundle in ("lib/vesk.zip", "lib/loading.zip"):
        with zipfile.ZipFile(os.path.join(folder, bundle)) as z:
            for name in z.namelist():
                if name.endswith(".png"):
                    pictures += png_pixels(z.read(name)) * 4
    with open(os.path.join(folder, "data/fin.png"), "rb") as f:
        pictures += png_pixels(f.read()) * 4
    sounds = 0
    audio = os.path.join(folder, "data/audio")
    for name in sorted(os.listdir(audio)):
        info = subprocess.run(["ogginfo", os.path.join(audio, name)], capture_output=True, text=True).stdout
        channels = rate = 0
        seconds = 0.0
        for line in info.splitlines():
            line = line.strip()
            if line.startswith("Channels:"):
                channels = int(line.split()[1])
            elif line.startswith("Rate:"):
                rate = int(line.split()[1])
            elif line.startswith("Playback length:"):
                minutes, _, rest = line.split(":", 1)[1].strip().partition("m:")
                seconds = int(minutes) * 60 + float(rest.rstrip("s"))
        sounds += int(seconds * rate) * channels * 2
    return pictures, sounds


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    shim = os.path.join(build, "bench", "libvesk_swap_times.so")
    bare = os.path.join(build, "bench", "bench_bare_window")
    assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")

    server = Xvfb()
    work = tempfile.mkdtemp(prefix="vesk-measure-")
    folder = os.path.join(work, "movie")
    shutil.copytree(assets, folder)
    swaps = os.path.join(work, "swaps")
    env = environment(server.display, swaps, shim)
    try:
        # Start-up, the two programs taking turns.
        bare_ms, player_ms = [], []
        for _ in range(args.runs):
            start = time.monotonic_ns()
            subprocess.run([bare], env=env, check=True)
            bare_ms.append((swap_times(swaps)[0] - start) / 1e6)

            player = Player(build, folder, env)
            shown = player.wait_for("loadingStart")
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                later = [t for t in swap_times(swaps) if t > shown]
                if later:
                    break
                time.sleep(0.002)
            player_ms.append((later[0] - player.started) / 1e6)
            player.end()
        print(f"start-up: player {statistics.median(player_ms):.1f} ms, bare window "
              f"{statistics.median(bare_ms):.1f} ms (medians of {args.runs}), ratio "
              f"{statistics.median(player_ms) / statistics.median(bare_ms):.2f}")

        # Playing, then waiting on "stop", then playing to the end.
        player = Player(build, folder, env)
        player.wait_for("loadingStop")
        time.sleep(0.3)
        click(server.display)
        began = player.wait_for("[SecneMovieStart]")
        cpu0, wall0 = player.cpu_seconds(), time.monotonic()
        resident = [player.resident_kib()]
        stopped = player.wait_for("[fSePlay]vesk[1](96)")
        cpu1, wall1 = player.cpu_seconds(), time.monotonic()
        playing = [t for t in swap_times(swaps) if began <= t <= stopped]
        time.sleep(0.5)
        idle0, idlewall0 = player.cpu_seconds(), time.monotonic()
        time.sleep(3)
        idle1, idlewall1 = player.cpu_seconds(), time.monotonic()
        idle_frames = [t for t in swap_times(swaps) if t >= time.monotonic_ns() - 3_000_000_000]
        resident.append(player.resident_kib())
        click(server.display)
        resumed = player.wait_for("[stageClick]STOP")
        cpu2, wall2 = player.cpu_seconds(), time.monotonic()
        end = player.wait_for("myFin start")
        cpu3, wall3 = player.cpu_seconds(), time.monotonic()
        resident.append(player.resident_kib())
        playing += [t for t in swap_times(swaps) if resumed <= t <= end]
        peak = player.resident_kib("VmHWM")
        player.end()

        intervals = [(b - a) / 1e6 for a, b in zip(playing, playing[1:]) if b - a < 1_000_000_000]
        cpu = ((cpu1 - cpu0) + (cpu3 - cpu2)) / ((wall1 - wall0) + (wall3 - wall2))
        print(f"playing: {len(playing)} frames, interval p50 {percentile(intervals, 0.5):.1f} ms, "
              f"p99 {percentile(intervals, 0.99):.1f} ms, max {max(intervals):.1f} ms (budget 33.3 ms); "
              f"CPU {cpu * 100:.1f}% of a core")
        print(f"waiting on \"stop\": CPU {(idle1 - idle0) / (idlewall1 - idlewall0) * 100:.2f}% of a core, "
              f"{len(idle_frames)} frames presented in 3 s")
        pictures, sounds = decoded_sizes(folder)
        print(f"memory: resident {max(resident) / 1024:.1f} MiB while playing (peak {peak / 1024:.1f} MiB); "
              f"decoded pictures {pictures / 2**20:.2f} MiB + sounds {sounds / 2**20:.2f} MiB = "
              f"{(pictures + sounds) / 2**20:.2f} MiB")
    finally:
        server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
