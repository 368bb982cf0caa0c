#!/usr/bin/env bash
# debian_install_check.sh DEBS EXAMPLES README: run as root inside a Debian
# root made for it (.ci/debian-packages and .ci/fresh-root make one), never on
# a machine in use. Installs the tools it needs where the root lacks them
# (cmake, make, g++, pkgconf, man-db, binutils, python3-numpy), then the
# packages libregfit1, libregfit-c1, libregfit-dev, fitreport and
# python3-regfit, and regfit-web where DEBS holds it, from the folder DEBS
# with dpkg -i; checks that each package's doc folder holds README (a copy
# of the source tree's README.md) with what it links, every link of the
# README, NEWS.md and docs/ naming a file there, and that the examples shipped are
# EXAMPLES' (a copy of the source tree's examples/); checks that the page
# has every file it loads, and nothing from elsewhere; runs the program on
# the example it ships, in the folder fitreport(1) names, and checks its
# report against the example run of the installed fitreport(1); reads
# fitreport(1), regfit(3) and regfit_c(3) with man; builds the libraries'
# examples (fit_line.cpp, and the C interface's fit_line.c, with
# fit_chunks.c, the same fit through an accumulator, by CMake alone) as
# libregfit-dev ships them, with their own CMakeLists, against /usr, and
# through pkg-config, whose flags name no system folder, and checks what
# they print against the output regfit(3) and regfit_c(3) show; checks that
# no installed binary has an RPATH; runs the Python package's example with
# the system's python3 and libregfit_c.so.1, and python3 -m regfit beside
# the program; then purges the packages and checks that nothing of them is
# left: the file system holds what it held before.
# The manual pages are the reference here as they are installed: the test
# suite holds their examples to the golden files.
set -euo pipefail
debs=$1 examples=$2 readme=$3
fail() { echo "FAIL: $*"; exit 1; }
[ "$(id -u)" = 0 ] || fail "not root"
# The tools of the check, installed first where the root lacks them.
need=()
for tool in cmake:cmake make:make c++:g++ pkg-config:pkgconf man:man-db readelf:binutils; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
python3 -c 'import numpy' 2>/dev/null || need+=(python3-numpy)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]} for the check"
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -qq --no-install-recommends "${need[@]}"; } >/dev/null 2>&1 ||
    fail "this root lacks ${need[*]}, which could not be installed"
fi
export LC_ALL=C.UTF-8
work=$(mktemp -d)
packages=(libregfit1 libregfit-c1 libregfit-dev fitreport python3-regfit)
web=()
for deb in "$debs"/regfit-web_*.deb; do
  if [ -e "$deb" ]; then web+=("$deb"); fi
done
[ ${#web[@]} -eq 0 ] || packages+=(regfit-web)

# Every path of the system, less what is not the packages' (dpkg's own
# records and logs, caches such as man's index, scratch folders).
snapshot() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/tmp -o -path /var/lib/dpkg -o -path /var/log -o -path /var/cache \
    -o -path /root \) -prune -o -print | sort
}
snapshot >"$work/before"

for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' &&
    fail "$p is installed before the check"
done
dpkg -i "$debs"/libregfit1_*.deb "$debs"/libregfit-c1_*.deb "$debs"/libregfit-dev_*.deb \
        "$debs"/fitreport_*.deb "$debs"/python3-regfit_*.deb "${web[@]}" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg -i"; }
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" | grep -q 'install ok installed' || fail "$p is not installed"
done
echo "installed: ${packages[*]}"

# The README in each package's doc folder (compressed where it is large).
for p in "${packages[@]}"; do
  doc=/usr/share/doc/$p/README.md
  if [ -f "$doc.gz" ]; then zcat "$doc.gz"; elif [ -f "$doc" ]; then cat "$doc"; fi |
    cmp -s - "$readme" || fail "$doc is not the source tree's README.md"
