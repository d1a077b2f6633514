#!/usr/bin/env bash
# Draws the uninstaller's icon (ImageMagick): an open box with an arrow
# leaving it, at 32 x 32 and 16 x 16 pixels, transparent around. Run it
# again only to change the picture; the .ico file is committed.
# Each picture is stored as a PNG file (Windows since Vista and Wine read
# icons made so): a fifth of the size of the bitmaps with their masks, and
# the uninstaller carries the icon in every setup.
set -euo pipefail
cd "$(dirname "$0")"

draw() { # size, output
    convert -size 32x32 xc:none \
        -fill 'rgb(200,150,80)' -stroke 'rgb(90,60,20)' -strokewidth 1.5 \
        -draw 'polygon 5,15 27,15 25,30 7,30' \
        -fill 'rgb(230,190,120)' -draw 'polygon 5,15 1,10 12,10 16,15' -draw 'polygon 27,15 31,10 20,10 16,15' \
        -fill 'rgb(200,40,40)' -stroke 'rgb(120,10,10)' -strokewidth 1 \
        -draw 'polygon 13,13 13,7 9,7 16,0 23,7 19,7 19,13' \
        -resize "$1x$1" -strip -define png:compression-level=9 "PNG32:$2"
}
draw 32 icon32.png
draw 16 icon16.png
# The icon file: its header, an entry per picture (size, 32 bits a pixel,
# length and place of the PNG file), then the PNG files.
python3 - icon16.png icon32.png <<'PY'
import struct, sys
pictures = [(int(name[4:6]), open(name, 'rb').read()) for name in sys.argv[1:]]
out = struct.pack('<HHH', 0, 1, len(pictures))
at = len(out) + 16 * len(pictures)
for size, png in pictures:
    out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(png), at)
    at += len(png)
open('uninstall.ico', 'wb').write(out + b''.join(png for _, png in pictures))
PY
rm icon16.png icon32.png
