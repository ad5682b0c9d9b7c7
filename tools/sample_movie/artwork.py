"""The movie's pictures: the moon (colour and a separate alpha picture, as the Animate
bundle's bitmap keeps them) and the finish picture data/fin.png."""

import math

from . import font, pictures

MOON_SIZE = 128
MOON_RADIUS = 58
# Craters: centre, radius and how much darker they are.
CRATERS = [(44, 50, 13, 0.16), (80, 38, 8, 0.12), (70, 78, 16, 0.14), (38, 86, 7, 0.1), (92, 70, 6, 0.12),
           (58, 30, 5, 0.1), (96, 92, 9, 0.08)]


def hashed_noise(x, y):
    """A fixed pseudo-random value in 0..1 for a lattice point."""
    n = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 0xFFFF


def value_noise(x, y):
    ix, iy = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    top = hashed_noise(ix, iy) + (hashed_noise(ix + 1, iy) - hashed_noise(ix, iy)) * sx
    bottom = hashed_noise(ix, iy + 1) + (hashed_noise(ix + 1, iy + 1) - hashed_noise(ix, iy + 1)) * sx
    return top + (bottom - top) * sy


def moon():
    """(colour PNG, alpha PNG): a pale moon with craters, lit from the upper left;
    the alpha picture is its disc with a soft rim and a faint halo."""
    c = MOON_SIZE / 2
    colour = bytearray()
    alpha = bytearray()
    for y in range(MOON_SIZE):
        for x in range(MOON_SIZE):
            px, py = x + 0.5, y + 0.5
            d = math.hypot(px - c, py - c) / MOON_RADIUS
            light = 0.78 + 0.22 * math.sqrt(max(0.0, 1 - min(d, 1.0) ** 2))
            light -= 0.1 * max(0.0, ((px - c) + (py - c)) / (2 * MOON_RADIUS))
            light *= 0.92 + 0.08 * (value_noise(px / 9, py / 9) * 0.7 + value_noise(px / 3, py / 3) * 0.3)
            for cx, cy, r, dark in CRATERS:
                e = math.hypot(px - cx, py - cy) / r
                if e < 1:
                    light -= dark * (1 - e * e)
                elif e < 1.25:
                    light += dark * 0.4 * (1.25 - e) / 0.25  # a lit rim
            rgb = (0.96 * light, 0.94 * light, 0.86 * light)
            colour += bytes(max(0, min(255, round(v * 255))) for v in rgb)
            rim = (MOON_RADIUS + 0.8 - d * MOON_RADIUS) / 1.6
            halo = 0.22 * max(0.0, 1 - (d * MOON_RADIUS - MOON_RADIUS) / 6)
            a = max(min(1.0, max(0.0, rim)), halo if d >= 1 else 0.0)
            alpha.append(round(a * 255))
    return pictures.png(MOON_SIZE, MOON_SIZE, 3, colour), pictures.png(MOON_SIZE, MOON_SIZE, 1, alpha)


FIN_WIDTH, FIN_HEIGHT = 300, 130


def text_polygons(text, size, x, baseline, tracking):
    """The font's letters of `text` as picture polygons, starting at (x, baseline)."""
    scale = size / 1024
    out = []
    for character in text:
        for polygon in font.polygons(character):
            out.append([(x + px * scale, baseline + py * scale) for px, py in polygon])
        x += font.advance(character) * scale + tracking
    return out


def centred_text(text, size, baseline, tracking=0.0):
    width = font.text_width(text, size, tracking) - tracking - font.CELL * size / 1024
    return text_polygons(text, size, (FIN_WIDTH - width) / 2, baseline, tracking)


def fin():
    """The finish picture: a night-blue card with a gold rule, "THE END" and the hint
    that a click plays the movie again; its corners are see-through."""
    canvas = pictures.Canvas(FIN_WIDTH, FIN_HEIGHT)
    panel = pictures.rounded_rect(6, 6, FIN_WIDTH - 12, FIN_HEIGHT - 12, 18)
    canvas.paint(pictures.coverage([panel], FIN_WIDTH, FIN_HEIGHT), (0.05, 0.07, 0.16, 0.88))
    inner = pictures.rounded_rect(12, 12, FIN_WIDTH - 24, FIN_HEIGHT - 24, 13)
    border = pictures.rounded_rect(10, 10, FIN_WIDTH - 20, FIN_HEIGHT - 20, 15)
    canvas.paint(pictures.coverage([border, inner], FIN_WIDTH, FIN_HEIGHT), (0.93, 0.78, 0.42, 0.9))
    canvas.paint(pictures.coverage(centred_text("THE END", 44, 72, 3), FIN_WIDTH, FIN_HEIGHT),
                 (0.98, 0.9, 0.62, 1.0))
    canvas.paint(pictures.coverage(centred_text("CLICK TO PLAY AGAIN", 19, 104, 1), FIN_WIDTH, FIN_HEIGHT),
                 (0.8, 0.84, 0.95, 1.0))
    return pictures.png(FIN_WIDTH, FIN_HEIGHT, 4, canvas.rgba())
