#!/usr/bin/env bash
# The explorer tree side by side with `ls -l`, in one run:
#   1. a folder of 100,000 files: expanding it in the tree (list, filter, order, insert)
#      against `ls -l` of the same folder, with "*.*" and with the default media filter;
#   2. a folder of 100,000 sub-folders, the same;
# and the memory per listed item, and the time of one "next file" step.
# Usage: bench/tree/run.sh [count, default 100000]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
count=${1:-100000}
. "$root/bench/support/common.sh"
bench_need python3 cmake ninja

bench_build tree

bench_workdir tree
export QT_QPA_PLATFORM=offscreen

echo "== making the input folders"
python3 - "$work" "$count" <<'PY'
import os, sys
root, n = sys.argv[1], int(sys.argv[2])
os.mkdir(os.path.join(root, 'files'))
os.mkdir(os.path.join(root, 'folders'))
for i in range(n):
    with open(os.path.join(root, 'files', f'file{i}.txt'), 'wb') as f:
        f.write(b'x\n')
    os.mkdir(os.path.join(root, 'folders', f'folder{i}'))
PY
sync

# Best of three wall-clock runs of a command, in milliseconds.
best_ms() {
  python3 - "$@" <<'PY'
import subprocess, sys, time
best = None
for _ in range(3):
    t = time.perf_counter()
    subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    ms = (time.perf_counter() - t) * 1000
    best = ms if best is None else min(best, ms)
print(f"{best:.1f}")
PY
}

# The tree's own expand figure (best of three runs of the driver).
expand_ms() {
  local best="" line
  for _ in 1 2 3; do
    line=$("$bench" "$1" "$2" 2>/dev/null | sed -n 's/^tree: expand \([0-9.]*\) ms.*/\1/p')
    best=$(python3 -c "print(min(float(x) for x in '$best $line'.split()))")
  done
  echo "$best"
}

results=()
for kind in files folders; do
  for filter in all media; do
    echo "== $count $kind, filter $filter"
    ls -l "$work/$kind" >/dev/null
    ls_ms=$(best_ms ls -l "$work/$kind")
    "$bench" "$work/$kind" "$filter" 2>/dev/null
    tree_ms=$(expand_ms "$work/$kind" "$filter")
    echo "ls -l: $ls_ms ms   tree expand: $tree_ms ms"
    results+=("$kind $filter $ls_ms $tree_ms")
  done
done

echo "== ratios (goal: tree expand <= 3x ls -l)"
for r in "${results[@]}"; do
  set -- $r
  python3 -c "print(f'$1, filter $2: tree/ls = {$4 / $3:.2f}x')"
done
