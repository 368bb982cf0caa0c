#!/usr/bin/env bash
# check_symbols.sh LIBRARY PROGRAM: the library exports exactly reg_fit and
# reg_predict with their C++ signatures and has the SONAME libregfit.so.1;
# neither deliverable has static constructors or registers exit handlers;
# the program reads and prints its numbers itself, with no conversion or
# locale function of the C library.
set -u
lib=$1 exe=$2 status=0
fail() { echo "FAIL: $*"; status=1; }

exported=$(nm -D --defined-only "$lib" | awk '{print $3}' | c++filt | sort)
expected='reg_fit(int, int, int, double*, double*, double**, double*, double**, double**, double&, double&)
reg_predict(int, double*, double*, double**, double, double&, double&)'
[ "$exported" = "$expected" ] || fail "exported symbols of $lib are:"$'\n'"$exported"

soname=$(objdump -p "$lib" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = libregfit.so.1 ] || fail "SONAME of $lib is '$soname'"

for f in "$lib" "$exe"; do
  nm "$f" | grep -q '_GLOBAL__sub_I_' && fail "$f has static constructors"
  nm -D --undefined-only "$f" | grep -qE '\b(__cxa_atexit|atexit|on_exit)\b' &&
    fail "$f registers exit handlers"
done
nm -D --undefined-only "$exe" | grep -q '_Z7reg_fit' || fail "$exe does not take reg_fit from the library"
conversions=$(nm -D --undefined-only "$exe" | awk '{print $2}' |
  grep -E '^(_*strto[a-z_]*|ato[fil]|[a-z_0-9]*printf[a-z_]*|[a-z_0-9]*scanf[a-z_]*|setlocale|newlocale|uselocale|freelocale|duplocale|localeconv)(@|$)')
[ -z "$conversions" ] || fail "$exe converts numbers through the C library:"$'\n'"$conversions"
[ $status -eq 0 ] && echo "symbols, SONAME and start-up of the deliverables are as required"
exit $status
