"""The movie, "Vesk": an evening on a lake, ten seconds at 24 frames a second on an
800 by 600 stage.

  1-30    an iris opens on the lake at sunset under the title; day music ("dawn")
  8-92    a sailing boat crosses the lake, birds pass (a chirp at frame 31), the sun
          sets and the day music stops (frame 89)
  96      "stop": the movie waits for a click under a caption, a chime rings
  97      "play": night falls; night music from frame 101; the moon rises, the
          boat's lantern is lit, stars come out, an owl hoots (frame 161)
  181-190 a shooting star, with its sparkle
  193     "loop": the tail from here (fireflies, "Goodnight.") replays after the end
  239     the second-to-last frame: the showing ends and the finish picture fades in
"""

import json
import random

from . import artwork
from .drawing import Drawing
from .library import Library
from .timeline import Timeline

WIDTH, HEIGHT = 800, 600
FRAME_RATE = 24
LENGTH = 240
STOP, PLAY, LOOP = 96, 97, 193
HORIZON = 408
NIGHT = (0.38, 0.42, 0.68)  # the tint that night lays on things lit by day
DUSK_START, DUSK_END = 97, 135

# The clip data file's tables, by 0-based frame index. Frame index 160 is in both:
# its script plays the owl only, and the night music, already playing, goes on.
MUSIC_FRAMES = {0: "dawn", 88: "none", 100: "night", 160: "night"}
EFFECT_FRAMES = [30, 95, 160, 180]  # effects 0 to 3: chirp, chime, owl, sparkle


def nightfall(placement):
    """Tints a placement from day to night colours as the night comes."""
    return placement.key(DUSK_START, ease="hold").key(DUSK_END, tint=NIGHT)


def four_point_star(size):
    r, s = size, size * 0.28
    return Drawing().fill(0xFFFFFF, 1).polygon([(0, -r), (s, -s), (r, 0), (s, s), (0, r), (-s, s), (-r, 0), (-s, -s)]).end()


def build_sky(lib, movie):
    day = Drawing().linear([(0, 0x2B5D9B, 1), (150, 0xE9A46A, 1), (255, 0xFFD7A1, 1)], 0, 0, WIDTH, HORIZON + 4)
    movie.place(lib.shape(day.rect(0, 0, WIDTH, HORIZON + 4).end()), 3, name="daySky")
    night = Drawing().linear([(0, 0x070B24, 1), (170, 0x1D2452, 1), (255, 0x3A3F6E, 1)], 0, 0, WIDTH, HORIZON + 4)
    movie.place(lib.shape(night.rect(0, 0, WIDTH, HORIZON + 4).end()), 4, start=PLAY, name="nightSky",
                state={"alpha": 0.0}).key(DUSK_END, alpha=1.0)

    # Stars in three groups that twinkle out of step; drawn with "add".
    star = lib.shape(four_point_star(5))
    rng = random.Random(1977)
    groups = []
    for _ in range(3):
        children = [(star, i + 1, {"x": rng.uniform(10, 790), "y": rng.uniform(10, 330), "sx": s, "sy": s,
                                   "rot": rng.uniform(0, 45)})
                    for i, s in enumerate(rng.uniform(0.35, 1.0) for _ in range(14))]
        groups.append(lib.still(*children))
    twinkle = Timeline(48)
    for i, group in enumerate(groups):
        p = twinkle.place(group, i + 1, state={"alpha": 1.0})
        p.key(8 + 16 * i, alpha=0.35).key(24 + 16 * i if 24 + 16 * i <= 48 else 48, alpha=1.0)
    field = lib.sprite(twinkle, class_name="StarField")
    movie.place(field, 5, start=105, name="stars", state={"alpha": 0.0}, blendMode="add").key(140, alpha=1.0)

    streak = Drawing().linear([(0, 0xFFFFFF, 0), (255, 0xFFFFFF, 1)], -90, -3, 90, 6, angle=0)
    streak.polygon([(-90, 0), (0, -2.5), (3, 0), (0, 2.5)]).end()
    shooting = movie.place(lib.shape(streak), 6, start=181, end=190, name="shootingStar",
                           state={"x": 270, "y": 200, "rot": 18, "alpha": 0.0}, blendMode="add")
    shooting.key(183, ease="out", x=340, y=223, alpha=1.0).key(190, ease="in", x=540, y=288, alpha=0.0)


