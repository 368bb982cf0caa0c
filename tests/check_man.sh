#!/usr/bin/env bash
# check_man.sh MAN_DIR TOOL: every manual page renders without a warning
# with TOOL, groff (-ww) or mandoc (its lint); where TOOL is not installed
# the test exits with 77: skipped.
set -u
dir=$1 tool=$2 status=0
command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
for page in "$dir"/*.[0-9]; do
  case $tool in
    groff)
      warnings=$(groff -man -ww -z "$page" 2>&1)
      [ -z "$warnings" ] || { echo "groff on $page:"$'\n'"$warnings"; status=1; }
      ;;
    mandoc)
      # Links to another page are lint-checked there.
      [ -L "$page" ] && continue
      mandoc -T lint -W warning "$page" || status=1
      ;;
    *) echo "no such tool: $tool"; exit 2 ;;
  esac
done
[ $status -eq 0 ] && echo "the manual pages render without warnings with $tool"
exit $status
