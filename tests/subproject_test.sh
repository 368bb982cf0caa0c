#!/usr/bin/env bash
# subproject_test.sh SCRATCH CXX SOURCE_DIR: a project that builds regfit
# inside its own (tests/subproject, add_subdirectory) gets the library and
# its example program working, and none of regfit's tests or warnings: the
# tests are left out where regfit is not the top-level project, and the
# warnings stay on regfit's own targets, while the library's code keeps its
# warnings and its exact-arithmetic flags.
set -u
scratch=$1 cxx=$2 src=$3 status=0
fail() { echo "FAIL: $*"; status=1; }
rm -rf "$scratch"
cmake -S "$src/tests/subproject" -B "$scratch" -DCMAKE_CXX_COMPILER="$cxx" \
      -DREGFIT_SOURCE_DIR="$src" -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
      >"$scratch.log" 2>&1 || { cat "$scratch.log"; echo "FAIL: configuring"; exit 1; }
cmake --build "$scratch" >>"$scratch.log" 2>&1 || { cat "$scratch.log"; echo "FAIL: building"; exit 1; }
"$scratch/consumer" | diff - "$src/tests/example/fit_line.out" || fail "the example prints other lines"

grep -qx 'REGFIT_BUILD_TESTS:BOOL=OFF' "$scratch/CMakeCache.txt" || fail "REGFIT_BUILD_TESTS is not OFF"
[ -e "$scratch/regfit/tests" ] && fail "the tests were configured"
# compile_commands.json: one "command" line per source file.
commands=$scratch/compile_commands.json
[ -s "$commands" ] || fail "no compile_commands.json"
consumer=$(grep '"command".*fit_line\.cpp' "$commands")
library=$(grep '"command".*regfit/engine/gram\.cpp' "$commands")
[ -n "$consumer" ] && [ -n "$library" ] || fail "compile_commands.json lacks fit_line.cpp or gram.cpp"
case $consumer in *-Wshadow* | *-Wconversion*) fail "regfit's warnings reach the outer project: $consumer" ;; esac
case $library in *-Wshadow*-Wconversion*) ;; *) fail "the library is built without its warnings: $library" ;; esac
case $library in *-ffp-contract=off*) ;; *) fail "the library is built without -ffp-contract=off" ;; esac
[ $status -eq 0 ] && echo "regfit builds inside another project, without its tests and keeping its warnings to itself"
exit $status