done
# What the README links beside it, as in the tree: each link of the
# documentation names a file of the doc folder.
for p in "${packages[@]}"; do
  doc=/usr/share/doc/$p links=0
  for page in "$doc/README.md" "$doc/NEWS.md" "$doc/r/NEWS.md" "$doc"/docs/*.md; do
    [ -f "$page" ] || fail "$page is not there (uncompressed)"
    while read -r target; do
      [ -e "$(dirname "$page")/$target" ] || fail "$page links $target, which is not there"
      links=$((links + 1))
    done < <(grep -oE '\]\([^)#: ]+[)#]' "$page" | sed -e 's/^..//' -e 's/.$//')
  done
  [ "$links" -gt 0 ] || fail "$doc/README.md and docs/ link nothing"
done
echo "README.md: in the doc folder of each package, with NEWS.md, r/NEWS.md and docs/ ($links links resolved in each)"
# The page: every script and style sheet it loads is beside it, and it
# names nothing on any other host (its icon is inline, a data: URL, which
# loads nothing).
if [ ${#web[@]} -gt 0 ]; then
  page=/usr/share/regfit/web
  [ -f "$page/index.html" ] || fail "regfit-web has no $page/index.html"
  loads=$(grep -oE '(src|href)="[^"]*"' "$page/index.html" | sed -E 's/^[a-z]+="(.*)"$/\1/' |
    grep -v -e '^#' -e '^data:' || true)
  [ -n "$loads" ] || fail "$page/index.html loads nothing"
  for file in $loads; do
    [ -f "$page/$file" ] || fail "$page/index.html loads $file, which is not in $page"
  done
  ! grep -qiE '(src|href|url)\(?=?"?(https?:)?//' "$page/index.html" "$page"/*.css ||
    fail "the page names another host"
  echo "regfit-web: $page/index.html and everything it loads ($(wc -w <<<"$loads") files) are installed"
fi

# The lines of an .EX block of an installed manual page as they read: the
# block whose first line starts with FIRST, from the line after START on
# (START empty: from its first line).
man_example() {  # PAGE FIRST START
  zcat "$1" | sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' \
                  -e 's/\\e/\\/g' |
    awk -v first="$2" -v start="$3" '
      /^\.EX$/ { block = 1; line = 0; on = (start == ""); next }
      /^\.EE$/ { if (found) exit; block = 0; next }
      block && ++line == 1 && index($0, first) == 1 { found = 1 }
      block && found && on { print }
      block && found && $0 == start { on = 1 }'
}
man1=/usr/share/man/man1/fitreport.1.gz man3=/usr/share/man/man3/regfit.3.gz
man3_c=/usr/share/man/man3/regfit_c.3.gz
man_example "$man1" '$ cat line-constrained.dat' '$ fitreport line-constrained.dat' >"$work/report.expected"
man_example "$man3" 'b0 = ' '' >"$work/example.expected"
man_example "$man3_c" 'estimate[0] ' '' >"$work/example_c.expected"
[ -s "$work/report.expected" ] || fail "fitreport(1) shows no run of fitreport line-constrained.dat"
[ -s "$work/example.expected" ] || fail "regfit(3) shows no output of the example program"
[ -s "$work/example_c.expected" ] || fail "regfit_c(3) shows no output of the C example"

# The program, from the system's path, on the example it ships where
# fitreport(1) says, which is the source tree's; the loader finds the
# library by itself.
shipped=/usr/share/doc/fitreport/examples
zcat "$man1" | grep -qF "$shipped/" || fail "fitreport(1) does not name $shipped/"
for f in "$examples"/*.dat; do
  cmp "$shipped/${f##*/}" "$f" || fail "$shipped/${f##*/} is not examples/${f##*/}"
done
[ "$(command -v fitreport)" = /usr/bin/fitreport ] || fail "fitreport is not /usr/bin/fitreport"
(cd "$shipped" && env -u LD_LIBRARY_PATH fitreport line-constrained.dat) >"$work/report" ||
  fail "fitreport line-constrained.dat ended with status $?"
diff "$work/report.expected" "$work/report" ||
  fail "fitreport line-constrained.dat prints other than fitreport(1) shows"
echo "fitreport: the report of line-constrained.dat is the one fitreport(1) shows"

# The manual pages, through man: fitreport(1), and regfit(3) under its own
# name and those of both functions.  Lines are filled, so runs of spaces
# are one.
page=$(MANWIDTH=80 man fitreport 2>&1 | tr -s ' ') || fail "man fitreport: $page"
grep -q 'fitreport - fit a linear model by weighted least squares' <<<"$page" ||
  fail "man fitreport shows no NAME line:"$'\n'"$(head -20 <<<"$page")"
for name in regfit reg_fit reg_predict; do
  page=$(MANWIDTH=80 man 3 "$name" 2>&1 | tr -s ' ') || fail "man 3 $name: $page"
  grep -q 'regfit, reg_fit, reg_predict - weighted least squares' <<<"$page" ||
    fail "man 3 $name shows no NAME line:"$'\n'"$(head -20 <<<"$page")"
done
for name in regfit_c regfit_fit regfit_fit_work regfit_diagnose regfit_read_problem regfit_strerror \
            regfit_acc_new regfit_acc_load; do
  page=$(MANWIDTH=80 man 3 "$name" 2>&1 | tr -s ' ') || fail "man 3 $name: $page"
  grep -q 'regfit_c, regfit_fit, regfit_fit_work, regfit_diagnose, regfit_predict' <<<"$page" ||
    fail "man 3 $name shows no NAME line:"$'\n'"$(head -20 <<<"$page")"
done
echo "man: fitreport(1), regfit(3), reg_fit(3), reg_predict(3), regfit_c(3) and its functions' names read"

# No RPATH: the packaged binaries rely on the system's library folders.
for elf in /usr/bin/fitreport /usr/lib/*/libregfit.so.1 /usr/lib/*/libregfit_c.so.1; do
  ! readelf -d "$elf" | grep -E '\((RPATH|RUNPATH)\)' || fail "$elf has an RPATH"
done

# The libraries' examples against /usr, as libregfit-dev ships them: their
# CMakeLists finds the package by itself; pkg-config gives the flags, with
# no system folder among them; the programs run without help.
example=/usr/share/doc/libregfit-dev/examples
for f in fit_line.cpp fit_line.c fit_line.f90 fit_chunks.c CMakeLists.txt; do
  cmp "$example/$f" "$examples/$f" || fail "libregfit-dev's example $f is not examples/$f"
done
cmake -S "$example" -B "$work/cmake" -DCMAKE_BUILD_TYPE=Release >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log"; fail "configuring the examples against find_package(regfit)"; }
grep -q "^regfit_DIR:PATH=/usr/lib/.*/cmake/regfit$" "$work/cmake/CMakeCache.txt" ||
  fail "find_package(regfit) found $(grep regfit_DIR "$work/cmake/CMakeCache.txt")"
cmake --build "$work/cmake" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "building with CMake"; }
env -u LD_LIBRARY_PATH "$work/cmake/fit_line" >"$work/example.cmake" ||
  fail "the example built with CMake ended with status $?"
