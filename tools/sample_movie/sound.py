"""The movie's music and effects, synthesised note by note in plain Python, written
as 16-bit WAV and encoded to Ogg Vorbis by oggenc with a fixed serial number, so the
same script gives the same files."""

import math
import os
import random
import shutil
import struct
import subprocess
import tempfile
import wave

RATE = 32000
QUALITY = "4"


def note(name):
    """The frequency of a note such as "A4" or "F#3"."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semitone = steps[name[0]] + (1 if "#" in name else -1 if name[1] == "b" else 0)
    octave = int(name[-1])
    return 440.0 * 2 ** ((semitone + 12 * (octave - 4)) / 12)


class Track:
    """A mono buffer of `seconds`; voices are added into it. With `wrap`, what rings
    past the end comes back in at the start, so the track loops without a seam."""

    def __init__(self, seconds, wrap=False):
        self.samples = [0.0] * int(seconds * RATE)
        self.wrap = wrap

    def add(self, start, values):
        n = len(self.samples)
        first = int(start * RATE)
        for i, value in enumerate(values):
            at = first + i
            if at >= n:
                if not self.wrap:
                    break
                at %= n
            self.samples[at] += value

    def pluck(self, start, frequency, length, gain, partials=((1, 1.0), (2, 0.35), (3, 0.12)), decay=3.0):
        """A plucked tone: a quick attack and an exponential fall."""
        count = int(length * RATE)
        values = []
        for i in range(count):
            t = i / RATE
            envelope = min(1.0, t / 0.006) * math.exp(-decay * t)
            values.append(gain * envelope * sum(a * math.sin(2 * math.pi * frequency * k * t) for k, a in partials))
        self.add(start, values)

    def pad(self, start, frequencies, length, gain):
        """A soft chord of slightly detuned sines that swells in and out."""
        count = int(length * RATE)
        values = []
        for i in range(count):
            t = i / RATE
            envelope = math.sin(math.pi * i / count) ** 2
            values.append(gain * envelope * sum(
                math.sin(2 * math.pi * f * t) + math.sin(2 * math.pi * f * 1.004 * t) for f in frequencies))
        self.add(start, values)

    def bell(self, start, frequency, length, gain):
        """A bell: inharmonic partials, the high ones dying first."""
        partials = ((1.0, 1.0, 1.2), (2.76, 0.45, 2.5), (5.4, 0.25, 4.5), (8.93, 0.12, 7.0))
        count = int(length * RATE)
        values = []
        for i in range(count):
            t = i / RATE
            attack = min(1.0, t / 0.003)
            values.append(gain * attack * sum(
                a * math.exp(-d * t) * math.sin(2 * math.pi * frequency * r * t) for r, a, d in partials))
        self.add(start, values)

    def sweep(self, start, f0, f1, length, gain, vibrato=0.0):
        """A tone gliding from f0 to f1 with a rounded envelope (a bird's chirp)."""
        count = int(length * RATE)
        values = []
        phase = 0.0
        for i in range(count):
            t = i / count
            frequency = f0 + (f1 - f0) * t + vibrato * math.sin(2 * math.pi * 30 * i / RATE)
            phase += 2 * math.pi * frequency / RATE
            values.append(gain * math.sin(math.pi * t) ** 2 * math.sin(phase))
        self.add(start, values)

    def hoot(self, start, frequency, length, gain, seed):
        """A breathy low tone: a sine with a little noise riding its envelope."""
        rng = random.Random(seed)
        count = int(length * RATE)
        values = []
        smoothed = 0.0
        for i in range(count):
            t = i / RATE
            envelope = math.sin(math.pi * i / count) ** 1.5
            smoothed += 0.08 * (rng.uniform(-1, 1) - smoothed)
            bend = 1 - 0.06 * i / count
            values.append(gain * envelope * (math.sin(2 * math.pi * frequency * bend * t) + 0.5 * smoothed))
        self.add(start, values)

    def pcm(self, peak=0.8):
        """16-bit samples, scaled so the loudest reaches `peak` of full scale."""
        loudest = max(1e-9, max(abs(v) for v in self.samples))
        scale = peak * 32767 / loudest
        return struct.pack(f"<{len(self.samples)}h", *(int(round(v * scale)) for v in self.samples))


def dawn():
    """Day music: 100 beats a minute, four bars of a plucked arpeggio over C, A
    minor, F and G, with a pad and a bass; 9.6 seconds that loop."""
    beat = 60 / 100
    track = Track(16 * beat, wrap=True)
    chords = [("C3", ["C4", "E4", "G4", "C5"]), ("A2", ["A3", "C4", "E4", "A4"]),
              ("F2", ["F3", "A3", "C4", "F4"]), ("G2", ["G3", "B3", "D4", "G4"])]
    pattern = [0, 1, 2, 3, 2, 1, 2, 3]
    for bar, (bass, tones) in enumerate(chords):
        at = bar * 4 * beat
        track.pluck(at, note(bass), 2.4, 0.5, partials=((1, 1.0), (2, 0.2)), decay=1.2)
        track.pad(at, [note(t) for t in tones[:3]], 4 * beat, 0.06)
        for step, index in enumerate(pattern):
            track.pluck(at + step * beat / 2, note(tones[index]), 1.2, 0.22)
    # a little tune on top, once through
    melody = [("E5", 0, 1.5), ("G5", 1.5, 0.5), ("A5", 2, 2), ("C6", 4, 1), ("A5", 5, 1), ("G5", 6, 2),
              ("F5", 8, 1.5), ("A5", 9.5, 0.5), ("G5", 10, 2), ("D5", 12, 1), ("E5", 13, 1), ("G5", 14, 2)]
    for name, start, length in melody:
        track.bell(start * beat, note(name), length * beat + 0.8, 0.12)
    return track


def night():
    """Night music: 72 beats a minute, slow bells over A minor, F, C and E, a deep
    pad under them; 13.3 seconds that loop."""
    beat = 60 / 72
    track = Track(16 * beat, wrap=True)
    chords = [["A2", "E3", "A3", "C4"], ["F2", "C3", "F3", "A3"], ["C3", "G3", "C4", "E4"], ["E2", "B2", "E3", "G#3"]]
    bells = [["E5", "C5", "A4"], ["A4", "C5", "F5"], ["G5", "E5", "C5"], ["B4", "G#4", "E5"]]
    for bar, tones in enumerate(chords):
        at = bar * 4 * beat
        track.pad(at - 0.3, [note(t) for t in tones], 4 * beat + 0.6, 0.05)
        for step, name in enumerate(bells[bar]):
            track.bell(at + step * 1.33 * beat, note(name), 2.5, 0.16)
    return track


def chirp():
    """Effect 0: three bird chirps."""
    track = Track(0.7)
    for i, (f0, f1) in enumerate([(2600, 4100), (2900, 4400), (3300, 2500)]):
        track.sweep(0.02 + i * 0.19, f0, f1, 0.12, 0.5, vibrato=180)
    return track


def chime():
    """Effect 1: a bell that rings out while the movie waits."""
    track = Track(2.2)
    track.bell(0.0, note("A5"), 2.2, 0.5)
    track.bell(0.18, note("E6"), 2.0, 0.25)
    return track


def owl():
    """Effect 2: an owl's two hoots."""
    track = Track(1.5)
    track.hoot(0.0, 392, 0.35, 0.6, seed=7)
    track.hoot(0.55, 370, 0.8, 0.6, seed=11)
    return track


def sparkle():
    """Effect 3: a shooting star, quick plucks rising and fading."""
    track = Track(1.4)
    for i in range(12):
        track.pluck(i * 0.05, note("C6") * 2 ** (i / 12 * 1.5), 0.5, 0.3 * (1 - i / 14), decay=9.0)
    return track


def encode(track, path, serial):
    """Writes the track as Ogg Vorbis at `path`, through a WAV file and oggenc."""
    if shutil.which("oggenc") is None:
        raise SystemExit("make_sample_movie: oggenc is missing (Debian package vorbis-tools)")
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "in.wav")
        with wave.open(source, "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(track.pcm())
        # A fixed serial number keeps the stream's bytes the same from run to run.
        subprocess.run(["oggenc", "-Q", "-q", QUALITY, "--serial", str(serial), "-o", path, source], check=True)


# Music by file stem, effects by number: the clip data names them so.
MUSIC = {"dawn": dawn, "night": night}
EFFECTS = [chirp, chime, owl, sparkle]
