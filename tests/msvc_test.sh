#!/usr/bin/env bash
# msvc_test.sh BUILD_DIR SCRATCH SOURCE_DIR VERSION [PAGE]: the C interface from
# Visual Studio's side, as far as this machine can go: the program
# tests/msvc/golden_msvc.c compiled in MSVC mode by clang-cl
# (--target=x86_64-pc-windows-msvc) and linked by lld-link against the
# header and regfit_c.lib of the .zip that deliverables.packages made,
# unpacked here; it must import regfit_c.dll and kernel32.dll alone, and,
# run under wine with the .zip's bin/ on its DLL search path, print the
# golden figures (tests/bindings/golden) of two problems, read from data
# files named outside the ANSI code page.  No MSVC C runtime is in Debian:
# the program is linked without default libraries (-GS- -fno-builtin, an
# entry point of its own), against a kernel32 import library made here
# from tests/msvc/kernel32.def.  Exits with 77 (skipped) where clang-cl,
# lld-link or llvm-dlltool is missing (Debian: clang, lld, llvm), and
# where the build makes no .zip: without the page (PAGE, the folder of the
# page as built, empty) or without regfit_c.lib.
# REGFIT_LAUNCHER is the command that runs a Windows program (wine), its
# words separated by "|".
set -eu
build=$1 scratch=$2 src=$3 version=$4 page=${5:-}
IFS='|' read -r -a launcher <<<"${REGFIT_LAUNCHER:-}"
fail() { echo "FAIL: $*"; exit 1; }
tool() {  # the first of the names on PATH
  local t
  for t; do
    command -v "$t" && return 0
  done
  return 1
}
clang_cl=$(tool clang-cl clang-cl-14) || { echo "no clang-cl (Debian: clang)"; exit 77; }
lld_link=$(tool lld-link lld-link-14) || { echo "no lld-link (Debian: lld)"; exit 77; }
dlltool=$(tool llvm-dlltool llvm-dlltool-14) || { echo "no llvm-dlltool (Debian: llvm)"; exit 77; }
objdump=$(tool x86_64-w64-mingw32-objdump objdump) || fail "no objdump"

name=regfit-$version-Windows-x86_64
zip=$build/$name.zip
if [ -z "$page" ] || [ ! -f "$build/windows/regfit_c.lib" ]; then
  echo "this build makes no .zip (it has no page, REGFIT_WEB=OFF, or no regfit_c.lib, no llvm-dlltool)"
  exit 77
fi
[ -f "$zip" ] || fail "$zip is not there: deliverables.packages makes it"
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
cmake -E tar xf "$zip"
root=$scratch/$name
for f in include/regfit_c/regfit_c.h lib/regfit_c.lib bin/regfit_c.dll; do
  [ -f "$root/$f" ] || fail "$name.zip holds no $f"
done

# In MSVC mode: a path that starts with / is an option to clang-cl, so the
# source comes after --.
"$dlltool" -m i386:x86-64 -d "$src/tests/msvc/kernel32.def" -l kernel32.lib
"$clang_cl" --target=x86_64-pc-windows-msvc /nologo /c /O2 /W4 /WX /GS- -fno-builtin /Zl \
  /clang:-ffp-contract=off /clang:-fno-math-errno "/I$root/include" /Fogolden_msvc.obj \
  -- "$src/tests/msvc/golden_msvc.c"
"$lld_link" /nologo /nodefaultlib /entry:start /subsystem:console /out:golden_msvc.exe \
  golden_msvc.obj "$root/lib/regfit_c.lib" kernel32.lib
dlls=$("$objdump" -p golden_msvc.exe | awk '$1 == "DLL" && $2 == "Name:" {print $3}' | sort | tr '\n' ' ')
[ "$dlls" = "kernel32.dll regfit_c.dll " ] || fail "golden_msvc.exe imports $dlls"

bin_windows="Z:${root//\//\\}\\bin"
for golden in example-line-constrained gen-60-4-2-7; do
  hex=$src/tests/bindings/golden/$golden.hex
  source=$(sed -n '1s/^source //p' "$hex")
  [ -n "$source" ] || fail "$hex names no data file"
  case $golden in
    example-*) data="données.dat" ;;
    *) data="数据.dat" ;;
  esac
  cp "$src/$source" "$data"
  WINEPATH="$bin_windows" "${launcher[@]}" ./golden_msvc.exe "$data" >"$golden.out" ||
    fail "golden_msvc.exe $data: $(head -c 300 "$golden.out")"
  tail -n +2 "$hex" | cmp - "$golden.out" ||
    fail "golden_msvc.exe prints other figures than $golden.hex:"$'\n'"$(tail -n +2 "$hex" | diff - "$golden.out" | head -20)"
done
echo "a program compiled by clang-cl in MSVC mode and linked by lld-link against the .zip's" \
     "regfit_c.h and regfit_c.lib prints the golden figures under wine"