def build_sun_and_moon(lib, movie):
    sun = Drawing().radial([(0, 0xFFF6D5, 1), (105, 0xFFD27A, 1), (150, 0xFFA54F, 0.55), (255, 0xFF8C42, 0)],
                           0, 0, 70)
    glow = [[3, 0xFFC060, 0.7, 30, 30, 2, 2, False, False]]
    placement = movie.place(lib.shape(sun.ellipse(0, 0, 70).end()), 7, end=92, name="sun",
                            state={"x": 560, "y": 170}, blendMode="screen", filters=glow)
    placement.key(92, ease="in", x=610, y=440)

    colour, alpha = artwork.moon()
    picture = lib.bitmap("moon.png", colour, "moon_alpha.png", alpha)
    half = artwork.MOON_SIZE / 2
    moon = lib.still((picture, 1, {"x": -half, "y": -half}), class_name="Moon")
    movie.place(moon, 8, start=100, name="moon", state={"x": 80, "y": 460, "sx": 0.85, "sy": 0.85}) \
        .key(178, ease="out", x=120, y=215)


def build_clouds(lib, movie):
    cloud = Drawing().fill(0xFFFFFF, 0.85).move(-90, 10).curve(-108, 0, -88, -10)
    humps = [(-88, -10), (-44, -14), (0, -8), (46, -12), (88, -10)]
    for (x0, y0), (x1, y1), h in zip(humps, humps[1:], (24, 32, 20, 28)):
        # a round hump: two quarter curves through its top
        top = min(y0, y1) - h
        cloud.curve(x0, top, (x0 + x1) / 2, top).curve(x1, top, x1, y1)
    cloud.curve(108, 0, 90, 10).curve(45, 22, 0, 14).curve(-45, 22, -90, 10).end()
    shape = lib.shape(cloud)
    for depth, (x0, x1, y, s) in zip((9, 10), ((120, 300, 90, 1.0), (640, 520, 150, 0.7))):
        p = movie.place(shape, depth, name=f"cloud{depth - 8}", state={"x": x0, "y": y, "sx": s, "sy": s})

        # One steady drift over the whole movie, cut where night tints the cloud.
        def along(frame):
            return x0 + (x1 - x0) * (frame - 1) / (LENGTH - 1)

        p.key(DUSK_START, ease="linear", x=along(DUSK_START))
        p.key(DUSK_END, ease="linear", x=along(DUSK_END), tint=NIGHT)
        p.key(LENGTH, ease="linear", x=x1)


def build_land_and_water(lib, movie):
    far = Drawing().linear([(0, 0x8293BD, 1), (255, 0x5A6B94, 1)], 0, 300, WIDTH, 120)
    far.wave(0, WIDTH, HORIZON - 14, [70, 110, 60, 130, 80, 100], 6, HORIZON + 6).end()
    nightfall(movie.place(lib.shape(far), 11, name="farHills"))
    near = Drawing().linear([(0, 0x4A6E5E, 1), (255, 0x2D4A40, 1)], 0, 360, WIDTH, 60)
    near.wave(0, WIDTH, HORIZON - 2, [40, 60, 30, 66, 44, 52, 36, 58], 8, HORIZON + 6).end()
    nightfall(movie.place(lib.shape(near), 12, name="nearHills"))
    lake = Drawing().linear([(0, 0x7BA7D6, 1), (255, 0x1C355E, 1)], 0, HORIZON, WIDTH, HEIGHT - HORIZON)
    nightfall(movie.place(lib.shape(lake.rect(0, HORIZON, WIDTH, HEIGHT - HORIZON).end()), 13, name="lake"))

    # Glints of light on the water, flickering in a 12-frame loop.
    def glints(colour, class_name):
        dash = lib.shape(Drawing().radial([(0, colour, 1), (255, colour, 0)], 0, 0, 36, 4).ellipse(0, 0, 36, 4).end())
        flicker = Timeline(12)
        for i, (x, y, s) in enumerate([(0, 0, 1.0), (-14, 14, 1.3), (10, 30, 1.6), (-6, 50, 2.0)]):
            p = flicker.place(dash, i + 1, state={"x": x, "y": y, "sx": s, "alpha": 0.9})
            p.key(4 + 2 * i, x=x + 6, alpha=0.3).key(12, x=x, alpha=0.9)
        return lib.sprite(flicker, class_name)

    sun_glints = movie.place(glints(0xFFD9A0, "SunGlints"), 14, end=92, name="sunGlints",
                             state={"x": 575, "y": HORIZON + 18}, blendMode="add")
    sun_glints.key(60, ease="linear", x=600).key(92, x=610, alpha=0.0)
    moon_glints = movie.place(glints(0xDDE6FF, "MoonGlints"), 15, start=120, name="moonGlints",
                              state={"x": 130, "y": HORIZON + 18, "alpha": 0.0}, blendMode="add")
    moon_glints.key(178, alpha=0.8)


