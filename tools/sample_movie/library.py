"""A library description under construction: symbols get ids in the order they are
added, and the root sprite's position in "symbols" is found at the end."""

from . import font, timeline


class Library:
    def __init__(self, frame_rate):
        self.frame_rate = frame_rate
        self.symbols = []
        self.pictures = {}  # archive path -> PNG bytes
        self.font_id = None

    def _add(self, record):
        record["id"] = len(self.symbols) + 1
        self.symbols.append(record)
        return record["id"]

    def shape(self, drawing):
        return self._add({"type": 4, "commands": drawing.commands})

    def sprite(self, frames, class_name=None):
        record = timeline.sprite(0, frames, class_name)
        del record["id"]
        return self._add(record)

    def still(self, *children, class_name=None):
        """A one-frame sprite of (symbol, depth, state) children."""
        frames = timeline.Timeline(1)
        for symbol, depth, state in children:
            frames.place(symbol, depth, state=state)
        return self.sprite(frames, class_name)

    def bitmap(self, path, picture, alpha_path=None, alpha_picture=None):
        self.pictures[path] = picture
        record = {"type": 0, "path": path}
        if alpha_path:
            self.pictures[alpha_path] = alpha_picture
            record["alpha"] = alpha_path
        return self._add(record)

    def text(self, text, width, height, size, color, align="center"):
        """A dynamic text field in the player's sans font, its box at its origin."""
        return self._add({"type": 2, "rect": [0, 0, width * 20, height * 20], "text": text,
                          "fontName": "_sans", "fontHeight": size * 20, "color": color, "align": align,
                          "multiline": False, "wordWrap": False, "selectable": False})

    def static_text(self, text, size, color, centre_x, baseline, tracking=0.0, alpha=1.0):
        """A static text of our own font, centred on centre_x."""
        if self.font_id is None:
            self.font_id = len(self.symbols) + 1
            self.symbols.append(font.font_symbol(self.font_id))
        width = font.text_width(text, size, tracking) - tracking - font.CELL * size / 1024
        record = font.static_text_symbol(0, self.font_id, text, size, color, alpha, tracking, centre_x - width / 2,
                                         baseline)
        del record["id"]
        return self._add(record)

    def description(self, root):
        return {"version": "1.0", "frameRate": self.frame_rate,
                "root": [s["id"] for s in self.symbols].index(root), "symbols": self.symbols}
