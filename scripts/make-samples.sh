#!/usr/bin/env bash
# Makes the samples/ folder: small files of every kind Quorvin shows, all drawn or
# written here. Nothing is downloaded or copied from elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
out=samples
stamp="$out/.made-v4"
[ -f "$stamp" ] && exit 0
mkdir -p "$out/folder with spaces"

img() { convert -size 640x480 "$@"; }
# Photos and drawings in each readable and writable format.
img gradient:'#2a6f97'-'#f4d58d' -fill '#c8553d' -draw 'circle 420,200 420,120' \
    -fill '#1b4332' -draw 'polygon 0,480 200,300 360,420 520,280 640,480' -quality 85 "$out/landscape.jpg"
convert -size 320x240 -seed 7 plasma:fractal -blur 0x2 "$out/plasma.png"
convert -size 320x240 xc:'#ffffff' -fill '#3a86ff' -draw 'rectangle 20,20 300,220' \
    -fill '#ffbe0b' -draw 'circle 160,120 160,60' -type Palette BMP3:"$out/shapes.bmp"
convert -size 200x150 xc:'#fb5607' -fill '#ffffff' -draw 'roundrectangle 20,20 180,130 15,15' -colors 16 "$out/badge.gif"
convert -size 300x200 gradient:'#8338ec'-'#3a86ff' -compress lzw "$out/gradient.tif"
convert -size 160x120 gradient:'#06d6a0'-'#118ab2' "$out/teal.tga"
convert -size 400x300 gradient:gray "$out/grey.jpg"
# An EXIF file is a JPEG whose name says so.
cp "$out/landscape.jpg" "$out/camera.exif"
convert -size 48x48 xc:none -fill '#e63946' -draw 'circle 24,24 24,4' -define icon:auto-resize=48,32,16 "$out/dot.ico"
# A cursor file: an icon file whose header says type 2, with a hot spot.
convert -size 32x32 xc:none -fill '#000000' -draw 'polygon 2,2 2,26 9,19 14,30 18,28 13,17 22,17' "$out/.arrow.ico"
printf '\x02' | cat <(head -c 2 "$out/.arrow.ico") - <(tail -c +4 "$out/.arrow.ico") > "$out/arrow.cur"
rm -f "$out/.arrow.ico"

# Texts: UTF-8, Shift-JIS, tabs, CR LF line ends.
printf 'Quorvin sample text\n\nLine three with a tab:\tafter the tab\nUTF-8: caf\xc3\xa9, na\xc3\xafve, \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\n' > "$out/readme.txt"
printf '\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\r\n\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\r\n' > "$out/japanese-sjis.txt"
printf '#include <stdio.h>\n\nint main(void)\n{\n\tint i;\n\tfor (i = 0; i < 3; i++)\n\t\tprintf("%%d\\n", i);\n\treturn 0;\n}\n' > "$out/hello.c"
printf '[section]\r\nkey=value\r\nother=1\r\n' > "$out/settings.ini"
printf 'inside a folder whose name has spaces\n' > "$out/folder with spaces/note.txt"

# Sound and video, when the tools are there.
if command -v sox >/dev/null; then
  sox -n -r 22050 -c 1 "$out/tone.wav" synth 1.0 sine 440 fade 0.05 1.0 0.2 vol 0.5 2>/dev/null || true
fi
if command -v ffmpeg >/dev/null; then
  ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 2 -c:v mpeg1video "$out/clip.mpg" || true
fi
touch "$stamp"
