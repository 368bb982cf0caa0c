# What the CI scripts share (sourced by .ci/run and the steps that are
# scripts of their own): the packages of a step and their installation, the
# architectures of .ci/platforms, the README's Quick-start commands, skips
# and the list of those allowed, and configuring, building and testing a
# build folder.  Sourcing it moves to the top of the source tree.
#
#   ci_steps                   the steps of .ci/steps, in their order
#   ci_step_packages STEP      the packages .ci/steps lists for STEP
#   ci_platforms KIND          the architectures .ci/platforms marks KIND,
#                              one a line, in its order
#   ci_platform ARCH FIELD     the FIELD (triple, debian, tests, bytes,
#                              python) of ARCH in .ci/platforms
#   ci_install PACKAGE...      installs what is missing (status 0, 1 or 77)
#   ci_need STEP PACKAGE...    ci_install for a script of STEP: exits 77
#                              (the reason last) or 1 where it cannot
#   ci_need_step STEP          ci_need of STEP's packages (.ci/steps)
#   ci_need_npm STEP           npm, where none is on PATH, likewise
#   ci_need_tools STEP TOOL... exits 1 where a TOOL is not on PATH
#   ci_readme_command N        the README's Nth Quick-start command (1 or 2)
#   ci_skip STEP TEST REASON   lists a skip; fails under CI=true unless
#                              .ci/allowed-skips allows it
#   ci_configure DIR ARGS...   a new build folder, its output in a log
#   ci_build DIR               builds it, with this machine's cores
#   ci_ctest STEP DIR ARGS...  runs its tests, and lists those that did not run
#   ci_log_skips STEP LOG      lists the tests a ctest summary in LOG did not run
# shellcheck shell=bash
ci_src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ci_src" || exit 1
ci_jobs=${REGFIT_JOBS:-$(nproc)}
ci_reason=

# --- Packages ----------------------------------------------------------------

ci_steps() {
  awk '!/^[[:space:]]*(#|$)/ && $1 !~ /^@/ {print $1}' "$ci_src/.ci/steps"
}

