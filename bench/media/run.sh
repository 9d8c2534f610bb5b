#!/usr/bin/env bash
# The media view while a 1920 x 1080 clip plays, side by side with its peer, in one run:
#   1. a 20 ms timer on the user-interface thread while the clip plays at "100%" and fitted
#      ("X%"): how many of its ticks come (the goal is at least 95 %), the longest gap, and
#      how many frames the video advanced;
#   2. the peer: ffmpeg decoding the same clip to RGB frames as fast as it can, for the cost
#      of the frames themselves.
# Usage: bench/media/run.sh [seconds, default 5]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-5}
. "$root/bench/support/common.sh"
bench_need ffmpeg python3 cmake ninja

bench_build media

bench_workdir media
export QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"

echo "== making a 1920 x 1080, 25 frames-per-second clip with sound"
ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=$((seconds + 4))" \
  -f lavfi -i "sine=frequency=440:duration=$((seconds + 4))" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$work/clip 1080p.mp4"

echo "== 1. a 20 ms timer while the clip plays"
for zoom in 100% X%; do
  "$bench" ticks "$work/clip 1080p.mp4" "$zoom" "$seconds"
done

echo "== 2. peer: ffmpeg decoding the clip to RGB"
python3 - "$work/clip 1080p.mp4" <<'PY'
import subprocess, sys, time
t = time.perf_counter()
subprocess.run(["ffmpeg", "-loglevel", "error", "-i", sys.argv[1], "-pix_fmt", "rgb0", "-f", "null", "-"], check=True)
print(f"ffmpeg: {(time.perf_counter() - t) * 1000:.0f} ms for the whole clip")
PY
