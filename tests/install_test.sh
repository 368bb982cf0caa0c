#!/usr/bin/env bash
# install_test.sh HOW BUILD_DIR SCRATCH CXX SOURCE_DIR: installs the build
# into a scratch prefix, then builds the example program
# (examples/fit_line.cpp) against the installed library and checks what it
# prints.  HOW is "cmake" (find_package, and the installed program through
# its RPATH as well) or "pkg-config".  Without pkg-config on the machine
# the pkg-config case exits with 77: skipped, not passed.
set -eu
how=$1 build=$2 scratch=$3 cxx=$4 src=$5
prefix=$scratch/prefix
if [ "$how" = pkg-config ] && ! command -v pkg-config >/dev/null; then
  echo "pkg-config is not installed: the pkg-config build is not tried"
  exit 77
fi
rm -rf "$scratch"
mkdir -p "$scratch"
cmake --install "$build" --prefix "$prefix" >/dev/null

case $how in
cmake)
  # The installed program finds the installed library through its RPATH.
  out=$(cd "$src/examples" && env -u LD_LIBRARY_PATH "$prefix/bin/fitreport" line-constrained.dat)
  diff <(printf '%s\n' "$out") "$src/tests/cli/line-constrained.out"

  # find_package(regfit) gives regfit::regfit.
  cmake -S "$src/tests/consumer" -B "$scratch/consumer" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$scratch/consumer" >/dev/null
  "$scratch/consumer/consumer" | diff - "$src/tests/example/fit_line.out"
  echo "installed tree works through the RPATH and find_package"
  ;;
pkg-config)
  libdir=$(dirname "$(find "$prefix" -name libregfit.so -print -quit)")
  export PKG_CONFIG_PATH=$libdir/pkgconfig
  # shellcheck disable=SC2046
  "$cxx" -std=c++17 -ffp-contract=off -o "$scratch/consumer-pc" "$src/examples/fit_line.cpp" \
         $(pkg-config --cflags --libs regfit) -Wl,-rpath,"$libdir"
  "$scratch/consumer-pc" | diff - "$src/tests/example/fit_line.out"
  echo "installed tree works through pkg-config"
  ;;
*)
  echo "unknown way of building: $how" >&2
  exit 2
  ;;
esac