# The packages of STEP's line in .ci/steps, each @GROUP replaced by the
# packages of the line that defines it, and each word with {KIND} in it by
# that word once for each architecture .ci/platforms marks KIND, its
# triple in place of {KIND} (g++-{full}: the cross g++ of each full one);
# fails where STEP or a GROUP has no line, or KIND marks no architecture.
ci_step_packages() {
  awk -v step="$1" -v platforms="$ci_src/.ci/platforms" '
    function fail(why) {
      print why > "/dev/stderr"
      failed = 1
      exit 1
    }
    function kinds(word,   kind, i, out, found) {
      match(word, /\{[a-z0-9-]+\}/)
      kind = substr(word, RSTART + 1, RLENGTH - 2)
      out = ""
      for (i = 1; i <= narch; i++)
        if (marks[i] ~ (" " kind " ")) {
          out = out (out == "" ? "" : " ") substr(word, 1, RSTART - 1) triple[i] substr(word, RSTART + RLENGTH)
          found = 1
        }
      if (!found) fail(".ci/steps: .ci/platforms marks no architecture " kind " (" word ")")
      return out
    }
    function expand(name,   words, n, i, out, w) {
      if (!(name in line)) fail(".ci/steps: no line for " name)
      n = split(line[name], words, /[[:space:]]+/)
      out = ""
      for (i = 2; i <= n; i++) {
        w = words[i]
        if (w == "") continue
        w = w ~ /^@/ ? expand(w) : w ~ /\{/ ? kinds(w) : w
        out = out (out == "" ? "" : " ") w
      }
      return out
    }
    FILENAME == platforms {
      if (!/^[[:space:]]*(#|$)/) {
        triple[++narch] = $2
        marks[narch] = " " $4 " " $5 " " ($6 == "yes" ? "python " : "")
      }
      next
    }
    !/^[[:space:]]*(#|$)/ { line[$1] = $0 }
    END { if (!failed) print expand(step) }' "$ci_src/.ci/platforms" "$ci_src/.ci/steps"
}

# The architectures of .ci/platforms that KIND marks: a value of its TESTS
# column (native, full, light) or of BYTES (little, big), or python (those
# of PYTHON yes).
ci_platforms() {  # KIND
  awk -v kind="$1" '!/^[[:space:]]*(#|$)/ && ($4 == kind || $5 == kind || (kind == "python" && $6 == "yes")) { print $1 }' \
    "$ci_src/.ci/platforms"
}

# A FIELD of ARCH's line in .ci/platforms; fails, saying so, where it has
# none.
ci_platform() {  # ARCH FIELD
  awk -v arch="$1" -v field="$2" '
    BEGIN { n = split("arch triple debian tests bytes python", names, " "); for (i = 1; i <= n; i++) col[names[i]] = i }
    !/^[[:space:]]*(#|$)/ && $1 == arch && (field in col) { print $col[field]; found = 1 }
    END { if (!found) { print ".ci/platforms: no " field " of " arch > "/dev/stderr"; exit 1 } }' \
    "$ci_src/.ci/platforms"
}

# Status 0 when every package is installed, after apt-get has installed
# the missing ones (as root on Debian, waiting for the lock while another
# apt runs); 1 when installing them failed; 77 when they cannot be
# installed here (not root, not Debian), with the reason in ci_reason.
ci_install() {
  local missing=() p log status=0
  ci_reason=
  if ! command -v dpkg-query >/dev/null 2>&1; then
    ci_reason="not Debian: $* cannot be looked for or installed"
    return 77
  fi
  for p; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null 2>&1; then
    ci_reason="${missing[*]} not installed, and only root on Debian installs them"
    return 77
  fi
  echo "== installing ${missing[*]}"
  log=$(mktemp "${TMPDIR:-/tmp}/regfit-ci-apt.XXXXXX")
  local apt=(apt-get -o DPkg::Lock::Timeout=900 -q)
  # The archive's index is read again only where it is out of date.
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${missing[@]}" \
    >"$log" 2>&1 ||
    { "${apt[@]}" update >>"$log" 2>&1 &&
      DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${missing[@]}" \
        >>"$log" 2>&1; } || status=1
  if [ $status -ne 0 ]; then
    tail -20 "$log"
    echo "== installing ${missing[*]} failed"
  fi
  rm -f "$log"
  return $status
}

# For a script of STEP: the PACKAGEs installed, or the script ends with 77
# (the reason its last line) or 1 (installing failed).
ci_need() {  # STEP PACKAGE...
  local status=0 step=$1
  shift
  ci_install "$@" || status=$?
  case $status in
    0) ;;
    77) echo "$step: $ci_reason"; exit 77 ;;
    *) exit 1 ;;
  esac
}

# For a step that is a script: its packages installed, as ci_need does.
ci_need_step() {
  local packages
  packages=$(ci_step_packages "$1") || exit 1
  # shellcheck disable=SC2086
  ci_need "$1" $packages
}

# For a script whose step needs npm: installed where there is none on PATH.
# Not among a step's packages in .ci/steps, since a nodejs of another
# source (NodeSource's, say) carries its own npm and conflicts with
# Debian's; the script ends as ci_need_step does where npm cannot be had.
ci_need_npm() {
  command -v npm >/dev/null 2>&1 || ci_need "$1" npm
}

# For a script of STEP: each TOOL on PATH once its packages are installed,
# or the script ends with 1, naming the first that is not.
ci_need_tools() {  # STEP TOOL...
  local step=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null ||
      { echo "$step: $tool is not on this machine, its package installed or not"; exit 1; }
  done
}

# --- The README ---------------------------------------------------------------

# The Nth indented line under "## Quick start" (as .ci/fresh-root and every
# copy of the check read it; docs.agree holds the README to two such lines);
# fails, saying so, where it is missing or blank.
ci_readme_command() {
  local cmd
  cmd=$(awk '/^## Quick start/{f=1;next} /^## /{f=0} f && /^    [a-z]/' "${2:-$ci_src}/README.md" |
        sed -n "${1}p" | sed 's/^    //')
  if [ -z "${cmd//[[:space:]]/}" ]; then
    echo "README.md: no command $1 under '## Quick start'" >&2
    return 1
  fi
  printf '%s\n' "$cmd"
}

# --- Skips -------------------------------------------------------------------

# The reason .ci/allowed-skips gives for a skip of TEST ("-": the step
# itself) in STEP; fails where it allows none.  Its lines are STEP TEST
# REASON, STEP and TEST shell patterns.
ci_allowed() {
  local step test reason
  while read -r step test reason; do
    case $step in '' | '#'*) continue ;; esac
    # shellcheck disable=SC2053
    if [[ $1 == $step && $2 == $test ]]; then
      printf '%s\n' "$reason"
      return 0
    fi
  done <"$ci_src/.ci/allowed-skips"
  return 1
}

# Says that TEST ("-": the whole step) of STEP did not run, and why; adds it
# to $REGFIT_CI_SKIP_LOG (STEP, TEST, REASON, "allowed" or "not allowed",
# tab-separated), where .ci/run lists every skip of its run.  Under CI=true
# a skip that .ci/allowed-skips does not allow makes this fail.
ci_skip() {
  local what=$1 why allowed="not allowed"
  [ "$2" = - ] || what="$1: $2"
  if why=$(ci_allowed "$1" "$2"); then
    allowed=allowed
    echo "== SKIPPED $what: $3 (allowed: $why)"
  else
    echo "== SKIPPED $what: $3"
  fi
  if [ -n "${REGFIT_CI_SKIP_LOG:-}" ]; then
    printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$allowed" >>"$REGFIT_CI_SKIP_LOG"
  fi
  if [ "${CI:-}" = true ] && [ "$allowed" != allowed ]; then
    echo "== CI=true: $what is not in .ci/allowed-skips, and fails the run"
    return 1
  fi
}

# The tests of a ctest JUnit file that did not run, one a line: the name, a
# tab and the reason, which is the line after GoogleTest's "Skipped", or
# else the test's last line of output.
ci_junit_skips() {
  awk '
    function unxml(s) {
      gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
      gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s)
      return s
    }
    function text(s) {
      sub(/\r$/, "", s)
      if (after_skipped) { reason = s; after_skipped = 0; from_gtest = 1 }
      else if (s ~ /: Skipped$/) after_skipped = 1
      else if (!from_gtest && s != "" && s !~ /^\[/) reason = s
    }
    /<testcase / {
      name = $0; sub(/^[^"]*name="/, "", name); sub(/".*/, "", name)
      name = unxml(name); skipped = /status="disabled"/
      reason = ""; from_gtest = 0; after_skipped = 0; out = 0
      next
    }
    /<skipped/ { skipped = 1 }
    /<system-out>/ { out = 1; sub(/.*<system-out>/, "") }
    out {
      done = sub(/<\/system-out>.*/, "")
      text(unxml($0))
      if (done) out = 0
      next
    }
    /<\/testcase>/ && skipped { print name "\t" (reason == "" ? "no reason given" : reason) }
  ' "$1"
}

# The tests that ctest's summary in LOG lists as not run, each a skip of
# STEP; fails as ci_skip does.
ci_log_skips() {
  local name failed=0
  while IFS= read -r name; do
    ci_skip "$1" "$name" "see $2" || failed=1
  done < <(awk '
    /^The following tests did not run:/ { f = 1; next }
    f && /^[[:space:]]+[0-9]+ - / {
      sub(/^[[:space:]]+[0-9]+ - /, ""); sub(/ \([A-Za-z ]+\)[[:space:]]*$/, ""); print; next
    }
    { f = 0 }' "$2")
  return $failed
}

# --- Building and testing ----------------------------------------------------

# A new folder DIR configured with the arguments, its output in
# DIR/configure.log, shown where configuring fails.
ci_configure() {
  local dir=$1
  shift
  rm -rf "$dir"
  mkdir -p "$dir"
  if ! cmake -S "$ci_src" -B "$dir" "$@" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log"
    echo "configuring $dir failed"
    return 1
  fi
}

ci_build() {
  cmake --build "$1" -j "$ci_jobs"
}

# Runs the tests of DIR (more ctest arguments after it), then lists each
# test that did not run, as FOLDER/TEST (FOLDER the last part of DIR) with
# its reason, as a skip of STEP (a step that tests several builds lists
# each build's skips, and .ci/allowed-skips can allow one build's alone).
# Fails where a test failed or, under CI=true, where one did not run that
# .ci/allowed-skips does not allow.
ci_ctest() {
  local step=$1 dir status=0 skips=0 name reason
  dir=$(cd "$2" && pwd) || return 1
  shift 2
  rm -f "$dir/ctest-junit.xml"
  ctest --test-dir "$dir" --output-on-failure -j "$ci_jobs" --timeout 1800 \
        --output-junit "$dir/ctest-junit.xml" "$@" || status=$?
  if [ ! -s "$dir/ctest-junit.xml" ]; then
    echo "ctest wrote no $dir/ctest-junit.xml"
    return 1
  fi
  while IFS=$'\t' read -r name reason; do
    ci_skip "$step" "${dir##*/}/$name" "$reason" || skips=1
  done < <(ci_junit_skips "$dir/ctest-junit.xml")
  [ $status -eq 0 ] || return $status
  return $skips
}
