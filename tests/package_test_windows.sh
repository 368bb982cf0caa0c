#!/usr/bin/env bash
# package_test_windows.sh BUILD_DIR SCRATCH SOURCE_DIR VERSION TOOLCHAIN OBJDUMP WINDRES HTML [PAGE]:
# makes the Windows .zip with cpack as docs/windows.md says, checks that it
# lands in the build folder as regfit-VERSION-Windows-x86_64.zip, and holds
# exactly what it should, every entry a file or a folder (no link, which a
# Windows extractor would make a file of a few bytes): README.txt at the top,
# text with CR LF line ends; the README with NEWS.md, r/NEWS.md and docs/
# (every link of theirs naming a file it holds), the licence, the libraries'
# examples and the example data as in the source tree; with HTML=ON the manual pages
# as HTML.  Checks with the
# MinGW OBJDUMP and WINDRES that its executables are stripped and carry the
# version resource of VERSION, and the program its manifest, long-path
# aware.  Then unpacks it into a scratch folder, runs the program from its
# bin/ there on the example data it holds (it finds regfit.dll beside it,
# and needs nothing else), and builds the libraries' examples (C++, and the
# two C ones through regfit_c.dll) as the .zip holds them, with their CMakeLists and
# the MinGW compilers of the TOOLCHAIN file, and runs them with the unpacked
# bin/ on their DLL search path.  With HTML=OFF
# (no mandoc when the build was configured) all the rest is checked, and the
# test ends with 77: skipped, not passed.  REGFIT_LAUNCHER is the command that
# runs a Windows program (wine), its words separated by "|".  PAGE, the
# folder of the web page as built (REGFIT_WEB), is in the .zip under
# share/regfit/web, file for file; so are lib/regfit_c.def and the MSVC
# import library lib/regfit_c.lib as built.  A build without the page
# (no PAGE) or without regfit_c.lib makes no .zip: cpack must refuse,
# saying how to have them, and the test ends with 77.
set -eu
build=$1 scratch=$2 src=$3 version=$4 toolchain=$5 objdump=$6 windres=$7 html=$8 page=${9:-}
IFS='|' read -r -a launcher <<<"${REGFIT_LAUNCHER:-}"
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$scratch"
mkdir -p "$scratch/cwd"
touch "$scratch/stamp"
name=regfit-$version-Windows-x86_64
if [ -z "$page" ] || [ ! -f "$build/windows/regfit_c.lib" ]; then
  if (cd "$scratch/cwd" && cpack --config "$build/CPackConfig.cmake") >"$scratch/cpack.log" 2>&1; then
    fail "cpack made a .zip without the page or regfit_c.lib"
  fi
  grep -q -e '-DREGFIT_WEB=ON' -e 'llvm-dlltool' "$scratch/cpack.log" ||
    fail "cpack refused the .zip without saying why:"$'\n'"$(tail -5 "$scratch/cpack.log")"
  find "$build" -maxdepth 1 -newer "$scratch/stamp" -name '*.zip' | grep -q . &&
    fail "cpack left a .zip without the page or regfit_c.lib"
  echo "this build has no page (REGFIT_WEB=OFF) or no regfit_c.lib (no llvm-dlltool), and cpack" \
       "refuses the .zip, saying so:"
  sed -n '/^CMake Error/,/^$/p' "$scratch/cpack.log" | tail -n +2
  exit 77
fi
(cd "$scratch/cwd" && cpack --config "$build/CPackConfig.cmake" >/dev/null)
made=$(find "$build" -maxdepth 1 -type f -newer "$scratch/stamp" \( -name '*.tar*' -o -name '*.zip' \) \
       -printf '%f\n')
[ "$made" = "$name.zip" ] || fail "cpack made '$made' in the build folder, not $name.zip"

# Every entry that is not a folder, with its kind; the export's
# per-configuration file under one name.
listing=$(cmake -E tar tvf "$build/$name.zip" | awk '$1 !~ /^d/ {print substr($1, 1, 1), $NF}' |
          sed -e 's/regfitTargets-[a-z]*\.cmake/regfitTargets-CONFIG.cmake/' | sort)
