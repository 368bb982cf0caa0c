#!/usr/bin/env bash
# debian_install_check.sh DEBS SOURCE: run as root inside a Debian root made
# for it (.ci/debian-packages makes one), never on a machine in use. Installs
# the packages libregfit1, libregfit-dev and fitreport from the folder DEBS
# with dpkg -i; runs the program on an example it ships and checks its report
# against the golden one of the source tree SOURCE; reads fitreport(1) and
# regfit(3) with man; builds examples/fit_line.cpp against /usr through
# find_package(regfit) and through pkg-config, and runs both; checks that
# no installed binary has an RPATH; then purges the packages and checks that
# nothing of them is left: the file system holds what it held before.
set -euo pipefail
debs=$1 src=$2
fail() { echo "FAIL: $*"; exit 1; }
[ "$(id -u)" = 0 ] || fail "not root"
for tool in dpkg cmake make c++ pkg-config man readelf; do
  command -v "$tool" >/dev/null || fail "$tool is not installed in this root"
done
export LC_ALL=C.UTF-8
work=$(mktemp -d)
packages=(libregfit1 libregfit-dev fitreport)

# Every path of the system, less what is not the packages' (dpkg's own
# records and logs, caches such as man's index, scratch folders).
snapshot() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/tmp -o -path /var/lib/dpkg -o -path /var/log -o -path /var/cache \
    -o -path /regfit-check -o -path /root \) -prune -o -print | sort
}
snapshot >"$work/before"

for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' &&
    fail "$p is installed before the check"
done
dpkg -i "$debs"/libregfit1_*.deb "$debs"/libregfit-dev_*.deb "$debs"/fitreport_*.deb >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg -i"; }
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" | grep -q 'install ok installed' || fail "$p is not installed"
done
echo "installed: ${packages[*]}"

# The program, from the system's path, on an example it ships; the loader
# finds the library by itself.
examples=/usr/share/doc/fitreport/examples
[ "$(command -v fitreport)" = /usr/bin/fitreport ] || fail "fitreport is not /usr/bin/fitreport"
out=$(cd "$examples" && env -u LD_LIBRARY_PATH fitreport line-constrained.dat)
diff <(printf '%s\n' "$out") "$src/tests/cli/line-constrained.out" ||
  fail "fitreport on $examples/line-constrained.dat"
echo "fitreport: the report of line-constrained.dat is the golden one"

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

# The example program against /usr: CMake finds the package by itself, and
# pkg-config gives the flags; both programs run without help.
expected=$src/tests/example/fit_line.out
cmake -S "$src/tests/consumer" -B "$work/cmake" -DCMAKE_BUILD_TYPE=Release >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log"; fail "configuring against find_package(regfit)"; }
grep -q "regfit_DIR:PATH=/usr/lib/.*/cmake/regfit" "$work/cmake/CMakeCache.txt" ||
  fail "find_package(regfit) found $(grep regfit_DIR "$work/cmake/CMakeCache.txt")"
cmake --build "$work/cmake" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "building with CMake"; }
env -u LD_LIBRARY_PATH "$work/cmake/consumer" | diff - "$expected" || fail "the example built with CMake"
[ "$(pkg-config --modversion regfit)" = "$(dpkg-query -W -f='${Version}' libregfit-dev)" ] ||
  fail "pkg-config gives version $(pkg-config --modversion regfit)"
# shellcheck disable=SC2046
c++ -std=c++17 -ffp-contract=off -o "$work/pkg-config" /usr/share/doc/libregfit-dev/examples/fit_line.cpp \
    $(pkg-config --cflags --libs regfit) || fail "building with pkg-config"
env -u LD_LIBRARY_PATH "$work/pkg-config" | diff - "$expected" || fail "the example built with pkg-config"
echo "examples/fit_line.cpp: built against /usr with CMake and with pkg-config, both print the golden output"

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
