#!/usr/bin/env bash
# Counts the instructions fitreport runs on a W1-like file of 100,000
# observations (W1's shape: 10 parameters, 2 constraints, from gen_data)
# with valgrind's callgrind, which counts instructions rather than time and
# so gives the same figure on a busy machine.  Prints the total, the count
# per observation and the instructions per observation of each function
# (its own, not those of what it calls).
#
# usage: bench/instructions.sh [ROWS]      (default 100000)
# Environment: BUILD (build folder, default build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-100000}
build=${BUILD:-build-bench}
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DREGFIT_BUILD_TESTS=OFF \
      -DREGFIT_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fitreport gen_data >/dev/null
data=$build/data
mkdir -p "$data"
file=$data/w1-$rows.dat
[ -s "$file" ] || "$build/tools/gen_data" "$rows" 10 2 1 > "$file"

out=$data/callgrind.out
valgrind --tool=callgrind --callgrind-out-file="$out" "$build/fitreport/fitreport" "$file" \
  >/dev/null 2>"$data/callgrind.log"
total=$(awk '/Collected :/ {print $4}' "$data/callgrind.log")
echo "instructions: $total for $rows observations, $((total / rows)) per observation"
echo "per observation, by function (own instructions):"
callgrind_annotate --inclusive=no "$out" 2>/dev/null |
  awk -v rows="$rows" '
    /^ *[0-9,]+ +\([ 0-9.]+%\) / && !/PROGRAM TOTALS/ {
      n = $1; gsub(",", "", n)
      name = $0; sub(/^ *[0-9,]+ +\([ 0-9.]+%\) +/, "", name); sub(/ \[.*$/, "", name)
      gsub(/\(anonymous namespace\)::/, "", name)
      sub(/^[^:]*:/, "", name); sub(/\(.*$/, "", name); sub(/^.* /, "", name)
      own[name] += n
    }
    END { for (f in own) if (own[f] / rows >= 5) printf "%8.0f  %s\n", own[f] / rows, f }' |
  sort -rn
