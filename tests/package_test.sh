#!/usr/bin/env bash
# package_test.sh BUILD_DIR SCRATCH SOURCE_DIR VERSION: makes the packages
# with cpack, checks the Debian packages' names, dependencies and contents,
# unpacks them into a scratch folder (never into the system), runs the
# program from there and builds the example program against the unpacked
# development package; checks the contents of the .tar.gz.  Without
# dpkg-deb the test exits with 77: skipped.
set -eu
build=$1 scratch=$2 src=$3 version=$4
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed"; exit 77; }
rm -rf "$scratch"
mkdir -p "$scratch"
cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$scratch/packages" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
deb() { ls "$scratch"/packages/"$1"_"$version"_*.deb 2>/dev/null || fail "no package $1"; }
depends() { dpkg-deb -f "$(deb "$1")" Depends; }
holds() {  # PACKAGE PATH...
  local list p
  list=$(dpkg-deb -c "$(deb "$1")")
  shift
  for p in "$@"; do grep -qF "./usr/$p" <<<"$list" || fail "$p is not in the package"; done
}

grep -qE '(^|, )libc6( |,|$)' <<<"$(depends libregfit1)" || fail "libregfit1 Depends: $(depends libregfit1)"
[ "$(depends libregfit-dev)" = "libregfit1 (= $version)" ] || fail "libregfit-dev Depends: $(depends libregfit-dev)"
grep -qF "libregfit1 (= $version)" <<<"$(depends fitreport)" || fail "fitreport Depends: $(depends fitreport)"
grep -qE '(^|, )libc6( |,|$)' <<<"$(depends fitreport)" || fail "fitreport Depends: $(depends fitreport)"
holds libregfit1 lib/libregfit.so.1 share/doc/regfit/LICENSE
holds libregfit-dev include/regfit/regfit.h lib/libregfit.so lib/cmake/regfit/regfitConfig.cmake \
      lib/pkgconfig/regfit.pc share/man/man3/regfit.3 share/man/man3/reg_fit.3
holds fitreport bin/fitreport share/man/man1/fitreport.1

root=$scratch/root
for p in libregfit1 libregfit-dev fitreport; do dpkg-deb -x "$(deb $p)" "$root"; done
out=$(cd "$src/examples" && env -u LD_LIBRARY_PATH "$root/usr/bin/fitreport" line-constrained.dat)
diff <(printf '%s\n' "$out") "$src/tests/cli/line-constrained.out"
cmake -S "$src/tests/consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
"$scratch/consumer/consumer" | diff - "$src/tests/example/fit_line.out"

tgz=$scratch/packages/regfit-$version.tar.gz
listing=$(tar tzf "$tgz")
for p in bin/fitreport lib/libregfit.so.1 include/regfit/regfit.h share/man/man1/fitreport.1 \
         share/man/man3/regfit.3 share/doc/regfit/LICENSE lib/pkgconfig/regfit.pc; do
  grep -qF "regfit-$version/usr/$p" <<<"$listing" || fail "$p is not in $(basename "$tgz")"
done
echo "packages: dependencies and contents right, the unpacked program and library work"
