#!/usr/bin/env bash
# Counts the instructions fitreport runs on W1-like files of 100,000
# observations (W1's shape: 10 parameters, 2 constraints, from gen_data)
# with valgrind's callgrind, which counts instructions rather than time and
# so gives the same figure on a busy machine.  For each workload it prints
# the total, the count per observation and the instructions per
# observation of each function (its own, not those of what it calls).
# The first four workloads hold the same values written four ways:
#   w1   as few decimals as they have (gen_data's decimals)
#   w4   every digit of a round trip, "%.17g" (g17)
#   w4e  the same as "%.17e" (e17)
#   w5   huge magnitudes, regressors about 1e41 and observations about
#        1e146, as "%.17g" (huge)
# and the fifth huge values of another kind:
#   w5e  regressors drawn at about 1e41 with seventeen digits each, and
#        observations about 1e146, every real as "%.16e" (huge17)
#
# usage: bench/instructions.sh [ROWS [WORKLOAD...]]   (default 100000, all)
# Environment: BUILD (build folder, default build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-100000}
shift $(( $# > 0 ? 1 : 0 ))
workloads=("$@")
[ ${#workloads[@]} -gt 0 ] || workloads=(w1 w4 w4e w5 w5e)
build=${BUILD:-build-bench}
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DREGFIT_BUILD_TESTS=OFF \
      -DREGFIT_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fitreport gen_data >/dev/null
data=$build/data
mkdir -p "$data"

form() {  # WORKLOAD -> gen_data's form
  case $1 in
    w1) echo decimals ;; w4) echo g17 ;; w4e) echo e17 ;; w5) echo huge ;; w5e) echo huge17 ;;
    *) echo "unknown workload $1" >&2; exit 2 ;;
  esac
}

summary=()
for w in "${workloads[@]}"; do
  file=$data/$w-$rows.dat
  [ -s "$file" ] || "$build/tools/gen_data" "$rows" 10 2 1 "$(form "$w")" > "$file"
  out=$data/callgrind-$w.out
  valgrind --tool=callgrind --callgrind-out-file="$out" "$build/fitreport/fitreport" "$file" \
    >/dev/null 2>"$data/callgrind-$w.log"
  total=$(awk '/Collected :/ {print $4}' "$data/callgrind-$w.log")
  echo "${w^^}: $total instructions for $rows observations, $((total / rows)) per observation"
  summary+=("$(printf '%-4s %8d' "${w^^}" $((total / rows)))")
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
  echo
done
echo "instructions per observation:"
printf '%s\n' "${summary[@]}"
