#!/usr/bin/env bash
# cli_environment.sh PROGRAM EXAMPLES MEASURE [GEN_DATA WINDOWED]: the
# program under a hostile environment.  Storage the system refuses gives the allocation message,
# never a crash; a header that claims far more than the file holds ends
# with the reading error (or the allocation message where the storage
# cannot be had) without touching memory for the rows that are not there,
# which its peak resident memory shows.  Limits are set in subshells, never
# on the shell that runs the test.  MEASURE prints a run's wall time (not
# used: times are no test on a shared machine), peak resident memory in KiB
# and exit status.  With GEN_DATA and WINDOWED (the program's build whose
# memory budget is 0), a file far larger than the windows also goes through
# the windowed road, in little memory, with the same bytes.
# cli_environment.sh PROGRAM EXAMPLES output: a report that cannot be
# written (standard output on /dev/full) is not a success, and nothing goes
# to standard error; without a writable /dev/full the test is skipped (77).
# The program runs through REGFIT_LAUNCHER (wine, say; its words separated
# by "|"), which the limits would bind instead of the program, so only this
# case is tried under one.
set -u
prog=$1 examples=$2 measure=$3 gen_data=${4:-} windowed=${5:-} status=0
IFS='|' read -r -a launcher <<<"${REGFIT_LAUNCHER:-}"
fail() { echo "FAIL: $*"; status=1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if [ "$measure" = output ]; then
  [ -w /dev/full ] || { echo "there is no writable /dev/full to write to"; exit 77; }
  "${launcher[@]}" "$prog" "$examples/line.dat" >/dev/full 2>"$scratch/err"
  rc=$?
  [ $rc -eq 2 ] || fail "writing to a full device gave status $rc"
  [ -s "$scratch/err" ] && fail "standard error was written"
  [ $status -eq 0 ] && echo "unwritable output is handled"
  exit $status
fi

# run LIMIT_KIB FILE: the program under an address-space limit, through
# MEASURE; sets out, rc and kib.
run() {
  local r seconds
  r=$(ulimit -v "$1"; "$measure" "$scratch/out" "$prog" "$2" 2>"$scratch/err")
  read -r seconds kib rc <<<"$r"
  out=$(cat "$scratch/out")
  [ -s "$scratch/err" ] && fail "$2: standard error was written"
}

# Storage that cannot be had under 4 GB of address space: each count alone
# is fine, the arrays are not (46341^2 passes int range; 2e9^2 doubles pass
# the range of a size).
for header in "100000 100000 0" "2000000000 2000000000 0" "46341 46341 0" "5 46341 2"; do
  read -r npt npr nc <<<"$header"
  printf '%s\n1 1 1\n' "$header" >"$scratch/big.dat"
  run 4000000 "$scratch/big.dat"
  expected="npt = $npt, npr = $npr, nc = $nc
Error in allocating storage for npt = $npt, npr = $npr, nc = $nc"
  [ "$rc" = 2 ] || fail "$header: refused storage gave status $rc"
  [ "$out" = "$expected" ] || fail "$header: refused storage printed:"$'\n'"$out"
done

# Fifty million observations claimed, three there: 5 GB of arrays, which a
# 16 GB address space may grant, but only the three rows may be touched.
printf '50000000 10 0\n' >"$scratch/short.dat"
for k in 1 2 3; do
  echo "1 $k 1 2 3 4 5 6 7 8 9 10" >>"$scratch/short.dat"
done
run 16000000 "$scratch/short.dat"
header='npt = 50000000, npr = 10, nc = 0'
rows=$(for k in 0 1 2; do
  printf '%d: w = 1.000000  y = %d.000000' $k $((k + 1))
  for j in 0 1 2 3 4 5 6 7 8 9; do printf '  x(%d) = %d.000000' $j $((j + 1)); done
  printf '\n'
done)
read_error="$header
$rows
Error in reading w of observation 3: end of file after 36 of the 600000000 values the header's counts call for"
no_storage="$header
Error in allocating storage for npt = 50000000, npr = 10, nc = 0"
[ "$rc" = 2 ] || fail "short file gave status $rc"
[ "$out" = "$read_error" ] || [ "$out" = "$no_storage" ] || fail "short file printed:"$'\n'"$out"
[ "$kib" -lt 65536 ] || fail "short file took $kib KiB of resident memory"

# Under 4 GB the 5 GB cannot be had: a file on disk is read in windows
# instead, which ends with the reading error where the file does; a pipe,
# which cannot be read again, keeps the allocation error.
run 4000000 "$scratch/short.dat"
[ "$rc" = 2 ] && [ "$out" = "$read_error" ] || fail "short file, no storage, printed:"$'\n'"$out"
[ "$kib" -lt 65536 ] || fail "short file in windows took $kib KiB of resident memory"
r=$(ulimit -v 4000000; cat "$scratch/short.dat" | "$measure" "$scratch/out" "$prog" /dev/stdin 2>"$scratch/err")
read -r seconds kib rc <<<"$r"
out=$(cat "$scratch/out")
[ "$rc" = 2 ] && [ "$out" = "$no_storage" ] || fail "short pipe, no storage, printed:"$'\n'"$out"

# The windowed road (WINDOWED, the program with a budget of 0) on a file of
# 200,000 observations, 21 MB of values: the bytes of the run that keeps
# them, in a few MiB whatever the size.
if [ -n "$gen_data" ]; then
  "$gen_data" 200000 10 2 1 >"$scratch/many.dat"
  r=$("$measure" "$scratch/kept" "$prog" "$scratch/many.dat")
  read -r seconds kept_kib rc <<<"$r"
  r=$("$measure" "$scratch/windowed" "$windowed" "$scratch/many.dat")
  read -r seconds windowed_kib windowed_rc <<<"$r"
  [ "$rc" = "$windowed_rc" ] || fail "200,000 rows: status $rc kept, $windowed_rc in windows"
  cmp -s "$scratch/kept" "$scratch/windowed" || fail "200,000 rows: other bytes in windows"
  [ "$kept_kib" -gt 20000 ] || fail "200,000 rows kept in $kept_kib KiB: not the values"
  [ "$windowed_kib" -lt 12000 ] || fail "200,000 rows in windows took $windowed_kib KiB"
fi

[ $status -eq 0 ] && echo "refused storage and short files are handled"
exit $status
