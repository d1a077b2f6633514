#!/usr/bin/env bash
# Draws the three images of the welcome animation (ImageMagick): the scene
# the computer drops into (130 x 240, 256 colours), the computer (88 x 75,
# 256 colours) and its mask (88 x 75, two colours: white where the computer
# is opaque). The scene and the computer are stored run-length encoded
# (rle4.py), which the program unpacks when it loads them. Run it again only
# to change the pictures; the .bmp files are committed.
set -euo pipefail
cd "$(dirname "$0")"

# The scene: a teal room with a window, a desk whose top the computer lands
# on (its bottom row is pixel row 174), and a floor.
convert +antialias -size 130x240 xc:'rgb(0,128,128)' \
    -fill 'rgb(0,112,112)' -draw 'rectangle 0,0 129,8' \
    -fill 'rgb(176,216,232)' -stroke 'rgb(0,64,64)' -draw 'rectangle 62,22 118,86' \
    -stroke 'rgb(0,64,64)' -draw 'line 90,22 90,86' -draw 'line 62,54 118,54' \
    -stroke none -fill 'rgb(255,255,255)' -draw 'circle 75,36 79,36' -draw 'circle 80,37 84,37' \
    -fill 'rgb(255,224,96)' -draw 'circle 106,70 110,70' \
    -fill 'rgb(0,96,96)' -draw 'rectangle 0,206 129,239' \
    -fill 'rgb(0,80,80)' -draw 'line 0,206 129,206' \
    -fill 'rgb(150,96,48)' -draw 'rectangle 4,175 125,183' \
    -fill 'rgb(112,70,34)' -draw 'rectangle 4,184 125,186' \
    -fill 'rgb(120,76,38)' -draw 'rectangle 10,187 17,232' -draw 'rectangle 112,187 119,232' \
    -type Palette -colors 256 BMP3:scene.bmp

# The computer: monitor with a blue screen on a stand, keyboard in front.
# Everything outside it is painted magenta; the mask makes it transparent.
convert +antialias -size 88x75 xc:'rgb(255,0,255)' \
    -fill 'rgb(216,208,184)' -stroke 'rgb(64,64,64)' -draw 'roundrectangle 14,0 73,49 3,3' \
    -fill 'rgb(32,64,160)' -stroke 'rgb(40,40,40)' -draw 'rectangle 20,5 67,40' \
    -stroke none -fill 'rgb(224,224,224)' -draw 'rectangle 24,10 50,11' -draw 'rectangle 24,15 58,16' \
    -draw 'rectangle 24,20 44,21' -fill 'rgb(255,255,96)' -draw 'rectangle 24,26 30,27' \
    -fill 'rgb(64,200,64)' -draw 'rectangle 64,44 66,45' \
    -fill 'rgb(184,176,152)' -stroke 'rgb(64,64,64)' -draw 'rectangle 36,50 51,56' \
    -fill 'rgb(216,208,184)' -draw 'polygon 8,59 79,59 84,74 3,74' \
    -stroke none -fill 'rgb(150,144,128)' \
    -draw 'rectangle 12,62 75,63' -draw 'rectangle 10,66 77,67' -draw 'rectangle 8,70 79,71' \
    -type Palette -colors 256 BMP3:computer.bmp

# The mask: white where the computer is, black elsewhere.
convert computer.bmp -fill black -opaque 'rgb(255,0,255)' -fill white +opaque black \
    -type Bilevel BMP3:computer-mask.bmp

for image in scene computer; do
    python3 rle4.py "$image.bmp" "$image.bmp"
done
