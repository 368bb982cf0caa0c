#!/usr/bin/env bash
# python_tests.sh SOURCE_DIR BUILD_DIR LIBRARY FITREPORT [--leave-out TEST WHY]...
# PYTHON...: the Python package's tests (python/tests, pytest) against this
# build: the package from the source tree, the C library LIBRARY and the
# program FITREPORT of the build, with the first PYTHON that has numpy and
# pytest, run (like the program) under REGFIT_LAUNCHER, the emulator of a
# cross build and the target's root of a Python of its own.  Each TEST left
# out (a pytest node id under python/tests, or a file of them) is named with WHY, the reason
# its build gives.  Exit status 77 (skipped), saying why, where no PYTHON
# has them, and where pytest skipped a test: a test that cannot run here is
# a skip of the whole, never a pass.
set -euo pipefail
src=$1 build=$2 library=$3 program=$4
shift 4
# pytest matches a deselected test by its node id, relative to the root
# folder, which is therefore given: python/, where the ids are tests/...
# A TEST that is a whole file (no "::") is not collected at all; the file
# must be there.
leave_out=() left_out=0
while [ "${1:-}" = --leave-out ]; do
  echo "left out of this build: $2 ($3)"
  case $2 in
    *::*)
      leave_out+=(--deselect "tests/$2")
      left_out=$((left_out + 1)) ;;
    *)
      [ -f "$src/python/tests/$2" ] || { echo "FAIL: no test file $2 to leave out"; exit 1; }
      leave_out+=(--ignore "$src/python/tests/$2") ;;
  esac
  shift 3
done
IFS='|' read -r -a launcher <<<"${REGFIT_LAUNCHER:-}"
python=
for candidate in "$@"; do
  if "${launcher[@]}" "$candidate" -c 'import numpy, pytest' 2>/dev/null; then
    python=$candidate
    break
  fi
done
if [ -z "$python" ]; then
  echo "skipped: no Python with numpy and pytest among $* (Debian: python3-numpy python3-pytest)"
  exit 77
fi
"${launcher[@]}" "$python" -c 'import platform, sys, numpy, pytest
print(sys.executable, sys.version.split()[0], platform.machine(), "numpy", numpy.__version__,
      "pytest", pytest.__version__)'
export REGFIT_C_LIBRARY=$library FITREPORT=$program REGFIT_BUILD_DIR=$build
export PYTHONPATH=$src/python PYTHONDONTWRITEBYTECODE=1
log=$build/tests/python-tests.log
mkdir -p "$build/tests"
status=0
"${launcher[@]}" "$python" -m pytest -q -p no:cacheprovider -rs --rootdir="$src/python" \
  "${leave_out[@]}" --basetemp="$build/tests/python-tests" "$src/python/tests" 2>&1 | tee "$log" ||
  status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || exit "$status"
if [ "$left_out" -gt 0 ] && ! tail -1 "$log" | grep -qE "(^|[^0-9])$left_out deselected"; then
  echo "FAIL: pytest did not leave out the $left_out test(s) named: no such test id?"
  exit 1
fi
if tail -1 "$log" | grep -qE '(^|[^0-9])[0-9]+ skipped'; then
  echo "skipped: pytest skipped the tests above (SKIPPED), each saying why"
  exit 77
fi
