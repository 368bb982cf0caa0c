#!/usr/bin/env bash
# cli_environment.sh PROGRAM EXAMPLES: the program under a hostile
# environment. A report that cannot be written is not a success, and storage
# the system refuses gives the allocation message, never a crash.
set -u
prog=$1 examples=$2 status=0
fail() { echo "FAIL: $*"; status=1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if [ -w /dev/full ]; then
  "$prog" "$examples/line.dat" >/dev/full 2>"$scratch/err"
  rc=$?
  [ $rc -eq 2 ] || fail "writing to a full device gave status $rc"
  [ -s "$scratch/err" ] && fail "standard error was written"
fi

# Each array fits in the address space on its own, the whole set does not.
printf '100000 100000 0\n1 1 1\n' >"$scratch/big.dat"
out=$(ulimit -v 4000000; "$prog" "$scratch/big.dat" 2>"$scratch/err")
rc=$?
expected='npt = 100000, npr = 100000, nc = 0
Error in allocating storage for npt = 100000, npr = 100000, nc = 0'
[ $rc -eq 2 ] || fail "refused storage gave status $rc"
[ "$out" = "$expected" ] || fail "refused storage printed:"$'\n'"$out"
[ -s "$scratch/err" ] && fail "standard error was written"

[ $status -eq 0 ] && echo "unwritable output and refused storage are reported as failures"
exit $status
