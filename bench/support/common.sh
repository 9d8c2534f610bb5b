# Sourced by the benchmark scripts (bench/<name>/run.sh), after they set $root.

# Stops with a hint when a peer or tool is missing.
bench_need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run QUORVIN_BENCH=1 ./scripts/deps.sh" >&2; exit 1; }
  done
}

# Builds the benchmark driver bench_<name> in Release and sets $bench to it.
bench_build() {
  local name=$1
  local build=${QUORVIN_BENCH_BUILD:-$root/build-bench}
  cmake -S "$root" -B "$build" -G Ninja -DQUORVIN_BENCH=ON -DQUORVIN_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$build" -j"${QUORVIN_JOBS:-4}" "bench_$name" >/dev/null
  bench="$build/bench/$name/bench_$name"
}

# Makes a temporary work folder $work, removed when the script ends.
bench_workdir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/quorvin-bench-$1-XXXXXX")
  trap 'rm -rf "$work"' EXIT
}
