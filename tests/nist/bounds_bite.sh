#!/usr/bin/env bash
# bounds_bite.sh PROGRAM DATA_DIR README: the accuracy test fails on a
# README whose figure is a tenth above the one measured (a figure of each
# kind, an exact fit's and the worked example's among them), on a row of
# the wrong form and on a missing table, and passes, with a note, where a
# figure is below the one measured.  REGFIT_LAUNCHER, if set, is the command
# that runs the program (an emulator), its words separated by "|".
set -u
prog=$1 data=$2 readme=$3
status=0
IFS='|' read -r -a launcher <<<"${REGFIT_LAUNCHER:-}"
export LC_ALL=C
fail() { echo "FAIL: $*"; status=1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shifted ROW COLUMN DELTA: the README with figure COLUMN (1 estimates,
# 2 standard errors, 3 residual SD) of the table row labelled ROW moved by
# DELTA, whatever follows the figure kept.
shifted() {
  awk -F'|' -v OFS='|' -v row="$1" -v col="$2" -v d="$3" '
    $2 == " " row " " && !done {
      f = NF - 4 + col
      split($f, t, " ")
      rest = $f
      sub(/^ *[0-9.]+/, "", rest)
      $f = " " sprintf("%.1f", t[1] + d) rest
      done = 1
    }
    { print }' "$readme"
}

# expect CASE STATUS TEXT: runs the test on $scratch/CASE.md and wants
# STATUS and a line of output containing TEXT.
expect() {
  local name=$1 want=$2 text=$3
  if cmp -s "$scratch/$name.md" "$readme"; then
    fail "$name: the README was not changed"
    return
  fi
  "${launcher[@]}" "$prog" "$data" "$scratch/$name.md" >"$scratch/$name.out" 2>&1
  local rc=$?
  [ "$rc" = "$want" ] || fail "$name: status $rc, expected $want"
  grep -qF -- "$text" "$scratch/$name.out" || fail "$name: no line with '$text' in:
$(cat "$scratch/$name.out")"
}

"${launcher[@]}" "$prog" "$data" "$readme" >"$scratch/as-is.out" 2>&1 ||
  fail "the README as it is: status $?: $(cat "$scratch/as-is.out")"

shifted Longley 1 0.1 >"$scratch/estimates.md"
expect estimates 1 "FAIL: Longley, estimates"
shifted Pontius 2 0.1 >"$scratch/errors.md"
expect errors 1 "FAIL: Pontius, standard errors"
shifted Wampler1 3 0.1 >"$scratch/exact.md"
expect exact 1 "FAIL: Wampler1, residual SD"
shifted "centred and scaled" 1 0.1 >"$scratch/example.md"
expect example 1 "FAIL: centred and scaled, estimates"
sed 's/^\(| Filip |.*\) (NaN)/\1/' "$readme" >"$scratch/nan.md"
expect nan 1 "FAIL: the README's accuracy table has"
grep -v '^<!-- end accuracy example -->$' "$readme" >"$scratch/missing.md"
expect missing 1 "FAIL: the README has no lines between <!-- accuracy example -->"
shifted Norris 1 -0.1 >"$scratch/lower.md"
expect lower 0 "note: Norris, estimates"

[ $status -eq 0 ] && echo "the accuracy test fails on every figure above the measured one tried"
exit $status
