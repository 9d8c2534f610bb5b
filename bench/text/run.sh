#!/usr/bin/env bash
# The text viewer side by side with its peer, in one run:
#   1. three texts of about 1 GB each (mixed UTF-8 with accents, about 8 % empty lines and
#      some lines of 300,000 characters; Japanese in Shift-JIS; the mixed text in UTF-16):
#      opened and first painted, against `wc -l` of the same file; the peak of the
#      anonymous memory of the open against the file's size; a paint near the last line;
#   2. a file of one long line (default 10 MB), then one of 500 MB and one of 200 MB of
#      Japanese: the scroll bar's far end, caret moves (Shift+End to the line end), clicks,
#      each with its repaint.
# Usage: bench/text/run.sh [bytes per text, default 1000000000] [bytes of the long line]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
size=${1:-1000000000}
long=${2:-10000000}
. "$root/bench/support/common.sh"
bench_need python3 cmake ninja wc

bench_build text

bench_workdir text
export QT_QPA_PLATFORM=offscreen

ms() { python3 -c "import subprocess,sys,time;t=time.perf_counter();subprocess.run(sys.argv[1:],capture_output=True,check=True);print(f'{(time.perf_counter()-t)*1000:.1f}')" "$@"; }

run_text() {
  local kind=$1 goal=$2 file="$work/$1.txt"
  echo "== $kind"
  python3 "$root/bench/text/make-inputs.py" "$kind" "$file" "$size"
  ls -l "$file" | awk '{print $5, "bytes"}'
  cat "$file" >/dev/null  # the page cache warm for both sides
  local best_wc=999999 t
  for i in 1 2 3 4 5; do
    t=$(ms wc -l "$file")
    best_wc=$(python3 -c "print(min($best_wc, $t))")
  done
  echo "wc -l: ${best_wc} ms (best of 5)"
  local best_open=999999 out best_out=""
  for i in 1 2 3; do
    out=$("$bench" open "$file")
    t=$(echo "$out" | sed -n 's/.*open and first paint \([0-9.]*\) ms.*/\1/p')
    if python3 -c "import sys; sys.exit(0 if $t < $best_open else 1)"; then best_open=$t; best_out=$out; fi
  done
  echo "$best_out"
  python3 -c "print(f'== $kind: open and first paint / wc -l = {$best_open / $best_wc:.2f}x (goal <= $goal)')"
  rm -f "$file"
}

run_text utf8 2
run_text sjis 3
run_text utf16 3

echo "== one line of $long bytes"
python3 - "$work/long.txt" "$long" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
unit = b"a long single line of text, "
with open(path, "wb") as f:
    f.write((unit * (n // len(unit) + 1))[:n])
PY
"$bench" caret "$work/long.txt"
echo "== one line of 500 MB: the open"
python3 - "$work/huge.txt" 500000000 <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
unit = b"a huge single line of text, " * 100000
with open(path, "wb") as f:
    for i in range(n // len(unit)):
        f.write(unit)
PY
"$bench" open "$work/huge.txt" | grep -E "open and first paint|anonymous"
echo "== one line of 500 MB: the scroll bar, keys and clicks"
"$bench" caret "$work/huge.txt"
rm -f "$work/huge.txt"
echo "== one line of 200 MB of Japanese (UTF-8, with punctuation and digits)"
python3 - "$work/japanese.txt" 200000000 <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
unit = ("「日本語のテキスト」、これは長い一行です。2026年のログ。 " * 1000).encode("utf-8")
with open(path, "wb") as f:
    for i in range(n // len(unit)):
        f.write(unit)
PY
"$bench" caret "$work/japanese.txt" | grep -E "opened|far end|Shift\+End"