def build_boat(lib, movie):
    hull = Drawing().fill(0x5B3A29, 1).polygon([(-62, 0), (62, 0), (48, 18), (-44, 18)]).end()
    hull.fill(0xC9A46C, 1).rect(-60, -3, 120, 4).end()
    mast = Drawing().fill(0x3B2A20, 1).rect(-2, -92, 4, 92).end()
    sail = Drawing().linear([(0, 0xFFF8E7, 1), (255, 0xE8D8B8, 1)], -50, -88, 50, 80, angle=0)
    sail.move(-3, -86).curve(-30, -50, -52, -8).line(-3, -8).line(-3, -86).end()
    jib = Drawing().fill(0xF4E9D2, 1).polygon([(3, -80), (40, -8), (3, -8)]).end()
    lamp = Drawing().radial([(0, 0xFFF3B0, 1), (255, 0xE0A040, 1)], 0, 0, 4).ellipse(0, 0, 4).end()

    flag = Drawing().fill(0xC0392B, 1).move(0, 0).curve(9, -3, 18, 1).line(18, 9).curve(9, 5, 0, 9).line(0, 0).end()
    flutter = Timeline(8)
    flutter.place(lib.shape(flag), 1, state={"sx": 1.0}).key(4, sx=0.75, sy=1.1).key(8, sx=1.0, sy=1.0)
    flag_clip = lib.sprite(flutter, "Flag")

    body = lib.still((lib.shape(hull), 1, {}), (lib.shape(mast), 2, {}), (lib.shape(sail), 3, {}),
                     (lib.shape(jib), 4, {}), (flag_clip, 5, {"x": 2, "y": -92}),
                     (lib.shape(lamp), 6, {"x": 52, "y": -10}), class_name="BoatBody")
    bob = Timeline(48)
    bob.place(body, 1, state={"rot": -2.5}).key(24, rot=2.5, y=3).key(48, rot=-2.5, y=0)
    boat = lib.sprite(bob, "Boat")
    placement = movie.place(boat, 16, start=8, name="boat", state={"x": -90, "y": HORIZON + 62})
    nightfall(placement.key(90, ease="out", x=330))

    light = Drawing().radial([(0, 0xFFE9A0, 0.9), (90, 0xFFC35A, 0.45), (255, 0xFF9A3C, 0)], 0, 0, 44)
    lantern = movie.place(lib.shape(light.ellipse(0, 0, 44).end()), 17, start=116, name="lanternGlow",
                          state={"x": 330 + 52, "y": HORIZON + 52, "alpha": 0.0}, blendMode="add")
    lantern.key(128, alpha=1.0)
    for frame in range(136, LENGTH + 1, 10):  # a candle's flicker
        lantern.key(frame, alpha=0.8 if frame % 20 else 1.0)


def build_birds(lib, movie):
    wing = lib.shape(Drawing().fill(0x1E2230, 1).move(0, 0).curve(10, -12, 24, -6).curve(12, -4, 0, 3).end())
    body = lib.shape(Drawing().fill(0x1E2230, 1).ellipse(0, 0, 6, 2.6).end())
    flap = Timeline(8)
    flap.place(body, 1)
    flap.place(wing, 2, state={"x": 1}).key(4, sy=-0.7).key(8, sy=1.0)
    flap.place(wing, 3, state={"x": -1, "sx": -1}).key(4, sy=-0.7).key(8, sy=1.0)
    bird = lib.sprite(flap, "Bird")
    flock = lib.still((bird, 1, {}), (bird, 2, {"x": -34, "y": 14, "sx": 0.8, "sy": 0.8}),
                      (bird, 3, {"x": -60, "y": -10, "sx": 0.7, "sy": 0.7}), class_name="Flock")
    movie.place(flock, 18, start=18, end=92, name="flock", state={"x": -40, "y": 200}) \
        .key(55, ease="linear", x=400, y=150).key(92, ease="linear", x=870, y=110)


