#!/usr/bin/env bash
# package_test.sh CPACK BUILD_DIR SCRATCH SOURCE_DIR VERSION LIBDIR INSTALL_RPATH [PAGE]: makes
# the binary tarball as docs/packages.md says, with CPACK --config BUILD_DIR/CPackConfig.cmake
# from another folder, and checks that it lands in the build folder alone, under the name
# regfit-VERSION-SYSTEM-PROCESSOR.tar.gz of this machine, holding exactly the installed
# files (the libraries under LIBDIR; the README with NEWS.md, r/NEWS.md and docs/, the
# example data files and the libraries' examples with their CMakeLists, as in the source
# tree); unpacks it into a scratch folder, checks that every link of the README, NEWS.md
# and docs/ names a file it holds, runs the program there on the example data it holds,
# and builds the libraries' examples, C++ and C (fit_line.c and fit_chunks.c), as it
# holds them, with their own CMakeLists, against the unpacked tree.
# INSTALL_RPATH is OFF where the build leaves the RPATH out (CMAKE_SKIP_INSTALL_RPATH):
# then the unpacked program is shown its library through LD_LIBRARY_PATH instead.
# PAGE, the folder of the page as built (REGFIT_WEB), is in the tarball under
# share/regfit/web, file for file.
set -eu
cpack=$1 build=$2 scratch=$3 src=$4 version=$5 libdir=$6 rpath=$7 page=${8:-}
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$scratch"
mkdir -p "$scratch/cwd"
touch "$scratch/stamp"
(cd "$scratch/cwd" && "$cpack" --config "$build/CPackConfig.cmake" >/dev/null)

name=regfit-$version-$(uname -s)-$(uname -m)
[ -z "$(ls -A "$scratch/cwd")" ] || fail "cpack wrote into the folder it ran in: $(ls -A "$scratch/cwd")"
made=$(find "$build" -maxdepth 1 -type f -newer "$scratch/stamp" \( -name '*.tar*' -o -name '*.zip' \) \
       -printf '%f\n')
[ "$made" = "$name.tar.gz" ] || fail "cpack made '$made' in the build folder, not $name.tar.gz"

# Every file and link, with its kind; the export's per-configuration file under one name.
listing=$(tar tvzf "$build/$name.tar.gz" | awk '$1 !~ /^d/ {print substr($1, 1, 1), $6 ($7 ? " " $7 " " $8 : "")}' |
          sed -e 's/regfitTargets-[a-z]*\.cmake/regfitTargets-CONFIG.cmake/' | sort)
