#!/usr/bin/env bash
# check_man.sh MAN_DIR: every manual page renders without a warning, with
# groff and with mandoc's lint, whichever of them the machine has; with
# neither the test exits with 77: skipped.
set -u
dir=$1 status=0 tools=0
for page in "$dir"/*.[0-9]; do
  if command -v groff >/dev/null; then
    tools=1
    warnings=$(groff -man -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || { echo "groff on $page:"$'\n'"$warnings"; status=1; }
  fi
  if command -v mandoc >/dev/null; then
    tools=1
    # Links to another page are lint-checked there.
    [ -L "$page" ] && continue
    mandoc -T lint -W warning "$page" || status=1
  fi
done
[ $tools -eq 1 ] || { echo "neither groff nor mandoc is installed"; exit 77; }
[ $status -eq 0 ] && echo "the manual pages render without warnings"
exit $status
