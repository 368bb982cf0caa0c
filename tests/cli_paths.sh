#!/usr/bin/env bash
# cli_paths.sh PROGRAM EXAMPLES GOLDEN [unreadable LIBRARY | windows HELPER READER | node]: data
# files named in hostile ways.  A file that opens is read like any other, whatever its
# name; one that does not gives "Error in opening" with the path exactly as
# passed, and a failure status; nothing goes to standard error.  With
# "windows", the names a Windows program can be given (under wine): among
# them names outside the ANSI code page, which the program opens as UTF-16
# and prints as UTF-8, and, through HELPER (lone_surrogate), a name with a
# surrogate of no pair, printed with U+FFFD; a directory cannot be opened
# there, and neither can a device: a device name in any case, folder or
# extension (aux.dat, CON), or anything else that opens as no file on disk
# (/dev/zero), gives the opening error rather than a wait on the device,
# while names that only look like devices open.  Each of those paths but
# the lone surrogate's (which UTF-8 cannot carry) is also given in UTF-8 to
# regfit_read_problem, through READER (read_problem_path): it opens what
# the program opens, giving the problem that the program's line.dat is,
# and gives the program's opening error for the rest.  With
# "unreadable", only a file without read permission, tried by a user who
# lacks the privilege to read it anyway: as root, copies of the program and
# its LIBRARY run as nobody (through setpriv or runuser), and where that
# cannot be done the case is skipped (77), never passed.  With "node" (a
# wasm build), all but the name whose bytes are not UTF-8, which node's
# arguments, JavaScript strings, cannot carry.  REGFIT_LAUNCHER, if set, is the
# command that runs the program (an emulator), its words separated by "|".
set -u
prog=$1 examples=$2 golden=$3 only=${4:-} library=${5:-} helper=${5:-} reader=${6:-}
status=0
IFS='|' read -r -a launcher <<<"${REGFIT_LAUNCHER:-}"
fail() { echo "FAIL: $*"; status=1; }
scratch=$(mktemp -d)
trap 'chmod -R u+rwx "$scratch"; rm -rf "$scratch"' EXIT
cd "$scratch"

# check PATH EXPECTED_FILE STATUS [COMMAND WORDS BEFORE THE PROGRAM...]
check() {
  local path=$1 expected=$2 want=$3
  shift 3
  "$@" "${launcher[@]}" "$prog" "$path" >out 2>err
  local rc=$?
  [ "$rc" = "$want" ] || fail "'$path': status $rc, expected $want"
  cmp -s out "$expected" || fail "'$path': output differs from $(basename "$expected")"
  [ -s err ] && fail "'$path': standard error was written: $(head -c 300 err)"
  # The C interface's reader, where it is tried: what the program opens, it
  # opens as the problem of line.dat; for the rest, the same message.
  if [ -n "$reader" ]; then
    [ "$want" = 0 ] && expected=$scratch/read.expected
    "${launcher[@]}" "$reader" "$path" >out 2>err
    rc=$?
    [ "$rc" = "$want" ] || fail "regfit_read_problem '$path': status $rc, expected $want"
    cmp -s out "$expected" || fail "regfit_read_problem '$path': $(head -c 300 out)"
    [ -s err ] && fail "regfit_read_problem '$path': standard error was written: $(head -c 300 err)"
  fi
  return 0
}

# opening_error PATH [COMMAND WORDS...]: PATH cannot be opened.
opening_error() {
  local path=$1
  shift
  printf 'Error in opening %s\n' "$path" >expected
  check "$path" expected 2 "$@"
}

