"""Shape command lists in the Animate description's flat form, built from pixel
coordinates, and the matrix and colour-transform encodings frame objects use."""

import math

# The side of the square that a gradient's matrix maps onto its box, in pixels.
GRADIENT_SIDE = 1638.4


def twips(value):
    return int(round(value * 20))


def number(value):
    """A matrix element as JSON keeps it: short, and whole when it is whole."""
    rounded = round(value, 5)
    return int(rounded) if rounded == int(rounded) else rounded


def matrix(x=0.0, y=0.0, scale_x=1.0, scale_y=1.0, rotation=0.0):
    """The matrix encoding of a scale, then a rotation (degrees), then a move."""
    r = math.radians(rotation)
    cos, sin = math.cos(r), math.sin(r)
    return [number(scale_x * cos), number(scale_x * sin), number(-scale_y * sin), number(scale_y * cos),
            twips(x), twips(y)]


def color_transform(alpha=1.0, multiply=(1.0, 1.0, 1.0), offset=(0, 0, 0)):
    """The colour-transform encoding: multipliers and offsets, each times 20."""
    return [twips(multiply[0]), twips(multiply[1]), twips(multiply[2]), twips(alpha),
            twips(offset[0]), twips(offset[1]), twips(offset[2]), 0]


def gradient_box(x, y, width, height, angle=0.0):
    """The matrix that spreads a gradient over a box; angle 90 runs it downwards."""
    r = math.radians(angle)
    sx, sy = width / GRADIENT_SIDE, height / GRADIENT_SIDE
    return [number(math.cos(r) * sx), number(math.sin(r) * sy), number(-math.sin(r) * sx),
            number(math.cos(r) * sy), twips(x + width / 2), twips(y + height / 2)]


class Drawing:
    """A command list; each method appends one command or a whole outline."""

    def __init__(self):
        self.commands = []

    def fill(self, color, alpha=1.0):
        self.commands += [1, color, alpha]
        return self

    def gradient(self, kind, stops, box):
        """stops: (ratio 0..255, 0xRRGGBB, alpha); kind "linear" or "radial"."""
        self.commands += [2, 0 if kind == "linear" else 1, [s[1] for s in stops], [s[2] for s in stops],
                          [s[0] for s in stops], box, 0, 1, 0]
        return self

    def linear(self, stops, x, y, width, height, angle=90.0):
        return self.gradient("linear", stops, gradient_box(x, y, width, height, angle))

    def radial(self, stops, cx, cy, radius_x, radius_y=None):
        radius_y = radius_x if radius_y is None else radius_y
        return self.gradient("radial", stops, gradient_box(cx - radius_x, cy - radius_y, 2 * radius_x, 2 * radius_y))

    def line_style(self, thickness, color, alpha=1.0):
        # round caps and joints, normal scaling
        self.commands += [6, thickness, color, alpha, False, 2, 1, 2, 3]
        return self

    def no_line(self):
        self.commands += [3]
        return self

    def end(self):
        self.commands += [5]
        return self

    def move(self, x, y):
        self.commands += [8, twips(x), twips(y)]
        return self

    def line(self, x, y):
        self.commands += [7, twips(x), twips(y)]
        return self

    def curve(self, cx, cy, x, y):
        self.commands += [4, twips(cx), twips(cy), twips(x), twips(y)]
        return self

    def polygon(self, points):
        self.move(*points[0])
        for point in points[1:]:
            self.line(*point)
        return self.line(*points[0])

    def rect(self, x, y, width, height):
        return self.polygon([(x, y), (x + width, y), (x + width, y + height), (x, y + height)])

    def rounded_rect(self, x, y, width, height, radius):
        r = radius
        self.move(x + r, y).line(x + width - r, y).curve(x + width, y, x + width, y + r)
        self.line(x + width, y + height - r).curve(x + width, y + height, x + width - r, y + height)
        self.line(x + r, y + height).curve(x, y + height, x, y + height - r)
        return self.line(x, y + r).curve(x, y, x + r, y)

    def ellipse(self, cx, cy, rx, ry=None, segments=8):
        """An ellipse of quadratic curves, its control points on the tangents."""
        ry = rx if ry is None else ry
        step = 2 * math.pi / segments
        control = 1 / math.cos(step / 2)
        self.move(cx + rx, cy)
        for i in range(segments):
            middle, end = (i + 0.5) * step, (i + 1) * step
            self.curve(cx + rx * control * math.cos(middle), cy + ry * control * math.sin(middle),
                       cx + rx * math.cos(end), cy + ry * math.sin(end))
        return self

    def wave(self, x0, x1, y, amplitude, bumps, bottom):
        """A band whose top edge rolls in `bumps` humps and whose bottom is flat."""
        step = (x1 - x0) / bumps
        self.move(x0, bottom).line(x0, y)
        for i in range(bumps):
            h = amplitude[i % len(amplitude)]
            self.curve(x0 + (i + 0.5) * step, y - h, x0 + (i + 1) * step, y)
        return self.line(x1, bottom).line(x0, bottom)
