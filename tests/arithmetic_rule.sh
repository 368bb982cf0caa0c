#!/usr/bin/env bash
# arithmetic_rule.sh BUILD SOURCE_DIR SCRATCH ARGS...: the build BUILD holds to the arithmetic rule (cmake/arithmetic.txt) as every build reads it.
#
#   arithmetic_rule.sh cmake SOURCE_DIR SCRATCH CMAKE CXX CC GENERATOR
#   arithmetic_rule.sh python SOURCE_DIR SCRATCH CXX PYTHON...
#   arithmetic_rule.sh r SOURCE_DIR SCRATCH TARBALL
#
# With the flags of tests/arithmetic_flags.txt given as the build's own
# (CMAKE_CXX_FLAGS; CXXFLAGS to python/setup.py's arithmetic_flags, with
# the first PYTHON that has setuptools; R's CXX17FLAGS to the configure of
# the R package TARBALL): each "refused:" flag stops it, with the message
# that names the flag; the "probe:" flag stops it at the probe
# cmake/exact_arithmetic.cpp, with the probe's #error; the "accepted:"
# flags pass, and the build takes the rule's flags.  And every text that
# the rule refuses is in one of the refused flags.  Exit status 77
# (skipped), saying why, where no PYTHON has setuptools.
set -uo pipefail
build=$1 src=$2 scratch=$3
shift 3
rm -rf "$scratch"
mkdir -p "$scratch"
status=0
fail() { echo "FAIL: $*"; status=1; }

# words FILE KEY: the words of FILE's lines "KEY: WORD..." ("#" starts a comment).
words() { sed -n -e 's/#.*//' -e "s/^$2:[[:space:]]*//p" "$1" | tr '\n' ' '; }
flags=$src/tests/arithmetic_flags.txt rule=$src/cmake/arithmetic.txt
read -r -a refused <<<"$(words "$flags" refused)"
read -r -a probe <<<"$(words "$flags" probe)"
read -r -a accepted <<<"$(words "$flags" accepted)"
read -r -a texts <<<"$(words "$rule" refused)"
read -r -a all <<<"$(words "$rule" all)"
if [ ${#texts[@]} -eq 0 ] || [ ${#all[@]} -eq 0 ]; then
  echo "FAIL: $rule has no all: or refused: line"; exit 1
fi
for text in "${texts[@]}"; do
  found=
  for flag in "${refused[@]}"; do
    [[ ${flag,,} == *"$text"* ]] && found=$flag
  done
  [ -n "$found" ] || fail "no refused flag of $flags holds \"$text\", which $rule refuses"
done

# try FLAG...: the build with FLAG... as its own flags; its output in
# $scratch/out, its status the build's.
case $build in
  cmake)
    cmake=$1 cxx=$2 cc=$3 generator=$4 tries=0
    try() {
      tries=$((tries + 1))
      "$cmake" -S "$src" -B "$scratch/build-$tries" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" -DREGFIT_BUILD_TESTS=OFF \
        -DREGFIT_WEB=OFF -DCMAKE_CXX_FLAGS="$*" >"$scratch/out" 2>&1
    } ;;
  python)
    cxx=$1
    shift
    python=
    for candidate in "$@"; do
      if "$candidate" -c 'import setuptools' 2>/dev/null; then python=$candidate; break; fi
    done
    if [ -z "$python" ]; then
      echo "skipped: no Python with setuptools among $*, which python/setup.py needs"
      exit 77
    fi
    try() {
      "$python" - "$src/python/setup.py" "$cxx" "$scratch" "$@" >"$scratch/out" 2>&1 <<'EOF'
import runpy, shlex, sys, tempfile
setup = runpy.run_path(sys.argv[1], run_name="regfit_setup")
flags = setup["arithmetic_flags"](shlex.split(sys.argv[2]), sys.argv[4:],
                                  tempfile.mkdtemp(dir=sys.argv[3]))
print("arithmetic flags:", " ".join(flags))
EOF
    } ;;
  r)
    tar xzf "$1" -C "$scratch" || { echo "FAIL: cannot unpack $1"; exit 1; }
    try() {
      printf 'CXX17FLAGS += %s\n' "$*" >"$scratch/Makevars"
      (cd "$scratch/regfit" && R_MAKEVARS_USER="$scratch/Makevars" sh ./configure) \
        >"$scratch/out" 2>&1
    } ;;
  *) echo "arithmetic_rule.sh: no build $build"; exit 2 ;;
esac

# says TEXT: whether the output holds TEXT, in any case, the lines that
# CMake wraps joined again.
says() {
  local out
  out=$(tr -s '[:space:]' ' ' <"$scratch/out")
  [[ ${out,,} == *"${1,,}"* ]]
}
for flag in "${refused[@]}"; do
  if try "$flag"; then
    fail "$build takes $flag"
  elif ! says "value-changing math flags: $flag "; then
    cat "$scratch/out"; fail "$build stops at $flag without saying it refuses it"
  fi
done
for flag in "${probe[@]}"; do
  if try "$flag"; then
    fail "$build takes $flag, which its probe should stop"
  elif ! says "#error double is not IEEE binary64"; then
    cat "$scratch/out"; fail "$build stops at $flag other than by the probe's #error"
  fi
done
if ! try "${accepted[@]}"; then
  cat "$scratch/out"; fail "$build refuses ${accepted[*]}"
elif ! says "arithmetic flags: ${all[*]}"; then
  cat "$scratch/out"; fail "$build does not say it takes the rule's flags, ${all[*]}"
fi
[ $status -eq 0 ] && echo "$build refuses the ${#refused[@]} flags, stops at the probe's and takes the rule's"
exit $status
