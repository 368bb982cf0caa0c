#!/usr/bin/env bash
# check_symbols.sh LIBRARY PROGRAM C_LIBRARY C_HEADER SYMBOLS C_SYMBOLS: the
# library exports exactly reg_fit and reg_predict with their C++ signatures
# and has the SONAME libregfit.so.1; the C interface's library exports
# exactly the functions its header declares, has the SONAME
# libregfit_c.so.1 and takes reg_fit and reg_predict from libregfit and
# nothing else of it; the Debian symbols files SYMBOLS and C_SYMBOLS list
# exactly the exports of the library and of the C interface's; no
# deliverable has static constructors or registers exit handlers; the
# program reads and prints its numbers itself, with no conversion or locale
# function of the C library.
set -u
lib=$1 exe=$2 clib=$3 cheader=$4 symbols=$5 csymbols=$6 status=0
fail() { echo "FAIL: $*"; status=1; }

exported=$(nm -D --defined-only "$lib" | awk '{print $3}' | c++filt | sort)
expected='reg_fit(int, int, int, double*, double*, double**, double*, double**, double**, double&, double&)
reg_predict(int, double*, double*, double**, double, double&, double&)'
[ "$exported" = "$expected" ] || fail "exported symbols of $lib are:"$'\n'"$exported"

soname=$(objdump -p "$lib" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = libregfit.so.1 ] || fail "SONAME of $lib is '$soname'"

c_expected=$(sed -n 's/^REGFIT_C_API [^(]*[ *]\(regfit_[a-z_]*\)(.*/\1/p' "$cheader" | sort)
[ "$(wc -l <<<"$c_expected")" -ge 9 ] || fail "$cheader declares only:"$'\n'"$c_expected"
c_exported=$(nm -D --defined-only "$clib" | awk '{print $3}' | sort)
[ "$c_exported" = "$c_expected" ] ||
  fail "exported symbols of $clib are, against its header's:"$'\n'"$(diff <(echo "$c_expected") <(echo "$c_exported"))"
soname=$(objdump -p "$clib" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = libregfit_c.so.1 ] || fail "SONAME of $clib is '$soname'"
objdump -p "$clib" | grep -qE '^ +NEEDED +libregfit\.so\.1$' || fail "$clib does not need libregfit.so.1"
# What it takes of libregfit: the two functions, and nothing else it exports.
from_regfit=$(comm -12 <(nm -D --undefined-only "$clib" | awk '{print $2}' | sort) \
                       <(nm -D --defined-only "$lib" | awk '{print $3}' | sort) | c++filt | sort)
[ "$from_regfit" = "$expected" ] || fail "$clib takes of $lib:"$'\n'"$from_regfit"

# listed SYMBOLS LIBRARY: the symbols file lists what the library exports, no more.
listed() {
  local names exports
  names=$(sed -n 's/^ \([^@ ]*\)@Base .*/\1/p' "$1" | sort)
  exports=$(nm -D --defined-only "$2" | awk '{print $3}' | sort)
  [ "$names" = "$exports" ] ||
    fail "$1 does not list the exports of $2:"$'\n'"$(diff <(echo "$names") <(echo "$exports"))"
}
listed "$symbols" "$lib"
listed "$csymbols" "$clib"

for f in "$lib" "$exe" "$clib"; do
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
