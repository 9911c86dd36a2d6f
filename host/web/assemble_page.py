#!/usr/bin/env python3
"""Assembles the reader page: the page template with its scripts (one after another,
in the order given, as one script), the reader compiled
to WebAssembly (one script) and the PC ROM font as a bitmap, into one HTML file. What
is left in it for octavo to fill in is the book's title and the book itself.

The font comes from a TrueType conversion of the PC's ROM font (Debian's fonts-pc),
whose outlines are squares of one pixel each: sampling every pixel's centre gives the
ROM's bitmap back exactly. Each CP437 code is drawn with the glyph of its Unicode
character, as host/cp437.cpp names it.
"""
import argparse
import base64
import re
import sys

from fontTools.ttLib import TTFont

CellWidth, CellHeight = 9, 16


def cp437_table(path):
    text = open(path, encoding="utf-8").read()
    body = text[text.index("Cp437ToUnicode[256] = {"):]
    body = body[: body.index("};")]
    codes = [int(h, 16) for h in re.findall(r"0x([0-9A-Fa-f]+)", body)]
    if len(codes) != 256:
        sys.exit(f"{path}: found {len(codes)} glyphs in Cp437ToUnicode, not 256")
    return codes


def inside(contours, x, y):
    """Non-zero winding of the point over the glyph's straight-edged contours."""
    winding = 0
    for points in contours:
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if y0 <= y < y1 or y1 <= y < y0:
                cross = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                if cross > x:
                    winding += 1 if y1 > y0 else -1
    return winding != 0


def glyph_rows(font, codepoint):
    glyf = font["glyf"]
    name = font.getBestCmap().get(codepoint)
    if name is None:
        sys.exit(f"the font has no glyph for U+{codepoint:04X}")
    glyph = glyf[name]
    rows = [0] * CellHeight
    if glyph.numberOfContours <= 0:
        return rows
    coordinates, ends, _ = glyph.getCoordinates(glyf)
    contours, start = [], 0
    for end in ends:
        contours.append([tuple(p) for p in coordinates[start : end + 1]])
        start = end + 1
    units = font["head"].unitsPerEm / CellHeight  # font units to a pixel
    top = font["hhea"].ascent
    for r in range(CellHeight):
        y = top - (r + 0.5) * units
        for c in range(CellWidth):
            if inside(contours, (c + 0.5) * units, y):
                rows[r] |= 1 << c
    return rows


def font_bitmap(path, table):
    font = TTFont(path)
    data = bytearray()
    for code, codepoint in enumerate(table):
        rows = [0] * CellHeight if code == 0 else glyph_rows(font, codepoint)
        for row in rows:
            data += row.to_bytes(2, "little")
    return base64.b64encode(bytes(data)).decode("ascii")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--template", required=True)
    parser.add_argument("--script", required=True, action="append",
                        help="a file of the page's script; the last one starts the page")
    parser.add_argument("--reader", required=True)
    parser.add_argument("--font", required=True)
    parser.add_argument("--glyphs", required=True)
    parser.add_argument("-o", "--output", required=True)
    args = parser.parse_args()

    page = open(args.template, encoding="utf-8").read()
    scripts = [(path, open(path, encoding="utf-8").read()) for path in args.script]
    reader = open(args.reader, encoding="utf-8").read()
    for name, text in scripts + [("the reader", reader)]:
        if "</script" in text.lower():
            sys.exit(f"{name} holds </script, which would end its element early")
    script = "\n".join(text for _, text in scripts)
    parts = {
        "<!--OCTAVO:FONT-->": font_bitmap(args.font, cp437_table(args.glyphs)),
        "<!--OCTAVO:PAGE-SCRIPT-->": script,
        "<!--OCTAVO:READER-SCRIPT-->": reader,
    }
    for marker, text in parts.items():
        if page.count(marker) != 1:
            sys.exit(f"{args.template}: {marker} must appear exactly once")
        before, after = page.split(marker)
        page = before + text + after
    for marker in ("<!--OCTAVO:TITLE-->", "<!--OCTAVO:BOOK-->"):
        if page.count(marker) != 1:
            sys.exit(f"{args.output}: {marker} must appear exactly once")
    with open(args.output, "w", encoding="utf-8") as out:
        out.write(page)


if __name__ == "__main__":
    main()
