#!/usr/bin/env bash
# r_package_sources.sh TARBALL SOURCE_DIR: the R package TARBALL (R CMD
# build of r/) carries the tree's files unchanged, and all of those it must
# carry: in src/, every .cpp and .h of regfit/, regfit_c/, datafile/ and
# common/; in tests/testthat/golden/, every golden file of
# tests/bindings/golden/ with the data file its "source" line names (as
# NAME.dat); in tests/testthat/cli/, the input and output of every
# golden case of tests/cli/ with status 2.  Nothing else in those folders.
set -euo pipefail
tarball=$1 src=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tar xzf "$tarball" -C "$scratch"
pkg=$scratch/regfit
status=0 failures=0
fail() {  # the first 20 failures are shown, all are counted
  failures=$((failures + 1)); status=1
  [ $failures -gt 20 ] || echo "FAIL: $*"
}
ls "$src"/tests/bindings/golden/*.hex >/dev/null 2>&1 ||
  { echo "FAIL: no golden files in $src/tests/bindings/golden"; exit 1; }

# PACKAGE_FILE TREE_FILE pairs on standard input.
expected=$scratch/expected
{
  for dir in regfit regfit_c datafile common; do
    for f in "$src/$dir"/*.cpp "$src/$dir"/*.h; do
      [ -e "$f" ] || continue
      echo "src/$dir/${f##*/} $f"
    done
  done
  for hex in "$src"/tests/bindings/golden/*.hex; do
    name=${hex##*/}; name=${name%.hex}
    echo "tests/testthat/golden/$name.hex $hex"
    echo "tests/testthat/golden/$name.dat $src/$(sed -n 's/^source //p' "$hex")"
  done
  for st in "$src"/tests/cli/*.status; do
    name=${st##*/}; name=${name%.status}
    [ "$(cat "$st")" = 2 ] && [ -e "$src/tests/cli/$name.in" ] || continue
    echo "tests/testthat/cli/$name.in $src/tests/cli/$name.in"
    echo "tests/testthat/cli/$name.out $src/tests/cli/$name.out"
  done
} >"$expected"

count=0
while read -r copy original; do
  count=$((count + 1))
  if [ ! -f "$pkg/$copy" ]; then
    fail "the package has no $copy"
  elif ! cmp -s "$pkg/$copy" "$original"; then
    fail "the package's $copy differs from ${original#"$src"/}"
  fi
done <"$expected"
# Nothing in the copied folders but the copies.
(cd "$pkg" && find src/regfit src/regfit_c src/datafile src/common tests/testthat/golden \
   tests/testthat/cli -type f | sort) >"$scratch/carried"
cut -d' ' -f1 "$expected" | sort >"$scratch/wanted"
while read -r extra; do
  fail "the package carries $extra, which is no copy of the tree's"
done < <(comm -23 "$scratch/carried" "$scratch/wanted")
if [ $status -eq 0 ]; then
  echo "the package carries the tree's $count files unchanged"
else
  echo "$failures failures"
fi
exit $status