expected=$({ cat <<EOF
- $name/bin/fitreport
- $name/include/regfit/regfit.h
- $name/include/regfit_c/regfit_c.f90
- $name/include/regfit_c/regfit_c.h
- $name/$libdir/cmake/regfit/regfitConfig.cmake
- $name/$libdir/cmake/regfit/regfitConfigVersion.cmake
- $name/$libdir/cmake/regfit/regfitTargets-CONFIG.cmake
- $name/$libdir/cmake/regfit/regfitTargets.cmake
- $name/$libdir/libregfit.so.$version
l $name/$libdir/libregfit.so.${version%%.*} -> libregfit.so.$version
l $name/$libdir/libregfit.so -> libregfit.so.${version%%.*}
- $name/$libdir/libregfit_c.so.$version
l $name/$libdir/libregfit_c.so.${version%%.*} -> libregfit_c.so.$version
l $name/$libdir/libregfit_c.so -> libregfit_c.so.${version%%.*}
- $name/$libdir/pkgconfig/regfit.pc
- $name/$libdir/pkgconfig/regfit_c.pc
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
$(cd "$src/examples" && for f in *.dat; do echo "- $name/share/doc/fitreport/examples/$f"; done)
- $name/share/man/man1/fitreport.1
- $name/share/man/man3/regfit.3
l $name/share/man/man3/reg_fit.3 -> regfit.3
l $name/share/man/man3/reg_predict.3 -> regfit.3
- $name/share/man/man3/regfit_c.3
l $name/share/man/man3/regfit_acc_add.3 -> regfit_c.3
l $name/share/man/man3/regfit_acc_add_residuals.3 -> regfit_c.3
l $name/share/man/man3/regfit_acc_finish.3 -> regfit_c.3
l $name/share/man/man3/regfit_acc_free.3 -> regfit_c.3
l $name/share/man/man3/regfit_acc_info.3 -> regfit_c.3
l $name/share/man/man3/regfit_acc_load.3 -> regfit_c.3
l $name/share/man/man3/regfit_acc_merge.3 -> regfit_c.3
l $name/share/man/man3/regfit_acc_new.3 -> regfit_c.3
l $name/share/man/man3/regfit_acc_save.3 -> regfit_c.3
l $name/share/man/man3/regfit_acc_solve.3 -> regfit_c.3
l $name/share/man/man3/regfit_acc_totals.3 -> regfit_c.3
l $name/share/man/man3/regfit_covariance.3 -> regfit_c.3
l $name/share/man/man3/regfit_diagnose.3 -> regfit_c.3
l $name/share/man/man3/regfit_fit.3 -> regfit_c.3
l $name/share/man/man3/regfit_fit_work.3 -> regfit_c.3
l $name/share/man/man3/regfit_fixed_parameters.3 -> regfit_c.3
l $name/share/man/man3/regfit_free_problem.3 -> regfit_c.3
l $name/share/man/man3/regfit_parse_constraint.3 -> regfit_c.3
l $name/share/man/man3/regfit_predict.3 -> regfit_c.3
l $name/share/man/man3/regfit_read_problem.3 -> regfit_c.3
l $name/share/man/man3/regfit_read_problem_text.3 -> regfit_c.3
l $name/share/man/man3/regfit_report_is_result.3 -> regfit_c.3
l $name/share/man/man3/regfit_statistics.3 -> regfit_c.3
l $name/share/man/man3/regfit_strerror.3 -> regfit_c.3
l $name/share/man/man3/regfit_version.3 -> regfit_c.3
EOF
[ -z "$page" ] || (cd "$page" && find . -type f | sed "s|^\./|- $name/share/regfit/web/|")
} | sort)
[ "$listing" = "$expected" ] ||
  fail "$name.tar.gz holds, against what it should:"$'\n'"$(diff <(echo "$expected") <(echo "$listing"))"

mkdir -p "$scratch/unpacked"
tar xzf "$build/$name.tar.gz" -C "$scratch/unpacked"
prefix=$scratch/unpacked/$name
loader=(env -u LD_LIBRARY_PATH)
[ "$rpath" = ON ] || loader=(env LD_LIBRARY_PATH="$prefix/$libdir")
for f in README.md NEWS.md r/NEWS.md $(cd "$src" && echo docs/*) examples/fit_line.cpp examples/fit_line.c \
         examples/fit_line.f90 examples/fit_chunks.c examples/CMakeLists.txt; do
  cmp "$prefix/share/doc/regfit/$f" "$src/$f" || fail "share/doc/regfit/$f is not the source tree's $f"
done
# The documentation's links, as unpacked: each names a file beside it.
doc=$prefix/share/doc/regfit links=0
for page in "$doc/README.md" "$doc/NEWS.md" "$doc/r/NEWS.md" "$doc"/docs/*.md; do
  while read -r target; do
    [ -e "$(dirname "$page")/$target" ] || fail "share/doc/regfit/${page#"$doc/"} links $target, which is not there"
    links=$((links + 1))
  done < <(grep -oE '\]\([^)#: ]+[)#]' "$page" | sed -e 's/^..//' -e 's/.$//')
done
[ "$links" -gt 0 ] || fail "share/doc/regfit/README.md and docs/ link nothing"
for f in "$src"/examples/*.dat; do
  cmp "$f" "$prefix/share/doc/fitreport/examples/${f##*/}" || fail "${f##*/} is not the source tree's"
done
out=$(cd "$prefix/share/doc/fitreport/examples" && "${loader[@]}" "$prefix/bin/fitreport" line-constrained.dat)
diff <(printf '%s\n' "$out") "$src/tests/cli/line-constrained.out"
cmake -S "$prefix/share/doc/regfit/examples" -B "$scratch/fit_line" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/fit_line" >/dev/null
"${loader[@]}" "$scratch/fit_line/fit_line" | diff - "$src/tests/example/fit_line.out"
"${loader[@]}" "$scratch/fit_line/fit_line_c" | diff - "$src/tests/example/fit_line_c.out"
"${loader[@]}" "$scratch/fit_line/fit_chunks_c" | diff - "$src/tests/example/fit_line_c.out"
echo "packages: $name.tar.gz made in the build folder with the right contents, its" \
     "documents' $links links resolved; the unpacked program runs on its example data, and the library's example builds with its CMakeLists"
