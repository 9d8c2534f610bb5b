#!/usr/bin/env bash
# Batch conversion side by side with its peers, in one run: N distinct 4000 x 3000 JPEGs scaled
# to 50 % and written as JPEG (quality 85) and as PNG by
#   - quorvin --convert (all cores, and one worker on one core),
#   - vipsthumbnail and `vips resize`, one process per file in `xargs -P <cores>`,
#   - ImageMagick mogrify, one process per file in `xargs -P <cores>`,
# each peer single-threaded per process (VIPS_CONCURRENCY=1, MAGICK_THREAD_LIMIT=1) so the
# parallelism is the same as Quorvin's. Prints wall times, the ratios and the peak memory.
# The one-core runs take the first few files only (their rate is what counts), so the whole
# benchmark stays within minutes.
# Usage: bench/convert/run.sh [number of JPEGs, default 200] [cores, default nproc] [files on one core, default 20]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
count=${1:-200}
cores=${2:-$(nproc)}
single=${3:-20}
[ "$single" -gt "$count" ] && single=$count
. "$root/bench/support/common.sh"
bench_need vips vipsthumbnail mogrify convert python3 cmake ninja taskset

build=${QUORVIN_BENCH_BUILD:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DQUORVIN_BENCH=ON -DQUORVIN_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j"${QUORVIN_JOBS:-4}" quorvin >/dev/null
quorvin="$build/quorvin"

bench_workdir convert
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME" "$work/in"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

echo "== making $count distinct 4000 x 3000 JPEGs"
# One photo-like picture a little larger than the files, cut at a different place for each.
convert -size 4400x3300 -seed 7 plasma:fractal -blur 0x1 -strip "$work/base.v.tif"
vips copy "$work/base.v.tif" "$work/base.v"
rm "$work/base.v.tif"
seq 0 $((count - 1)) | xargs -P "$cores" -I{} sh -c \
  'i={}; vips crop "$1/base.v" "$1/in/p$(printf %04d $i).jpg[Q=90,strip]" $((i * 37 % 400)) $((i * 53 % 300)) 4000 3000' \
  _ "$work"
rm "$work/base.v"
mkdir -p "$work/in1"
ls "$work/in" | head -n "$single" | while read -r f; do ln "$work/in/$f" "$work/in1/$f"; done
cat "$work"/in/*.jpg >/dev/null  # every side reads from the page cache

# "seconds peakKiB" of a command: wall time, and the largest resident size of any one process.
measure() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys, time
t = time.time()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
wall = time.time() - t
print(f"{wall:.2f} {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}")
PY
}

# One side: name, then the command, which converts the files of $in. Output folders are
# emptied first; rate[name] is files per second.
declare -A secs peak rate
run() {
  local name=$1
  shift
  rm -rf "$work/out"
  mkdir -p "$work/out"
  local s p made
  read -r s p < <(measure "$@")
  secs["$name"]=$s
  peak["$name"]=$p
  made=$(find "$work/out" -type f | wc -l)
  rate["$name"]=$(python3 -c "print(f'{$made / max($s, 1e-9):.2f}')")
  printf '  %-28s %7.2f s  %6.2f files/s  peak %5d MB  (%d files)\n' "$name" "$s" "${rate[$name]}" \
    $((p / 1024)) "$made"
}

peers() {  # format, extension, vips save options, cores, pinning prefix
  local fmt=$1 ext=$2 vopt=$3 n=$4
  shift 4
  run "vipsthumbnail $fmt x$n" "$@" sh -c "ls '$in'/*.jpg | VIPS_CONCURRENCY=1 xargs -P $n -I{} vipsthumbnail {} --size 2000x1500 -o '$work/out/%s.$ext$vopt'"
  run "vips resize $fmt x$n" "$@" sh -c "cd '$in' && ls *.jpg | VIPS_CONCURRENCY=1 xargs -P $n -I{} vips resize {} '$work/out/{}.$ext$vopt' 0.5"
  run "mogrify $fmt x$n" "$@" sh -c "ls '$in'/*.jpg | MAGICK_THREAD_LIMIT=1 xargs -P $n -I{} mogrify -path '$work/out' -format $ext -resize 50% -quality 85 {}"
}

for fmt in jpg png; do
  vopt=""
  [ "$fmt" = jpg ] && vopt="[Q=85]"
  echo "== $count JPEGs at 50 % -> $fmt, $cores cores"
  in=$work/in
  run "quorvin $fmt x$cores" "$quorvin" --convert "$in" --to "$work/out" --format "$fmt" --scale 50 --quality 85 --jobs "$cores"
  peers "$fmt" "$fmt" "$vopt" "$cores"
  echo "== $single of them on one core"
  in=$work/in1
  run "quorvin $fmt x1" taskset -c 0 "$quorvin" --convert "$in" --to "$work/out" --format "$fmt" --scale 50 --quality 85 --jobs 1
  peers "$fmt" "$fmt" "$vopt" 1 taskset -c 0
  python3 - "$fmt" "${secs[quorvin $fmt x$cores]}" "${secs[vipsthumbnail $fmt x$cores]}" \
    "${secs[mogrify $fmt x$cores]}" "${rate[quorvin $fmt x$cores]}" "${rate[quorvin $fmt x1]}" \
    "${rate[vipsthumbnail $fmt x1]}" <<'PY'
import sys
fmt, q, v, m, r, r1, v1 = sys.argv[1], *map(float, sys.argv[2:])
print(f"== ratios {fmt}: time quorvin/vipsthumbnail = {q / v:.2f}x (goal <= 1.2), quorvin/mogrify = {q / m:.2f}x "
      f"(goal <= 0.5); one core: rate vipsthumbnail/quorvin = {v1 / max(r1, 1e-9):.2f}x; "
      f"all cores give {r / max(r1, 1e-9):.1f}x the one-core rate")
PY
done
echo "(peak: the whole quorvin process with all its workers; for the peers the largest single process)"