if [ "$only" = unreadable ]; then
  cp "$examples/line.dat" unreadable.dat
  chmod 000 unreadable.dat
  as_user=()
  if [ "$(id -u)" = 0 ]; then
    if command -v setpriv >/dev/null; then
      as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all)
    elif command -v runuser >/dev/null; then
      as_user=(runuser -u nobody --)
    else
      echo "running as root, and neither setpriv nor runuser can drop the privilege"
      exit 77
    fi
    # The build may lie where nobody cannot reach: copies of the program and
    # its library in this folder, which nobody can.
    mkdir bin
    cp "$prog" "$library" bin/
    prog=$scratch/bin/$(basename "$prog")
    chmod 755 "$scratch" bin
    as_user=(env "LD_LIBRARY_PATH=$scratch/bin" "${as_user[@]}")
    "${as_user[@]}" true || { echo "cannot run a program as nobody here"; exit 77; }
  fi
  opening_error unreadable.dat "${as_user[@]}"
  [ $status -eq 0 ] && echo "a file without read permission is refused with the opening error"
  exit $status
fi

if [ "$only" = windows ]; then
  [ -n "$reader" ] || { echo "FAIL: windows needs HELPER and READER"; exit 1; }
  "${launcher[@]}" "$reader" "$examples/line.dat" >"$scratch/read.expected" ||
    fail "regfit_read_problem cannot read line.dat: $(cat "$scratch/read.expected")"
  grep -q '^npt 4 npr 2 nc 0 ss ' "$scratch/read.expected" ||
    fail "regfit_read_problem reads line.dat as $(cat "$scratch/read.expected")"
  # Names that open: spaces, conversion characters, a leading dash, and
  # characters of no single ANSI code page, in a folder named so too; with a
  # drive letter and backslashes as well.
  mkdir "λ-données"
  for name in "a data file.dat" "%s%n%d%%.dat" "-line.dat" "λ-données/d.dat" "λ-données/日本 €.dat"; do
    cp "$examples/line.dat" "./$name"
    check "./$name" "$golden/line.out" 0
  done
  check "$scratch/a data file.dat" "$golden/line.out" 0
  check "Z:${scratch//\//\\}\\λ-données\\d.dat" "$golden/line.out" 0

  # Names that do not, printed as UTF-8; a directory, which Windows does
  # not open as a file.
  opening_error "λ-données/pas de données ñ €.dat"
  opening_error "😀 beyond the BMP.dat"
  printf 'Error in opening no-\xef\xbf\xbd.dat\n' >expected
  "${launcher[@]}" "$helper" "Z:${prog//\//\\}" >out 2>err
  rc=$?
  [ "$rc" = 2 ] || fail "lone surrogate: status $rc, expected 2"
  cmp -s out expected || fail "lone surrogate: printed $(od -c out | head -3)"
  [ -s err ] && fail "lone surrogate: standard error was written: $(head -c 300 err)"
  opening_error "no such %s%n file.dat"
  opening_error "a data file.dat/below"
  opening_error "$(printf 'x%.0s' {1..5000})"
  opening_error ""
  mkdir "a directory %s"
  opening_error "a directory %s"
  opening_error "λ-données"

  # Devices, though a file of the name is here (Linux makes one), with the
  # dots and spaces that Windows strips; and names that only look like them.
  for name in aux.dat con.dat CON Nul prn.txt com1 COM9.dat lpt1.txt LpT9 con.tar.gz \
              "aux.dat." "aux.dat  " "nul . ." "aux .dat" "λ-données/aux.dat" "com¹.dat"; do
    cp "$examples/line.dat" "./$name"
    opening_error "$name"
  done
  opening_error "Z:${scratch//\//\\}\\AUX.DAT"
  for name in auxiliary.dat com10.dat lpt0.dat con-1.dat nul_.dat xcon.dat aux_ "λ-données/aux-data"; do
    cp "$examples/line.dat" "./$name"
    check "./$name" "$golden/line.out" 0
  done
  opening_error 'Z:\dev\zero'

  [ $status -eq 0 ] && echo "hostile paths are opened, refused and printed as required"
  exit $status
fi

# Names that open: spaces, conversion characters, a leading dash, a
# newline and bytes that are not UTF-8 (but with "node", whose arguments are
# JavaScript strings, which no such name reaches).
names=("a data file.dat" "%s%n%d%%.dat" "-line.dat" $'two\nlines.dat')
[ "$only" = node ] || names+=($'\xff\x01.dat')
for name in "${names[@]}"; do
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

[ $status -eq 0 ] && echo "hostile paths are opened, refused and printed as required"
exit $status
