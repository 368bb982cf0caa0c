#!/usr/bin/env bash
# r_package_sources.sh TARBALL SOURCE_DIR: the R package TARBALL (R CMD
# build of r/) carries the tree's files unchanged, and all of those it must
# carry: in src/, every .cpp and .h of each folder of libregfit_c's line of
# cmake/sources.txt and of its folders of headers; in tools/, that list,
# the arithmetic rule cmake/arithmetic.txt and its probe
# cmake/exact_arithmetic.cpp, which configure reads; in
# tests/testthat/golden/, every golden file of tests/bindings/golden/ with
# the data file its "source" line names (as NAME.dat); in
# tests/testthat/cli/, the input and output of every golden case of
# tests/cli/ with status 2.  Nothing else in those folders, and no other
# folder in src/.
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
# KEY's folders in the tree's list: the words of its lines "KEY: FOLDER...".
folders() { sed -n -e 's/#.*//' -e "s/^$1:[[:space:]]*//p" "$src/cmake/sources.txt" | tr '\n' ' '; }
[ -n "$(folders regfit_c)" ] ||
  { echo "FAIL: $src/cmake/sources.txt has no line regfit_c: FOLDER..."; exit 1; }
read -r -a dirs <<<"$(folders regfit_c) $(folders headers)"

# PACKAGE_FILE TREE_FILE pairs on standard input.
expected=$scratch/expected
{
  for dir in "${dirs[@]}"; do
    for f in "$src/$dir"/*.cpp "$src/$dir"/*.h; do
      [ -e "$f" ] || continue
      echo "src/$dir/${f##*/} $f"
    done
  done
  for f in sources.txt arithmetic.txt exact_arithmetic.cpp; do
    echo "tools/$f $src/cmake/$f"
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
# Nothing in the copied folders (every folder of src/) but the copies.
(cd "$pkg" && { find src -mindepth 2 -type f
   find tools tests/testthat/golden tests/testthat/cli -type f 2>/dev/null || true; }) |
  sort >"$scratch/carried"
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
