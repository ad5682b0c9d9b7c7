"""Our own display font, "Vesk Block": capitals drawn on a 5 by 7 grid of cells,
each cell empty, full, or half of it cut along a diagonal to round corners and draw
slanted strokes. Cells never overlap, so the even-odd fill of a glyph is their union.
The same outlines give the font symbol's glyphs and the letters drawn into pictures."""

from . import drawing

CELL = 100          # font units (1/1024 em) a cell
ROWS = 7
ADVANCE = 6 * CELL  # five cells and a gap
SPACE = 4 * CELL
ASCENT = ROWS * CELL + 100
DESCENT = 224

# ".": empty; "#": full; "1" to "4": the half triangle filling the cell's top-left,
# top-right, bottom-left or bottom-right corner; "v": a triangle pointing down.
GLYPHS = {
    "A": ["4###3", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "C": ["4###3", "#...#", "#....", "#....", "#....", "#...#", "2###1"],
    "D": ["####3", "#...#", "#...#", "#...#", "#...#", "#...#", "####1"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "G": ["4###3", "#...#", "#....", "#.###", "#...#", "#...#", "2###1"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "K": ["#..41", "#.41.", "#41..", "##...", "#23..", "#.23.", "#..23"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "N": ["#...#", "#3..#", "#23.#", "#.23#", "#..2#", "#...#", "#...#"],
    "O": ["4###3", "#...#", "#...#", "#...#", "#...#", "#...#", "2###1"],
    "P": ["####3", "#...#", "#...#", "####1", "#....", "#....", "#...."],
    "R": ["####3", "#...#", "#...#", "####1", "#23..", "#.23.", "#..23"],
    "S": ["4###3", "#....", "#....", "2###3", "....#", "....#", "2###1"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", "2###1"],
    "V": ["#...#", "#...#", "#...#", "#...#", "23.41", ".2#1.", "..v.."],
    "Y": ["#...#", "#...#", "23.41", ".2#1.", "..#..", "..#..", "..#.."],
}
CHARACTERS = sorted(GLYPHS) + [" "]

# Each cell kind as a polygon in the unit square, y downwards.
CELL_POLYGONS = {
    "#": [(0, 0), (1, 0), (1, 1), (0, 1)],
    "1": [(0, 0), (1, 0), (0, 1)],
    "2": [(0, 0), (1, 0), (1, 1)],
    "3": [(0, 0), (1, 1), (0, 1)],
    "4": [(1, 0), (1, 1), (0, 1)],
    "v": [(0, 0), (1, 0), (0.5, 1)],
}


def polygons(character):
    """The glyph's outline as polygons in font units, baseline at y 0, y downwards
    (so the letter lies at negative y)."""
    result = []
    for row, cells in enumerate(GLYPHS.get(character, [])):
        for column, kind in enumerate(cells):
            if kind == ".":
                continue
            top = (row - ROWS) * CELL
            result.append([((column + u) * CELL, top + v * CELL) for u, v in CELL_POLYGONS[kind]])
    return result


def advance(character):
    return SPACE if character == " " else ADVANCE


def glyph_commands(character):
    """A glyph's command list; Drawing writes font units times 20, as a font record
    keeps them."""
    d = drawing.Drawing()
    d.fill(0, 1)
    for polygon in polygons(character):
        d.polygon(polygon)
    d.end()
    return d.commands


def font_symbol(symbol_id):
    return {
        "type": 3, "id": symbol_id, "name": "Vesk Block", "bold": True, "italic": False,
        "ascent": ASCENT * 20, "descent": DESCENT * 20, "leading": 0,
        "codes": [ord(c) for c in CHARACTERS],
        "advances": [advance(c) * 20 for c in CHARACTERS],
        "glyphs": [glyph_commands(c) for c in CHARACTERS],
    }


def text_width(text, size, tracking=0.0):
    """The pen's travel over `text` at `size` pixels, `tracking` pixels between letters."""
    return sum(advance(c) * size / 1024 + tracking for c in text)


def static_text_symbol(symbol_id, font_id, text, size, color, alpha=1.0, tracking=0.0, x=0.0, y=0.0):
    """A static text: `text` from the font at `size` pixels, its baseline starting at
    (x, y); color 0xRRGGBB."""
    unknown = [c for c in text if c not in CHARACTERS]
    if unknown:
        raise ValueError(f"the font has no glyph for {''.join(unknown)!r}")
    return {
        "type": 6, "id": symbol_id, "matrix": [1, 0, 0, 1, drawing.twips(x), drawing.twips(y)],
        "records": [{
            "fontID": font_id, "color": (int(round(alpha * 255)) << 24) | color,
            "fontHeight": drawing.twips(size), "offset": [0, 0],
            "glyphs": [CHARACTERS.index(c) for c in text],
            "advances": [drawing.twips(advance(c) * size / 1024 + tracking) for c in text],
        }],
    }
