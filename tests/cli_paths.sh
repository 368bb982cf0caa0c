#!/usr/bin/env bash
# cli_paths.sh PROGRAM EXAMPLES GOLDEN: data files named in hostile ways.
# A file that opens is read like any other, whatever its name; one that
# does not gives "Error in opening" with the path exactly as passed, and a
# failure status; nothing goes to standard error.  LAUNCHER, if set, is the
# command that runs the program (an emulator).
set -u
prog=$1 examples=$2 golden=$3 status=0
launcher=${LAUNCHER:-}
fail() { echo "FAIL: $*"; status=1; }
scratch=$(mktemp -d)
trap 'chmod -R u+rwx "$scratch"; rm -rf "$scratch"' EXIT
cd "$scratch"

# check PATH EXPECTED_FILE STATUS
check() {
  # shellcheck disable=SC2086
  $launcher "$prog" "$1" >out 2>err
  local rc=$?
  [ "$rc" = "$3" ] || fail "'$1': status $rc, expected $3"
  cmp -s out "$2" || fail "'$1': output differs from $(basename "$2")"
  [ -s err ] && fail "'$1': standard error was written"
}

# opening_error PATH: the expected output when PATH cannot be opened.
opening_error() {
  printf 'Error in opening %s\n' "$1" >expected
  check "$1" expected 2
}

# Names that open: spaces, conversion characters, a leading dash, a
# newline and bytes that are not UTF-8.
for name in "a data file.dat" "%s%n%d%%.dat" "-line.dat" $'two\nlines.dat' $'\xff\x01.dat'; do
  cp "$examples/line.dat" "./$name"
  check "./$name" "$golden/line.out" 0
done
check "$scratch/a data file.dat" "$golden/line.out" 0

# Names that do not.
opening_error "no such %s%n file.dat"
opening_error "a data file.dat/below"
opening_error "$(printf 'x%.0s' {1..5000})"
opening_error ""

# A directory opens but cannot be read.
mkdir "a directory %s"
check "a directory %s" "$golden/directory.out" 2

# A file without read permission; root reads it anyway.
cp "$examples/line.dat" unreadable.dat
chmod 000 unreadable.dat
if [ "$(id -u)" != 0 ]; then
  opening_error unreadable.dat
fi

[ $status -eq 0 ] && echo "hostile paths are opened, refused and printed as required"
exit $status
