#!/usr/bin/env bash
# Hostile files, names and settings through the built program, one run each: named pipes
# under every readable kind's extension (selected, their folder shown, one in the recent
# list at start), two desktop shortcuts whose working folders name each other, pictures whose
# headers claim huge sizes (truncated and whole), a text of one 100 MB line of tabs, names that
# look like options or are not UTF-8, and damaged settings. Each run must end by itself with
# exit code 0 within the time bound and stay within the memory bound (600 MB for files whose
# data is cut short, 1.2 GiB otherwise); the table gives seconds and peak memory per run.
# Usage: bench/hostile/run.sh [program, default build/quorvin] [seconds per run, default 20]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${1:-$root/build/quorvin}
bound=${2:-20}
. "$root/bench/support/common.sh"
bench_need vips python3 timeout
[ -x "$program" ] || { echo "no program at $program: build it first (./scripts/build.sh)" >&2; exit 1; }
bench_workdir hostile
export QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME/.config/Quorvin" "$work/pipes" "$work/links/one" "$work/links/two" "$work/big" "$work/names"
conf="$HOME/.config/Quorvin/quorvin.conf"

echo "== making the inputs in $work"
for name in a.png b.jpg c.cur d.ico e.tga f.gif g.bmp h.webp t.txt m.mp3 v.mp4 p.m3u x.lnk y.desktop; do
  mkfifo "$work/pipes/$name"
done
printf '[Desktop Entry]\nType=Link\nName=one\nPath=%s\n' "$work/links/two.desktop" >"$work/links/one.desktop"
printf '[Desktop Entry]\nType=Link\nName=two\nPath=%s\n' "$work/links/one.desktop" >"$work/links/two.desktop"
vips black "$work/big/whole.jpg[interlace,Q=20]" 16000 16000
head -c 2700 "$work/big/whole.jpg" >"$work/big/truncated.jpg"
vips black "$work/big/whole.png[compression=9]" 20000 20000
head -c 4096 "$work/big/whole.png" >"$work/big/truncated.png"
python3 - "$work" <<'PY'
import struct, sys, zlib
work = sys.argv[1]
# A TGA header of 65535 x 65535 at 32 bits, run-length coded, with 100 bytes of data.
open(f"{work}/big/huge.tga", "wb").write(struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, 65535, 65535, 32, 8) + b"\xff" * 100)
# A PNG whose header claims 2^31 - 1 pixels a side, with its CRC, and nothing after it.
ihdr = struct.pack(">IIBBBBB", 0x7FFFFFFF, 0x7FFFFFFF, 8, 6, 0, 0, 0)
open(f"{work}/big/claims.png", "wb").write(b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + ihdr + struct.pack(">I", zlib.crc32(b"IHDR" + ihdr)))
# An icon directory of 255 entries each claiming a 256 x 256 picture of 2 GB at offset 0.
entries = b"".join(struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, 0x7FFFFFFF, 0) for _ in range(255))
open(f"{work}/big/claims.ico", "wb").write(struct.pack("<HHH", 0, 1, 255) + entries)
# A bitmap header of 2^31 - 1 x 2^31 - 1 at 32 bits with no pixels.
open(f"{work}/big/claims.bmp", "wb").write(b"BM" + struct.pack("<IHHI", 54, 0, 0, 54) + struct.pack("<IiiHHIIiiII", 40, 0x7FFFFFFF, 0x7FFFFFFF, 1, 32, 0, 0, 0, 0, 0, 0))
# One line of 100 MB of tabs and letters.
with open(f"{work}/big/tabs.txt", "wb") as f:
    f.write(b"\tx" * (50 << 20))
# Names that look like options, hold quotes, or are not UTF-8.
for name in [b"--command=57665.png", b"-x.txt", b"it's \"quoted\".txt", b"caf\xe9 latin1.txt", b"\xff\xfe.png"]:
    open(work.encode() + b"/names/" + name, "wb").write(b"plain text\n")
PY