pages=""
[ "$html" = ON ] && pages="fitreport.1 regfit.3 regfit_c.3"
# A part of the list that is empty (the HTML pages', without mandoc) leaves
# no line.
expected=$(grep -v '^$' <<LIST | sort
- $name/README.txt
- $name/bin/fitreport.exe
- $name/bin/regfit.dll
- $name/bin/regfit_c.dll
- $name/include/regfit/regfit.h
- $name/include/regfit_c/regfit_c.h
- $name/include/regfit_c/regfit_c.f90
- $name/lib/libregfit.dll.a
- $name/lib/libregfit_c.dll.a
- $name/lib/regfit_c.def
- $name/lib/regfit_c.lib
- $name/lib/cmake/regfit/regfitConfig.cmake
- $name/lib/cmake/regfit/regfitConfigVersion.cmake
- $name/lib/cmake/regfit/regfitTargets-CONFIG.cmake
- $name/lib/cmake/regfit/regfitTargets.cmake
- $name/lib/pkgconfig/regfit.pc
- $name/lib/pkgconfig/regfit_c.pc
- $name/share/doc/regfit/LICENSE
- $name/share/doc/regfit/NEWS.md
- $name/share/doc/regfit/README.md
- $name/share/doc/regfit/r/NEWS.md
$(cd "$src/docs" && for f in *; do echo "- $name/share/doc/regfit/docs/$f"; done)
- $name/share/doc/regfit/examples/CMakeLists.txt
- $name/share/doc/regfit/examples/fit_line.c
- $name/share/doc/regfit/examples/fit_line.cpp
- $name/share/doc/regfit/examples/fit_line.f90
- $name/share/doc/regfit/examples/fit_chunks.c
- $name/share/man/man1/fitreport.1
- $name/share/man/man3/regfit.3
- $name/share/man/man3/regfit_c.3
$(cd "$src/examples" && for f in *.dat; do echo "- $name/share/doc/fitreport/examples/$f"; done)
$(for p in $pages; do echo "- $name/share/doc/regfit/html/$p.html"; done)
$(cd "$page" && find . -type f | sed "s|^\./|- $name/share/regfit/web/|")
LIST
)
[ "$listing" = "$expected" ] ||
  fail "$name.zip holds, against what it should:"$'\n'"$(diff <(echo "$expected") <(echo "$listing"))"

(cd "$scratch" && cmake -E tar xf "$build/$name.zip")
root=$scratch/$name
diff -r "$page" "$root/share/regfit/web" || fail "share/regfit/web in $name.zip is not the page as built"
for f in regfit_c.def regfit_c.lib; do
  cmp "$build/windows/$f" "$root/lib/$f" || fail "lib/$f in $name.zip is not the one built"
done

# The texts: README.txt printable with CR LF line ends, naming the version
# and the way to run the example; the rest as in the source tree.
readme=$root/README.txt
grep -q "regfit $version for Windows" "$readme" || fail "README.txt does not name version $version"
grep -qF 'bin\fitreport.exe share\doc\fitreport\examples\line-constrained.dat' "$readme" ||
  fail "README.txt does not say how to run the example"
[ "$(tr -d '\r' <"$readme" | wc -l)" = "$(grep -c $'\r$' "$readme")" ] ||
  fail "README.txt has a line that does not end with CR LF"
