#!/usr/bin/env bash
# Folder thumbnails side by side with their peers, in one run:
#   1. 200 JPEGs of 4000 x 3000 without embedded thumbnails: Quorvin's thumbnail road
#      against `vipsthumbnail -s 100x75`;
#   2. the same 200 files carrying EXIF thumbnails, against the same command;
#   3. a folder of 100,000 small files: ShowFolder (cells created, first screen made)
#      against `ls -l`, and the memory per cell.
# Usage: bench/thumbs/run.sh [count of JPEGs, default 200] [count of small files, default 100000]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
jpegs=${1:-200}
smalls=${2:-100000}
. "$root/bench/support/common.sh"
bench_need vipsthumbnail convert python3 cmake ninja

bench_build thumbs

bench_workdir thumbs
export QT_QPA_PLATFORM=offscreen

# Seconds (with milliseconds) a command takes.
seconds() {
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s.%N)
  python3 -c "print(f'{$t1 - $t0:.3f}')"
}

echo "== making the input files"
# One photo-like picture (noise and gradients do not compress away), copied; no EXIF data.
convert -size 4000x3000 -seed 3 plasma:fractal -blur 0x1 -strip -quality 90 "$work/photo.jpg"
mkdir -p "$work/plain" "$work/exif" "$work/small" "$work/out"
for i in $(seq -w 1 "$jpegs"); do cp "$work/photo.jpg" "$work/plain/p$i.jpg"; done

# The same picture with a 160 x 120 EXIF thumbnail (IFD1: JPEGInterchangeFormat and its length).
vipsthumbnail "$work/photo.jpg" -s 160x120 -o "$work/thumb160.jpg[strip,Q=85]"
python3 - "$work/photo.jpg" "$work/thumb160.jpg" "$work/photo-exif.jpg" <<'PY'
import struct, sys
photo = open(sys.argv[1], 'rb').read()
thumb = open(sys.argv[2], 'rb').read()
assert photo[:2] == b'\xff\xd8'
# TIFF, little-endian: IFD0 with no entries, then IFD1 pointing at the thumbnail.
ifd0 = 8
ifd1 = ifd0 + 2 + 4
data = ifd1 + 2 + 2 * 12 + 4
tiff = b'II*\x00' + struct.pack('<I', ifd0)
tiff += struct.pack('<H', 0) + struct.pack('<I', ifd1)
tiff += struct.pack('<H', 2)
tiff += struct.pack('<HHII', 0x0201, 4, 1, data)
tiff += struct.pack('<HHII', 0x0202, 4, 1, len(thumb))
tiff += struct.pack('<I', 0)
tiff += thumb
app1 = b'Exif\x00\x00' + tiff
assert len(app1) + 2 < 65536
segment = b'\xff\xe1' + struct.pack('>H', len(app1) + 2) + app1
open(sys.argv[3], 'wb').write(photo[:2] + segment + photo[2:])
PY
for i in $(seq -w 1 "$jpegs"); do cp "$work/photo-exif.jpg" "$work/exif/e$i.jpg"; done

python3 - "$work/small" "$smalls" <<'PY'
import os, sys
d, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    with open(os.path.join(d, f'f{i:06d}.txt'), 'wb') as f:
        f.write(b'x')
PY
sync

# Warm the page cache so both sides read from memory.
cat "$work"/plain/*.jpg "$work"/exif/*.jpg >/dev/null

echo "== 1. $jpegs JPEGs of 4000 x 3000, no embedded thumbnail"
"$bench" make "$work/plain"
q1=$(python3 -c "import subprocess,time;t=time.time();subprocess.run(['$bench','make','$work/plain'],capture_output=True,check=True);print(f'{time.time()-t:.3f}')")
v1=$(seconds vipsthumbnail "$work"/plain/*.jpg -s 100x75 -o "$work/out/%s.jpg")
echo "quorvin thumbnails (whole process): ${q1} s   vipsthumbnail: ${v1} s"

echo "== 2. the same files with EXIF thumbnails"
"$bench" make "$work/exif"
q2=$(python3 -c "import subprocess,time;t=time.time();subprocess.run(['$bench','make','$work/exif'],capture_output=True,check=True);print(f'{time.time()-t:.3f}')")
v2=$(seconds vipsthumbnail "$work"/exif/*.jpg -s 100x75 -o "$work/out/%s.jpg")
echo "quorvin thumbnails (whole process): ${q2} s   vipsthumbnail: ${v2} s"

echo "== 3. a folder of $smalls small files"
f3=$("$bench" folder "$work/small" | tee /dev/stderr | sed -n 's/^folder: ShowFolder \([0-9.]*\) ms.*/\1/p')
ls -l "$work/small" >/dev/null
l3=$(seconds ls -l "$work/small")
echo "ls -l: ${l3} s"

python3 - "$q1" "$v1" "$q2" "$v2" "$f3" "$l3" <<'PY'
import sys
q1, v1, q2, v2, f3, l3 = map(float, sys.argv[1:])
print(f"== ratios: plain JPEG vipsthumbnail/quorvin = {v1 / q1:.2f}x (goal >= 1), "
      f"EXIF vipsthumbnail/quorvin = {v2 / q2:.2f}x (goal >= 5), "
      f"ShowFolder/ls -l = {f3 / 1000 / l3:.2f}x (goal <= 2)")
PY
