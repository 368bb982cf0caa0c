#!/usr/bin/env bash
# check_pe.sh OBJDUMP NM DLL IMPORT_LIBRARY PROGRAM C_DLL C_IMPORT_LIBRARY
# C_HEADER C_DEF [C_MSVC_LIBRARY]: the Windows deliverables.  The DLL's
# export table names regfit.dll and holds exactly reg_fit and reg_predict
# with their C++ signatures; the import library offers those two and
# nothing else; the C interface's DLL names regfit_c.dll and exports, and
# its import library offers, exactly the functions its header declares;
# its module-definition file C_DEF (made from the header) names
# regfit_c.dll and lists exactly the DLL's export table, and the MSVC
# import library made from it, C_MSVC_LIBRARY, offers exactly those, each
# of regfit_c.dll (where the build has none, no llvm-dlltool, the rest is
# checked and the test ends with 77: skipped, not passed); the DLL imports system
# DLLs only, the program and the C interface's DLL those and regfit.dll, so
# that all run with nothing installed (the MinGW runtime is linked in); the
# C interface's DLL takes reg_fit and reg_predict from regfit.dll and
# nothing else; none has static constructors of our code; the program
# reads and prints its numbers itself, with no conversion or locale function
# of the C library (but fprintf and vfprintf, with which MinGW's start-up
# code reports its own failures).  Exit handlers are not checked here: the
# MinGW start-up code registers its own.
set -u
objdump=$1 nm=$2 dll=$3 implib=$4 exe=$5 cdll=$6 cimplib=$7 cheader=$8 cdef=$9 cmsvclib=${10:-}
status=0
fail() { echo "FAIL: $*"; status=1; }
expected='reg_fit(int, int, int, double*, double*, double**, double*, double**, double**, double&, double&)
reg_predict(int, double*, double*, double**, double, double&, double&)'

# exports DLL NAME IMPORT_LIBRARY EXPECTED: the export table names NAME and
# holds exactly EXPECTED (demangled, sorted), which the import library
# offers and nothing else.
exports() {
  local table name exported offered
  table=$("$objdump" -p "$1")
  name=$(awk '$1 == "Name" && NF == 3 {print $3; exit}' <<<"$table")
  [ "$name" = "$2" ] || fail "the export table of $1 names '$name'"
  exported=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" |
             awk '/^\t\[/ {print $3}' | c++filt | sort)
  [ "$exported" = "$4" ] || fail "$1 exports:"$'\n'"$exported"
  offered=$("$nm" "$3" | awk '$2 == "I" && $3 ~ /^__imp_/ {sub(/^__imp_/, "", $3); print $3}' |
            c++filt | sort)
  [ "$offered" = "$4" ] || fail "$3 offers:"$'\n'"$offered"
}
exports "$dll" regfit.dll "$implib" "$expected"
c_expected=$(sed -n 's/^REGFIT_C_API [^(]*[ *]\(regfit_[a-z_]*\)(.*/\1/p' "$cheader" | sort)
[ "$(wc -l <<<"$c_expected")" -ge 9 ] || fail "$cheader declares only:"$'\n'"$c_expected"
exports "$cdll" regfit_c.dll "$cimplib" "$c_expected"

# The .def, against the DLL's export table; the MSVC import library made
# from it, against both.
c_table=$("$objdump" -p "$cdll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
          awk '/^\t\[/ {print $3}' | sort)
grep -qx 'LIBRARY regfit_c.dll' "$cdef" || fail "$cdef does not name regfit_c.dll"
listed=$(sed -n '/^EXPORTS$/,$ s/^  \(regfit_[a-z_]*\)$/\1/p' "$cdef" | sort)
[ -n "$c_table" ] && [ "$listed" = "$c_table" ] ||
  fail "$cdef lists, against the export table of $cdll:"$'\n'"$(diff <(echo "$c_table") <(echo "$listed"))"
if [ -n "$cmsvclib" ]; then
  offered=$("$nm" "$cmsvclib" | awk '$2 == "I" && $3 ~ /^__imp_/ {sub(/^__imp_/, "", $3); print $3}' | sort)
  [ "$offered" = "$c_table" ] || fail "$cmsvclib offers:"$'\n'"$offered"
  members=$("$nm" "$cmsvclib" | awk '/:$/' | sort -u)
  [ "$members" = "regfit_c.dll:" ] || fail "$cmsvclib imports from:"$'\n'"$members"
fi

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
imports "$cdll" 'kernel32\.dll|msvcrt\.dll|ucrtbase\.dll|api-ms-win-crt-[a-z0-9-]+\.dll|regfit\.dll'
# What the C interface's DLL imports of regfit.dll: the two functions.
from_regfit=$("$objdump" -p "$cdll" |
  awk '/^\tDLL Name: / {dll = $3; next} /^$/ {dll = ""}
       dll == "regfit.dll" && NF == 3 && $2 ~ /^[0-9]+$/ {print $3}' |
  c++filt | sort)
[ "$from_regfit" = "$expected" ] || fail "$cdll imports of regfit.dll:"$'\n'"$from_regfit"

for f in "$dll" "$exe" "$cdll"; do
  "$nm" "$f" | grep -q '_GLOBAL__sub_I_' && fail "$f has static constructors"
done
conversions=$("$nm" "$exe" | awk '{print $NF}' | sed 's/^__imp_//' |
  grep -E '^(_*strto[a-z_]*|ato[fil]|[a-z_0-9]*printf[a-z_]*|[a-z_0-9]*scanf[a-z_]*|_?setlocale|_?wsetlocale|localeconv|_configthreadlocale|_?create_locale|_?free_locale)$' |
  grep -vxE 'v?fprintf' | sort -u)
[ -z "$conversions" ] || fail "$exe converts numbers through the C library:"$'\n'"$conversions"
if [ $status -eq 0 ] && [ -z "$cmsvclib" ]; then
  echo "the rest passed, but llvm-dlltool was not found when the build was configured: no regfit_c.lib"
  exit 77
fi
[ $status -eq 0 ] && echo "exports, imports and start-up of the Windows deliverables are as required"
exit $status
