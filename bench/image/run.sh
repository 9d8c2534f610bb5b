#!/usr/bin/env bash
# The picture view side by side with its peers, in one run:
#   1. a 6000 x 4000 JPEG opened and first painted (fitted to a 1600 x 1000 window), against
#      `vips avg FILE` and ImageMagick's full decode of the same file (`convert FILE null:`);
#   2. one pan step and one repaint at "100%" against the same at "5000%" (and fitted);
#   3. fitted, the same JPEG against a 1/4-scale libjpeg-turbo decode (`vips avg FILE[shrink=4]`);
#   4. peak memory and time opening a 20000 x 20000 PNG (at "100%" and fitted), a progressive
#      16000 x 16000 JPEG, and two damaged files whose headers claim huge pictures (a 16000 x 16000
#      progressive JPEG of a few hundred bytes, a 118-byte TGA of 16384 x 16384), against
#      `vips avg` and ImageMagick `convert FILE null:` on the same files;
#   5. a camera RAW file without a preview (a 6000 x 4000 DNG), developed through LibRaw at half
#      size (fitted) and at full size ("100%"): time and peak memory, against ImageMagick.
# Usage: bench/image/run.sh [runs, default 5]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
. "$root/bench/support/common.sh"
bench_need vips convert python3 cmake ninja

bench_build image

bench_workdir image
export QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"

echo "== making a 6000 x 4000 photo-like JPEG"
# Noise blurred into soft detail: it does not compress away as a flat picture would.
convert -size 1500x1000 -seed 7 xc: +noise Random -blur 0x3 -resize 6000x4000\! -quality 90 "$work/photo.jpg"
identify "$work/photo.jpg"
cat "$work/photo.jpg" >/dev/null

# Best wall-clock seconds of a command over the runs.
best() {
  python3 - "$runs" "$@" <<'PY'
import subprocess, sys, time
runs, cmd = int(sys.argv[1]), sys.argv[2:]
times = []
for _ in range(runs):
    t = time.perf_counter(); subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    times.append(time.perf_counter() - t)
print(f"{min(times) * 1000:.1f}")
PY
}

echo "== 1. open and first paint"
q=$("$bench" open "$work/photo.jpg" "$runs")
echo "quorvin (in process): $q"
qms=$(echo "$q" | sed -E 's/^[^:]*: ([0-9.]+) ms.*/\1/')
qproc=$(best "$bench" open "$work/photo.jpg" 1)
v=$(best vips avg "$work/photo.jpg")
m=$(best convert "$work/photo.jpg" null:)
echo "quorvin whole process (start, frame, open, paint, exit): ${qproc} ms"
echo "vips avg: ${v} ms   ImageMagick convert FILE null: ${m} ms"
python3 - "$qms" "$qproc" "$v" "$m" <<'PY'
import sys
q, qp, v, m = map(float, sys.argv[1:])
print(f"== ratios: quorvin open+paint / vips avg = {q / v:.2f}x (goal <= 1.2); "
      f"whole process / vips avg = {qp / v:.2f}x; ImageMagick / quorvin = {m / q:.2f}x")
PY

echo "== 2. pan step and repaint at 100% and 5000%"
"$bench" pan "$work/photo.jpg" 50

echo "== 3. fitted against a 1/4-scale libjpeg-turbo decode"
v4=$(best vips avg "$work/photo.jpg[shrink=4]")
python3 - "$qms" "$v4" <<'PY'
import sys
q, v = map(float, sys.argv[1:])
print(f"vips avg FILE[shrink=4]: {v:.1f} ms; quorvin fitted open+paint / that = {q / v:.2f}x (goal <= 1.2)")
PY

