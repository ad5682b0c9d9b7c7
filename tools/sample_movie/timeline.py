"""Timelines written as placements with keyframes: the script computes every
in-between frame of a tween and writes it as an update of the frame's objects, so
the player only ever applies whole frames."""

import math

from . import drawing

# A placement's state: position, scale, rotation (degrees), alpha and a colour tint
# (multipliers).
DEFAULT_STATE = {"x": 0.0, "y": 0.0, "sx": 1.0, "sy": 1.0, "rot": 0.0, "alpha": 1.0, "tint": (1.0, 1.0, 1.0)}

EASES = {
    "linear": lambda t: t,
    "in": lambda t: t * t,
    "out": lambda t: 1 - (1 - t) * (1 - t),
    "inout": lambda t: 0.5 - 0.5 * math.cos(math.pi * t),
}


def mix(a, b, t):
    if isinstance(a, tuple):
        return tuple(mix(x, y, t) for x, y in zip(a, b))
    return a + (b - a) * t


class Placement:
    """One display object on a timeline from frame `start` to frame `end`."""

    def __init__(self, timeline, placement_id, symbol, depth, start, end, name, static, first, state):
        self.timeline = timeline
        self.id = placement_id
        self.symbol = symbol
        self.depth = depth
        self.start = start
        self.end = end
        self.name = name
        # Keys that every record repeats: a frame object without "filters" drops them.
        self.static = static
        # Keys only the placing record carries.
        self.first = first
        self.keys = [(start, dict(DEFAULT_STATE, **state), "linear")]

    def key(self, frame, ease="inout", **state):
        """From the key before, tween to this state by `frame` (ease "hold": jump)."""
        previous = self.keys[-1]
        if frame <= previous[0]:
            raise ValueError(f"key at frame {frame} does not follow frame {previous[0]}")
        self.keys.append((frame, dict(previous[1], **state), ease))
        return self

    def state_at(self, frame):
        before = self.keys[0]
        for after in self.keys[1:]:
            if frame < after[0]:
                if after[2] == "hold":
                    return before[1]
                t = EASES[after[2]]((frame - before[0]) / (after[0] - before[0]))
                return {k: mix(before[1][k], after[1][k], t) for k in DEFAULT_STATE}
            before = after
        return before[1]

    def encode(self, state):
        props = {"matrix": drawing.matrix(state["x"], state["y"], state["sx"], state["sy"], state["rot"])}
        if state["alpha"] != 1.0 or state["tint"] != (1.0, 1.0, 1.0):
            props["colorTransform"] = drawing.color_transform(state["alpha"], state["tint"])
        return props

    def records(self):
        """(frame, frame object) pairs: the placement, its changes and its removal."""
        out = []
        last = None
        for frame in range(self.start, self.end + 1):
            props = self.encode(self.state_at(frame))
            if frame == self.start:
                record = dict(type=0, id=self.id, symbol=self.symbol, depth=self.depth, **props, **self.static,
                              **self.first)
                if self.name:
                    record["name"] = self.name
                out.append((frame, record))
            elif props != last:
                # An update names what it changes; one without a colour transform
                # would keep the old one, so a return to plain colour says so.
                if "colorTransform" not in props and "colorTransform" in last:
                    props["colorTransform"] = drawing.color_transform()
                out.append((frame, dict(type=1, id=self.id, **props, **self.static)))
            last = props
        if self.end < self.timeline.length:
            out.append((self.end + 1, dict(type=2, id=self.id)))
        return out


class Timeline:
    """A sprite's frames: `length` frames, labels, and the placements on them."""

    def __init__(self, length):
        self.length = length
        self.labels = {}
        self.placements = []

    def label(self, frame, text):
        self.labels[frame] = text
        return self

    def place(self, symbol, depth, start=1, end=None, name=None, state=None, first=None, **static):
        """Shows `symbol` at `depth` from `start` to `end` (default: the last frame).
        `static` holds keys written on every record (filters, blendMode, clipDepth),
        `first` keys written on the placing record alone (a "visible" that code may
        change later)."""
        end = self.length if end is None else end
        if not 1 <= start <= end <= self.length:
            raise ValueError(f"placement from {start} to {end} is outside 1..{self.length}")
        for other in self.placements:
            if other.depth == depth and other.start <= end and start <= other.end:
                raise ValueError(f"depth {depth} is taken from frame {other.start} to {other.end}")
            if other.depth == depth and other.symbol == symbol:
                # The player would make both one display object.
                raise ValueError(f"symbol {symbol} is placed at depth {depth} twice")
        placement = Placement(self, len(self.placements) + 1, symbol, depth, start, end, name, static, first or {},
                              state or {})
        self.placements.append(placement)
        return placement

    def frames(self):
        frames = [{} for _ in range(self.length)]
        for frame, text in self.labels.items():
            frames[frame - 1]["label"] = text
        for placement in self.placements:
            for frame, record in placement.records():
                frames[frame - 1].setdefault("objects", []).append(record)
        return frames


def sprite(symbol_id, timeline, class_name=None):
    record = {"type": 5, "id": symbol_id, "frames": timeline.frames()}
    if class_name:
        record["className"] = class_name
    return record

