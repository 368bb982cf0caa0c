#!/usr/bin/env bash
# Times the R package's fit of W1 (1,000,000 observations x 10 parameters,
# weights, 2 constraints: bench/compare.sh's file) beside lm.wfit and beside
# the C interface's fit of the same file in C++ (tools/fit_time), side by
# side in one run (bench/r_compare.R); bench/README.md has the figures.
#
# usage: bench/r_compare.sh [--rounds N]   (default 5)
# Environment: BUILD (build folder, default build-bench), DATA (data
# folder, default $BUILD/data).  Needs R (r-base-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=5
[ "${1:-}" = --rounds ] && rounds=$2
build=${BUILD:-build-bench}
data=${DATA:-$build/data}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DREGFIT_BUILD_TESTS=OFF \
      -DREGFIT_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fit_time gen_data >/dev/null
mkdir -p "$data"
[ -s "$data/w1.dat" ] || "$build/tools/gen_data" 1000000 10 2 1 >"$data/w1.dat"

# The package as its users build it, into a library of the benchmark's own.
lib=$build/r-lib
rm -rf "$lib"
mkdir -p "$lib"
R CMD INSTALL -l "$lib" "$(bash tools/r_tarball.sh "$build/r-package")" >"$build/r-install.log" 2>&1 ||
  { tail -20 "$build/r-install.log"; echo "installing the R package failed"; exit 1; }
R_LIBS="$lib" Rscript bench/r_compare.R "$data/w1.dat" "$build/tools/fit_time" "$rounds"
