#!/usr/bin/env bash
# The picture view side by side with its peers, in one run:
#   1. a 6000 x 4000 JPEG opened and first painted (fitted to a 1600 x 1000 window), against
#      `vips avg FILE` and ImageMagick's full decode of the same file (`convert FILE null:`);
#   2. one pan step and one repaint at "100%" against the same at "5000%" (and fitted).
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