def build_fireflies(lib, movie):
    dot = lib.shape(Drawing().radial([(0, 0xF4FFB0, 1), (80, 0xC8F060, 0.6), (255, 0x90D040, 0)], 0, 0, 10)
                    .ellipse(0, 0, 10).end())
    drift = Timeline(72)
    rng = random.Random(2024)
    for i in range(9):
        x, y = rng.uniform(40, 760), rng.uniform(HORIZON - 40, HORIZON + 60)
        p = drift.place(dot, i + 1, state={"x": x, "y": y, "alpha": 0.2})
        phase = rng.randrange(8, 30)
        p.key(phase, x=x + rng.uniform(-18, 18), y=y + rng.uniform(-12, 12), alpha=1.0)
        p.key(phase + 24, x=x + rng.uniform(-18, 18), y=y + rng.uniform(-12, 12), alpha=0.15)
        p.key(72, x=x, y=y, alpha=0.2)
    fireflies = lib.sprite(drift, "Fireflies")
    movie.place(fireflies, 19, start=150, name="fireflies", state={"alpha": 0.0}, blendMode="add").key(170, alpha=1.0)


def build_titles(lib, movie):
    shadow = [[2, 4, 45, 0x000000, 0.6, 6, 6, 1, 1, False, False, False]]
    title = lib.static_text("VESK", 110, 0xF6D98B, WIDTH / 2, 118, tracking=14)
    movie.place(title, 40, end=64, name="title", filters=shadow).key(44, ease="hold").key(62, y=-12, alpha=0.0)
    subtitle = lib.text("an evening on the lake", WIDTH, 40, 24, 0xF3E6C8)
    movie.place(subtitle, 41, end=64, name="subtitle", state={"y": 124}).key(40, ease="hold").key(58, alpha=0.0)

    halo = [[3, 0x000000, 0.75, 8, 8, 2, 2, False, False]]
    caption = lib.text("Click to call the night", WIDTH, 44, 28, 0xFFFFFF)
    movie.place(caption, 42, start=84, end=STOP, name="stopCaption", state={"y": 520, "alpha": 0.0}, filters=halo) \
        .key(92, alpha=1.0)
    goodnight = lib.text("Goodnight.", WIDTH, 50, 32, 0xF6E7B8)
    movie.place(goodnight, 43, start=200, name="goodnight", state={"y": 2, "alpha": 0.0}, filters=halo) \
        .key(216, alpha=1.0)


def build(lib=None):
    """The library of the movie: its description's symbols and its pictures."""
    lib = lib or Library(FRAME_RATE)
    movie = Timeline(LENGTH)
    movie.label(STOP, "stop").label(PLAY, "play").label(LOOP, "loop")

    movie.place(lib.shape(Drawing().fill(0x000000, 1).rect(0, 0, WIDTH, HEIGHT).end()), 1, name="black")
    # The iris: a circle that masks depths 3 to 39 while it opens.
    iris = movie.place(lib.shape(Drawing().fill(0xFFFFFF, 1).ellipse(0, 0, 100, segments=16).end()), 2, end=30,
                       name="iris", state={"x": WIDTH / 2, "y": HEIGHT / 2, "sx": 1.3, "sy": 1.3}, clipDepth=39)
    iris.key(30, ease="in", sx=6.0, sy=6.0)

    build_sky(lib, movie)
    build_sun_and_moon(lib, movie)
    build_clouds(lib, movie)
    build_land_and_water(lib, movie)
    build_boat(lib, movie)
    build_birds(lib, movie)
    build_fireflies(lib, movie)

    vignette = Drawing().radial([(0, 0xFFFFFF, 1), (140, 0xFFFFFF, 1), (255, 0x30304A, 1)], WIDTH / 2, HEIGHT / 2,
                                560, 440)
    movie.place(lib.shape(vignette.rect(0, 0, WIDTH, HEIGHT).end()), 38, name="vignette", blendMode="multiply")
    build_titles(lib, movie)

    root = lib.sprite(movie, "Vesk")
    return lib, root


def clip_data():
    """data/vesk.dat: the design size, the music frames and the effect frames."""
    size = json.dumps({"width": WIDTH, "height": HEIGHT}, separators=(",", ":"))
    music = json.dumps({str(k): v for k, v in MUSIC_FRAMES.items()}, separators=(",", ":"))
    return f"{size}\n{music}\n{','.join(str(f) for f in EFFECT_FRAMES)}\n"
