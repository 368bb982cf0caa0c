#!/usr/bin/env bash
# update_golden.sh [BUILD_DIR]: rewrites the golden files (tests/cli/*.out,
# *.status and tests/example/) from what the built program and example print
# now, and the bindings' golden values (tests/bindings/golden, and the data
# it generates) from what the library gives now, then shows what changed.  For a deliberate change of the output:
# build, run this, read the diff, commit the files with the change.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CTestTestfile.cmake" ] || { echo "no build with tests in $build" >&2; exit 2; }
log=$(mktemp)
cmake --build "$build" -j >"$log" 2>&1 || { cat "$log"; rm -f "$log"; exit 1; }
rm -f "$log"
# The golden cases write instead of compare; those under valgrind would
# write the same bytes again, so they are left out.
REGFIT_UPDATE_GOLDEN=1 ctest --test-dir "$build" -L golden -E '^memcheck\.' -j 4 \
  --output-on-failure >/dev/null || {
  echo "a golden case failed even when writing (standard error written?):" >&2
  REGFIT_UPDATE_GOLDEN=1 ctest --test-dir "$build" -L golden -E '^memcheck\.' --rerun-failed \
    --output-on-failure >&2 || true
  exit 1
}
bash tests/bindings/golden.sh write "$build/tools/golden_hex" "$build/tools/gen_data" "$PWD" >/dev/null
golden=(tests/cli tests/example tests/bindings)
if git diff --quiet -- "${golden[@]}" && [ -z "$(git ls-files --others --exclude-standard -- "${golden[@]}")" ]; then
  echo "the golden files are unchanged"
else
  git status --short -- "${golden[@]}"
  git diff -- "${golden[@]}"
fi
