"""PNG pictures made in plain Python: a writer, and a small rasteriser that fills
polygons (even-odd, 4 by 4 samples a pixel) for the finish picture's letters."""

import math
import struct
import zlib


def png(width, height, channels, pixels):
    """An 8-bit PNG: `channels` 1 (grey), 3 (RGB) or 4 (RGBA); `pixels` a bytes-like
    row-major buffer."""
    kind = {1: 0, 3: 2, 4: 6}[channels]

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    stride = width * channels
    rows = b"".join(b"\0" + bytes(pixels[y * stride:(y + 1) * stride]) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, kind, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


class Canvas:
    """Straight (not premultiplied) RGBA in 0..1, painted over with coverage masks."""

    def __init__(self, width, height, color=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.pixels = [list(color) for _ in range(width * height)]

    def paint(self, coverage, color):
        """Lays `color` (r, g, b, a in 0..1) over the pixels by their coverage."""
        for index, cover in coverage.items():
            a = color[3] * cover
            if a <= 0:
                continue
            under = self.pixels[index]
            out_a = a + under[3] * (1 - a)
            for i in range(3):
                under[i] = (color[i] * a + under[i] * under[3] * (1 - a)) / out_a
            under[3] = out_a

    def paint_field(self, function):
        """Lays over every pixel the colour function(x, y) gives (r, g, b, a)."""
        for y in range(self.height):
            for x in range(self.width):
                color = function(x + 0.5, y + 0.5)
                if color[3] > 0:
                    self.paint({y * self.width + x: 1.0}, color)

    def rgba(self):
        out = bytearray()
        for r, g, b, a in self.pixels:
            out += bytes((round(r * 255), round(g * 255), round(b * 255), round(a * 255)))
        return bytes(out)


def coverage(polygons, width, height, samples=4):
    """Pixel index -> covered fraction of the even-odd union of `polygons`."""
    edges = []
    for polygon in polygons:
        for (x0, y0), (x1, y1) in zip(polygon, polygon[1:] + polygon[:1]):
            if y0 != y1:
                edges.append((x0, y0, x1, y1))
    result = {}
    step = 1.0 / samples
    low = max(0, int(math.floor(min(min(e[1], e[3]) for e in edges)))) if edges else 0
    high = min(height, int(math.ceil(max(max(e[1], e[3]) for e in edges)))) if edges else 0
    for row in range(low, high):
        for sub in range(samples):
            y = row + (sub + 0.5) * step
            crossings = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                               for x0, y0, x1, y1 in edges if (y0 <= y < y1) or (y1 <= y < y0))
            for left, right in zip(crossings[0::2], crossings[1::2]):
                left, right = max(left, 0.0), min(right, float(width))
                x = int(left)
                while x < right:
                    cover = min(right, x + 1) - max(left, x)
                    if cover > 0:
                        index = row * width + x
                        result[index] = result.get(index, 0.0) + cover * step
                    x += 1
    return result


def rounded_rect(x, y, width, height, radius, segments=6):
    points = []
    corners = [(x + width - radius, y + radius, -90), (x + width - radius, y + height - radius, 0),
               (x + radius, y + height - radius, 90), (x + radius, y + radius, 180)]
    for cx, cy, start in corners:
        for i in range(segments + 1):
            angle = math.radians(start + 90 * i / segments)
            points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return points

