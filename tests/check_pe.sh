#!/usr/bin/env bash
# check_pe.sh OBJDUMP NM DLL IMPORT_LIBRARY PROGRAM: the Windows deliverables.
# The DLL's export table names regfit.dll and holds exactly reg_fit and
# reg_predict with their C++ signatures; the import library offers those two
# and nothing else; the DLL imports system DLLs only and the program those
# and regfit.dll, so that both run with nothing installed (the MinGW runtime
# is linked in); neither has static constructors of our code; the program
# reads and prints its numbers itself, with no conversion or locale function
# of the C library (but fprintf and vfprintf, with which MinGW's start-up
# code reports its own failures).  Exit handlers are not checked here: the
# MinGW start-up code registers its own.
set -u
objdump=$1 nm=$2 dll=$3 implib=$4 exe=$5 status=0
fail() { echo "FAIL: $*"; status=1; }
expected='reg_fit(int, int, int, double*, double*, double**, double*, double**, double**, double&, double&)
reg_predict(int, double*, double*, double**, double, double&, double&)'

table=$("$objdump" -p "$dll")
name=$(awk '$1 == "Name" && NF == 3 {print $3; exit}' <<<"$table")
[ "$name" = regfit.dll ] || fail "the export table of $dll names '$name'"
exported=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" |
           awk '/^\t\[/ {print $3}' | c++filt | sort)
[ "$exported" = "$expected" ] || fail "$dll exports:"$'\n'"$exported"

offered=$("$nm" "$implib" | awk '$2 == "I" && $3 ~ /^__imp_/ {sub(/^__imp_/, "", $3); print $3}' |
          c++filt | sort)
[ "$offered" = "$expected" ] || fail "$implib offers:"$'\n'"$offered"

# imports FILE ALLOWED_REGEX
imports() {
  local dlls
  dlls=$("$objdump" -p "$1" | awk '$1 == "DLL" && $2 == "Name:" {print $3}')
  [ -n "$dlls" ] || fail "$1 has no import table"
  while read -r d; do
    grep -qixE "$2" <<<"$d" || fail "$1 imports $d, which is not a system DLL"
  done <<<"$dlls"
}
imports "$dll" 'kernel32\.dll|msvcrt\.dll|ucrtbase\.dll|api-ms-win-crt-[a-z0-9-]+\.dll'
imports "$exe" 'kernel32\.dll|msvcrt\.dll|ucrtbase\.dll|api-ms-win-crt-[a-z0-9-]+\.dll|regfit\.dll'
"$objdump" -p "$exe" | grep -qx $'\tDLL Name: regfit.dll' || fail "$exe does not import regfit.dll"

for f in "$dll" "$exe"; do
  "$nm" "$f" | grep -q '_GLOBAL__sub_I_' && fail "$f has static constructors"
done
conversions=$("$nm" "$exe" | awk '{print $NF}' | sed 's/^__imp_//' |
  grep -E '^(_*strto[a-z_]*|ato[fil]|[a-z_0-9]*printf[a-z_]*|[a-z_0-9]*scanf[a-z_]*|_?setlocale|_?wsetlocale|localeconv|_configthreadlocale|_?create_locale|_?free_locale)$' |
  grep -vxE 'v?fprintf' | sort -u)
[ -z "$conversions" ] || fail "$exe converts numbers through the C library:"$'\n'"$conversions"
[ $status -eq 0 ] && echo "exports, imports and start-up of the Windows deliverables are as required"
exit $status
