#!/usr/bin/env bash
# golden.sh check|write GOLDEN_HEX GEN_DATA SOURCE_DIR: the golden values of
# the bindings' tests, tests/bindings/golden/*.hex, one file for each
# problem the program reads: every examples/*.dat, every tests/cli/*.in
# whose run does not end in a reading error (status 2), every NIST set of
# tests/nist, and the generated problems of tests/bindings/data (named
# gen-NPT-NPR-NC-SEED.dat for the arguments of gen_data that make them).
# GOLDEN_HEX writes each from the C++ library; "check" holds the committed
# files and the generated data to what the build makes now, and the
# C interface's examples' output (tests/example/fit_line_c.out) to their
# bits; "write" rewrites them (tools/update_golden.sh).  REGFIT_LAUNCHER, if set, is the
# command that runs the tools (an emulator), its words separated by "|".
set -euo pipefail
mode=$1 tool=$2 gen=$3 src=$4
IFS='|' read -r -a launcher <<<"${REGFIT_LAUNCHER:-}"
golden=$src/tests/bindings/golden
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$src"

# NAME SOURCE: the problems, each with its golden file's name.
problems() {
  local f n
  for f in examples/*.dat; do n=${f##*/}; echo "example-${n%.dat} $f"; done
  for f in tests/cli/*.in; do
    n=${f##*/}; n=${n%.in}
    [ "$(cat "tests/cli/$n.status")" = 2 ] || echo "cli-$n $f"
  done
  for f in tests/nist/*.dat; do n=${f##*/}; echo "nist-${n%.dat} $f"; done
  for f in tests/bindings/data/gen-*.dat; do n=${f##*/}; echo "${n%.dat} $f"; done
}

status=0
# The generated data, as gen_data makes it from the arguments in its name.
for f in tests/bindings/data/gen-*.dat; do
  IFS=- read -r _ npt npr nc seed <<<"$(basename "$f" .dat)"
  "${launcher[@]}" "$gen" "$npt" "$npr" "$nc" "$seed" | tr -d '\r' >"$scratch/data"
  if [ "$mode" = write ]; then
    cp "$scratch/data" "$f"
  elif ! cmp -s "$scratch/data" "$f"; then
    echo "FAIL: $f is not what gen_data $npt $npr $nc $seed makes"; status=1
  fi
done

expected=()
while read -r name source; do
  expected+=("$name.hex")
  if ! "${launcher[@]}" "$tool" "$source" >"$scratch/$name.hex"; then
    echo "FAIL: golden_hex $source:"; cat "$scratch/$name.hex"; status=1; continue
  fi
  if [ "$mode" = write ]; then
    cp "$scratch/$name.hex" "$golden/$name.hex"
  elif ! cmp -s "$scratch/$name.hex" "$golden/$name.hex"; then
    echo "FAIL: $golden/$name.hex is not what the library gives now:"
    diff "$golden/$name.hex" "$scratch/$name.hex" | head -10 || true
    status=1
  fi
done < <(problems)

# The examples of the C interface print the bits of the golden file of
# their problem: every NAME HEX pair of what they print is in it.
example=tests/example/fit_line_c.out
while read -r name hex _; do
  grep -Fqx "$name $hex" "$golden/example-line-constrained.hex" ||
    { echo "FAIL: $example prints $name $hex, which is not in example-line-constrained.hex"; status=1; }
done <"$example"

# No golden file of a problem that is gone.
for f in "$golden"/*.hex; do
  [ -e "$f" ] || continue
  n=${f##*/}
  case " ${expected[*]} " in
    *" $n "*) ;;
    *) if [ "$mode" = write ]; then rm "$f"; else echo "FAIL: $f belongs to no problem"; status=1; fi ;;
  esac
done
[ $status -eq 0 ] && echo "${#expected[@]} golden files: $mode done, each what the library gives"
exit $status
