#!/usr/bin/python3
"""Turns the 12 px WenQuanYi Bitmap Song PCF into an OpenType bitmap font.

FreeType reads every glyph's metrics when it opens a PCF, which holds no index;
an OpenType bitmap font (EBLC/EBDT) is read glyph by glyph. fonttosfnt makes the
file, but writes the strike's line as ascender 16: the PCF's is 12 over 3, and
the layouts are drawn for that line, so the metrics are set back to it here.
The family gets a name of its own, so that fontconfig never hands out the PCF
when the program asks for this file's face.

usage: song_bitmap_font.py FONTTOSFNT PCF OUTPUT
"""
import logging
import os
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont

FAMILY = "WenQuanYi Bitmap Song 12px"
ASCENT_PX, DESCENT_PX = 12, 3


def convert(fonttosfnt, pcf, output):
    with tempfile.TemporaryDirectory() as work:
        raw = os.path.join(work, "raw.otb")
        subprocess.run([fonttosfnt, "-b", "-c", "-g", "2", "-m", "2", "-o", raw, pcf], check=True)
        # fonttosfnt leaves the creation dates at zero, which fontTools reports.
        logging.getLogger("fontTools").setLevel(logging.ERROR)
        font = TTFont(raw)
        strikes = font["EBLC"].strikes
        if len(strikes) != 1 or strikes[0].bitmapSizeTable.ppemY != 12:
            sys.exit(f"{pcf}: expected one 12 px strike")
        for line in (strikes[0].bitmapSizeTable.hori, strikes[0].bitmapSizeTable.vert):
            line.ascender, line.descender = ASCENT_PX, -DESCENT_PX
        units = font["head"].unitsPerEm / 12
        ascent, descent = round(ASCENT_PX * units), round(DESCENT_PX * units)
        hhea, os2 = font["hhea"], font["OS/2"]
        hhea.ascent, hhea.descent, hhea.lineGap = ascent, -descent, 0
        os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, -descent, 0
        os2.usWinAscent, os2.usWinDescent = ascent, descent
        names = font["name"]
        for record in list(names.names):
            if record.nameID in (1, 4, 16):
                names.setName(FAMILY, record.nameID, record.platformID, record.platEncID, record.langID)
            elif record.nameID == 6:
                names.setName(FAMILY.replace(" ", ""), 6, record.platformID, record.platEncID, record.langID)
        partial = output + ".part"
        font.save(partial)
        os.replace(partial, output)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    convert(*sys.argv[1:])
