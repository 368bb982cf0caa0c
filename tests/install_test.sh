#!/usr/bin/env bash
# install_test.sh BUILD_DIR SCRATCH CXX SOURCE_DIR: installs the build into a
# scratch prefix, runs the installed program, and builds and runs a small
# outside program against the installed library through find_package and
# through pkg-config.
set -eu
build=$1 scratch=$2 cxx=$3 src=$4
prefix=$scratch/prefix
rm -rf "$scratch"
mkdir -p "$scratch"

cmake --install "$build" --prefix "$prefix" >/dev/null

# The installed program finds the installed library through its RPATH.
out=$(cd "$src/examples" && env -u LD_LIBRARY_PATH "$prefix/bin/fitreport" line-constrained.dat)
diff <(printf '%s\n' "$out") "$src/tests/cli/line-constrained.out"

# find_package(regfit) gives regfit::regfit.
cmake -S "$src/tests/consumer" -B "$scratch/consumer" -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$scratch/consumer" >/dev/null
"$scratch/consumer/consumer"

# pkg-config finds the same library and header.
libdir=$(dirname "$(find "$prefix" -name libregfit.so -print -quit)")
export PKG_CONFIG_PATH=$libdir/pkgconfig
# shellcheck disable=SC2046
"$cxx" -std=c++17 -ffp-contract=off -o "$scratch/consumer-pc" "$src/tests/consumer/consumer.cpp" \
       $(pkg-config --cflags --libs regfit) -Wl,-rpath,"$libdir"
"$scratch/consumer-pc"
echo "installed tree works through the RPATH, find_package and pkg-config"
