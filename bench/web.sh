#!/usr/bin/env bash
# Times W1 (1,000,000 observations x 10 parameters, 2 constraints) through
# fitreport three ways, side by side in one run: natively, under node (the
# wasm build's fitreport.js) and in the page in Chromium (web/, through
# bench/web_page.js); checks that node's report and the page's downloaded
# one are the native program's bytes; then prints the best time of each
# over the rounds and the ratios to native.
#
# usage: bench/web.sh [--rounds N]
# Environment: BUILD (native build folder, default build-bench), WASM_BUILD
# (default build-wasm-bench), DATA (data folder, default $BUILD/data).
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=3
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=$2; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
build=${BUILD:-build-bench}
wasm=${WASM_BUILD:-build-wasm-bench}
data=${DATA:-$build/data}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DREGFIT_BUILD_TESTS=OFF -DREGFIT_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
# The page's npm folder with puppeteer-core, which drives Chromium.
cmake -S . -B "$wasm" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-emscripten.cmake -DCMAKE_BUILD_TYPE=Release \
      -DREGFIT_BUILD_TESTS=OFF -DREGFIT_WEB_TESTS=ON >/dev/null
cmake --build "$wasm" -j "$(nproc)" >/dev/null
node=$(em-config NODE_JS | tr -d "[]'\"" | cut -d, -f1)
mkdir -p "$data"
[ -s "$data/w1.dat" ] || "$build/tools/gen_data" 1000000 10 2 1 >"$data/w1.dat"

# One run of a command, its output in OUT; prints the wall time.
measure() {  # OUT COMMAND...
  local out=$1; shift
  rm -f "$out"
  sync
  "$build/tools/measure" "$out" "$@" | cut -d' ' -f1
}
best() { sort -n | head -1; }

native=() under_node=()
for ((i = 0; i < rounds; ++i)); do
  native+=("$(measure "$data/w1-native.out" "$build/fitreport/fitreport" "$data/w1.dat")")
  under_node+=("$(measure "$data/w1-node.out" "$node" "$wasm/fitreport/fitreport.js" "$data/w1.dat")")
done
cmp "$data/w1-native.out" "$data/w1-node.out" || { echo "node's report differs from the native one" >&2; exit 1; }
page=$("$node" bench/web_page.js "$wasm/web/page" "$wasm/web/npm" "$data/w1.dat" "$rounds" "$data/w1-page.out" | tail -1)
cmp "$data/w1-native.out" "$data/w1-page.out" || { echo "the page's report differs from the native one" >&2; exit 1; }

n=$(printf '%s\n' "${native[@]}" | best)
o=$(printf '%s\n' "${under_node[@]}" | best)
p=$(awk '{print $3}' <<<"$page") q=$(awk '{print $5}' <<<"$page")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
echo "W1, best of $rounds rounds; every report the native program's bytes"
printf '%-34s %9.3fs\n' "native fitreport" "$n"
printf '%-34s %9.3fs %6sx\n' "node, fitreport.js (wasm32)" "$o" "$(ratio "$o" "$n")"
printf '%-34s %9.3fs %6sx\n' "page, the program in its worker" "$q" "$(ratio "$q" "$n")"
printf '%-34s %9.3fs %6sx\n' "page, file chosen to report shown" "$p" "$(ratio "$p" "$n")"