diff "$work/example.expected" "$work/example.cmake" ||
  fail "the example built with CMake prints other than regfit(3) shows"
env -u LD_LIBRARY_PATH "$work/cmake/fit_line_c" >"$work/example_c.cmake" ||
  fail "the C example built with CMake ended with status $?"
diff "$work/example_c.expected" "$work/example_c.cmake" ||
  fail "the C example built with CMake prints other than regfit_c(3) shows"
env -u LD_LIBRARY_PATH "$work/cmake/fit_chunks_c" >"$work/example_chunks.cmake" ||
  fail "the C example in chunks built with CMake ended with status $?"
diff "$work/example_c.expected" "$work/example_chunks.cmake" ||
  fail "the C example in chunks built with CMake prints other than regfit_c(3) shows"
[ "$(pkg-config --modversion regfit)" = "$(dpkg-query -W -f='${Version}' libregfit-dev)" ] ||
  fail "pkg-config gives version $(pkg-config --modversion regfit)"
read -r -a flags <<<"$(pkg-config --cflags --libs regfit)"
[ "${flags[*]}" = -lregfit ] || fail "pkg-config --cflags --libs regfit gives '${flags[*]}', not -lregfit"
c++ -std=c++17 -ffp-contract=off -o "$work/pkg-config" "$examples/fit_line.cpp" \
    "${flags[@]}" || fail "building with pkg-config"