results=()
failed=0
# run LABEL MEMORY_BOUND_MB SETTINGS ARGS...: one run of the program with those settings
# (an INI text, or "pipe" for a named pipe in the settings file's place). Exit 124 is the
# time bound.
run() {
  local label=$1 limit=$2 settings=$3
  shift 3
  rm -f "$conf"
  if [ "$settings" = "pipe" ]; then mkfifo "$conf"; else printf '%b' "$settings" >"$conf"; fi
  local rc=0
  # The state is taken after the arguments' actions; a path after "--" comes last.
  local before=() after=()
  if [ "${1:-}" = "--" ]; then after=("$@"); else before=("$@"); fi
  rm -f "$work/state.json"
  /usr/bin/time -o "$work/time.txt" -f "%e %M" timeout -k 5 "$bound" "$program" "${before[@]}" --wait-ms 300 \
    --state "$work/state.json" "${after[@]}" >/dev/null 2>&1 || rc=$?
  local out
  out=$(tail -1 "$work/time.txt")
  local seconds=${out%% *} kb=${out##* }
  local verdict=ok
  if [ "$rc" != 0 ] || [ "$((kb / 1024))" -gt "$limit" ] || [ ! -s "$work/state.json" ]; then verdict=FAILED; failed=1; fi
  # What the program showed at the end: the view kind and the first status pane or message.
  local shown
  shown=$(python3 -c '
import json, sys
try:
    d = json.load(open(sys.argv[1]))
except Exception:
    print("no state"); sys.exit()
text = (d.get("messages") or [""])[0] or d["status"][0]
print(["folder", "text", "image", "media"][d["viewKind"]] + ": " + text[:48])' "$work/state.json")
  results+=("$(printf '%-42s %6s s %6d MB (bound %4d) exit %-3s %-6s %s' "$label" "$seconds" "$((kb / 1024))" "$limit" "$rc" "$verdict" "$shown")")
}

for name in a.png b.jpg c.cur d.ico e.tga f.gif g.bmp h.webp t.txt m.mp3 v.mp4 p.m3u x.lnk y.desktop; do
  run "pipe $name selected" 1228 "" --select "$work/pipes/$name"
done
run "folder of pipes shown" 1228 "" --select "$work/pipes"
run "pipe a.png first in the recent list" 1228 "[Recent File List]\nFile1=$work/pipes/a.png\n"
run "pipe p.m3u first in the recent list" 1228 "[Recent File List]\nFile1=$work/pipes/p.m3u\n"
run "shortcut cycle selected" 1228 "" --select "$work/links/one.desktop"
run "shortcut cycle's folder shown" 1228 "" --select "$work/links"
run "progressive JPEG 16000x16000, truncated" 600 "" --select "$work/big/truncated.jpg"
run "progressive JPEG 16000x16000, whole" 1228 "" --select "$work/big/whole.jpg"
run "PNG 20000x20000, truncated" 600 "" --select "$work/big/truncated.png"
run "PNG 20000x20000, whole" 1228 "" --select "$work/big/whole.png"
run "TGA claiming 65535x65535 (118 bytes)" 600 "" --select "$work/big/huge.tga"
run "PNG header claiming 2^31-1 a side" 600 "" --select "$work/big/claims.png"
run "icon of 255 entries claiming 2 GB each" 600 "" --select "$work/big/claims.ico"
run "BMP header claiming 2^31-1 a side" 600 "" --select "$work/big/claims.bmp"
run "folder of huge claims shown" 1228 "" --select "$work/big"
run "100 MB line of tabs opened" 1228 "" --select "$work/big/tabs.txt"
run "100 MB line of tabs, Shift+End to its end" 1228 "" --select "$work/big/tabs.txt" --key Tab --key Shift+End
for name in "--command=57665.png" "-x.txt" "it's \"quoted\".txt" $'caf\xe9 latin1.txt' $'\xff\xfe.png'; do
  run "name $(printf '%q' "$name") as the argument" 1228 "" -- "$work/names/$name"
done
run "folder of odd names shown" 1228 "" --select "$work/names"
run "settings: font size 2^30, tab 2^31-1" 1228 "[Settings]\nFontSize=1073741824\nTab=2147483647\n" --select "$work/big/tabs.txt"
run "settings: window 2^31-1 x 2^31-1" 1228 "[Settings]\nWidth=2147483647\nHeight=2147483647\n"
run "settings: thumbnail size 2^31-1, budget 0" 1228 "[Settings]\nThumbnailSize=2147483647\nDecodeBudgetMB=0\n" --select "$work/big"
run "settings: a pipe in the settings' place" 1228 pipe --select "$work/names"

echo "== per run: seconds, peak memory (bound ${bound} s a run)"
printf '%s\n' "${results[@]}"
[ "$failed" = 0 ] && echo "== all runs ended in time and within their memory bound" || { echo "== some runs FAILED"; exit 1; }