echo "== 4. large and damaged pictures: time and peak memory"
vips black "$work/huge.png" 20000 20000 --bands 3
vips black "$work/prog.v" 16000 16000 --bands 3
vips copy "$work/prog.v" "$work/prog16k.jpg[interlace,Q=80]"
rm -f "$work/prog.v"
vips black "$work/small.v" 64 64 --bands 3
vips copy "$work/small.v" "$work/small.jpg[interlace]"
python3 - "$work" <<'PY'
import struct, sys
w = sys.argv[1]
d = bytearray(open(w + "/small.jpg", "rb").read())
i = d.find(b"\xff\xc2")
d[i + 5:i + 9] = struct.pack(">HH", 16000, 16000)
open(w + "/claims16k.jpg", "wb").write(bytes(d))
open(w + "/claims16k.tga", "wb").write(bytes([0, 0, 2]) + bytes(9) + struct.pack("<HH", 16384, 16384) + bytes([32, 8]) + b"\x55" * 100)
PY
ls -l "$work"/huge.png "$work"/prog16k.jpg "$work"/claims16k.jpg "$work"/claims16k.tga
# Time and peak memory of a peer, or the first line of its complaint when it refuses the file.
peer() {
  local out rc=0
  out=$(/usr/bin/time -f "%e s, peak %M KiB" timeout 120 "$@" 2>&1 >/dev/null) || rc=$?
  if [ "$rc" -ne 0 ]; then echo "refused ($(echo "$out" | head -1 | cut -c1-70))"; else echo "$out" | tail -1; fi
}
for f in huge.png prog16k.jpg claims16k.jpg claims16k.tga; do
  for zoom in "100%" "X%"; do "$bench" peak "$work/$f" "$zoom" 2>/dev/null; done
  echo "   vips avg: $(peer vips avg "$work/$f")   ImageMagick: $(peer convert "$work/$f" null:)"
done

echo "== 5. a camera RAW file without a preview: developed at half size (fitted) and full size"
python3 - "$work/sensor.dng" <<'PY'
import struct, sys
# 6000 x 4000 RGGB sensor cells seeing three colour fields, 16 bits each, one uncompressed strip.
W, H = 6000, 4000
hi, lo = 50000, 3000
def row(y):
    top = y < H // 2
    if not top:  # green field: G cells high
        pair = (lo, hi) if y % 2 == 0 else (hi, lo)
        return struct.pack("<2H", *pair) * (W // 2)
    left = struct.pack("<2H", *((hi, lo) if y % 2 == 0 else (lo, lo))) * (W // 4)   # red field
    right = struct.pack("<2H", *((lo, lo) if y % 2 == 0 else (lo, hi))) * (W // 4)  # blue field
    return left + right
raw = b"".join(row(y) for y in range(H))
tags = [(254, 4, 1, struct.pack("<I", 0)), (256, 4, 1, struct.pack("<I", W)), (257, 4, 1, struct.pack("<I", H)),
        (258, 3, 1, struct.pack("<HH", 16, 0)), (259, 3, 1, struct.pack("<HH", 1, 0)),
        (262, 3, 1, struct.pack("<HH", 32803, 0)), (271, 2, 6, b"Canon\0"), (272, 2, 9, b"Test DNG\0"),
        (273, 4, 1, None), (277, 3, 1, struct.pack("<HH", 1, 0)), (278, 4, 1, struct.pack("<I", H)),
        (279, 4, 1, struct.pack("<I", len(raw))), (33421, 3, 2, struct.pack("<HH", 2, 2)),
        (33422, 1, 4, bytes([0, 1, 1, 2])), (50706, 1, 4, bytes([1, 4, 0, 0]))]
base = 8 + 2 + 12 * len(tags) + 4
extra = b""
entries = b""
for tag, typ, count, data in tags:
    if data is None:
        entries += struct.pack("<HHI", tag, typ, count) + b"@RAW"
    elif len(data) <= 4:
        entries += struct.pack("<HHI", tag, typ, count) + data.ljust(4, b"\0")
    else:
        entries += struct.pack("<HHII", tag, typ, count, base + len(extra))
        extra += data + (b"\0" if len(data) % 2 else b"")
entries = entries.replace(b"@RAW", struct.pack("<I", base + len(extra)))
with open(sys.argv[1], "wb") as f:
    f.write(b"II*\0" + struct.pack("<IH", 8, len(tags)) + entries + struct.pack("<I", 0) + extra + raw)
PY
ls -l "$work/sensor.dng"
for zoom in "X%" "100%"; do "$bench" peak "$work/sensor.dng" "$zoom" 2>/dev/null; done
echo "   ImageMagick: $(peer convert "$work/sensor.dng" null:)"