env -u LD_LIBRARY_PATH "$work/pkg-config" >"$work/example.pkg-config" ||
  fail "the example built with pkg-config ended with status $?"
diff "$work/example.expected" "$work/example.pkg-config" ||
  fail "the example built with pkg-config prints other than regfit(3) shows"
echo "the library's example: built against /usr with its CMakeLists and with pkg-config" \
     "(flags: ${flags[*]}); both print what regfit(3) shows"
[ "$(pkg-config --modversion regfit_c)" = "$(dpkg-query -W -f='${Version}' libregfit-dev)" ] ||
  fail "pkg-config gives regfit_c version $(pkg-config --modversion regfit_c)"
read -r -a flags_c <<<"$(pkg-config --cflags --libs regfit_c)"
[ "${flags_c[*]}" = -lregfit_c ] ||
  fail "pkg-config --cflags --libs regfit_c gives '${flags_c[*]}', not -lregfit_c"
# As the README builds it: C99, no C++ compiler involved.
cc -std=c99 -pedantic -ffp-contract=off -o "$work/pkg-config-c" "$examples/fit_line.c" \
   "${flags_c[@]}" -lm || fail "building the C example with pkg-config"
env -u LD_LIBRARY_PATH "$work/pkg-config-c" >"$work/example_c.pkg-config" ||
  fail "the C example built with pkg-config ended with status $?"
diff "$work/example_c.expected" "$work/example_c.pkg-config" ||
  fail "the C example built with pkg-config prints other than regfit_c(3) shows"
echo "the C interface's example: built against /usr with its CMakeLists and with pkg-config;" \
     "both print what regfit_c(3) shows"

# The Python package, with the system's python3 and libregfit_c.so.1: it
# has no library of its own.
loaded=$(cd "$work" && python3 -c 'import regfit; print(regfit.__file__, regfit.library_path, regfit.library_version)') ||
  fail "python3 cannot import regfit"
[ "$loaded" = "/usr/lib/python3/dist-packages/regfit/__init__.py libregfit_c.so.1 $(dpkg-query -W -f='${Version}' python3-regfit)" ] ||
  fail "regfit is imported as: $loaded"
# Its example prints the C++ example's estimates, standard errors and s2,
# which regfit(3) shows, and its prediction at t = 4.
shipped_py=/usr/share/doc/python3-regfit/examples/fit_line.py
cmp "$shipped_py" "$examples/fit_line.py" || fail "python3-regfit's example is not examples/fit_line.py"
(cd "$work" && python3 "$shipped_py") >"$work/example.python" ||
  fail "the Python example ended with status $?"
diff <(grep -v '^3\*b0' "$work/example.expected") <(grep -v '^at t = 4' "$work/example.python") ||
  fail "the Python example's figures are not those regfit(3) shows"
# python3 -m regfit gives the program's figures: the parameter lines of
# the report, printed from them in the report's format, are the program's.
(cd "$shipped" && python3 -m regfit line-constrained.dat) >"$work/figures.json" ||
  fail "python3 -m regfit line-constrained.dat ended with status $?"
python3 -c 'import json, sys
for j, p in enumerate(json.load(open(sys.argv[1]))["parameters"]):
    print("  par(%d) = %.9f %.9f" % (j, p["estimate"], p["se"]))' "$work/figures.json" \
  >"$work/par.python"
diff <(grep '^  par(' "$work/report") "$work/par.python" ||
  fail "python3 -m regfit gives other estimates and standard errors than fitreport prints"
echo "python3-regfit: imported with the system's libregfit_c.so.1; its example and python3 -m regfit give the figures of regfit(3) and fitreport"

dpkg --purge "${packages[@]}" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --purge"; }
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case $status in
    "" | "unknown ok not-installed") ;;
    *) fail "$p is still known to dpkg: $status" ;;
  esac
done
snapshot >"$work/after"
diff "$work/before" "$work/after" >"$work/left" || fail "purging changed the file system:"$'\n'"$(cat "$work/left")"
ldconfig -p | grep -q libregfit && fail "the loader's cache still names libregfit"
rm -rf "$work"
echo "purged: nothing of the packages is left"
