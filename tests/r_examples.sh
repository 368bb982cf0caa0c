#!/usr/bin/env bash
# r_examples.sh FILE [SECTION]: runs every R example of a Markdown file (or
# of its section "## SECTION") and compares what it prints with what the
# file shows.  An example is an indented code block, a line "prints" and
# the indented block of its output; it runs on its own in a new R session
# (R_LIBS must reach the package).  Blank lines and spaces at the ends of
# lines, which Markdown does not keep as R prints them, are left out of the
# comparison.
set -euo pipefail
# R prints its quotes in the locale's characters.
export LC_ALL=C.UTF-8
file=$1 section=${2:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if [ -n "$section" ]; then
  awk -v s="## $section" '$0 == s {f=1; next} /^## / {f=0} f' "$file" >"$scratch/text"
else
  cp "$file" "$scratch/text"
fi
# Blocks in files b1, b2, ..., and after each the paragraph line that
# follows it ("prints" or other) in the list.
awk -v dir="$scratch" '
  /^    / { if (!inblock) { n++; inblock = 1; out = dir "/b" n }
            sub(/^    /, ""); print > out; next }
  /^$/    { if (inblock) print "" > out; next }
          { if (inblock) { close(out) }; inblock = 0; print n " " $0 > (dir "/after") }
' "$scratch/text"
touch "$scratch/after"
count=0 status=0
for b in "$scratch"/b*; do
  n=${b##*/b}
  [ "$(awk -v n="$n" '$1 == n { sub(/^[0-9]+ /, ""); print; exit }' "$scratch/after")" = prints ] || continue
  out=$scratch/b$((n + 1))
  [ -f "$out" ] || { echo "FAIL: example $n of $file shows no output after \"prints\""; status=1; continue; }
  count=$((count + 1))
  if ! Rscript "$b" >"$scratch/got$n" 2>&1; then
    cat "$scratch/got$n"; echo "FAIL: example $n of $file failed"; status=1; continue
  fi
  normal() { sed 's/ *$//' "$1" | grep -v '^$' || true; }
  if ! diff -u <(normal "$out") <(normal "$scratch/got$n") >"$scratch/diff$n"; then
    cat "$scratch/diff$n"
    echo "FAIL: example $n of $file prints something else than the file shows"; status=1
  fi
done
[ $count -gt 0 ] || { echo "FAIL: $file${section:+ (## $section)} shows no R example"; exit 1; }
[ $status -eq 0 ] && echo "$file${section:+ (## $section)}: $count R examples print what it shows"
exit $status
