#!/usr/bin/env bash
# Folder thumbnails side by side with their peers, in one run:
#   1. 200 distinct photos of 4000 x 3000 without embedded thumbnails: every thumbnail made
#      by Quorvin's thumbnail threads against `vipsthumbnail -s 128x128`, and the decode limits
#      (a 1/8-scale decode of each on one thread and on every core);
#   2. the same photos carrying EXIF thumbnails, against the same command and against reading
#      the previews alone;
#   3. the plain photos shown as a folder grid: the time until every cell has its thumbnail,
#      and again on a second visit, from the desktop's thumbnail cache;
#   4. 20,000 photos (links to the 200) shown and scrolled through: the peak memory;
#   5. a folder of 100,000 small files: ShowFolder against `ls -l`, and the memory per cell.
# Usage: bench/thumbs/run.sh [count of photos, default 200] [count of small files, default 100000]
#        [count of browsed photos, default 20000]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
photos=${1:-200}
smalls=${2:-100000}
browsed=${3:-20000}
. "$root/bench/support/common.sh"
bench_need vipsthumbnail ffmpeg python3 cmake ninja

bench_build thumbs

bench_workdir thumbs
export QT_QPA_PLATFORM=offscreen

# Seconds (with milliseconds) a command takes, its output thrown away.
seconds() {
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s.%N)
  python3 -c "print(f'{$t1 - $t0:.3f}')"
}

# Runs a driver step, shows its report and keeps it for the figures below. (The report is
# printed here, not through `tee /dev/stderr`: that reopens the output file when both
# streams go to one, and cuts off whatever was written before.)
report() {
  local out
  out=$("$@")
  printf '%s\n' "$out"
  last=$out
}

echo "== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"

echo "== making the input files"
mkdir -p "$work/plain" "$work/exif" "$work/small" "$work/browse" "$work/out" "$work/thumbs160"
# Distinct photo-like pictures: moving colour gradients under fresh noise in every frame, so no
# two files are alike and none compresses away.
ffmpeg -hide_banner -loglevel error -f lavfi \
  -i "gradients=s=4000x3000:n=6:speed=0.05:seed=7,noise=alls=8:allf=t+u,gblur=sigma=1.2" \
  -frames:v "$photos" -q:v 6 -start_number 1 "$work/plain/p%04d.jpg"
# The same photos, each with its own 160 x 120 EXIF thumbnail (IFD1: JPEGInterchangeFormat
# and its length).
vipsthumbnail "$work"/plain/*.jpg -s 160x120 -o "$work/thumbs160/%s.jpg[strip,Q=85]"
python3 - "$work/plain" "$work/thumbs160" "$work/exif" <<'PY'
import os, struct, sys
plain, thumbs, exif = sys.argv[1:]
for name in sorted(os.listdir(plain)):
    photo = open(os.path.join(plain, name), 'rb').read()
    thumb = open(os.path.join(thumbs, name), 'rb').read()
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
    open(os.path.join(exif, 'e' + name), 'wb').write(photo[:2] + segment + photo[2:])
PY
# Many photos without the disk they would take: links to the distinct ones.
python3 - "$work/plain" "$work/browse" "$browsed" <<'PY'
import os, sys
plain, browse, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
names = sorted(os.listdir(plain))
for i in range(n):
    os.link(os.path.join(plain, names[i % len(names)]), os.path.join(browse, f'b{i:06d}.jpg'))
PY
python3 - "$work/small" "$smalls" <<'PY'
import os, sys
d, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    with open(os.path.join(d, f'f{i:06d}.txt'), 'wb') as f:
        f.write(b'x')
PY
sync
echo "$(ls "$work/plain" | wc -l) photos, $(md5sum "$work"/plain/*.jpg | cut -d' ' -f1 | sort -u | wc -l) different contents, $(du -sm --apparent-size "$work/plain" | cut -f1) MB in all"

# Warm the page cache so every side reads from memory.
cat "$work"/plain/*.jpg "$work"/exif/*.jpg >/dev/null

# The whole process of a driver step, in seconds.
whole() {
  python3 -c "import subprocess,sys,time;t=time.time();subprocess.run(sys.argv[1:],capture_output=True,check=True);print(f'{time.time()-t:.3f}')" "$@"
}

# One folder's thumbnails against vipsthumbnail, with the limits: sets $q (whole process, s),
# $made (the thumbnails alone, ms), $v (vipsthumbnail, s), $limits (the report of the limits).
thumbnails_vs_peer() {
  report "$bench" pool "$1"
  made=$(sed -n 's/^pool: .*thumbnails, \([0-9.]*\) ms on.*/\1/p' <<<"$last")
  q=$(whole "$bench" pool "$1")
  v=$(seconds vipsthumbnail "$1"/*.jpg -s 128x128 -o "$work/out/%s.jpg")
  report "$bench" limits "$1"
  limits=$last
}

echo "== 1. $photos photos of 4000 x 3000, no embedded thumbnail"
thumbnails_vs_peer "$work/plain"
q1=$q v1=$v
l1=$(sed -n 's/^limits: .*decode \([0-9.]*\) ms on one thread, \([0-9.]*\) ms on.*/\1 \2/p' <<<"$limits")
echo "quorvin (whole process): ${q1} s, thumbnails alone ${made} ms   vipsthumbnail: ${v1} s   limits (one thread, every core): ${l1} ms"

echo "== 2. the same photos with EXIF thumbnails"
thumbnails_vs_peer "$work/exif"
q2=$q v2=$v e2=$made
p2=$(sed -n 's/^limits: .*read alone \([0-9.]*\) ms on one thread.*/\1/p' <<<"$limits")
echo "quorvin (whole process): ${q2} s, thumbnails alone ${e2} ms   vipsthumbnail: ${v2} s   previews read alone: ${p2} ms"

echo "== 3. the plain photos as a folder grid, then a second visit"
report "$bench" folder "$work/plain"
c3=$(sed -n 's/^folder: second visit: .*made after \([0-9.]*\) ms.*/\1/p' <<<"$last")

echo "== 4. $browsed photos shown and scrolled through"
report "$bench" browse "$work/browse"
r4=$(sed -n 's/^browse: peak resident memory \([0-9.]*\) MB/\1/p' <<<"$last")

echo "== 5. a folder of $smalls small files"
report "$bench" folder "$work/small"
f5=$(sed -n 's/^folder: ShowFolder returned after \([0-9.]*\) ms.*first visit.*/\1/p' <<<"$last")
ls -l "$work/small" >/dev/null
l5=$(seconds ls -l "$work/small")
echo "ls -l: ${l5} s"

python3 - "$q1" "$v1" "$q2" "$v2" "$e2" "$p2" "$c3" "$r4" "$f5" "$l5" "$(nproc)" <<'PY'
import sys
q1, v1, q2, v2, e2, p2, c3, r4, f5, l5, cores = map(float, sys.argv[1:])
print(f"== figures on {int(cores)} cores")
print(f"plain photos: quorvin/vipsthumbnail = {q1 / v1:.2f}x (goal <= 0.5)")
print(f"EXIF photos: quorvin/vipsthumbnail = {q2 / v2:.2f}x; thumbnails/previews read alone = {e2 / p2:.2f}x (goal <= 3)")
print(f"second visit: every cell made {c3:.1f} ms after the folder was shown (goal <= 150)")
print(f"20,000 photos browsed: peak resident memory {r4:.0f} MB (goal <= 300)")
print(f"ShowFolder of 100,000 entries / ls -l = {f5 / 1000 / l5:.2f}x")
PY
