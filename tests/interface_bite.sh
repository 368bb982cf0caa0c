#!/usr/bin/env bash
# interface_bite.sh SOURCE_DIR PYTHON: check_interface.py passes on the
# tree's files and fails, saying what drifted, on copies of them changed as
# each row of the table below changes one: a seventh figure of the
# statistics, a number, a structure or a prototype of the Python package
# that is not the header's, R's lists and numbers, the Fortran module's
# types and interfaces, and lists of exports that leave out or add a
# function.
set -u
src=$1 python=$2
status=0
fail() { echo "FAIL: $*"; status=1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
files=(regfit_c/regfit_c.h regfit/regfit.h regfit_c/regfit_c.f90 regfit_c/exports.map
       python/regfit/_native.py python/regfit/errors.py python/regfit/_fit.py
       debian/libregfit-c1.symbols debian/libregfit1.symbols r/R)

# copy DIR: the files check_interface.py reads, into DIR.
copy() {
  for f in "${files[@]}"; do
    mkdir -p "$1/$(dirname "$f")"
    cp -R "$src/$f" "$1/$f"
  done
}

copy "$scratch/tree"
out=$("$python" "$src/tests/check_interface.py" "$scratch/tree" 2>&1) ||
  fail "check_interface.py fails on the tree's own files:"$'\n'"$out"

# FILE, a perl substitution of the whole file (-0777), and what the failure
# says.  The substitution must change the file.
while IFS=$'\t' read -r file change says; do
  [ -n "$file" ] || continue
  dir=$scratch/changed
  rm -rf "$dir"
  copy "$dir"
  perl -0777 -pi -e "$change" "$dir/$file"
  if cmp -s "$src/$file" "$dir/$file"; then
    fail "$file: '$change' changes nothing"
    continue
  fi
  out=$("$python" "$src/tests/check_interface.py" "$dir" 2>&1)
  code=$?
  if [ $code -ne 1 ] || ! grep -qF -- "$says" <<<"$out"; then
    fail "$file changed by '$change': exit status $code, not 1 saying '$says':"$'\n'"$out"
  fi
done <<'TABLE'
regfit_c/regfit_c.h	s/#define REGFIT_NSTATS 6\n/#define REGFIT_STAT_X 6\n#define REGFIT_NSTATS 7\n/	REGFIT_NSTATS is 7, but in major version 1 it is 6 for good
regfit_c/regfit_c.h	s/#define REGFIT_NSTATS 6\n/#define REGFIT_STAT_X 6\n#define REGFIT_NSTATS 7\n/	NSTATS = 6 (REGFIT_NSTATS is 7)
regfit_c/regfit_c.h	s/#define REGFIT_NSTATS 6\n/#define REGFIT_STAT_X 6\n#define REGFIT_NSTATS 7\n/	has no copy of ['STAT_X']
regfit_c/regfit_c.h	s/#define REGFIT_NSTATS 6\n/#define REGFIT_STAT_X 6\n#define REGFIT_NSTATS 7\n/	statistic_names of r/R is ['ss', 'rsq', 'reg.ms', 'F', 'res.ms', 'res.stdev'] (6)
regfit_c/regfit_c.h	s/(STAT_F) 3 /$1 4 /; s/(STAT_RES_MS) 4 /$1 3 /	they are ['SS', 'RSQ', 'REG_MS', 'F', 'RES_MS', 'RES_STDEV'] for good
regfit_c/regfit_c.h	s/(C_VERSION_MAJOR) 1/$1 2/	major version 2, whose figures of the statistics are not recorded
regfit_c/regfit_c.h	s/(REGFIT_ARITHMETIC_OVERFLOW 18 [^\n]*\n)/$1#define REGFIT_NEW_CODE 19 \/* new *\/\n/	NewCodeError None (the header: 19)
regfit_c/regfit_c.h	s/(REGFIT_ARITHMETIC_OVERFLOW 18 [^\n]*\n)/$1#define REGFIT_NEW_CODE 19 \/* new *\/\n/	result_classes of r/R is
regfit_c/regfit_c.h	s/(REGFIT_ARG_D) 5/$1 6/	REGFIT_ARG_* of regfit_c.h are not 1 to their count
regfit_c/regfit_c.h	s/(\} regfit_diagnosis;)/    int extra;\n$1/	the Structure Diagnosis of _native.py is
regfit_c/regfit_c.h	s/(\} regfit_diagnosis;)/    int extra;\n$1/	type regfit_diagnosis of regfit_c.f90 is
regfit_c/regfit_c.h	s/(double s2, double sumw, double\* stats)/int n, $1/	_native.py declares regfit_statistics as
regfit_c/regfit_c.h	s/(\n#ifdef __cplusplus\n\})/\nREGFIT_C_API int regfit_statistics_n(int n, double* stats);\n$1/	only in regfit_c.h: ['regfit_statistics_n']
python/regfit/_native.py	s/\nNOT_FINITE = 14\n/\nNOT_FINITE = 13\n/	NOT_FINITE = 13 (REGFIT_NOT_FINITE is 14)
python/regfit/_native.py	s/\nSTAT_F = 3\n/\n/	has no copy of ['STAT_F']
python/regfit/_native.py	s/\("row", ctypes.c_int64\), \("column", ctypes.c_int\)/("column", ctypes.c_int), ("row", ctypes.c_int64)/	the Structure Diagnosis of _native.py is
python/regfit/_native.py	s/\("ss", ctypes.c_double\)/("ss", ctypes.c_int)/	the Structure Problem of _native.py is
python/regfit/_native.py	s/(regfit_statistics", _int, _int, _int, _ptr, _ptr, _dbl), _dbl/$1/	_native.py declares regfit_statistics as
python/regfit/_native.py	s/(regfit_diagnose", .*?), ctypes.POINTER\(Diagnosis\)/$1, ctypes.POINTER(Problem)/s	_native.py declares regfit_diagnose as
python/regfit/errors.py	s/code = 17\n/code = 16\n/	ConstraintNotMetError 16 (the header: 17)
python/regfit/_fit.py	s/_statistic\(_native.STAT_F, /_statistic(3, /	FitResult of python/regfit/_fit.py takes the figures
r/R/errors.R	s/"regfit_bad_file",\s*//	result_classes of r/R is
r/R/errors.R	s/argument_names <- c\("x", "y"/argument_names <- c("y", "x"/	argument_names of r/R is ['y', 'x'
r/R/errors.R	s/REGFIT_NOT_FINITE <- 14L/REGFIT_NOT_FINITE <- 13L/	REGFIT_NOT_FINITE <- 13L (REGFIT_NOT_FINITE is 14)
r/R/fit.R	s/"res.ms", "res.stdev"\)/"res.ms")/	statistic_names of r/R is ['ss', 'rsq', 'reg.ms', 'F', 'res.ms'] (5)
r/R/fit.R	s/g\$code == REGFIT_NOT_FINITE\)/g\$code == 14L)/	a code or kind as a number, where its REGFIT_* constant belongs: if (g$code == 14L)
r/R/fit.R	s/stop_result\(REGFIT_TOO_LARGE/stop_result(10L/	a code as a number, where its REGFIT_* constant belongs: stop_result(10L
r/R/fit.R	s/g\$argument %in% c\(0L, REGFIT_ARG_C, REGFIT_ARG_D\)/(g\$argument == 0L || g\$argument >= 4L)/	an array of a diagnosis as a number
r/R/methods.R	s/unconstrained = REGFIT_UNCONSTRAINED/unconstrained = 0L/	a macro's number under its name
regfit_c/regfit_c.f90	s/real\(c_double\) :: value, bound/real(c_double) :: bound, value/	type regfit_diagnosis of regfit_c.f90 is
regfit_c/regfit_c.f90	s/(integer\(c_int64_t\)), value :: first_row/$1 :: first_row/	the interface regfit_acc_add of regfit_c.f90 declares first_row integer(c_int64_t), but
regfit_c/regfit_c.f90	s/(function regfit_acc_merge\()acc, from\)/$1from, acc)/	the interface regfit_acc_merge of regfit_c.f90 takes (from, acc)
regfit_c/regfit_c.f90	s/\n    subroutine regfit_acc_free.*?end subroutine regfit_acc_free\n//s	regfit_c.f90 has no interface bound to regfit_acc_free
regfit_c/regfit_c.h	s/(\n#ifdef __cplusplus\n\})/\nREGFIT_C_API int regfit_statistics_n(int n, double* stats);\n$1/	regfit_c.f90 has no interface bound to regfit_statistics_n
debian/libregfit-c1.symbols	s/ regfit_diagnose\@Base 1.2.0\n//	only in regfit_c.h: ['regfit_diagnose']
debian/libregfit-c1.symbols	s/\z/ regfit_extra\@Base 1.2.0\n/	only in debian/libregfit-c1.symbols: ['regfit_extra']
debian/libregfit-c1.symbols	s/(regfit_fit\@Base) 1.1.0/$1 1.3.0/	gives versions after regfit_c.h's (1, 2, 0)
debian/libregfit-c1.symbols	s/libregfit_c.so.1/libregfit_c.so.2/	describes libregfit_c.so.2, not a library of major version 1
debian/libregfit1.symbols	s/ _Z11reg_predict[^\n]*\n//	only in regfit.h: ['reg_predict']
regfit_c/exports.map	s/regfit_\*;/regfit_f*;/	which leave out
regfit_c/exports.map	s/(regfit_\*;)/$1\n    reg_*;/	['reg_*'] names no function of regfit_c.h
regfit_c/exports.map	s/local:\s*\*;//	does not make everything else local
TABLE
[ $status -eq 0 ] && echo "check_interface.py passes on the tree and fails on each drift of the table"
exit $status
