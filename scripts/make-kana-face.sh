#!/usr/bin/env bash
# Remakes resources/VimoDescifreKana.ttf, the small face the deciphering text draws its katakana
# signs with, and its licence text resources/VimoDescifreKanaOFL.txt. The build uses the committed
# files; run this only to change the set of signs. Source: Noto Sans CJK JP Bold (font 0 of Debian's
# fonts-noto-cjk collection), cut to the signs with fontTools' subsetter and turned into a TrueType
# face (quadratic outlines) and renamed, being a modified version under its licence. Its .notdef is
# empty, so a character the face lacks draws nothing rather than a box.
set -euo pipefail
cd "$(dirname "$0")/.."

source_face=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
licence_source=/usr/share/doc/fonts-noto-cjk/copyright
out_face=resources/VimoDescifreKana.ttf
out_licence=resources/VimoDescifreKanaOFL.txt

# The signs the letters run through (ア ビ シ デ エ フ ジ ハ イ ケ ル ム ン ニ オ ピ キ ス ト ウ ヴ ワ ク ヤ ゼ ラ).
signs=U+30A2,U+30D3,U+30B7,U+30C7,U+30A8,U+30D5,U+30B8,U+30CF,U+30A4,U+30B1,U+30EB,U+30E0,U+30F3
signs+=,U+30CB,U+30AA,U+30D4,U+30AD,U+30B9,U+30C8,U+30A6,U+30F4,U+30EF,U+30AF,U+30E4,U+30BC,U+30E9

missing=()
[ -f "$source_face" ] || missing+=(fonts-noto-cjk)
/usr/bin/python3 -c 'import fontTools' 2>/dev/null || missing+=(python3-fonttools)
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 -m fontTools.subset "$source_face" --font-number=0 --unicodes="$signs" \
    --layout-features='' --no-hinting --desubroutinize \
    --drop-tables+=VORG,vhea,vmtx,BASE,GDEF,GPOS,GSUB --output-file="$work/subset.otf"

/usr/bin/python3 - "$work/subset.otf" "$out_face" <<'PY'
# Cubic (CFF) outlines to quadratic (glyf) ones, so the face is plain TrueType.
import sys
from fontTools.ttLib import TTFont, newTable
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen

font = TTFont(sys.argv[1], recalcTimestamp=False)  # the same signs give the same bytes
order = font.getGlyphOrder()
glyph_set = font.getGlyphSet()

glyf = newTable("glyf")
glyf.glyphOrder = order
glyf.glyphs = {}
for name in order:
    pen = TTGlyphPen(None)
    glyph_set[name].draw(Cu2QuPen(pen, max_err=1.0, reverse_direction=True))
    glyf[name] = pen.glyph()

font["glyf"] = glyf
font["loca"] = newTable("loca")
del font["CFF "]

for name in order:
    glyph = glyf[name]
    glyph.recalcBounds(glyf)
    advance, _ = font["hmtx"][name]
    font["hmtx"][name] = (advance, getattr(glyph, "xMin", 0))

font["head"].indexToLocFormat = 0
font["head"].glyphDataFormat = 0

maxp = newTable("maxp")
maxp.tableVersion = 0x00010000
maxp.numGlyphs = len(order)
for field in ("maxPoints", "maxContours", "maxCompositePoints", "maxCompositeContours",
              "maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
              "maxStackElements", "maxSizeOfInstructions", "maxComponentElements", "maxComponentDepth"):
    setattr(maxp, field, 0)
maxp.maxZones = 1
font["maxp"] = maxp

post = font["post"]
post.formatType = 2.0
post.extraNames = []
post.mapping = {}
post.glyphOrder = order

# A modified version goes under a name of its own.
names = font["name"]
for record in list(names.names):
    if record.nameID in (1, 3, 4, 6, 16, 17, 18, 21, 22):
        names.removeNames(nameID=record.nameID)
names.setName("Vimo Descifre Kana", 1, 3, 1, 0x409)
names.setName("Bold", 2, 3, 1, 0x409)
names.setName("Vimo Descifre Kana Bold", 3, 3, 1, 0x409)
names.setName("Vimo Descifre Kana Bold", 4, 3, 1, 0x409)
names.setName("VimoDescifreKana-Bold", 6, 3, 1, 0x409)
names.names = [r for r in names.names if r.platformID == 3]

font.sfntVersion = "\x00\x01\x00\x00"
font.save(sys.argv[2])
PY

/usr/bin/python3 - "$out_face" "$licence_source" "$out_licence" <<'PY'
# The licence text: the face's own copyright line, then the SIL Open Font License 1.1 as Debian
# ships it with the source face.
import sys
from fontTools.ttLib import TTFont

copyright_line = TTFont(sys.argv[1])["name"].getDebugName(0)
# The licence's own paragraph is the "License: SIL-1.1" line followed by indented text.
lines, inside = [], False
for raw in open(sys.argv[2], encoding="utf-8"):
    if raw.startswith("License: SIL-1.1"):
        inside = True
        continue
    if inside:
        if not raw.startswith(" "):
            if lines:
                break
            inside = False
            continue
        text = raw[1:].rstrip("\n")
        lines.append("" if text == "." else text)

with open(sys.argv[3], "w", encoding="utf-8") as out:
    out.write("VimoDescifreKana.ttf: a subset of Noto Sans CJK JP Bold, renamed as a modified version.\n")
    out.write(copyright_line + "\n\n")
    out.write("\n".join(lines).rstrip("\n") + "\n")
PY

echo "$out_face: $(stat -c %s "$out_face") bytes"
