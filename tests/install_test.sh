#!/usr/bin/env bash
# install_test.sh HOW BUILD_DIR SCRATCH CXX SOURCE_DIR INSTALL_RPATH PC_PREFIX: installs
# the build into a scratch prefix, then builds the example program
# (examples/fit_line.cpp) against the installed library and checks what it
# prints: with CMake, the example as installed, with its CMakeLists.  HOW is "cmake" (find_package, and the installed program through
# its RPATH as well) or "pkg-config".  INSTALL_RPATH is OFF where the
# build leaves the RPATH out (CMAKE_SKIP_INSTALL_RPATH): the installed
# program has none and is shown its library through LD_LIBRARY_PATH.  PC_PREFIX is
# empty where regfit.pc finds the prefix from its own place, or else the prefix it
# names (REGFIT_PC_RELOCATABLE=OFF): then the file must name it, and pkg-config is
# told the scratch prefix instead.  Without pkg-config on the machine the pkg-config
# case exits with 77: skipped, not passed.
set -eu
how=$1 build=$2 scratch=$3 cxx=$4 src=$5 rpath=$6 pc_prefix=${7:-}
prefix=$scratch/prefix
if [ "$how" = pkg-config ] && ! command -v pkg-config >/dev/null; then
  echo "pkg-config is not installed: the pkg-config build is not tried"
  exit 77
fi
rm -rf "$scratch"
mkdir -p "$scratch"
cmake --install "$build" --prefix "$prefix" >/dev/null

libdir=$(dirname "$(find "$prefix" -name libregfit.so -print -quit)")
case $how in
cmake)
  # The installed program finds the installed library through its RPATH;
  # where the build leaves it out it has none and is shown the library.
  runpath=$(objdump -p "$prefix/bin/fitreport" | awk '$1 == "RUNPATH" || $1 == "RPATH" {print $2}')
  loader=(env -u LD_LIBRARY_PATH)
  if [ "$rpath" = ON ]; then
    [ "$runpath" = "\$ORIGIN/../${libdir#"$prefix/"}" ] ||
      { echo "FAIL: the installed program's RPATH is '$runpath'"; exit 1; }
  else
    [ -z "$runpath" ] || { echo "FAIL: the installed program has an RPATH: $runpath"; exit 1; }
    loader=(env LD_LIBRARY_PATH="$libdir")
  fi
  out=$(cd "$src/examples" && "${loader[@]}" "$prefix/bin/fitreport" line-constrained.dat)
  diff <(printf '%s\n' "$out") "$src/tests/cli/line-constrained.out"

  # find_package(regfit) gives regfit::regfit, in a project that finds it
  # twice: once itself, once in the library's example as installed.
  cmake -S "$src/tests/consumer" -B "$scratch/consumer" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_PREFIX_PATH="$prefix" -DEXAMPLE="$prefix/share/doc/regfit/examples" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$scratch/consumer" >/dev/null
  "$scratch/consumer/example/fit_line" | diff - "$src/tests/example/fit_line.out"
  echo "installed tree works through find_package; the program's RPATH: '$runpath'"
  ;;
pkg-config)
  export PKG_CONFIG_PATH=$libdir/pkgconfig
  define=()
  if [ -n "$pc_prefix" ]; then
    named=$(pkg-config --variable=prefix regfit)
    [ "$named" = "$pc_prefix" ] || { echo "FAIL: regfit.pc names the prefix '$named', not $pc_prefix"; exit 1; }
    define=(--define-variable=prefix="$prefix")
  fi
  # shellcheck disable=SC2046
  "$cxx" -std=c++17 -ffp-contract=off -o "$scratch/consumer-pc" "$src/examples/fit_line.cpp" \
         $(pkg-config "${define[@]}" --cflags --libs regfit) -Wl,-rpath,"$libdir"
  "$scratch/consumer-pc" | diff - "$src/tests/example/fit_line.out"
  echo "installed tree works through pkg-config"
  ;;
*)
  echo "unknown way of building: $how" >&2
  exit 2
  ;;
esac
