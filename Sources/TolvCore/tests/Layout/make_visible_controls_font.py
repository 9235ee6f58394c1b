#!/usr/bin/env python3
"""Writes a test font in which the Mongolian variation selectors and the vowel
separator are visible boxes with an advance of their own, the way some fonts
show them when their shaping does not absorb them.

Usage: make_visible_controls_font.py SOURCE.ttf OUTPUT.ttf

SOURCE is a Mongolian TrueType font (Noto Sans Mongolian); the output keeps its
shaping rules, takes the family name "Tolv Visible Controls", gives U+180B,
U+180C, U+180D and U+180E boxes 400 units wide, and adds U+180F with a box of
its own, all of them base glyphs."""

import sys

from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

FAMILY = "Tolv Visible Controls"
ADVANCE = 400


def box():
    pen = TTGlyphPen(None)
    pen.moveTo((60, 0))
    pen.lineTo((60, 600))
    pen.lineTo((340, 600))
    pen.lineTo((340, 0))
    pen.closePath()
    return pen.glyph()


def main(source, output):
    font = TTFont(source)
    cmap = font.getBestCmap()
    if "FVS4" not in font.getGlyphOrder():
        font.setGlyphOrder(font.getGlyphOrder() + ["FVS4"])
        font["glyf"].glyphOrder = font.getGlyphOrder()
        font["glyf"]["FVS4"] = box()
        font["hmtx"]["FVS4"] = (ADVANCE, 60)
        for table in font["cmap"].tables:
            if table.isUnicode():
                table.cmap[0x180F] = "FVS4"
    classes = font["GDEF"].table.GlyphClassDef.classDefs if "GDEF" in font else {}
    for code in (0x180B, 0x180C, 0x180D, 0x180E):
        name = cmap[code]
        font["glyf"][name] = box()
        font["hmtx"][name] = (ADVANCE, 60)
        # Shapers give marks no advance; these are base glyphs here.
        if name in classes:
            classes[name] = 1
    for record in font["name"].names:
        if record.nameID in (1, 16):
            record.string = FAMILY
        elif record.nameID == 4:
            record.string = FAMILY + " Regular"
        elif record.nameID == 6:
            record.string = FAMILY.replace(" ", "") + "-Regular"
    font.save(output)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
