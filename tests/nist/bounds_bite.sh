#!/usr/bin/env bash
# bounds_bite.sh PROGRAM DATA_DIR BOUNDS: the accuracy test fails on bounds
# whose figure is a tenth above the one measured (a figure of each kind, an
# exact fit's and two of Longley's other ways among them), on a NaN that is
# not marked as one, on a row of the wrong form and on a missing row, and
# passes, with a note, where a figure is below the one measured.
# REGFIT_LAUNCHER, if set, is the command that runs the program (an
# emulator), its words separated by "|".
set -u
prog=$1 data=$2 bounds=$3
status=0
IFS='|' read -r -a launcher <<<"${REGFIT_LAUNCHER:-}"
export LC_ALL=C
fail() { echo "FAIL: $*"; status=1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shifted LABEL COLUMN DELTA: the bounds with figure COLUMN (1 estimates,
# 2 standard errors, 3 residual SD) of the row of LABEL moved by DELTA.
shifted() {
  awk -F'\t' -v OFS='\t' -v label="$1" -v col="$2" -v d="$3" '
    !/^#/ && $2 == label && !done { $(3 + col) = sprintf("%.1f", $(3 + col) + d); done = 1 }
    { print }' "$bounds"
}

# expect CASE STATUS TEXT: runs the test on $scratch/CASE.tsv and wants
# STATUS and a line of output containing TEXT.
expect() {
  local name=$1 want=$2 text=$3
  if cmp -s "$scratch/$name.tsv" "$bounds"; then
    fail "$name: the bounds were not changed"
    return
  fi
  "${launcher[@]}" "$prog" "$data" "$scratch/$name.tsv" >"$scratch/$name.out" 2>&1
  local rc=$?
  [ "$rc" = "$want" ] || fail "$name: status $rc, expected $want"
  grep -qF -- "$text" "$scratch/$name.out" || fail "$name: no line with '$text' in:
$(cat "$scratch/$name.out")"
}

"${launcher[@]}" "$prog" "$data" "$bounds" >"$scratch/as-is.out" 2>&1 ||
  fail "the bounds as they are: status $?: $(cat "$scratch/as-is.out")"

shifted Longley 1 0.1 >"$scratch/estimates.tsv"
expect estimates 1 "FAIL: Longley, estimates"
shifted Pontius 2 0.1 >"$scratch/errors.tsv"
expect errors 1 "FAIL: Pontius, standard errors"
shifted Wampler1 3 0.1 >"$scratch/exact.tsv"
expect exact 1 "FAIL: Wampler1, residual SD"
shifted "constant last" 1 0.1 >"$scratch/last.tsv"
expect last 1 "FAIL: Longley constant last, estimates"
shifted "centred and scaled" 1 0.1 >"$scratch/centred.tsv"
expect centred 1 "FAIL: Longley centred and scaled, estimates"
sed 's/^\(sets\tFilip\t.*\)NaN/\10.0/' "$bounds" >"$scratch/nan.tsv"
expect nan 1 "where the row measured is"
sed 's/^\(sets\tNorris\t\)lower/\1average/' "$bounds" >"$scratch/form.tsv"
expect form 1 "where the row measured is"
grep -v $'^longley\tconstant last\t' "$bounds" >"$scratch/missing.tsv"
expect missing 1 "rows, not one for each of the"
shifted Norris 1 -0.1 >"$scratch/lower.tsv"
expect lower 0 "note: Norris, estimates"

[ $status -eq 0 ] && echo "the accuracy test fails on every bound above the measured figure tried"
exit $status
