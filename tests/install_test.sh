#!/usr/bin/env bash
# install_test.sh HOW BUILD_DIR SCRATCH CXX SOURCE_DIR INSTALL_RPATH CC [PC_PREFIX]:
# installs the build into a scratch prefix, then builds the example programs
# (examples/fit_line.cpp, and the C interface's examples/fit_line.c with CC)
# against the installed libraries and checks what they print: with CMake,
# the examples as installed, with their CMakeLists (examples/fit_chunks.c,
# the C fit through an accumulator, among them).  HOW is "cmake"
# (find_package, and the installed program through its RPATH as well) or
# "pkg-config" (regfit.pc and regfit_c.pc, and the Fortran example with the
# installed module's source where gfortran is on the machine).  INSTALL_RPATH is OFF where the
# build leaves the RPATH out (CMAKE_SKIP_INSTALL_RPATH): the installed
# program has none and is shown its library through LD_LIBRARY_PATH.  PC_PREFIX is
# empty where regfit.pc finds the prefix from its own place, or else the prefix it
# names (REGFIT_PC_RELOCATABLE=OFF): then the file must name it, and pkg-config is
# told the scratch prefix instead.  Without pkg-config on the machine the pkg-config
# case exits with 77: skipped, not passed.
set -eu
how=$1 build=$2 scratch=$3 cxx=$4 src=$5 rpath=$6 cc=$7 pc_prefix=${8:-}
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
  # The C interface's library finds libregfit beside it, through its own
  # RUNPATH, or has none.
  c_runpath=$(objdump -p "$libdir/libregfit_c.so" | awk '$1 == "RUNPATH" || $1 == "RPATH" {print $2}')
  expected_c_runpath=""
  [ "$rpath" = ON ] && expected_c_runpath="\$ORIGIN"
  [ "$c_runpath" = "$expected_c_runpath" ] ||
    { echo "FAIL: the installed libregfit_c.so's RPATH is '$c_runpath'"; exit 1; }
  out=$(cd "$src/examples" && "${loader[@]}" "$prefix/bin/fitreport" line-constrained.dat)
  diff <(printf '%s\n' "$out") "$src/tests/cli/line-constrained.out"

  # find_package(regfit) gives regfit::regfit and regfit::regfit_c, in a
  # project that finds it twice: once itself, once in the libraries'
  # examples as installed.
  cmake -S "$src/tests/consumer" -B "$scratch/consumer" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_C_COMPILER="$cc" -DCMAKE_PREFIX_PATH="$prefix" \
        -DEXAMPLE="$prefix/share/doc/regfit/examples" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$scratch/consumer" >/dev/null
  "$scratch/consumer/example/fit_line" | diff - "$src/tests/example/fit_line.out"
  # The C interface's library finds libregfit through its own RUNPATH; where
  # the build leaves it out, it is shown the folder.
  "${loader[@]}" "$scratch/consumer/example/fit_line_c" | diff - "$src/tests/example/fit_line_c.out"
  "${loader[@]}" "$scratch/consumer/example/fit_chunks_c" | diff - "$src/tests/example/fit_line_c.out"
  echo "installed tree works through find_package, C++ and C; the program's RPATH: '$runpath'"
  ;;
pkg-config)
  export PKG_CONFIG_PATH=$libdir/pkgconfig
  loader=(env -u LD_LIBRARY_PATH)
  [ "$rpath" = ON ] || loader=(env LD_LIBRARY_PATH="$libdir")
  define=()
  if [ -n "$pc_prefix" ]; then
    for pc in regfit regfit_c; do
      named=$(pkg-config --variable=prefix $pc)
      [ "$named" = "$pc_prefix" ] || { echo "FAIL: $pc.pc names the prefix '$named', not $pc_prefix"; exit 1; }
    done
    define=(--define-variable=prefix="$prefix")
  fi
  # shellcheck disable=SC2046
  "$cxx" -std=c++17 -ffp-contract=off -o "$scratch/consumer-pc" "$src/examples/fit_line.cpp" \
         $(pkg-config "${define[@]}" --cflags --libs regfit) -Wl,-rpath,"$libdir"
  "$scratch/consumer-pc" | diff - "$src/tests/example/fit_line.out"
  # shellcheck disable=SC2046
  "$cc" -std=c99 -pedantic -ffp-contract=off -o "$scratch/consumer-c-pc" "$src/examples/fit_line.c" \
        $(pkg-config "${define[@]}" --cflags --libs regfit_c) -lm -Wl,-rpath,"$libdir"
  "${loader[@]}" "$scratch/consumer-c-pc" | diff - "$src/tests/example/fit_line_c.out"
  built="C++ and C"
  # The Fortran module as installed, compiled with the example, as the
  # README says.
  if command -v gfortran >/dev/null; then
    module=$(pkg-config "${define[@]}" --variable=includedir regfit_c)/regfit_c/regfit_c.f90
    # shellcheck disable=SC2046
    (cd "$scratch" && gfortran -ffp-contract=off -o consumer-f90-pc "$module" "$src/examples/fit_line.f90" \
                       $(pkg-config "${define[@]}" --libs regfit_c) -Wl,-rpath,"$libdir")
    "${loader[@]}" "$scratch/consumer-f90-pc" | diff - "$src/tests/example/fit_line_c.out"
    built="C++, C and Fortran"
  fi
  echo "installed tree works through pkg-config: $built"
  ;;
*)
  echo "unknown way of building: $how" >&2
  exit 2
  ;;
esac
