#!/usr/bin/env bash
# debian_install_check.sh DEBS EXAMPLES: run as root inside a Debian root
# made for it (.ci/debian-packages and .ci/fresh-root make one), never on a
# machine in use. Installs the tools it needs where the root lacks them
# (cmake, make, g++, pkgconf, man-db, binutils), then the packages libregfit1, libregfit-dev and
# fitreport, and regfit-web where DEBS holds it, from the folder DEBS with
# dpkg -i; checks that the page has every file it loads, and nothing from
# elsewhere; runs the program on the
# example it ships and checks its report against the example run of the
# installed fitreport(1); reads fitreport(1) and regfit(3) with man; builds
# EXAMPLES/fit_line.cpp (EXAMPLES: a copy of the source tree's examples/)
# against /usr through find_package(regfit) and through pkg-config, and
# checks what both print against the output regfit(3) shows; checks that
# no installed binary has an RPATH; then purges the packages and checks that
# nothing of them is left: the file system holds what it held before.
# The manual pages are the reference here as they are installed: the test
# suite holds their examples to the golden files.
set -euo pipefail
debs=$1 examples=$2
fail() { echo "FAIL: $*"; exit 1; }
[ "$(id -u)" = 0 ] || fail "not root"
# The tools of the check, installed first where the root lacks them.
need=()
for tool in cmake:cmake make:make c++:g++ pkg-config:pkgconf man:man-db readelf:binutils; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]} for the check"
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -qq --no-install-recommends "${need[@]}"; } >/dev/null 2>&1 ||
    fail "this root lacks ${need[*]}, which could not be installed"
fi
export LC_ALL=C.UTF-8
work=$(mktemp -d)
packages=(libregfit1 libregfit-dev fitreport)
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
dpkg -i "$debs"/libregfit1_*.deb "$debs"/libregfit-dev_*.deb "$debs"/fitreport_*.deb "${web[@]}" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg -i"; }
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" | grep -q 'install ok installed' || fail "$p is not installed"
done
echo "installed: ${packages[*]}"

# The page: every script and style sheet it loads is beside it, and it
# names nothing on any other host.
if [ ${#web[@]} -gt 0 ]; then
  page=/usr/share/regfit/web
  [ -f "$page/index.html" ] || fail "regfit-web has no $page/index.html"
  loads=$(grep -oE '(src|href)="[^"]*"' "$page/index.html" | sed -E 's/^[a-z]+="(.*)"$/\1/' | grep -v '^#' || true)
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
man_example "$man1" '$ cat line-constrained.dat' '$ fitreport line-constrained.dat' >"$work/report.expected"
man_example "$man3" 'b0 = ' '' >"$work/example.expected"
[ -s "$work/report.expected" ] || fail "fitreport(1) shows no run of fitreport line-constrained.dat"
[ -s "$work/example.expected" ] || fail "regfit(3) shows no output of the example program"

# The program, from the system's path, on the example it ships, which is
# the source tree's; the loader finds the library by itself.
shipped=/usr/share/doc/fitreport/examples
cmp "$shipped/line-constrained.dat" "$examples/line-constrained.dat" ||
  fail "$shipped/line-constrained.dat is not examples/line-constrained.dat"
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
echo "man: fitreport(1), regfit(3), reg_fit(3), reg_predict(3) read"

# No RPATH: the packaged binaries rely on the system's library folders.
for elf in /usr/bin/fitreport /usr/lib/*/libregfit.so.1; do
  ! readelf -d "$elf" | grep -E '\((RPATH|RUNPATH)\)' || fail "$elf has an RPATH"
done

# The example program against /usr: CMake finds the package by itself (a
# project of several parts finds it more than once), pkg-config gives the
# flags; both programs run without help.
cmp /usr/share/doc/libregfit-dev/examples/fit_line.cpp "$examples/fit_line.cpp" ||
  fail "libregfit-dev's example is not examples/fit_line.cpp"
mkdir -p "$work/project"
cat >"$work/project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(consumer LANGUAGES CXX)
find_package(regfit 1.0 REQUIRED)
find_package(regfit 1.0 REQUIRED)
add_executable(fit_line $examples/fit_line.cpp)
target_compile_options(fit_line PRIVATE -ffp-contract=off)
target_link_libraries(fit_line PRIVATE regfit::regfit)
EOF
cmake -S "$work/project" -B "$work/cmake" -DCMAKE_BUILD_TYPE=Release >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log"; fail "configuring against find_package(regfit)"; }
grep -q "^regfit_DIR:PATH=/usr/lib/.*/cmake/regfit$" "$work/cmake/CMakeCache.txt" ||
  fail "find_package(regfit) found $(grep regfit_DIR "$work/cmake/CMakeCache.txt")"
cmake --build "$work/cmake" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "building with CMake"; }
env -u LD_LIBRARY_PATH "$work/cmake/fit_line" >"$work/example.cmake" ||
  fail "the example built with CMake ended with status $?"
diff "$work/example.expected" "$work/example.cmake" ||
  fail "the example built with CMake prints other than regfit(3) shows"
[ "$(pkg-config --modversion regfit)" = "$(dpkg-query -W -f='${Version}' libregfit-dev)" ] ||
  fail "pkg-config gives version $(pkg-config --modversion regfit)"
# shellcheck disable=SC2046
c++ -std=c++17 -ffp-contract=off -o "$work/pkg-config" "$examples/fit_line.cpp" \
    $(pkg-config --cflags --libs regfit) || fail "building with pkg-config"
env -u LD_LIBRARY_PATH "$work/pkg-config" >"$work/example.pkg-config" ||
  fail "the example built with pkg-config ended with status $?"
diff "$work/example.expected" "$work/example.pkg-config" ||
  fail "the example built with pkg-config prints other than regfit(3) shows"
echo "examples/fit_line.cpp: built against /usr with CMake and with pkg-config;" \
     "both print what regfit(3) shows"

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
