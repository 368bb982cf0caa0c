#!/usr/bin/env bash
# r_tarball.sh DIR: the R package's tarball, made as its users make it from
# the tree: r/ copied to DIR/regfit, the tree's sources copied into it
# (r/copy-sources), R CMD build in DIR.  Prints the tarball's path; the
# build's output goes to DIR/r-build.log.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
rm -rf "$dir/regfit"
cp -a r "$dir/regfit"
"$dir/regfit/copy-sources" "$PWD"
version=$(sed -n 's/^Version: //p' r/DESCRIPTION)
(cd "$dir" && R CMD build regfit) >"$dir/r-build.log" 2>&1 ||
  { cat "$dir/r-build.log" >&2; echo "R CMD build failed" >&2; exit 1; }
echo "$dir/regfit_$version.tar.gz"
