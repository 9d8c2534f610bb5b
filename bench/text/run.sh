#!/usr/bin/env bash
# The text viewer side by side with its peer, in one run:
#   1. a text file of 200 MB in 2,000,000 lines: opened and first painted, against
#      `wc -l` of the same file; the peak memory of the open against the file's size; a
#      paint near the last line against a paint at the first;
#   2. a file of one 10 MB line: caret moves, each with its repaint.
# Usage: bench/text/run.sh [lines, default 2000000] [bytes of the long line, default 10000000]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
lines=${1:-2000000}
long=${2:-10000000}
. "$root/bench/support/common.sh"
bench_need python3 cmake ninja wc

bench_build text

bench_workdir text
export QT_QPA_PLATFORM=offscreen

echo "== making the input files"
# Lines of 99 bytes on average plus LF: words, numbers, now and then a tab.
python3 - "$work/big.txt" "$lines" <<'PY'
import random, sys
path, n = sys.argv[1], int(sys.argv[2])
rnd = random.Random(7)
words = [w.encode() for w in "the quick brown fox jumps over a lazy dog while viewers read lines".split()]
pool = []
for i in range(4096):
    parts, size, target = [], 0, rnd.randint(60, 138)
    while size < target:
        w = rnd.choice(words) if rnd.random() > 0.1 else b"\t"
        parts.append(w)
        size += len(w) + 1
    pool.append(b" ".join(parts)[:target])
with open(path, "wb") as f:
    chunk = []
    for i in range(n):
        chunk.append(pool[i % 4096])
        if len(chunk) == 10000:
            f.write(b"\n".join(chunk) + b"\n")
            chunk = []
    if chunk:
        f.write(b"\n".join(chunk) + b"\n")
PY
python3 - "$work/long.txt" "$long" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
unit = b"a long single line of text, "
with open(path, "wb") as f:
    f.write((unit * (n // len(unit) + 1))[:n])
PY
ls -l "$work/big.txt" "$work/long.txt" | awk '{print $5, $9}'

# Warm the page cache so both sides read from memory.
cat "$work/big.txt" "$work/long.txt" >/dev/null

echo "== 1. $lines lines"
best_wc=999
for i in 1 2 3 4 5; do
  t=$(python3 -c "import subprocess,time;t=time.perf_counter();subprocess.run(['wc','-l','$work/big.txt'],capture_output=True,check=True);print(f'{(time.perf_counter()-t)*1000:.1f}')")
  best_wc=$(python3 -c "print(min($best_wc, $t))")
done
echo "wc -l: ${best_wc} ms (best of 5)"
best_open=999999
for i in 1 2 3; do
  out=$("$bench" open "$work/big.txt")
  t=$(echo "$out" | sed -n 's/.*open and first paint \([0-9.]*\) ms.*/\1/p')
  if python3 -c "import sys; sys.exit(0 if $t < $best_open else 1)"; then best_open=$t; best_out=$out; fi
done
echo "$best_out"
python3 -c "print(f'== open and first paint / wc -l = {$best_open / $best_wc:.2f}x (goal <= 2)')"

echo "== 2. one line of $long bytes"
"$bench" caret "$work/long.txt"
