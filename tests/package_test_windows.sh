#!/usr/bin/env bash
# package_test_windows.sh BUILD_DIR SCRATCH SOURCE_DIR VERSION TOOLCHAIN [PAGE]: makes
# the Windows .zip with cpack as the README says, checks that it lands in the
# build folder as regfit-VERSION-Windows-x86_64.zip, and its contents; unpacks it into a
# scratch folder, runs the program from its bin/ there (it finds regfit.dll
# beside it, and needs nothing else), and builds the example program against
# the unpacked tree through find_package with the MinGW compiler of the
# TOOLCHAIN file, then runs it with the unpacked bin/ on its DLL search path.
# PAGE, the folder of the page as built (REGFIT_WEB), is in the .zip under
# share/regfit/web, file for file.  REGFIT_LAUNCHER is the command that runs
# a Windows program (wine), its words separated by "|".
set -eu
build=$1 scratch=$2 src=$3 version=$4 toolchain=$5 page=${6:-}
IFS='|' read -r -a launcher <<<"${REGFIT_LAUNCHER:-}"
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$scratch"
mkdir -p "$scratch/cwd"
touch "$scratch/stamp"
(cd "$scratch/cwd" && cpack --config "$build/CPackConfig.cmake" >/dev/null)
name=regfit-$version-Windows-x86_64
made=$(find "$build" -maxdepth 1 -type f -newer "$scratch/stamp" \( -name '*.tar*' -o -name '*.zip' \) \
       -printf '%f\n')
[ "$made" = "$name.zip" ] || fail "cpack made '$made' in the build folder, not $name.zip"

(cd "$scratch" && cmake -E tar xf "$build/$name.zip")
root=$scratch/$name
for p in bin/fitreport.exe bin/regfit.dll lib/libregfit.dll.a include/regfit/regfit.h \
         lib/cmake/regfit/regfitConfig.cmake lib/cmake/regfit/regfitTargets.cmake \
         share/doc/regfit/LICENSE share/man/man1/fitreport.1 share/man/man3/regfit.3; do
  [ -f "$root/$p" ] || fail "$p is not in $name.zip"
done
if [ -n "$page" ]; then
  diff -r "$page" "$root/share/regfit/web" || fail "share/regfit/web in $name.zip is not the page as built"
elif [ -e "$root/share/regfit" ]; then
  fail "$name.zip holds share/regfit, but no page was built"
fi
strays=$(cd "$root/bin" && ls | grep -vxE 'fitreport\.exe|regfit\.dll' || true)
[ -z "$strays" ] || fail "bin/ holds more than the program and the DLL: $strays"

# The program as unpacked, byte for byte the Linux report.
(cd "$src/examples" && "${launcher[@]}" "$root/bin/fitreport.exe" line-constrained.dat) \
  >"$scratch/report"
cmp "$scratch/report" "$src/tests/cli/line-constrained.out" || fail "the unpacked program's report differs"

# A user's program, built against the unpacked tree, with the runtime linked
# in as ours is so that it runs with nothing installed.  The toolchain looks
# for packages under the MinGW root only, so the package's folder is named
# as regfit_DIR.  The program writes in text mode: its lines end with CR LF.
cmake -S "$src/tests/consumer" -B "$scratch/consumer" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -Dregfit_DIR="$root/lib/cmake/regfit" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_EXE_LINKER_FLAGS="-static -static-libgcc -static-libstdc++" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
exe=$scratch/consumer/consumer.exe
[ -f "$exe" ] || fail "the consumer was not built"
bin_windows="Z:${root//\//\\}\\bin"
WINEPATH="$bin_windows" "${launcher[@]}" "$exe" >"$scratch/consumer.out"
sed 's/$/\r/' "$src/tests/example/fit_line.out" | cmp - "$scratch/consumer.out" ||
  fail "the consumer's output differs from the example's"
echo "the .zip holds the deliverables, and its program and library work from where it is unpacked"
