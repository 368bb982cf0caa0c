#!/usr/bin/env bash
# same_as_baseline.sh GEN_DATA BASELINE PROGRAM [host]: on generated problems
# of several shapes, the program prints the same bytes as the plain baseline
# (fscanf, printf and the loops as written) and exits as it does, with the
# status each shape is chosen for: 0, or 4 for the two observations whose
# weights total less than the two parameters (a negative Res. MS, and NaN
# standard errors) and for the 40 constraints on 40 parameters, whose last
# the fit's diagnosis finds to be, to rounding, a combination of the others
# (gen_data's constraints tie each parameter to up to 3 times the next, so
# that 40 of them chain factors up to 3^39 and leave the system singular to
# working precision: its last pivot is about -1.5e-27 exactly, where the
# factorization gives -1.3e-19).  Four shapes write their reals with every
# digit ("%.17g", "%.17e") and at huge magnitudes of two kinds (gen_data's
# forms).  printf prints a NaN with its sign bit, the program prints "nan"
# whatever the sign: the baseline's "-nan" is read as "nan".
# REGFIT_LAUNCHER, if set, is the command that runs the programs (an
# emulator), its words separated by "|"; with "host", GEN_DATA and BASELINE
# are this machine's and run without it.
set -u
gen=$1 baseline=$2 prog=$3 status=0
IFS='|' read -r -a launcher <<<"${REGFIT_LAUNCHER:-}"
tools=("${launcher[@]}")
[ "${4:-}" = host ] && tools=()
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for case in "20000 10 2 1:0" "600 57 7 2:0" "3000 23 0 3:0" "41 40 40 4:4" "5 1 1 5:0" \
            "400 270 3 6:0" "5000 10 2 7 g17:0" "2000 12 1 8 e17:0" "1000 10 2 9 huge:0" \
            "1000 10 2 10 huge17:0" "2 2 0 4:4"; do
  shape=${case%:*} want=${case##*:}
  # shellcheck disable=SC2086
  "${tools[@]}" "$gen" $shape >"$scratch/data"
  "${tools[@]}" "$baseline" "$scratch/data" >"$scratch/printed"
  expected_rc=$?
  sed 's/-nan/nan/g' "$scratch/printed" >"$scratch/expected"
  "${launcher[@]}" "$prog" "$scratch/data" >"$scratch/actual"
  rc=$?
  if [ $rc -ne $expected_rc ] || ! cmp -s "$scratch/expected" "$scratch/actual"; then
    echo "FAIL: shape $shape: status $rc against $expected_rc, or different bytes"
    cmp "$scratch/expected" "$scratch/actual" | head -1
    status=1
  fi
  [ "$expected_rc" = "$want" ] || { echo "FAIL: shape $shape: the baseline's status is $expected_rc, not $want"; status=1; }
done
[ $status -eq 0 ] && echo "the program prints what the plain baseline prints"
exit $status
