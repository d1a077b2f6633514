#!/usr/bin/env bash
# Draws the setup program's default icon (ImageMagick): a box with an arrow
# going into it, at 48, 32 and 16 pixels, transparent around. Run it again
# only to change the picture; the .ico file is committed, and the build tool
# carries it (tool/commands/build.cmake).
set -euo pipefail
cd "$(dirname "$0")"

draw() { # size, output
    convert -size 32x32 xc:none \
        -fill 'rgb(200,150,80)' -stroke 'rgb(90,60,20)' -strokewidth 1.5 \
        -draw 'polygon 5,15 27,15 25,30 7,30' \
        -fill 'rgb(230,190,120)' -draw 'polygon 5,15 1,10 12,10 16,15' -draw 'polygon 27,15 31,10 20,10 16,15' \
        -fill 'rgb(40,150,60)' -stroke 'rgb(10,80,20)' -strokewidth 1 \
        -draw 'polygon 13,0 19,0 19,7 23,7 16,15 9,7 13,7' \
        -resize "$1x$1" "$2"
}
draw 48 icon48.png
draw 32 icon32.png
draw 16 icon16.png
convert icon16.png icon32.png icon48.png setup.ico
rm icon16.png icon32.png icon48.png