LC_ALL=C grep -q $'[^\t\r -~]' "$readme" && fail "README.txt holds bytes that are not printable ASCII"
# Everything its "What is here" lists is here, the page among it; the
# import libraries it names in lib\ too.
listed=$(tr -d '\r' <"$readme" | sed -n '/^What is here$/,/^Running the program$/ s/^  \([a-z][^ ]*\).*/\1/p')
[ "$(wc -l <<<"$listed")" -ge 10 ] || fail "README.txt lists only:"$'\n'"$listed"
grep -qx 'share\\regfit\\web\\index.html' <<<"$listed" || fail "README.txt does not list the page"
while read -r entry; do
  [ "$html" != ON ] && [ "$entry" = 'share\doc\regfit\html\' ] && continue
  [ -e "$root/${entry//\\//}" ] || fail "README.txt lists $entry, which $name.zip does not hold"
done <<<"$listed"
for f in libregfit.dll.a libregfit_c.dll.a regfit_c.lib regfit_c.def; do
  grep -q "$f" "$readme" && [ -f "$root/lib/$f" ] || fail "README.txt does not name lib\\$f, or it is not there"
done
for f in README.md NEWS.md r/NEWS.md $(cd "$src" && echo docs/*) LICENSE examples/CMakeLists.txt \
         examples/fit_line.cpp examples/fit_line.c examples/fit_line.f90 examples/fit_chunks.c; do
  cmp "$root/share/doc/regfit/$f" "$src/$f" || fail "share/doc/regfit/$f is not the source tree's"
done
doc=$root/share/doc/regfit links=0
for page in "$doc/README.md" "$doc/NEWS.md" "$doc/r/NEWS.md" "$doc"/docs/*.md; do
  while read -r target; do
    [ -e "$(dirname "$page")/$target" ] || fail "share/doc/regfit/${page#"$doc/"} links $target, which is not there"
    links=$((links + 1))
  done < <(grep -oE '\]\([^)#: ]+[)#]' "$page" | sed -e 's/^..//' -e 's/.$//')
done
[ "$links" -gt 0 ] || fail "share/doc/regfit/README.md and docs/ link nothing"
for f in "$src"/examples/*.dat; do
  cmp "$f" "$root/share/doc/fitreport/examples/${f##*/}" || fail "${f##*/} is not the source tree's"
done
for p in $pages; do
  rendered=$root/share/doc/regfit/html/$p.html
  grep -q '^<html' "$rendered" && grep -q 'class="Sh" id="NAME"' "$rendered" ||
    fail "$p.html is not the page rendered as HTML"
done

# The executables: no symbols or debugging sections; the version resource of
# this version, and the program's manifest.
IFS=. read -r major minor patch <<<"$version"
for exe in fitreport.exe regfit.dll regfit_c.dll; do
  f=$root/bin/$exe
  ! "$objdump" -h "$f" | grep -q '\.debug' || fail "$exe has debugging sections"
  "$objdump" -t "$f" | grep -q '^\[' && fail "$exe has a symbol table"
  rc=$("$windres" -J coff -O rc -i "$f") || fail "windres cannot read the resources of $exe"
  grep -q "FILEVERSION $major, $minor, $patch, 0" <<<"$rc" || fail "$exe has no version resource of $version"
  grep -q "VALUE \"ProductVersion\", \"$version\"" <<<"$rc" || fail "$exe does not name version $version"
  grep -q "VALUE \"OriginalFilename\", \"$exe\"" <<<"$rc" || fail "$exe's version resource names another file"
  if [ "$exe" = fitreport.exe ]; then
    grep -q '^1 24 ' <<<"$rc" || fail "fitreport.exe has no manifest (resource 1 of type 24)"
    grep -q 'longPathAware>true</' <<<"$rc" || fail "fitreport.exe's manifest is not long-path aware"
  fi
done
strays=$(cd "$root/bin" && ls | grep -vxE 'fitreport\.exe|regfit\.dll|regfit_c\.dll' || true)
[ -z "$strays" ] || fail "bin/ holds more than the program and the DLLs: $strays"

# The program as unpacked, on the example data it holds, byte for byte the
# Linux report.
(cd "$root/share/doc/fitreport/examples" && "${launcher[@]}" "$root/bin/fitreport.exe" line-constrained.dat) \
  >"$scratch/report"
cmp "$scratch/report" "$src/tests/cli/line-constrained.out" || fail "the unpacked program's report differs"

# The library's example as the .zip holds it, built as a user would, with
# the runtime linked in as ours is so that it runs with nothing installed.
# The toolchain looks for packages under the MinGW root only, so the
# package's folder is named as regfit_DIR.  The program writes in text
# mode: its lines end with CR LF.
cmake -S "$root/share/doc/regfit/examples" -B "$scratch/fit_line" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -Dregfit_DIR="$root/lib/cmake/regfit" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_EXE_LINKER_FLAGS="-static -static-libgcc -static-libstdc++" >/dev/null
cmake --build "$scratch/fit_line" >/dev/null
exe=$scratch/fit_line/fit_line.exe
[ -f "$exe" ] || fail "the example was not built"
bin_windows="Z:${root//\//\\}\\bin"
WINEPATH="$bin_windows" "${launcher[@]}" "$exe" >"$scratch/fit_line.out"
sed 's/$/\r/' "$src/tests/example/fit_line.out" | cmp - "$scratch/fit_line.out" ||
  fail "the example's output differs from the golden one"
WINEPATH="$bin_windows" "${launcher[@]}" "$scratch/fit_line/fit_line_c.exe" >"$scratch/fit_line_c.out"
sed 's/$/\r/' "$src/tests/example/fit_line_c.out" | cmp - "$scratch/fit_line_c.out" ||
  fail "the C example's output differs from the golden one"
WINEPATH="$bin_windows" "${launcher[@]}" "$scratch/fit_line/fit_chunks_c.exe" >"$scratch/fit_chunks_c.out"
sed 's/$/\r/' "$src/tests/example/fit_line_c.out" | cmp - "$scratch/fit_chunks_c.out" ||
  fail "the C example in chunks prints other than the C example's golden output"
if [ "$html" != ON ]; then
  echo "the rest passed, but mandoc was not found when the build was configured: the .zip holds no HTML pages"
  exit 77
fi
echo "the .zip holds the deliverables as a Windows user needs them, and its program and library work" \
     "from where it is unpacked"
