#!/usr/bin/env bash
# same_as_baseline.sh GEN_DATA BASELINE PROGRAM [host]: on generated problems
# of several shapes, the program prints the same bytes as the plain baseline
# (fscanf, printf and the loops as written) and exits as it does.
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
for shape in "20000 10 2 1" "600 57 7 2" "3000 23 0 3" "41 40 40 4" "5 1 1 5" "400 270 3 6"; do
  # shellcheck disable=SC2086
  "${tools[@]}" "$gen" $shape >"$scratch/data"
  "${tools[@]}" "$baseline" "$scratch/data" >"$scratch/expected"
  expected_rc=$?
  "${launcher[@]}" "$prog" "$scratch/data" >"$scratch/actual"
  rc=$?
  if [ $rc -ne $expected_rc ] || ! cmp -s "$scratch/expected" "$scratch/actual"; then
    echo "FAIL: shape $shape: status $rc against $expected_rc, or different bytes"
    cmp "$scratch/expected" "$scratch/actual" | head -1
    status=1
  fi
done
[ $status -eq 0 ] && echo "the program prints what the plain baseline prints"
exit $status
