"""The loading screen's bundle, "loading". Its root timeline's first child is the
loading clip, which the player drives by frame number:

  1      waiting: a spinner turns (inside the backdrop, a clip of its own, child 0)
         above "LOADING" (child 1)
  3-20   closing, once the movie has loaded: the backdrop fades out and uncovers
         the movie's first frame
  5      the start button's picture is child 1 (the player takes its own copy for
         the start button and hides this one); "LOADING" is child 2
  8      "Click to start" is child 1, placed hidden for the player to show; "LOADING"
         is child 2, which the player hides
  23     the second-to-last frame, where the screen comes to rest
"""

import math

from .drawing import Drawing
from .library import Library
from .timeline import Timeline

FRAME_RATE = 24
LENGTH = 24
WIDTH, HEIGHT = 800, 600
BUTTON_SIZE = 200  # the start button's picture: the player puts it at (300, 200)


def spinner(lib):
    """Twelve dots in a ring and a bright trail running round it, 12 frames a turn."""
    dot = lib.shape(Drawing().fill(0xFFFFFF, 1).ellipse(0, 0, 5).end())
    ring = lib.still(*[(dot, i + 1, {"x": 36 * math.cos(i * math.pi / 6), "y": 36 * math.sin(i * math.pi / 6),
                                     "alpha": 0.25}) for i in range(12)])
    trail = lib.still(*[(dot, i + 1, {"x": 36 * math.cos(-i * math.pi / 6), "y": 36 * math.sin(-i * math.pi / 6),
                                      "sx": 1.3 - 0.15 * i, "sy": 1.3 - 0.15 * i, "alpha": 1 - 0.3 * i})
                        for i in range(4)])
    turn = Timeline(12)
    turn.place(ring, 1)
    chase = turn.place(trail, 2, state={"rot": 0})
    for frame in range(2, 13):
        chase.key(frame, ease="hold", rot=30 * (frame - 1))
    return lib.sprite(turn, "Spinner")


def start_button(lib):
    """A round play button with a ring that pulses outwards, within 200 by 200."""
    c = BUTTON_SIZE / 2
    disc = Drawing().radial([(0, 0xFFFFFF, 1), (200, 0xE9EEFB, 1), (255, 0xC9D3EE, 1)], c, c, 84)
    disc.ellipse(c, c, 84, segments=16).end()
    disc.fill(0x1B2440, 1).polygon([(c - 22, c - 40), (c + 40, c - 4), (c - 22, c + 32)]).end()
    label = lib.static_text("START", 18, 0x1B2440, c + 2, c + 62, tracking=2)
    ring = Drawing().fill(0xFFFFFF, 0.9).ellipse(0, 0, 90, segments=16).ellipse(0, 0, 86, segments=16).end()
    pulse = Timeline(36)
    pulse.place(lib.shape(ring), 1, state={"x": c, "y": c, "alpha": 0.8}).key(30, ease="out", sx=1.1, sy=1.1,
                                                                             alpha=0.0).key(36, ease="hold")
    pulse_clip = lib.sprite(pulse, "StartPulse")
    return lib.still((pulse_clip, 1, {}), (lib.shape(disc), 2, {}), (label, 3, {}), class_name="StartButton")


def build(lib=None):
    lib = lib or Library(FRAME_RATE)
    backdrop_fill = Drawing().radial([(0, 0x25325A, 1), (255, 0x060812, 1)], WIDTH / 2, HEIGHT / 2, 520, 420)
    backdrop = lib.still((lib.shape(backdrop_fill.rect(0, 0, WIDTH, HEIGHT).end()), 1, {}),
                         (spinner(lib), 2, {"x": WIDTH / 2, "y": HEIGHT / 2 - 20}), class_name="LoadingBackdrop")

    clip = Timeline(LENGTH)
    clip.place(backdrop, 1, name="backdrop").key(4, ease="hold").key(20, ease="in", alpha=0.0)
    clip.place(start_button(lib), 2, start=5, end=7, name="startButton", state={"x": 300, "y": 200})
    ready = lib.text("Click to start", WIDTH, 44, 26, 0xFFFFFF)
    halo = [[3, 0x000000, 0.75, 8, 8, 2, 2, False, False]]
    clip.place(ready, 2, start=8, name="ready", state={"y": 436, "alpha": 0.0}, first={"visible": False},
               filters=halo).key(16, ease="out", y=420, alpha=1.0)
    label = lib.static_text("LOADING", 22, 0xC9D3EE, WIDTH / 2, HEIGHT / 2 + 58, tracking=4)
    clip.place(label, 3, name="label").key(3, ease="hold").key(7, alpha=0.0)
    loading_clip = lib.sprite(clip, "LoadingClip")

    root = Timeline(1)
    root.place(loading_clip, 1, name="loading")
    return lib, lib.sprite(root, "Loading")
