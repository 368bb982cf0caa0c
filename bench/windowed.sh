#!/usr/bin/env bash
# Times fitreport on a file of W1's shape far larger than the windows (1e8
# observations by default, 9.3 GB), keeping every value and on the windowed
# road (fitreport_windowed, whose memory budget is 0), side by side in one
# run; prints the time per observation of each and their ratio, the peak
# resident memory of each, and whether they printed the same bytes (their
# digests: the report of 1e8 observations is 27 GB, which is not kept).
# The times are of runs writing to /dev/null.
#
# usage: bench/windowed.sh [ROWS]
# Environment: BUILD (build folder, default build-bench), DATA (data
# folder, default $BUILD/data).
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-100000000}
build=${BUILD:-build-bench}
data=${DATA:-$build/data}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DREGFIT_BUILD_TESTS=OFF \
      -DREGFIT_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
mkdir -p "$data"
file=$data/w1-$rows.dat
[ -s "$file" ] || "$build/tools/gen_data" "$rows" 10 2 1 >"$file"

# run NAME PROGRAM: the time and peak memory of a run writing to
# /dev/null, from measure; then a second run whose output is digested as it
# is written (b2sum), for the comparison of the bytes.
run() {
  read -r seconds kib rc < <("$build/tools/measure" /dev/null "$2" "$file")
  [ "$rc" = 0 ] || { echo "$1: exit status $rc" >&2; exit 1; }
  awk -v name="$1" -v s="$seconds" -v k="$kib" -v n="$rows" \
    'BEGIN { printf "%-9s %8.2f s  %6.0f ns/observation  %9.1f MiB\n", name, s, s * 1e9 / n, k / 1024 }'
  eval "${1}_seconds=$seconds"
  "$2" "$file" | b2sum >"$data/$1.b2"
}
echo "$rows observations of W1's shape, $(du -h "$file" | cut -f1) on disk"
run kept "$build/fitreport/fitreport"
run windowed "$build/fitreport/fitreport_windowed"
awk -v w="$windowed_seconds" -v k="$kept_seconds" 'BEGIN { printf "windowed / kept: %.3f\n", w / k }'
if cmp -s "$data/kept.b2" "$data/windowed.b2"; then
  echo "the same bytes: $(cut -c1-32 "$data/kept.b2")..."
else
  echo "OTHER BYTES" >&2
  exit 1
fi
