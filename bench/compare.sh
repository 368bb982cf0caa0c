#!/usr/bin/env bash
# Times fitreport against the plain baseline program, side by side in one
# run, on the workloads
#   W1  1,000,000 observations x 10 parameters, 2 constraints
#   W2     20,000 observations x 400 parameters, 10 constraints
#   W4  W1's values with every digit, as "%.17g" writes them
#   W4e the same as "%.17e"
#   W5  W1's shape at huge magnitudes (regressors about 1e41, observations
#       about 1e146), as "%.17g"
#   S         100 observations x 3 parameters, 1 constraint (200 runs)
# and W1 against the I/O floor.  Checks that fitreport and the baseline
# print the same bytes, and W4 and W4e the bytes of W1, then prints the best
# time of each program over the rounds, the ratios and the peak resident
# memory, and, where valgrind is installed, the instructions per
# observation of bench/instructions.sh.
#
# usage: bench/compare.sh [--native] [--micro] [--rounds N]
#   --native   build with REGFIT_NATIVE=ON (instructions of this CPU)
#   --micro    also run the Google Benchmark micro-benchmarks
#   --rounds   runs of each program per workload (default 3)
# Environment: BUILD (build folder, default build-bench), DATA (data
# folder, default $BUILD/data).
set -euo pipefail
cd "$(dirname "$0")/.."

native=OFF micro=OFF rounds=3
while [ $# -gt 0 ]; do
  case $1 in
    --native) native=ON ;;
    --micro) micro=ON ;;
    --rounds) rounds=$2; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
build=${BUILD:-build-bench}
data=${DATA:-$build/data}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DREGFIT_BUILD_TESTS=OFF \
      -DREGFIT_BUILD_TOOLS=ON -DREGFIT_NATIVE=$native -DREGFIT_BUILD_BENCH=$micro >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
tools=$build/tools
fitreport=$build/fitreport/fitreport
mkdir -p "$data"

# Data files, made once: the generator writes the same bytes every time.
make_data() {  # NAME NPT NPR NC SEED [FORM]
  [ -s "$data/$1.dat" ] || "$tools/gen_data" "$2" "$3" "$4" "$5" ${6:+"$6"} > "$data/$1.dat"
}
make_data w1 1000000 10 2 1
make_data w2 20000 400 10 2
make_data w4 1000000 10 2 1 g17
make_data w4e 1000000 10 2 1 e17
make_data w5 1000000 10 2 1 huge
make_data s 100 3 1 3
workloads=(w1 w2 w4 w4e w5)

# run NAME PROGRAM: one run; appends "seconds kib" to $data/NAME.times.
# The output of the run before is written back to disk first, so that no
# run pays for another's.
run() {
  local r
  rm -f "$data/$1.out"
  sync
  r=$("$tools/measure" "$data/$1.out" "$2" "$data/${1%%-*}.dat")
  set -- "$1" $r
  [ "$4" = 0 ] || { echo "$1 exited with status $4" >&2; exit 1; }
  echo "$2 $3" >> "$data/$1.times"
}
best() { sort -n "$data/$1.times" | head -1 | cut -d' ' -f1; }
peak() { sort -n -k2 "$data/$1.times" | tail -1 | cut -d' ' -f2; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }

rm -f "$data"/*.times
for ((i = 0; i < rounds; ++i)); do
  for w in "${workloads[@]}"; do
    run "$w-baseline" "$tools/fitreport_baseline"
    run "$w-fitreport" "$fitreport"
  done
  run w1-floor "$tools/io_floor"
done
for w in "${workloads[@]}"; do
  cmp -s "$data/$w-baseline.out" "$data/$w-fitreport.out" ||
    { echo "$w: fitreport and the baseline print different bytes" >&2; exit 1; }
done
for w in w4 w4e; do
  cmp -s "$data/w1-fitreport.out" "$data/$w-fitreport.out" ||
    { echo "$w: fitreport prints other bytes than for W1, the same values" >&2; exit 1; }
done

# Small problems: 200 runs back to back, start-up included.
small() {  # PROGRAM -> seconds for 200 runs
  local total=0 t
  for ((k = 0; k < 200; ++k)); do
    t=$("$tools/measure" "$data/s.out" "$1" "$data/s.dat" | cut -d' ' -f1)
    total=$(awk -v a="$total" -v b="$t" 'BEGIN { print a + b }')
  done
  echo "$total"
}
sb=999 sf=999
for ((i = 0; i < rounds; ++i)); do
  t=$(small "$tools/fitreport_baseline"); sb=$(awk -v a="$sb" -v b="$t" 'BEGIN { print (b < a) ? b : a }')
  cp "$data/s.out" "$data/s-baseline.out"
  t=$(small "$fitreport"); sf=$(awk -v a="$sf" -v b="$t" 'BEGIN { print (b < a) ? b : a }')
done
cmp -s "$data/s-baseline.out" "$data/s.out" ||
  { echo "S: fitreport and the baseline print different bytes" >&2; exit 1; }

# The arrays of a W1 run: w, y, x with its row pointers, and the small rest.
arrays_kib=$(( (1000000 * (8 + 8 + 10 * 8 + 8) + 12 * 12 * 8 + 12 * 16 + 10 * 8) / 1024 ))

echo "outputs identical to the baseline's: W1, W2, W4, W4e, W5, S; W4 and W4e print W1's bytes"
echo "native build: $native; best of $rounds rounds"
printf '%-4s %12s %12s %8s %12s %12s\n' "" baseline fitreport ratio "peak (base)" "peak (fit)"
for w in "${workloads[@]}"; do
  b=$(best "$w-baseline") f=$(best "$w-fitreport")
  printf '%-4s %11.3fs %11.3fs %7sx %12s %12s\n' "${w^^}" "$b" "$f" "$(ratio "$b" "$f")" \
         "$(mib "$(peak "$w-baseline")")" "$(mib "$(peak "$w-fitreport")")"
done
printf '%-4s %11.3fs %11.3fs %7sx   (200 runs)\n' "S" "$sb" "$sf" "$(ratio "$sb" "$sf")"
fl=$(best w1-floor) f1=$(best w1-fitreport)
echo "W1 I/O floor: $(printf '%.3f' "$fl")s; fitreport / floor = $(ratio "$f1" "$fl")"
echo "W1 arrays: $(mib "$arrays_kib"); fitreport peak less arrays: $(mib $(( $(peak w1-fitreport) - arrays_kib )))"

# The instruction count, which does not depend on how busy the machine is.
if command -v valgrind >/dev/null; then
  BUILD=$build bash bench/instructions.sh
fi

if [ "$micro" = ON ]; then
  "$build/bench/regfit_bench" --benchmark_min_time=0.2
fi
